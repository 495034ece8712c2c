// Number conversions shared by every module: rounding to 16- and 32-bit integers (half to even,
// overflow raised), the leading-number reader and the number formats written into station files.
#pragma once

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
