// The TXF line store, the word splitter, the section keywords and the value readers.
#include "cadimport/txf/txf_tables.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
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
        std::size_t i = 0;
        for (; i < line.size(); ++i) {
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
        if (start != std::string_view::npos && !storeWord(i))
            return false;
        return true;
    }

    struct KeyName {
        std::string_view name;
        TxfKey key;
    };
    constexpr KeyName kKeyNames[] = { { "header", TxfKey::Header },
        { "global_data", TxfKey::GlobalData }, { "symbol_definitions", TxfKey::SymbolDefinitions },
        { "gate_definitions", TxfKey::GateDefinitions },
        { "shape_definitions", TxfKey::ShapeDefinitions },
        { "typ_definitions", TxfKey::TypDefinitions }, { "component_list", TxfKey::ComponentList },
        { "net_class_list", TxfKey::NetClassList },
        { "net_class_class_list", TxfKey::NetClassClassList }, { "net_list", TxfKey::NetList },
        { "layout", TxfKey::Layout }, { "schematic", TxfKey::Schematic },
        { "via_rules", TxfKey::ViaRules }, { "layer_parameter", TxfKey::LayerParameter },
        { "layer_parameter_list", TxfKey::LayerParameterList },
        { "pad_parameter", TxfKey::PadParameter }, { "variant_list", TxfKey::VariantList },
        { "padstack_list", TxfKey::PadstackList }, { "via_parameter", TxfKey::ViaParameter },
        { "board_definition", TxfKey::BoardDefinition }, { "{", TxfKey::Open },
        { "}", TxfKey::Close }, { "unit", TxfKey::Unit }, { "version", TxfKey::Version },
        { "component", TxfKey::Component }, { "din", TxfKey::Din }, { "shape", TxfKey::Shape },
        { "name", TxfKey::Name }, { "pivot", TxfKey::Pivot }, { "rotation", TxfKey::Rotation },
        { "layer", TxfKey::Layer }, { "pin", TxfKey::Pin }, { "padstack", TxfKey::Padstack },
        { "pad", TxfKey::Pad }, { "first_layer", TxfKey::FirstLayer },
        { "last_layer", TxfKey::LastLayer }, { "soldermask", TxfKey::Soldermask },
        { "track", TxfKey::Track }, { "supply", TxfKey::Supply },
        { "place_comp", TxfKey::PlaceComp }, { "place_solder", TxfKey::PlaceSolder },
        { "contact", TxfKey::Contact }, { "no_contact", TxfKey::NoContact },
        { "smd_pad", TxfKey::SmdPad }, { "std_pad", TxfKey::StdPad },
        { "diameter", TxfKey::Diameter }, { "start", TxfKey::Start }, { "end", TxfKey::End },
        { "net", TxfKey::Net }, { "pin_list", TxfKey::PinList }, { "via", TxfKey::Via },
        { "coor", TxfKey::Coor }, { "width", TxfKey::Width }, { "typ", TxfKey::Typ },
        { "layer_order", TxfKey::LayerOrder } };

    constexpr std::size_t kLongestKey = 20;

    // The keywords by their length, for a look-up that compares few of them.
    struct KeysByLength {
        std::array<std::vector<KeyName>, kLongestKey + 1> names;
        KeysByLength()
        {
            for (const KeyName& k : kKeyNames)
                names[k.name.size()].push_back(k);
        }
    };
    const KeysByLength kKeysByLength;

    TxfKey keyOf(const char* word, std::size_t size)
    {
        if (size > kLongestKey)
            return TxfKey::Other;
        for (const KeyName& k : kKeysByLength.names[size]) {
            std::size_t i = 0;
            while (i < size && k.name[i] == word[i])
                ++i;
            if (i == size)
                return k.key;
        }
        return TxfKey::Other;
    }
} // namespace

TxfKey IP_TopCADV5_KeyOf(std::string_view word)
{
    return word.empty() ? TxfKey::Other : keyOf(word.data(), word.size());
}

bool IP_TopCADV5_SplitWords(std::string_view line, std::vector<std::string_view>& store)
{
    return splitWords(line, [&](std::size_t start, std::size_t end) {
        store.push_back(line.substr(start, end - start));
    });
}

