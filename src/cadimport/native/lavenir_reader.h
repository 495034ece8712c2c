// Reader of Lavenir F04 files (*.f04, menu item "Lavenir F04 Format"): pad records in the fixed
// columns of an IPC-D-356 test record, each pad a component of its own, and colon-separated track
// records "C$T<net>:<layer>:...:X<x>Y<y>:X<x>Y<y>:<width>".
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kLavenirFailureText = "Lavenir F04 file not opened";

// The reader's passes over the text of a read: the unit and the net names, then the pads and
// the track segments.
void IP_Lavenir_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& lavenirReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Lavenir_ReadF04(ImportContext& context);

} // namespace ktv
