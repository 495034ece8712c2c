// Process-wide state of the board view that the keys and the board-editing commands share: the
// editing mode and the two-mark operations waiting for their next mark.
#pragma once

#include <cstdint>

namespace ktv
{

// Editing mode of the board view.
enum BoardViewMode : std::int16_t {
    kViewOnlyMode = 0,
    kManualProgramMode = 1,
    kKeepOutMode = 2,
    kTestPointMode = 3,
};
inline std::int16_t gBoardViewMode = kViewOnlyMode;

// Move All: 0 idle, 2 waiting for the destination mark.
inline std::int16_t gMoveAllState = 0;
// Add Series of Pins: 0 idle, 1 waiting for the first pad of the row, 2 for the last pad.
inline std::int16_t gSeriesOfPinsState = 0;

// Layers of the removal of CAD data: 0 the display layer only, -1 all layers. Kept for the whole
// run (a new board does not change it); the deletion of test points by selection window follows it.
inline std::int16_t gRemoveAllLayers = 0;

} // namespace ktv
