// The TXF line store, the word splitter, the section keywords and the value readers.
#include "cadimport/txf/txf_tables.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/memory_advice.h"
#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace ktv
{

namespace
{
    // Calls `store(start, end)` with the place of every word of the line, up to kTxfMaxWords;
    // false when the line has more.
    template <class Store> bool splitWords(std::string_view line, Store&& store)
    {
        int count = 0;
        std::size_t start = std::string_view::npos;
        bool quoted = false;
        const auto storeWord = [&](std::size_t end) {
            if (++count > kTxfMaxWords)
                return false;
            store(start, end);
            start = std::string_view::npos;
            return true;
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == ' ' && !quoted) {
                if (start != std::string_view::npos && !storeWord(i))
                    return false;
                continue;
            }
            if (c == '\'')
                quoted = !quoted;
            if (start == std::string_view::npos)
                start = i;
        }
        if (start != std::string_view::npos && !storeWord(line.size()))
            return false;
        return true;
    }
} // namespace

bool IP_TopCADV5_SplitWords(std::string_view line, std::vector<std::string_view>& store)
{
    return splitWords(line, [&](std::size_t start, std::size_t end) {
        store.push_back(line.substr(start, end - start));
    });
}

TxfLines::TxfLines(std::string_view text)
    : text_(text.data())
{
    // Words are kept as places in the text, of 32 bits each.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw CadFileRefused("The file is larger than 4 GB.");
    // Room for every line and word at once, so that the tables are never copied to grow: no more
    // lines than line-end characters and one, no more words than blanks and lines.
    const std::size_t lineEnds
        = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))
        + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    const std::size_t blanks = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
    reserveForFilling(words_, blanks + lineEnds + 1);
    reserveForFilling(first_, lineEnds + 2);
    reserveForFilling(numbers_, lineEnds + 1);
    tooMany_.reserve(lineEnds + 1);
    // One walk over the text finds the line ends and the words together, as LineReader and the
    // splitter would: a line ends at CR, LF or CR LF; a line of nothing but blanks and tabs is
    // blank.
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::uint32_t number = 0;
    for (std::size_t pos = 0; pos < n;) {
        ++number;
        const std::size_t before = words_.size();
        bool blank = true;
        bool quoted = false;
        int count = 0;
        std::size_t start = std::string_view::npos;
        const auto storeWord = [&](std::size_t end) {
            if (++count <= kTxfMaxWords)
                words_.push_back(
                    { static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start) });
            start = std::string_view::npos;
        };
        std::size_t i = pos;
        for (; i < n; ++i) {
            const char c = p[i];
            if (c == '\n' || c == '\r')
                break;
            if (c == ' ') {
                if (!quoted) {
                    if (start != std::string_view::npos)
                        storeWord(i);
                    continue;
                }
            } else if (c != '\t') {
                blank = false;
                if (c == '\'')
                    quoted = !quoted;
            }
            if (start == std::string_view::npos)
                start = i;
        }
        if (start != std::string_view::npos)
            storeWord(i);
        pos = i;
        if (i < n)
            pos += p[i] == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
        if (blank) {
            words_.resize(before);
            continue;
        }
        numbers_.push_back(number);
        first_.push_back(static_cast<std::uint32_t>(before));
        const bool fits = count <= kTxfMaxWords;
        if (!fits)
            words_.resize(before); // the line fails when a pass reads it
        tooMany_.push_back(!fits);
    }
    first_.push_back(static_cast<std::uint32_t>(words_.size()));
}

TxfWords TxfLines::words(std::size_t i) const
{
    if (tooMany_[i])
        throw TxfFailure("The line holds more than " + std::to_string(kTxfMaxWords) + " words.");
    return TxfWords(text_, { words_.data() + first_[i], first_[i + 1] - first_[i] });
}

TxfWords TxfCursor::next()
{
    if (atEnd())
        throw TxfFailure("The file ends inside a record.");
    return lines_.words(next_++);
}

void TxfCursor::skip()
{
    if (atEnd())
        throw TxfFailure("The file ends inside a record.");
    ++next_;
}

namespace
{
    constexpr std::array<std::string_view, 12> kTopLevel
        = { "header", "global_data", "symbol_definitions", "gate_definitions", "shape_definitions",
              "typ_definitions", "component_list", "net_class_list", "net_class_class_list",
              "net_list", "layout", "schematic" };
    constexpr std::array<std::string_view, 8> kSecondLevel
        = { "via_rules", "layer_parameter", "layer_parameter_list", "pad_parameter", "variant_list",
              "padstack_list", "via_parameter", "board_definition" };

