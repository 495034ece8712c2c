// Comparisons of texts read from files where the writer's choice of letter case does not count.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ktv
{

// Equal texts when upper and lower case letters (of the C locale) count as the same.
inline bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
            == std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace ktv
