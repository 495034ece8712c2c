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
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // The first eight characters of a word (zeros after a shorter one), from a text that holds
    // at least `room` characters from the word's start.
    std::uint64_t prefixOf(const char* word, std::size_t size, std::size_t room)
    {
        std::uint64_t prefix = 0;
        if (room >= sizeof prefix) {
            std::memcpy(&prefix, word, sizeof prefix);
            if (size < sizeof prefix)
                prefix &= (std::uint64_t(1) << (8 * size)) - 1;
        } else {
            std::memcpy(&prefix, word, std::min(size, sizeof prefix));
        }
        return prefix;
    }

    // The keywords in a table of 256 places, each at a hash of its length and first eight
    // characters that no two keywords share.
    constexpr std::uint64_t kKeyMultiplier = 0x39640b73deafa605ULL;
    std::size_t keyPlace(std::uint64_t prefix, std::size_t size)
    {
        return static_cast<std::size_t>(((prefix + size) * kKeyMultiplier) >> 56);
    }
    struct KeyPlace {
        const KeyName* name = nullptr;
        std::uint64_t prefix = 0;
    };
    struct KeyTable {
        std::array<KeyPlace, 256> places {};
        KeyTable()
        {
            for (const KeyName& k : kKeyNames) {
                const std::uint64_t prefix = prefixOf(k.name.data(), k.name.size(), k.name.size());
                KeyPlace& place = places[keyPlace(prefix, k.name.size())];
                if (place.name)
                    throw std::logic_error("Two TXF keywords share a place.");
                place = { &k, prefix };
            }
        }
    };
    const KeyTable kKeyTable;

    // The keyword of the word at `word`, the text holding `room` characters from there.
    TxfKey keyOf(const char* word, std::size_t size, std::size_t room)
    {
        const std::uint64_t prefix = prefixOf(word, size, room);
        const KeyPlace& place = kKeyTable.places[keyPlace(prefix, size)];
        const KeyName* k = place.name;
        if (!k || k->name.size() != size || place.prefix != prefix)
            return TxfKey::Other;
        for (std::size_t i = sizeof prefix; i < size; ++i)
            if (k->name[i] != word[i])
                return TxfKey::Other;
        return k->key;
    }
} // namespace

TxfKey IP_TopCADV5_KeyOf(std::string_view word)
{
    return keyOf(word.data(), word.size(), word.size());
}

bool IP_TopCADV5_SplitWords(std::string_view line, std::vector<std::string_view>& store)
{
    return splitWords(line, [&](std::size_t start, std::size_t end) {
        store.push_back(line.substr(start, end - start));
    });
}

void TxfLineSplit::split() const
{
    // As splitWords does, from one blank, apostrophe or line end of the line to the next.
    const std::string_view text = lines_->text();
    count_ = 0;
    std::size_t start = std::string_view::npos;
    bool quoted = false;
    std::size_t at = at_;
    for (;;) {
        const std::size_t special = lines_->nextSpecial(at);
        if (special > at && start == std::string_view::npos)
            start = at;
        if (special == text.size() || text[special] == '\r' || text[special] == '\n') {
            at = special;
            break;
        }
        if (text[special] == '\'') {
            quoted = !quoted;
            if (start == std::string_view::npos)
                start = special;
        } else if (!quoted && start != std::string_view::npos) {
            if (count_ == words_.size())
                break;
            words_[count_++] = std::string_view(text.data() + start, special - start);
            start = std::string_view::npos;
        }
        at = special + 1;
    }
    if (start != std::string_view::npos && count_ < words_.size())
        words_[count_++] = std::string_view(text.data() + start, at - start);
    split_ = true;
}

namespace
{
    // The bits set in x, without asking the processor for an instruction it may not have.
    std::size_t bitCount(std::uint64_t x)
    {
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
    }

    // Marks the blanks, apostrophes, CRs and LFs of the text, 64 characters a word; returns the
    // number of CRs and LFs.
    template <class Words> std::size_t markSpecials(std::string_view text, Words& specials)
    {
        const char* const p = text.data();
        const std::size_t n = text.size();
        specials.assign((n + 63) / 64, 0);
        std::size_t lineEnds = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i apostrophe = _mm_set1_epi8('\'');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; i + 64 <= n; i += 64) {
            std::uint64_t bits = 0;
            std::uint64_t ends = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
                const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
                const __m128i marks = _mm_or_si128(
                    end, _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, apostrophe)));
                ends |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(end)))
                    << (16 * k);
                bits |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(marks)))
                    << (16 * k);
            }
            lineEnds += bitCount(ends);
            specials[i / 64] = bits;
        }