void TxfLineSplit::split() const
{
    // As splitWords does, the line ending at its first CR or LF.
    count_ = 0;
    const char* p = line_;
    while (count_ < words_.size()) {
        while (p < end_ && *p == ' ')
            ++p;
        if (p == end_ || *p == '\r' || *p == '\n')
            break;
        const char* const start = p;
        bool quoted = false;
        for (; p < end_; ++p) {
            const char c = *p;
            if (c == ' ') {
                if (!quoted)
                    break;
            } else if (c == '\r' || c == '\n') {
                break;
            } else if (c == '\'') {
                quoted = !quoted;
            }
        }
        words_[count_++] = { start, static_cast<std::size_t>(p - start) };
    }
    split_ = true;
}

namespace
{
    // The first CR or LF from `p` on, else `end`: eight characters at a time.
    const char* lineEndFrom(const char* p, const char* end)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        for (; end - p >= 8; p += 8) {
            std::uint64_t x;
            std::memcpy(&x, p, sizeof x);
            const std::uint64_t cr = x ^ (ones * '\r');
            const std::uint64_t lf = x ^ (ones * '\n');
            // A byte of 0 in either, found at its lowest place (higher ones may be false).
            const std::uint64_t hit = ((cr - ones) & ~cr & highs) | ((lf - ones) & ~lf & highs);
            if (hit != 0)
                return p + (std::countr_zero(hit) >> 3);
        }
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        return p;
    }
} // namespace

TxfLines::TxfLines(std::string_view text)
    : text_(text)
{
    // Starts are kept as places in the text, of 32 bits each.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw CadFileRefused("The file is larger than 4 GB.");
    // Room for every line at once, so that the tables are never copied to grow: a line that is
    // not blank takes a character and a line end. Pages are taken only as lines fill them.
    starts_.reserve(text.size() / 2 + 1);
    keys_.reserve(text.size() / 2 + 1);
    // A line of nothing but blanks and tabs is blank.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    std::uint32_t blanks = 0;
    for (const char* p = begin; p < end;) {
        while (p < end && *p == ' ')
            ++p;
        const char* const word = p;
        while (p < end && *p != ' ' && !lineEnd(*p))
            ++p;
        const char* const wordEnd = p;
        p = lineEndFrom(p, end);
        const char* const last = p;
        if (p < end)
            p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        if ((word == wordEnd || *word == '\t')
            && std::all_of(word, last, [](char c) { return c == ' ' || c == '\t'; })) {
            ++blanks;
            continue;
        }
        if (blanks != (gaps_.empty() ? 0 : gaps_.back().blanks))
            gaps_.push_back({ static_cast<std::uint32_t>(keys_.size()), blanks });
        starts_.push_back(static_cast<std::uint32_t>(word - begin));
        auto key = static_cast<std::uint8_t>(keyOf(word, static_cast<std::size_t>(wordEnd - word)));
        // Only a line of two characters a word and more can hold too many words.
        if (last - word > 2 * kTxfMaxWords
            && !splitWords(std::string_view(word, static_cast<std::size_t>(last - word)),
                [](std::size_t, std::size_t) {}))
            key |= kTooMany;
        keys_.push_back(key);
    }
}

TxfWords TxfLines::words(std::size_t i, TxfLineSplit& split) const
{
    if (keys_[i] & kTooMany)
        throw TxfFailure("The line holds more than " + std::to_string(kTxfMaxWords) + " words.");
    split.reset(text_.data() + starts_[i], text_.data() + text_.size());
    return TxfWords(split, key(i));
}

std::size_t TxfLines::number(std::size_t i) const
{
    const auto gap = std::upper_bound(gaps_.begin(), gaps_.end(), i,
        [](std::size_t line, const Gap& g) { return line < g.first; });
    return i + 1 + (gap == gaps_.begin() ? 0 : std::prev(gap)->blanks);
}

TxfWords TxfCursor::next()
{
    if (atEnd())
        throw TxfFailure("The file ends inside a record.");
    return lines_.words(next_++, split_);
}

