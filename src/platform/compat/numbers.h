// Number conversions shared by every module: rounding to 16- and 32-bit integers (half to even,
// overflow raised), the leading-number reader and the number formats written into station files.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ktv
{

// Error 6 "Overflow": a value outside the range of its target.
class OverflowError : public std::runtime_error
{
public:
    OverflowError()
        : std::runtime_error("Overflow")
    {
    }
    static constexpr int number = 6;
};

// Error 9 "Subscript out of range".
class SubscriptError : public std::runtime_error
{
public:
    SubscriptError()
        : std::runtime_error("Subscript out of range")
    {
    }
    static constexpr int number = 9;
};

// Round to the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// Rounded conversions that raise OverflowError when the result does not fit (NaN included).
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
std::uint8_t toByte(double value);

// Leading-number reader: blanks, tabs and line feeds are skipped, an optional sign, digits with at
// most one decimal point, an optional exponent (E or D); reading stops at the first character
// that cannot continue the number. Text that does not begin with a number gives 0.
double Val(std::string_view text);

namespace detail
{
    // An optional minus sign and one to fifteen digits with at most one point among them, from
    // the start of `text`: its value in `value` (a whole number exact in a double over a power of
    // ten exact in a double, rounded once: the double Val and std::from_chars give it) and the
    // place where it ends, or nullptr when the text does not begin so or goes on with more
    // digits or a second point.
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

// Val of a text that is a short plain decimal (as plainDecimalPrefix reads one), alone or before
// a character that ends every number (as the ")" or ";" after the last number of a record): not
// a blank, tab or line end, which Val passes over, nor a letter of an exponent. False, and
// `value` untouched, for any other text.
inline bool plainDecimalValue(std::string_view text, double& value)
{
    double v = 0;
    const char* const end = detail::plainDecimalPrefix(text, v);
    if (end == nullptr)
        return false;
    if (end != text.data() + text.size()) {
        switch (*end) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case 'E':
        case 'e':
        case 'D':
        case 'd':
            return false;
        default:
            break;
        }
    }
    value = v;
    return true;
}

// A whole number written on its own into a text file: a blank (or the minus sign) in front and a
// blank after it, as " 350 " or "-12 ".
std::string formatPrintNumber(long long value);

// The shortest decimal text of a value with at most `significantDigits` digits, no exponent for
// ordinary magnitudes, no leading zero before the point (".5"), sign only when negative.
std::string formatShortest(double value, int significantDigits = 15);

// Fixed decimals, halves rounded away from zero (the "0.0000" digit pattern).
std::string formatFixed(double value, int decimals);

// Zero-padded whole number with at least `width` digits (the "0000" digit pattern), halves
// rounded away from zero.
std::string formatZeroPadded(double value, int width);

} // namespace ktv
