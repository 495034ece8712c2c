// Line splitters shared by the CAD readers and other modules: one line, one field table of
// 501 entries (fields at 1..500), and a count that is one more than the number of fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ktv
{

class TokenTable
{
public:
    static constexpr int kMaxFields = 500;

    std::string line; // the line to split
    std::array<std::string, kMaxFields + 1> tokens; // field k at index k from 1; 0 never written
    std::int16_t count = 1; // one more than the number of fields

    // Separator the blank (32 only, not tab); empty fields dropped.
    void splitAtBlanks() { split(' ', false); }
    // Separator the comma; empty fields kept except an empty last field.
    void splitAtCommas() { split(',', true); }
    // Separator the colon; empty fields dropped.
    void splitAtColons() { split(':', false); }

    // Field k (1-based) or the empty text past the last field.
    const std::string& field(int k) const;
    int fieldCount() const { return count - 1; }

    // Splits `text` without touching `line`.
    void split(std::string_view text, char separator, bool keepEmpty);

private:
    void split(char separator, bool keepEmpty) { split(line, separator, keepEmpty); }
    void store(std::string& field);
};

// The fields of one line as views into it, split by the same rules as TokenTable: for readers
// that split every line of a large file and keep nothing of it but what they store.
class FieldViews
{
public:
    // The same separators and limits as TokenTable: a line longer than 32767 characters raises
    // OverflowError, a 501st field SubscriptError.
    void splitAtBlanks(std::string_view text) { split(text, ' ', false); }
    void splitAtCommas(std::string_view text) { split(text, ',', true); }
    void split(std::string_view text, char separator, bool keepEmpty);
    // Splits at any of `separators`; an apostrophe opens or closes a quoted part in which the
    // separators are text, and stays in its field. An empty field is kept only when `keepEmpty`
    // (an empty last field never is). More than `maxFields` fields (at most 500) raise
    // SubscriptError; the length of the line is not limited.
    void splitQuoted(
        std::string_view text, std::string_view separators, bool keepEmpty, int maxFields);

    // Field k (1-based) or the empty text past the last field.
    std::string_view field(int k) const
    {
        return k >= 1 && k <= count_ ? fields_[static_cast<std::size_t>(k)] : std::string_view {};
    }
    int fieldCount() const { return count_; }

private:
    std::array<std::string_view, TokenTable::kMaxFields + 1> fields_ {};
    int count_ = 0;
};

// The process-wide line and field table of the module GLOBAL (user-interface thread only).
extern TokenTable gTokenTable;
extern std::string& gTokenLine;
extern std::array<std::string, TokenTable::kMaxFields + 1>& gTokens;
extern std::int16_t& gTokenCount;

void GLB_SplitLineAtBlanks();
void GLB_SplitLineAtCommas();
void GLB_SplitLineAtColons();

// The text after the last path separator ('\' or '/'); the whole path without one; empty when the
// path ends with a separator.
std::string GLB_FileNameFromPath(std::string_view path);

} // namespace ktv
