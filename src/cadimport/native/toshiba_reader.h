// Reader of Toshiba component position files (*.drm, menu item "Toshiba Component Positions
// (.drm)"): one comma-separated line of six fields per pin, with its net number, side, component,
// pin and position in micrometres. Every pin becomes a square pad of 15 thou; no tracks.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kToshibaFailureText = "Toshiba Component Position file not opened";

// The reader's pass over the text of a read and its layer list of two layers.
void IP_Toshiba_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& toshibaReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Toshiba_ReadComponentPositions(ImportContext& context);

} // namespace ktv
