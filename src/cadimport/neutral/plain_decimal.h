// Numbers of the fields of CAD text files read inline: nearly all of them are short plain
// decimals, which need neither a call nor Val's checks.
#pragma once

#include "platform/compat/numbers.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ktv
{

// A field that is an optional minus sign and one to fifteen digits with at most one point among
// them: its value in `value`, the very double Val and std::from_chars give it (a whole number
// exact in a double over a power of ten exact in a double, rounded once). False for any other
// text.
inline bool plainDecimal(std::string_view text, double& value)
{
    const char* const end = detail::plainDecimalPrefix(text, value);
    return end != nullptr && end == text.data() + text.size();
}

// Val of a field, a plain decimal worked out inline also when a character follows it that ends
// every number (as the ";" or "}" after the last number of a record).
inline double fieldValue(std::string_view text)
{
    double value = 0;
    return plainDecimalValue(text, value) ? value : Val(text);
}

// A field of an optional minus sign and one to nine digits: its value in `value`. False for any
// other text.
inline bool plainWhole(std::string_view text, std::int32_t& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    if (p == end || end - p > 9)
        return false;
    std::int32_t whole = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9)
            return false;
        whole = whole * 10 + static_cast<std::int32_t>(digit);
    }
    value = negative ? -whole : whole;
    return true;
}

// toInt32 and toInt16 of a field's Val, plain whole numbers taken without a double.
inline std::int32_t fieldInt32(std::string_view text)
{
    std::int32_t value = 0;
    return plainWhole(text, value) ? value : toInt32(fieldValue(text));
}
inline std::int16_t fieldInt16(std::string_view text)
{
    std::int32_t value = 0;
    if (!plainWhole(text, value))
        return toInt16(fieldValue(text));
    if (value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max())
        throw OverflowError();
    return static_cast<std::int16_t>(value);
}

} // namespace ktv