#endif
        for (; i < n; ++i) {
            const char c = p[i];
            const bool end = c == '\r' || c == '\n';
            lineEnds += end ? 1 : 0;
            if (end || c == ' ' || c == '\'')
                specials[i / 64] |= std::uint64_t(1) << (i % 64);
        }
        return lineEnds;
    }
} // namespace

TxfLines::TxfLines(std::string_view text)
    : text_(text)
{
    // Starts are kept as places in the text, of 32 bits each.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw CadFileRefused("The file is larger than 4 GB.");
    // Room for every line at once, so that the tables are never copied to grow: no more lines
    // than line ends and one.
    const std::size_t lineEnds = markSpecials(text, specials_);
    starts_.reserve(lineEnds + 1);
    keys_.reserve(lineEnds + 1);
    // A line of nothing but blanks and tabs is blank.
    const char* const begin = text.data();
    const std::size_t n = text.size();
    std::uint32_t blanks = 0;
    for (std::size_t p = 0; p < n;) {
        while (p < n && begin[p] == ' ')
            ++p;
        const std::size_t word = p;
        // The keyword ends at a blank or the line end; a word with an apostrophe is none.
        const std::size_t wordEnd = nextSpecial(p);
        std::size_t last = wordEnd;
        while (last < n && begin[last] != '\r' && begin[last] != '\n')
            last = nextSpecial(last + 1);
        p = last;
        if (p < n)
            p += begin[p] == '\r' && p + 1 < n && begin[p + 1] == '\n' ? 2 : 1;
        if ((word == wordEnd || begin[word] == '\t')
            && std::all_of(
                begin + word, begin + last, [](char c) { return c == ' ' || c == '\t'; })) {
            ++blanks;
            continue;
        }
        if (blanks != (gaps_.empty() ? 0 : gaps_.back().blanks))
            gaps_.push_back({ static_cast<std::uint32_t>(keys_.size()), blanks });
        starts_.push_back(static_cast<std::uint32_t>(word));
        const TxfKey keyword = wordEnd < n && begin[wordEnd] == '\''
            ? TxfKey::Other
            : keyOf(begin + word, wordEnd - word, n - word);
        auto key = static_cast<std::uint8_t>(keyword);
        // Only a line of two characters a word and more can hold too many words.
        if (last - word > 2 * kTxfMaxWords
            && !splitWords(text.substr(word, last - word), [](std::size_t, std::size_t) {}))
            key |= kTooMany;
        keys_.push_back(key);
        ++counts_[static_cast<std::size_t>(keyword)];
    }
}

void TxfLines::tooManyWords()
{
    throw TxfFailure("The line holds more than " + std::to_string(kTxfMaxWords) + " words.");
}

std::size_t TxfLines::number(std::size_t i) const
{
    const auto gap = std::upper_bound(gaps_.begin(), gaps_.end(), i,
        [](std::size_t line, const Gap& g) { return line < g.first; });
    return i + 1 + (gap == gaps_.begin() ? 0 : std::prev(gap)->blanks);
}

void TxfCursor::endOfFile()
{
    throw TxfFailure("The file ends inside a record.");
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
        const std::string_view middle(word.data() + from, to - from);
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
        if (second.size() >= 3 && second.front() == '{' && second.back() == '}')
            return stripped(second, storage); // the usual "{R1}"
        if (second == "{")
            return stripped(words.word(3), storage);
        if (isBracedWord(second))
            return stripped(second, storage);
        return std::nullopt;
    }

    // X and Y of a point text "X,Y"; a text without a comma fails.
    TxfPoint point(std::string_view text)
    {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            throw TxfFailure("The point " + quoted(text) + " has no comma between X and Y.");
        return { Val(text.substr(0, comma)), Val(text.substr(comma + 1)) };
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
    return word ? Val(*word) : 0.0;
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
