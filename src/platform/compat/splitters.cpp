/*
 * Splits one line into fields at a separator, in the same way for two holders. The global
 * TokenTable copies each field into its own string, while FieldViews keeps views into the caller's
 * text. Both go through forEachField, which finds separators with SSE2 sixteen bytes at a time
 * where it is available and one byte at a time for the tail or on other processors. splitQuoted
 * has its own per-character rule for apostrophes but reuses the same block scan. The GLB_
 * functions split gTokenTable's line, whose members can also be reached through the gToken
 * reference aliases.
 */
#include "platform/compat/splitters.h"

#include "platform/compat/numbers.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

namespace
{
    // Lines longer than this raise OverflowError in the plain splitters; splitQuoted does not use
    // this limit.
    constexpr std::size_t kMaxLineLength = 32767;

    // Calls `at(i)` with the place of every character of `text` for which `matches(block)` sets
    // the bit, in order: sixteen characters at a time where the processor compares that many at
    // once, so that long fields cost little.
    template <class Matches, class One, class At>
    void forEachMatch(std::string_view text, Matches&& matches, One&& one, At&& at)
    {
        const char* const p = text.data();
        const std::size_t n = text.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16) {
            // movemask sets bit k for a match at position i + k. countr_zero yields the lowest set
            // bit and mask &= mask - 1 clears it, so matches come out in order.
            auto mask = static_cast<unsigned>(
                matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
            for (; mask != 0; mask &= mask - 1)
                at(i + static_cast<std::size_t>(std::countr_zero(mask)));
        }
#else
        (void)matches;
#endif
        // The last n % 16 characters, or all of them without SSE2, are tested one by one.
        for (; i < n; ++i)
            if (one(p[i]))
                at(i);
    }

    // The one splitting rule: calls `store` with each field of `text` in order. An empty field
    // is stored only when `keepEmpty` (an empty last field never is).
    template <class Store>
    void forEachField(std::string_view text, char separator, bool keepEmpty, Store&& store)
    {
        if (text.size() > kMaxLineLength)
            throw OverflowError();
        std::size_t start = 0;
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(separator);
#endif
        forEachMatch(
            text,
            [&](auto block) {
#if defined(__SSE2__)
                return _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
#else
                return block;
#endif
            },
            [&](char c) { return c == separator; },
            [&](std::size_t i) {
                // With ',' and keepEmpty, "a,,b" gives "a", "" and "b"; without keepEmpty the
                // empty field is skipped. A text that ends in a separator leaves start at its
                // size, so no empty last field follows.
                if (keepEmpty || i > start)
                    store(text.substr(start, i - start));
                start = i + 1;
            });
        if (start < text.size())
            store(text.substr(start));
    }
} // namespace

TokenTable gTokenTable;
// These references alias the table's members, so code using the globals and code using gTokenTable
// see the same storage.
std::string& gTokenLine = gTokenTable.line;
std::array<std::string, TokenTable::kMaxFields + 1>& gTokens = gTokenTable.tokens;
std::int16_t& gTokenCount = gTokenTable.count;

const std::string& TokenTable::field(int k) const
{
    static const std::string empty;
    // count is one more than the number of fields, so k == count is already past the last field.
    if (k < 1 || k >= count || k > kMaxFields)
        return empty;
    return tokens[static_cast<std::size_t>(k)];
}

void TokenTable::store(std::string& field)
{
    // A count of 501 means 500 fields are already stored, so the 501st field raises
    // SubscriptError.
    if (count > kMaxFields)
        throw SubscriptError();
    tokens[static_cast<std::size_t>(count)] = std::move(field);
    // The moved-from string is cleared so that split can reuse it for the next field.
    field.clear();
    ++count;
}

void TokenTable::split(std::string_view text, char separator, bool keepEmpty)
{
    count = 1;
    // Every entry is cleared, not only the used ones, so no field of an earlier line remains in
    // the array that gTokens exposes.
    for (auto& t : tokens)
        t.clear();
    std::string field;
    forEachField(text, separator, keepEmpty, [&](std::string_view f) {
        field.assign(f);
        store(field);
    });
}

