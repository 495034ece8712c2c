// Reader of UniCAD UniDAT design files of version 2.1.2 (*.uni, menu item "UniDAT File"): the
// component pins and vias as pads, the routed copper of the nets as track segments, the layers of
// the header as the layer list. Of a panel, the panel's own data and the first board's are read.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kUnidatFailureText = "Unicad File could not be opened";

// The reader's passes over the text of a read.
void IP_Unicad_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& unidatReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Unicad_ReadUniDAT(ImportContext& context);

} // namespace ktv
