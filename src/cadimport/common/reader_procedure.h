// A CAD read started from the program's menu: file dialog, busy pointer, the file read once into
// memory, the reader through readCad (cad_read.h), and the board replaced only when the read has
// succeeded; a cancelled or refused read leaves the board as it was.
#pragma once

#include "cadimport/common/cad_read.h"
#include "cadimport/common/import_context.h"

#include <string>

namespace ktv
{

// Runs one read into `target` (the process-wide board model by default). True when the board
// was replaced. While a read runs (it may yield to the event loop), a second read is refused at
// once: it returns false and changes and shows nothing.
bool IP_ReadCadFile(
    ImportContext& context, const CadTextReader& reader, BoardModel& target = gBoardModel);

// True while a read runs.
bool IP_CadReadRunning();

// Moves the CAD data of a successful read into `target` and shows its layer list.
void IP_CommitCadBoard(
    CadBoardData&& board, const std::string& jobPath, ImportContext& context, BoardModel& target);

} // namespace ktv
