// The lines of the export-script files that scripts inside Eagle, Target and P-CAD write: fields
// separated by blanks, names with blanks quoted by apostrophes.
#pragma once

#include "cadimport/neutral/plain_decimal.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ktv
{

// The fields of one line. Blanks (character 32 only; a tab is an ordinary character) separate
// them and make no empty field; an apostrophe opens a quoted stretch in which blanks belong to the
// field, and the next apostrophe closes it. The apostrophes stay in the fields until a text is
// taken with text(). A line longer than 32767 characters raises OverflowError, a 501st field
// SubscriptError.
class ExportScriptFields
{
public:
    void split(std::string_view line) { split(line, line.data() + line.size()); }
    // The same for a line inside a larger text that may be read up to `readable` (its end): the
    // last characters are looked at where they lie instead of in a copy.
    void split(std::string_view line, const char* readable);

    // Field k (from 1) as written, or the empty text past the last field.
    std::string_view field(int k) const
    {
        return k >= 1 && k <= count_ ? fields_[static_cast<std::size_t>(k)] : std::string_view {};
    }
    // Field k without its apostrophes; `scratch` holds the text when it had any inside.
    std::string_view text(int k, std::string& scratch) const
    {
        const std::string_view f = field(k);
        if (k < 64 && (quotedFields_ >> k & 1) == 0)
            return f;
        const std::size_t quotes = apostrophes(f);
        if (quotes == 0)
            return f;
        // A name in apostrophes and with none inside is the view between them.
        if (quotes == 2 && f.front() == '\'' && f.back() == '\'')
            return f.substr(1, f.size() - 2);
        return withoutApostrophes(f, scratch);
    }
    // The value of the number that begins field k, 0 when it begins with none.
    double number(int k) const { return fieldValue(field(k)); }
    // The number that begins field k rounded to 16 or 32 bits, as toInt16 and toInt32 of
    // number(k) give it.
    std::int16_t int16(int k) const { return fieldInt16(field(k)); }
    std::int32_t int32(int k) const { return fieldInt32(field(k)); }
    int fieldCount() const { return count_; }

private:
    static std::size_t apostrophes(std::string_view f)
    {
        std::size_t n = 0;
        for (const char c : f)
            n += c == '\'' ? 1 : 0;
        return n;
    }
    static std::string_view withoutApostrophes(std::string_view f, std::string& scratch);

    std::array<std::string_view, TokenTable::kMaxFields + 1> fields_ {};
    int count_ = 0;
    std::uint64_t quotedFields_ = 0; // bit k: field k (below 64) holds an apostrophe
};

// The text with every apostrophe removed.
std::string IP_Eagle_RemoveApostrophes(std::string_view text);

// One pass over the lines of an export-script file, each split into its fields.
class ExportScriptLines
{
public:
    explicit ExportScriptLines(std::string_view text)
        : text_(text)
        , lines_(text)
    {
    }
    // Reads and splits the next line; false at the end of the text.
    bool next();
    // Reads and splits the line after a section header; the end of the text there refuses the
    // file.
    void nextAfterHeader();
    const ExportScriptFields& fields() const { return fields_; }
    // Field 1 as written.
    std::string_view first() const { return fields_.field(1); }
    // The number of the line read last (from 1).
    std::size_t lineNumber() const { return lines_.lineNumber(); }

private:
    std::string_view text_;
    LineReader lines_;
    ExportScriptFields fields_;
};

} // namespace ktv
