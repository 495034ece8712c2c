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
