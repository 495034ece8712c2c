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

namespace detail
{
    // An optional minus sign and one to fifteen digits with at most one point among them, from
    // the start of `text`: its value in `value` and the place where it ends, or nullptr when the
    // text does not begin so or goes on with more digits or a second point.
    inline const char* plainDecimalPrefix(std::string_view text, double& value)
    {
        static constexpr std::array<double, 16> kPowersOfTen { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6,
            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        const char* p = text.data();
        const char* const end = p + text.size();
        const bool negative = p != end && *p == '-';
        p += negative ? 1 : 0;
        const char* point = nullptr;
        std::int64_t whole = 0;
        int digits = 0;
        for (; p != end; ++p) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
            if (digit <= 9) {
                if (++digits > 15)
                    return nullptr;
                whole = whole * 10 + digit;
            } else if (*p == '.') {
                if (point != nullptr)
                    return nullptr;
                point = p;
            } else {
                break;
            }
        }
        if (digits == 0)
            return nullptr;
        double magnitude = static_cast<double>(whole);
        if (point != nullptr)
            magnitude /= kPowersOfTen[static_cast<std::size_t>(p - point - 1)];
        value = negative ? -magnitude : magnitude;
        return p;
    }
} // namespace detail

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
// every number (as the ";" or "}" after the last number of a record): not a blank, tab or line
// end, which Val passes over, nor a letter of an exponent.
inline double fieldValue(std::string_view text)
{
    double value = 0;
    const char* const end = detail::plainDecimalPrefix(text, value);
    if (end != nullptr) {
        if (end == text.data() + text.size())
            return value;
        switch (*end) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case 'E':
        case 'e':
        case 'D':
        case 'd':
            break;
        default:
            return value;
        }
    }
    return Val(text);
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
