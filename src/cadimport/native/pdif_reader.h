// Reader of P-CAD PDIF files (*.pdf, menu item "P-CAD PDIF"): the nets, the component definitions
// with the pins and pin offsets of each, and the placed instances, whose pins are mirrored to the
// second side and turned by quarter turns as the instance says and take their nets from the
// instance's connection list in pin order. Every pin is a round pad of 25 thou with a plated hole
// of 25 thou; the file's pad styles give only the pad code number.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kPdifFailureText = "PDIF file not opened";

// The reader's pass over the text of a read.
void IP_PCADPDIF_ReadPass(CadRead& read);

// The reader, for readCad.
const CadTextReader& pdifReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_PCADPDIF_ReadPDIF(ImportContext& context);

} // namespace ktv
