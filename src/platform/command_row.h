// A command as the controls that run it show it: one row per command, with the key its control
// carries, its caption and tooltip, the registered procedure it runs and its picture.  Tables of
// rows describe toolbars; a row whose procedure no module builds yet is marked planned, and a test
// checks that every other row names a procedure the program registers.
#pragma once

#include <string_view>

namespace ktv
{

struct CommandRow {
    std::string_view key; // the control's key and object name
    std::string_view caption; // its text (empty: the tooltip stands in)
    std::string_view tooltip; // empty: none
    std::string_view runs; // the procedure's key in the command registry
    std::string_view picture; // resource of its picture (":/toolbar/…svg"), empty: none
    bool planned = false; // the procedure is not built yet
};

// The text a control of the row shows.
constexpr std::string_view commandText(const CommandRow& row)
{
    return row.caption.empty() ? row.tooltip : row.caption;
}

} // namespace ktv
