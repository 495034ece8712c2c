#include "cadimport/common/line_ends.h"

#include <cstring>

namespace ktv
{

bool fileHasCR(std::string_view bytes)
{
    constexpr int kLinesExamined = 10;
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size() && lines < kLinesExamined; ++i) {
        if (bytes[i] == '\r')
            return true;
        if (bytes[i] == '\n')
            ++lines;
    }
    return false;
}

std::string normaliseLineEnds(std::string_view bytes)
{
    std::string copy;
    copy.reserve(bytes.size() + bytes.size() / 16 + 2);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const std::size_t end = hit
            ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data())
            : bytes.size();
        copy.append(bytes.substr(start, end - start));
        copy.append("\r\n");
        start = end + 1;
    }
    return copy;
}

} // namespace ktv
