/*
 * Splits one line of an export-script file into its blank-separated fields, sixteen characters at
 * a time, and records which fields hold apostrophes so that text() can skip its search for most
 * fields. ExportScriptLines takes each line from a LineReader and gives split() the end of the
 * whole text as the readable limit. The last partial block of a line is then usually read in
 * place, from the text that follows it. The fields are views of the line.
 */
#include "cadimport/neutral/export_script_fields.h"

#include "cadimport/common/cad_read.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

namespace
{
    constexpr std::size_t kMaxLineLength = 32767;

    // The blanks and the apostrophes among the sixteen characters at `at`, as bits.
    void marksOf(const char* at, unsigned& blanks, unsigned& quotes)
    {
#if defined(__SSE2__)
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        blanks
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' '))));
        quotes
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('\''))));
#else
        blanks = quotes = 0;
        for (unsigned k = 0; k < 16; ++k) {
            blanks |= (at[k] == ' ' ? 1u : 0u) << k;
            quotes |= (at[k] == '\'' ? 1u : 0u) << k;
        }
#endif
    }
}

// Fields are stored from index 1, so fields_[0] stays empty. Example "A 'B C' D": the blank at 1
// ends "A". The apostrophes at 2 and 6 open and close a quoted stretch and set bit 2 of
// quotedFields. The blank at 4 is skipped, the blank at 7 ends "'B C'", and endField(9) ends "D".
void ExportScriptFields::split(std::string_view line, const char* readable)
{
    if (line.size() > kMaxLineLength)
        throw OverflowError();
    const char* const p = line.data();
    const std::size_t n = line.size();
    // The count is kept in a register while the fields are stored.
    int count = 0;
    std::uint64_t quotedFields = 0;
    std::size_t start = 0;
    bool quoted = false;
    const auto endField = [&](std::size_t end) {
        // Two blanks in a row give end == start, so no empty field is stored, while start still
        // moves past the separator.
        if (end > start) {
            if (count >= TokenTable::kMaxFields)
                throw SubscriptError();
            fields_[static_cast<std::size_t>(++count)] = std::string_view(p + start, end - start);
        }
        start = end + 1;
    };
    // Sixteen characters at a time, of which the first `valid` belong to the line. Without an
    // apostrophe among them or open before them every blank ends a field.
    const auto block = [&](const char* at, std::size_t offset, unsigned valid) {
        unsigned blanks = 0, quotes = 0;
        marksOf(at, blanks, quotes);
        // Bits past the line are cleared, so characters read beyond it count as neither blank nor
        // apostrophe; for valid 5 the mask is 0x1f.
        const unsigned inLine = valid >= 16 ? 0xffffu : (1u << valid) - 1;
        blanks &= inLine;
        quotes &= inLine;
        if (quotes == 0 && !quoted) {
            for (; blanks != 0; blanks &= blanks - 1)
                endField(offset + static_cast<std::size_t>(std::countr_zero(blanks)));
            return;
        }
        // Blanks and apostrophes are visited together in order of position, because whether a
        // blank ends a field depends on the apostrophes before it. An apostrophe left open keeps
        // the rest of the line in one field.
        for (unsigned marks = blanks | quotes; marks != 0; marks &= marks - 1) {
            const unsigned bit = marks & (~marks + 1);
            if ((quotes & bit) != 0) {
                quoted = !quoted;
                // The apostrophe belongs to the field after those stored.
                if (count + 1 < 64)
                    quotedFields |= std::uint64_t(1) << (count + 1);
            } else if (!quoted) {
                endField(offset + static_cast<std::size_t>(std::countr_zero(marks)));
            }
        }
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        block(p + i, i, 16);
    if (i < n) {
        const auto valid = static_cast<unsigned>(n - i);
        // Reading in place needs sixteen readable characters from p + i. Otherwise the tail is
        // copied into a zeroed buffer, whose bits past the line the mask drops.
        if (readable - (p + i) >= 16) {
            block(p + i, i, valid);
        } else {
            // The last characters in a block of their own.
            alignas(16) char rest[16] = {};
            std::memcpy(rest, p + i, n - i);
            block(rest, i, valid);
        }
    }
    endField(n);
    count_ = count;
    quotedFields_ = quotedFields;
}

std::string_view ExportScriptFields::withoutApostrophes(std::string_view f, std::string& scratch)
{
    scratch = IP_Eagle_RemoveApostrophes(f);
    return scratch;
}

std::string IP_Eagle_RemoveApostrophes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::copy_if(
        text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != '\''; });
    return result;
}

bool ExportScriptLines::next()
{
    const auto line = lines_.next();
    if (!line)
        return false;
    // The end of the whole text, not of the line, is the readable limit, so the tail of most lines
    // is scanned where it lies.
    fields_.split(*line, text_.data() + text_.size());
    return true;
}

void ExportScriptLines::nextAfterHeader()
{
    // The header's line number is taken before the next read, so the refusal names the header
    // line.
    const std::size_t header = lines_.lineNumber();
    if (!next())
        throw CadFileRefused("The file ends after a section header.", header);
}

} // namespace ktv
