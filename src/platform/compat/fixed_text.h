// Fixed-width text fields of station records: Windows-1252 bytes, blank-padded, cut to width,
// compared byte for byte. Conversion to display text happens at the user interface.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ktv
{

template <std::size_t N> class FixedText
{
public:
    static constexpr std::size_t width = N;

    FixedText() { bytes_.fill(' '); }
    FixedText(std::string_view text) { assign(text); } // NOLINT: implicit like the records' text
    FixedText(const char* text) { assign(text); } // NOLINT

    // Left-justified, padded with blanks, cut to the field's width.
    void assign(std::string_view text)
    {
        bytes_.fill(' ');
        std::copy_n(text.begin(), std::min(text.size(), N), bytes_.begin());
    }
    FixedText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    FixedText& operator=(const char* text)
    {
        assign(text);
        return *this;
    }
    FixedText& operator=(const std::string& text)
    {
        assign(text);
        return *this;
    }

    // All N bytes, padding included.
    std::string_view view() const { return { bytes_.data(), N }; }
    std::string str() const { return std::string(view()); }
    // Without the trailing blanks.
    std::string_view trimmedRight() const
    {
        // Eight blanks at a time from the end: most fields are mostly padding, and a search for
        // the last character that is not a blank goes one character a call.
        constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
        std::size_t n = N;
        for (; n >= 8; n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes_.data() + n - 8, sizeof word);
            if (word != kEightBlanks)
                break;
        }
        while (n > 0 && bytes_[n - 1] == ' ')
            --n;
        return n == 0 ? std::string_view {} : std::string_view(bytes_.data(), n);
    }
    // Without leading and trailing blanks.
    std::string_view trimmed() const
    {
        std::string_view v = trimmedRight();
        const auto first = v.find_first_not_of(' ');
        return first == std::string_view::npos ? std::string_view {} : v.substr(first);
    }
    bool isBlank() const { return trimmedRight().empty(); }

    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.bytes_ == b.bytes_; }
    friend auto operator<=>(const FixedText& a, const FixedText& b)
    {
        return a.view() <=> b.view();
    }
    // Compare with a text as it would be stored in the field (padded and cut).
    bool equalsPadded(std::string_view text) const { return *this == FixedText(text); }

private:
    std::array<char, N> bytes_;
};

// Pad or cut a text to a fixed width, as stored in a fixed-width field.
inline std::string padText(std::string_view text, std::size_t width)
{
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

inline std::string_view trimRight(std::string_view s)
{
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view {} : s.substr(0, last + 1);
}

inline std::string_view trimBlanks(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

} // namespace ktv
