// Reader of Mentor Boardstation routes files (menu item "Mentor Routes File"): the routing of a
// board whose pads are loaded, as a rule from its neutral file. Every two consecutive vertices of
// an ANT or WIR block make one track segment on the net of the NET line above the block, matched
// by name to the pads. Only the track arrays and the layers of the board are replaced.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kMentorRoutesFailureText = "Mentor Route file not opened";
// The net of a route whose name no pad carries.
inline constexpr std::int32_t kMentorUnknownNet = 999999;

// The pass over the text of a read: the track segments of the routes onto `pads`, and the layer
// codes and layer list of the board with them. Without pads every route after a NET line lies on
// the unknown net and the layers come from the segments alone. The pad table of the read stays
// empty: applyCadTracksAndLayers takes the read onto the board.
void IP_Mentor_ReadRoutesPass(CadRead& read, const GrowableTable<PadRecord>& pads);

// The reader of routes onto `pads`, for readCad.
CadTextReader mentorRoutesReader(const GrowableTable<PadRecord>& pads);
const CadReaderTexts& mentorRoutesTexts();

// The reader entry of the menu item: the routes onto the pads of `target`. True when its tracks
// were replaced; a refused file leaves it as it was.
bool IP_Mentor_ReadRoutesFile(ImportContext& context, BoardModel& target = gBoardModel);

} // namespace ktv
