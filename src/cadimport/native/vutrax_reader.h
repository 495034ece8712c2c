// Reader of Vutrax Engineers Cross Reference files (*.exg, menu item "Vutrax Engineers Cross
// Reference"): one comma-separated line per component pin with its package, position, net, side
// and pad. Fills the pad table; the file has no tracks.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kVutraxFailureText
    = "Vutrax Engineers Cross Reference File not opened";

// The reader's passes over the text of a read: the net names, then one pad per line.
void IP_Vutrax_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& vutraxReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Vutrax_ReadCrossReference(ImportContext& context);

} // namespace ktv
