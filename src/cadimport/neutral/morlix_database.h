// Import of Morlix databases (*.mxd, the main window's "Import" menu item "Open Morlix Database"):
// a keyed text file describing a whole prepared board. Unlike the CAD readers it brings test
// points and the three alignment points with the pads, tracks and layers. The station reads this
// format only.
#pragma once

#include "cadimport/common/cad_read.h"
#include "cadimport/common/import_context.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ktv
{

inline constexpr const char* kMorlixFailureText = "Morlix Database file not opened";
// The most test points a database may hold.
inline constexpr std::int32_t kMorlixTestPointLimit = 20001;

// What a database holds, read into tables of its own.
struct MorlixDatabase {
    CadBoardData board; // pads, tracks, layer codes, layer list, displayed layer
    GrowableTable<TestPointRecord> TestPoints;
    // "Prober Alignment 1 X" .. "Prober Alignment 3 Y" in that order; nothing where the file has
    // no such key, so that the point keeps its coordinate.
    std::array<std::optional<double>, 6> Alignment;
};

struct MorlixReadResult {
    std::optional<MorlixDatabase> database;
    CadRefusal refusal; // when there is no database
    explicit operator bool() const { return database.has_value(); }
};

// Reads the text of a database: four header lines, then the sections "Layer", "TPAllocation",
// "IPC-D-356", "NTD", "TestPoint" and "Prober", each to its end marker. A missing end marker, an
// item that does not convert, a value beyond its field, more than kMorlixTestPointLimit test
// points or no layer at all refuse the file.
MorlixReadResult readMorlixDatabase(std::string_view text);

// Replaces the board's pads, tracks, layers, test points and the alignment points' board
// coordinates with the database's. The alignment found on the machine is for the board before,
// so the board counts as not aligned.
void applyMorlixDatabase(MorlixDatabase&& database, const std::string& jobPath, BoardModel& target);

// The import with its file dialog into `target`. True when the board was replaced (the caller then
// fits the board view to it); a cancel changes nothing, a refused file shows the failure text and
// leaves the board as it was.
bool MDI_Open_MorlixDatabase(ImportContext& context, BoardModel& target = gBoardModel);

} // namespace ktv
