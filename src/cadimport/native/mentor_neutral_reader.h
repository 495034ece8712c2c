// Reader of Mentor Boardstation neutral files (menu item "Mentor Neutral File"): the unit, the
// nets and the pad definitions, then one pad per component pin (C_PIN) and per via (N_VIA). The
// file has no routing; the routes file of the same board adds it (mentor_routes_reader.h) by the
// net names this reader leaves on the pads.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kMentorNeutralFailureText = "Mentor Neutral file not opened";

// The reader's passes over the text of a read: unit, nets and pad definitions, then the pins and
// vias.
void IP_Mentor_ReadNeutralPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& mentorNeutralReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Mentor_ReadNeutralFile(ImportContext& context);

} // namespace ktv
