// Reader of the export-script files that a script run inside P-CAD 2002 or 2004 writes (*.pkt,
// menu item "P-CAD 2002 / 2004 PCB"): the layers, and the pads (each with its net number and name)
// and straight track segments in thou. The layer list is the file's layers in order of number.
#pragma once

#include "cadimport/common/named_layers.h"
#include "cadimport/common/reader_procedure.h"

#include <vector>

namespace ktv
{

inline constexpr const char* kPcad2002FailureText = "PCAD 2002 - KTV730 Export File not opened";

// Puts the layers in ascending order of number, by the diminishing-increment insertion sort of
// the P-CAD reader (layers of the same number may change their order).
void IP_PCAD2002_SortLayers(std::vector<NamedLayer>& layers);

// The reader's passes over the text of a read: the layers, then the pads and tracks of a file
// whose first line is "[PCAD_EXPORTED_FILE]"; the layer list is left for after the single-pin
// nets.
void IP_PCAD2002_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& pcad2002Reader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_PCAD2002_ReadExportFile(ImportContext& context);

} // namespace ktv