    bool oneOf(std::string_view word, std::span<const std::string_view> words)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    // A value word as the operator should see it in a message.
    std::string quoted(std::string_view word)
    {
        return "\"" + cp1252ToUtf8(word) + "\"";
    }

    // The one word that holds a number or a point: word 2 when it is a braced word, word 3 of a
    // brace group; none otherwise (the value reads as 0).
    std::optional<std::string> valueWord(const TxfWords& words)
    {
        const std::string_view second = words.word(2);
        if (second == "{")
            return IP_TopCADV5_StripBraces(words.word(3));
        if (second.size() >= 3 && second.find('{') != std::string_view::npos
            && second.find('}') != std::string_view::npos)
            return IP_TopCADV5_StripBraces(second);
        return std::nullopt;
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // A decimal number with an optional sign, point and exponent (E or D) and blanks around it,
    // and nothing else.
    bool isNumberText(std::string_view t)
    {
        t = trimBlanks(t);
        std::size_t i = 0;
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < t.size() && isDigit(t[i]))
                ++i;
            return i - from;
        };
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t mantissa = digits();
        if (i < t.size() && t[i] == '.') {
            ++i;
            mantissa += digits();
        }
        if (mantissa == 0)
            return false;
        if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-'))
                ++i;
            if (digits() == 0)
                return false;
        }
        return i == t.size();
    }
} // namespace

bool IP_TopCADV5_IsSectionKeyword(std::string_view word, TxfLevel level)
{
    switch (level) {
    case TxfLevel::Top:
        return oneOf(word, kTopLevel);
    case TxfLevel::Second:
        return oneOf(word, kSecondLevel);
    case TxfLevel::Either:
        return oneOf(word, kTopLevel) || oneOf(word, kSecondLevel);
    }
    return false;
}

std::string IP_TopCADV5_StripBraces(std::string_view word)
{
    std::string stripped;
    stripped.reserve(word.size());
    for (const char c : word)
        if (c != '{' && c != '}' && c != '"')
            stripped += c;
    return stripped;
}

int IP_TopCADV5_ClosingBraceIndex(const TxfWords& words)
{
    for (int k = 1; k <= words.count(); ++k)
        if (words.word(k) == "}")
            return k;
    return 0;
}

std::string IP_TopCADV5_GetValueText(const TxfWords& words)
{
    const std::string_view second = words.word(2);
    if (second != "{") {
        if (second.size() >= 3 && second.find('{') != std::string_view::npos
            && second.find('}') != std::string_view::npos)
            return IP_TopCADV5_StripBraces(second);
        return {};
    }
    const int close = IP_TopCADV5_ClosingBraceIndex(words);
    std::string text;
    for (int k = 3; k < close; ++k) {
        if (k > 3)
            text += ' ';
        text += IP_TopCADV5_StripBraces(words.word(k));
    }
    return std::string(trimBlanks(text));
}

double IP_TopCADV5_GetCoordinateXY(std::string_view point, char axis)
{
    const std::size_t comma = point.find(',');
    if (comma == std::string_view::npos)
        throw TxfFailure("The point " + quoted(point) + " has no comma between X and Y.");
    return axis == 'X' ? Val(point.substr(0, comma)) : Val(point.substr(comma + 1));
}

TxfPoint IP_TopCADV5_GetPoint(const TxfWords& words)
{
    const std::optional<std::string> word = valueWord(words);
    if (!word)
        return {};
    return { IP_TopCADV5_GetCoordinateXY(*word, 'X'), IP_TopCADV5_GetCoordinateXY(*word, 'Y') };
}

double IP_TopCADV5_GetReal(const TxfWords& words)
{
    const std::optional<std::string> word = valueWord(words);
    return word ? Val(*word) : 0.0;
}

std::int32_t IP_TopCADV5_GetInteger(const TxfWords& words)
{
    const std::optional<std::string> word = valueWord(words);
    if (!word)
        return 0;
    if (!isNumberText(*word))
        throw TxfFailure("The value " + quoted(*word) + " is not a whole number.");
    try {
        return toInt32(Val(*word));
    } catch (const OverflowError&) {
        throw TxfFailure("The value " + quoted(*word) + " is too large for a whole number.");
    }
}

void TxfProgress::step(const std::string& text)
{
    progress_.status(text);
    ticks_ = 0;
    records_ = 0;
}

void TxfProgress::tick()
{
    if (ticks_++ % kTxfProgressEvery == 0)
        progress_.yield();
}

} // namespace ktv
