#include "platform/compat/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace ktv
{

double roundHalfEven(double value)
{
    // Adding and taking away 2^52 leaves no fraction bits, so the addition itself rounds to the
    // nearest whole number with halves to even. Larger magnitudes are whole already.
    constexpr double kTwo52 = 4503599627370496.0;
    if (!(std::fabs(value) < kTwo52))
        return value;
    const double shift = std::copysign(kTwo52, value);
    return (value + shift) - shift;
}

namespace
{
    template <typename T> T roundedChecked(double value)
    {
        if (std::isnan(value))
            throw OverflowError();
        const double r = roundHalfEven(value);
        if (r < static_cast<double>(std::numeric_limits<T>::min())
            || r > static_cast<double>(std::numeric_limits<T>::max()))
            throw OverflowError();
        return static_cast<T>(r);
    }
} // namespace

std::int16_t toInt16(double value)
{
    return roundedChecked<std::int16_t>(value);
}
std::int32_t toInt32(double value)
{
    return roundedChecked<std::int32_t>(value);
}
std::uint8_t toByte(double value)
{
    return roundedChecked<std::uint8_t>(value);
}

namespace
{
    // Digits, points and minus signs only: the text can go to the converter as it is.
    bool plainDecimal(std::string_view text)
    {
        if (text.empty())
            return false;
        for (const char c : text)
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-'))
                return false;
        return true;
    }

    // Whether the magnitude of a clean number ([sign] digits [. digits] [e [sign] digits], with
    // at least one digit not 0) is below 1: the power of ten of its first significant digit,
    // counted from the point and moved by the exponent, is negative.
    bool belowOne(std::string_view clean)
    {
        const std::size_t ePos = clean.find('e');
        const std::string_view mantissa = clean.substr(0, ePos);
        long long power = 0;
        bool found = false, afterPoint = false;
        long long digitsBeforePoint = 0;
        for (const char c : mantissa) {
            if (c == '.') {
                afterPoint = true;
            } else if (c >= '0' && c <= '9') {
                if (!afterPoint) {
                    if (found || c != '0') {
                        found = true;
                        ++digitsBeforePoint;
                    }
                } else if (!found) {
                    --power;
                    if (c != '0') {
                        found = true;
                        break;
                    }
                }
            }
        }
        if (digitsBeforePoint > 0)
            power = digitsBeforePoint - 1;
        long long exponent = 0;
        if (ePos != std::string_view::npos) {
            bool negative = false;
            for (const char c : clean.substr(ePos + 1)) {
                if (c == '-')
                    negative = true;
                else if (c >= '0' && c <= '9' && exponent < 1'000'000'000)
                    exponent = exponent * 10 + (c - '0');
            }
            if (negative)
                exponent = -exponent;
        }
        return power + exponent < 0;
    }

    // Room for the cleaned characters of any ordinary number, without a heap allocation.
    class SmallText
    {
    public:
        void push_back(char c)
        {
            if (size_ < data_.size())
                data_[size_] = c;
            else
                full_ = true;
            ++size_;
        }
        void pop_back() { --size_; }
        char back() const { return data_[size_ - 1]; }
        bool empty() const { return size_ == 0; }
        void reserve(std::size_t) { }
        std::string_view view() const { return { data_.data(), size_ }; }
        // More characters came than the buffer holds.
        bool full() const { return full_; }

    private:
        std::array<char, 96> data_ {};
        std::size_t size_ = 0;
        bool full_ = false;
    };

    std::string_view viewOf(const SmallText& text)
    {
        return text.view();
    }
    std::string_view viewOf(const std::string& text)
    {
        return text;
    }
    bool isFull(const SmallText& text)
    {
        return text.full();
    }
    bool isFull(const std::string&)
    {
        return false;
    }

    // The value of the number that begins `text`, its characters collected into `clean`; nothing
    // when `clean` cannot hold them all.
    template <class Clean> std::optional<double> valueOfCleaned(std::string_view text, Clean& clean)
    {
        enum class State { Start, Mantissa, ExponentStart, Exponent };
        clean.reserve(text.size());
        State state = State::Start;
        bool seenDigit = false, seenPoint = false;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            const bool digit = c >= '0' && c <= '9';
            if (state == State::Start && (c == '+' || c == '-')) {
                clean.push_back(c);
                state = State::Mantissa;
            } else if (state == State::Start || state == State::Mantissa) {
                state = State::Mantissa;
                if (digit) {
                    clean.push_back(c);
                    seenDigit = true;
                } else if (c == '.' && !seenPoint) {
                    clean.push_back(c);
                    seenPoint = true;
                } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && seenDigit) {
                    clean.push_back('e');
                    state = State::ExponentStart;
                } else {
                    break;
                }
            } else if (state == State::ExponentStart && (c == '+' || c == '-')) {
                clean.push_back(c);
                state = State::Exponent;
            } else if (digit) {
                clean.push_back(c);
                state = State::Exponent;
            } else {
                break;
            }
        }
        if (isFull(clean))
            return std::nullopt;
        if (!seenDigit)
            return 0.0;
        // An exponent marker or sign without digits adds nothing to the value.
        while (
            !clean.empty() && (clean.back() == 'e' || clean.back() == '+' || clean.back() == '-'))
            clean.pop_back();
        const std::string_view cleaned = viewOf(clean);
        const std::size_t start = (cleaned[0] == '+') ? 1 : 0;
        double result = 0.0;
        const auto [ptr, ec]
            = std::from_chars(cleaned.data() + start, cleaned.data() + cleaned.size(), result);
        (void)ptr;
        if (ec == std::errc::result_out_of_range) {
            if (belowOne(cleaned))
                return 0.0; // too small: underflows to zero, however it is written
            throw OverflowError();
        }
        return result;
    }
} // namespace

