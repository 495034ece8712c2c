// Boards for the bench from CAD files, read by the station's own CAD readers through their text
// entry: GenCAD files (*.cad) and IPC-D-356 netlists (any other name).
#pragma once

#include "database/board_model.h"

#include <filesystem>
#include <string>

namespace ktv::sim
{

// Reads the CAD file into `board`; false with the reader's message and the reason in `why`.
bool readCadBoard(const std::filesystem::path& path, BoardModel& board, std::string& why);

} // namespace ktv::sim
