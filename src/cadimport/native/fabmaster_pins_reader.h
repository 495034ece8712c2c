// Reader of FabMaster parts-pins lists (*.asc, menu item "FabMaster Parts Pins List"): a report
// that names each part and lists its pins with position, side and net. Fills the pad table; the
// list has no tracks, vias or pad shapes.
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <string_view>

namespace ktv
{

inline constexpr const char* kFabMasterPinsFailureText
    = "FabMaster Parts Pins List file not opened";

// Thou per unit of the units line (line 4): 39.37 when it holds "MM units", else 1000 when it
// holds "INCH units", else 0.
double IP_FabMaster_PinsUnitFactor(std::string_view unitsLine);

// The reader's passes over the text of a read: the net names, then the pins.
void IP_FabMaster_ReadPinsPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& fabmasterPinsReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_FabMaster_ReadPartsPinsList(ImportContext& context);

} // namespace ktv