void FieldViews::split(std::string_view text, char separator, bool keepEmpty)
{
    // The count is kept in a register while the fields are stored.
    int count = 0;
    // count_ is reset before splitting, so after an exception fieldCount() is 0 rather than a
    // partial count.
    count_ = 0;
    forEachField(text, separator, keepEmpty, [&](std::string_view f) {
        if (count >= TokenTable::kMaxFields)
            throw SubscriptError();
        // The views point into `text` and are valid only while the caller's text lives.
        fields_[static_cast<std::size_t>(++count)] = f;
    });
    count_ = count;
}

void FieldViews::splitQuoted(
    std::string_view text, std::string_view separators, bool keepEmpty, int maxFields)
{
    count_ = 0;
    // A caller cannot raise the limit above the table's 500 entries.
    maxFields = std::min(maxFields, TokenTable::kMaxFields);
    const auto store = [&](std::string_view f) {
        if (count_ >= maxFields)
            throw SubscriptError();
        fields_[static_cast<std::size_t>(++count_)] = f;
    };
    // What each character is: 1 a separator, 2 the apostrophe, 0 anything else.
    std::array<std::uint8_t, 256> kind {};
    for (const char c : separators)
        kind[static_cast<unsigned char>(c)] = 1;
    // This is set after the separators, so an apostrophe listed as a separator still acts as a
    // quote.
    kind[static_cast<unsigned char>('\'')] = 2;
#if defined(__SSE2__)
    // Up to three separators are compared sixteen characters at a time; more, one at a time.
    const bool wide = separators.size() <= 3;
    __m128i wanted[4];
    // Slots not filled by separators keep the apostrophe, so all four comparisons always run and
    // the extra ones only repeat the apostrophe match.
    for (__m128i& w : wanted)
        w = _mm_set1_epi8('\'');
    for (std::size_t k = 0; k < separators.size() && wide; ++k)
        wanted[k + 1] = _mm_set1_epi8(separators[k]);
#endif
    bool quoted = false;
    std::size_t start = 0;
    // With separators ",", the text "a,'b,c',d" gives "a", "'b,c'" and "d": the first apostrophe
    // turns quoting on so the comma at index 4 is skipped, and the second turns it off. An
    // unclosed apostrophe keeps the rest of the line in one field.
    const auto at = [&](std::size_t i) {
        if (kind[static_cast<unsigned char>(text[i])] == 2)
            quoted = !quoted;
        else if (!quoted) {
            if (keepEmpty || i > start)
                store(text.substr(start, i - start));
            start = i + 1;
        }
    };
    const auto one = [&](char c) { return kind[static_cast<unsigned char>(c)] != 0; };
#if defined(__SSE2__)
    if (wide)
        forEachMatch(
            text,
            [&](__m128i block) {
                __m128i hits = _mm_cmpeq_epi8(block, wanted[0]);
                for (std::size_t k = 1; k < std::size(wanted); ++k)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted[k]));
                return _mm_movemask_epi8(hits);
            },
            one, at);
    else
        for (std::size_t i = 0; i < text.size(); ++i)
            if (one(text[i]))
                at(i);
#else
    for (std::size_t i = 0; i < text.size(); ++i)
        if (one(text[i]))
            at(i);
#endif
    if (start < text.size())
        store(text.substr(start));
}

void GLB_SplitLineAtBlanks()
{
    gTokenTable.splitAtBlanks();
}
void GLB_SplitLineAtCommas()
{
    gTokenTable.splitAtCommas();
}
void GLB_SplitLineAtColons()
{
    gTokenTable.splitAtColons();
}

std::string GLB_FileNameFromPath(std::string_view path)
{
    // Both separators count: "C:\dir/x.txt" gives "x.txt", and "dir/" gives "".
    const auto pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(pos + 1));
}

} // namespace ktv