namespace
{
    // Val of any text: its number's characters collected and converted.
    [[gnu::noinline]] double generalVal(std::string_view text)
    {
        // Plain decimals of more digits need no cleaning either. A value out of range is left to
        // the general path.
        if (plainDecimal(text)) {
            double result = 0.0;
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
            (void)ptr;
            if (ec == std::errc())
                return result;
            if (ec == std::errc::invalid_argument)
                return 0.0;
        }
        // Collect the characters of the number without the skipped white space, then convert the
        // clean text independently of the locale: in a buffer on the stack, or for a number longer
        // than that (hundreds of digits) in one on the heap.
        SmallText small;
        if (const auto value = valueOfCleaned(text, small))
            return *value;
        std::string large;
        return *valueOfCleaned(text, large);
    }
} // namespace

double Val(std::string_view text)
{
    // Most numbers in CAD text are short plain decimals: read in one go.
    double value = 0;
    if (plainDecimalValue(text, value))
        return value;
    return generalVal(text);
}

std::string formatPrintNumber(long long value)
{
    std::string s = std::to_string(value);
    if (value >= 0)
        s.insert(s.begin(), ' ');
    s.push_back(' ');
    return s;
}

std::string formatShortest(double value, int significantDigits)
{
    if (value == 0.0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", significantDigits, value);
    std::string s = buf;
    // Drop the leading zero of a pure fraction, as "0.5" -> ".5" and "-0.5" -> "-.5".
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

namespace
{
    double roundHalfAway(double value, int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        // Nudge by a relative epsilon so values printed as ...5 round away from zero.
        const double scaled = value * scale;
        const double nudged = scaled + std::copysign(std::abs(scaled) * 1e-12, scaled);
        return std::round(nudged) / scale;
    }
} // namespace

std::string formatFixed(double value, int decimals)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, roundHalfAway(value, decimals));
    std::string s = buf;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
        s.erase(0, 1); // no "-0.00"
    return s;
}

std::string formatZeroPadded(double value, int width)
{
    const double r = roundHalfAway(value, 0);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%0*.0f", r < 0 ? width + 1 : width, r);
    return buf;
}

} // namespace ktv
