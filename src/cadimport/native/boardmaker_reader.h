// Reader of BoardMaker jig files (*.jig, menu item "Read BoardMaker Jig File"): one comma-separated
// line per pin with its position in millimetres, component, pin and net. Fills the pad table; the
// file has no tracks.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kBoardMakerFailureText = "BoardMaker Jig file not opened";

// The reader's passes over the text of a read: the net names, then the pads.
void IP_Boardmaker_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& boardmakerReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Boardmaker_ReadJig(ImportContext& context);

} // namespace ktv
