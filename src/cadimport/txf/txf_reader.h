// Reader of TopCAD / Integra TXF design files of version 5.00 (*.txf, menu item "Integra TXF
// Format"): the placed pins and vias of the board as pads, its routed segments as tracks, its
// layers by number and name.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kTxfFailureText = "Error reading file ";

// The reader, for readCad.
const CadTextReader& txfReader();

// The reader entry of the menu item. True when the board was replaced.
bool IP_TopCADV5_ReadTXF(ImportContext& context);
// Into another board model than the program's.
bool IP_TopCADV5_ReadTXF(ImportContext& context, BoardModel& target);

// Enters the readers of this library into the reader registry of the "Read CAD Netlist" menu.
void registerTxfReaders();

} // namespace ktv
