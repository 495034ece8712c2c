/*
 * Converts between single bytes and UTF-8 through one 32-entry table for the bytes 0x80 to 0x9F;
 * every other byte stands for the code point of the same value. cp1252ToUtf8 decodes each byte and
 * writes it as UTF-8. utf8ToCp1252 decodes each UTF-8 sequence and searches the same table in
 * reverse, so both directions agree.
 */
#include "platform/compat/text_codec.h"

#include <array>
#include <cstdint>

namespace ktv
{
namespace
{
    // Code points of the bytes 0x80 to 0x9F; 0 marks the five unassigned bytes, which map to the C1
    // control of the same value so that every byte round-trips.
    constexpr std::array<char32_t, 32> kHigh = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C,
        0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

    char32_t decodeByte(unsigned char b)
    {
        if (b >= 0x80 && b <= 0x9F) {
            const char32_t cp = kHigh[b - 0x80];
            // A zero entry falls back to the byte's own value.
            return cp ? cp : b;
        }
        return b;
    }

    void appendUtf8(std::string& out, char32_t cp)
    {
        // The code point becomes one to four bytes depending on its range. Byte 0xE9 decodes to
        // U+00E9, which is below 0x800 and so becomes C3 A9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    char encodeCodePoint(char32_t cp)
    {
        // ASCII and U+00A0 to U+00FF are the byte itself; everything else needs the table.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            return static_cast<char>(cp);
        for (std::size_t i = 0; i < kHigh.size(); ++i) {
            // A zero entry stands for its own C1 code point, as in decodeByte, so those bytes
            // survive a round trip.
            const char32_t mapped = kHigh[i] ? kHigh[i] : static_cast<char32_t>(0x80 + i);
            if (mapped == cp)
                return static_cast<char>(0x80 + i);
        }
        return '?';
    }
} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each byte yields at least one output byte, so the input size is a lower bound.
    out.reserve(bytes.size());
    for (char c : bytes)
        appendUtf8(out, decodeByte(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte gives the sequence length. A stray continuation byte, or a byte from 0xF8
        // up, becomes '?' and the scan moves on by one byte.
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields one '?' and ends the conversion,
        // dropping its remaining bytes.
        if (i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out.push_back('?');
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(utf8[i + k]);
            if ((cb & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // C3 A9 traces as cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is written as the
            // byte 0xE9.
            cp = (cp << 6) | (cb & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a new lead byte.
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(encodeCodePoint(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace ktv
