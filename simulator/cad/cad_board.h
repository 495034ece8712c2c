// Boards for the bench from CAD files, read by the station's own CAD readers (IPC-D-356 netlists).
// Kept apart from the simulator's core, which links no user-interface library.
#pragma once

#include "database/board_model.h"

#include <filesystem>
#include <string>

namespace ktv::sim
{

// Reads an IPC-D-356 netlist into `board`; false with the reader's messages in `why`.
bool readCadBoard(const std::filesystem::path& path, BoardModel& board, std::string& why);

} // namespace ktv::sim