void TxfCursor::skip()
{
    if (atEnd())
        throw TxfFailure("The file ends inside a record.");
    ++next_;
}

namespace
{
    // A value word as the operator should see it in a message.
    std::string quoted(std::string_view word)
    {
        return "\"" + cp1252ToUtf8(word) + "\"";
    }

    bool isStripped(char c)
    {
        return c == '{' || c == '}' || c == '"';
    }

    // The text of a word without its braces and double quotes: a view of the word when they
    // stand only at its ends (the usual "{R1}"), else a copy in `storage`.
    std::string_view stripped(std::string_view word, std::string& storage)
    {
        std::size_t from = 0;
        std::size_t to = word.size();
        while (from < to && word[from] == '{')
            ++from;
        while (to > from && word[to - 1] == '}')
            --to;
        const std::string_view middle = word.substr(from, to - from);
        if (std::none_of(middle.begin(), middle.end(), isStripped))
            return middle;
        storage = IP_TopCADV5_StripBraces(middle);
        return storage;
    }

    // A braced word: of three characters or more, with a brace of each kind.
    bool isBracedWord(std::string_view word)
    {
        if (word.size() < 3)
            return false;
        bool open = false;
        bool close = false;
        for (const char c : word) {
            open = open || c == '{';
            close = close || c == '}';
        }
        return open && close;
    }

    // The one word that holds a number or a point, stripped: word 2 when it is a braced word, word
    // 3 of a brace group; none otherwise (the value reads as 0).
    std::optional<std::string_view> valueWord(const TxfWords& words, std::string& storage)
    {
        const std::string_view second = words.word(2);
        if (second == "{")
            return stripped(words.word(3), storage);
        if (isBracedWord(second))
            return stripped(second, storage);
        return std::nullopt;
    }

    // A number as Val reads it. The usual plain decimal of up to 15 digits ("-12.75") is worked
    // out directly: its digits as a whole number, exact in a double, divided by an exact power of
    // ten, which rounds as a full conversion does.
    double number(std::string_view t)
    {
        static constexpr double kTens[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
            1e11, 1e12, 1e13, 1e14, 1e15 };
        std::size_t i = 0;
        const bool negative = !t.empty() && t[0] == '-';
        if (negative)
            ++i;
        std::int64_t whole = 0;
        std::size_t digits = 0;
        std::size_t decimals = 0;
        bool point = false;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c >= '0' && c <= '9') {
                whole = whole * 10 + (c - '0');
                ++digits;
                if (point)
                    ++decimals;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                return Val(t);
            }
        }
        if (digits == 0 || digits > 15)
            return Val(t);
        const double value = static_cast<double>(whole) / kTens[decimals];
        return negative ? -value : value;
    }

    // X and Y of a point text "X,Y"; a text without a comma fails.
    TxfPoint point(std::string_view text)
    {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            throw TxfFailure("The point " + quoted(text) + " has no comma between X and Y.");
        return { number(text.substr(0, comma)), number(text.substr(comma + 1)) };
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
    return IP_TopCADV5_IsSectionKey(IP_TopCADV5_KeyOf(word), level);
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
        if (isBracedWord(second)) {
            std::string storage;
            return std::string(stripped(second, storage));
        }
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
    const TxfPoint p = ::ktv::point(point);
    return axis == 'X' ? p.X : p.Y;
}

TxfPoint IP_TopCADV5_GetPoint(const TxfWords& words)
{
    std::string storage;
    const std::optional<std::string_view> word = valueWord(words, storage);
    return word ? point(*word) : TxfPoint {};
}

double IP_TopCADV5_GetReal(const TxfWords& words)
{
    std::string storage;
    const std::optional<std::string_view> word = valueWord(words, storage);
    return word ? number(*word) : 0.0;
}

std::int32_t IP_TopCADV5_GetInteger(const TxfWords& words)
{
    std::string storage;
    const std::optional<std::string_view> word = valueWord(words, storage);
    if (!word)
        return 0;
    if (!isNumberText(*word))
        throw TxfFailure("The value " + quoted(*word) + " is not a whole number.");
    try {
        return toInt32(number(*word));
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
