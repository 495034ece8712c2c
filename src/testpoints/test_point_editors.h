// Board-view editors of the test-point table: adding test points on pads, deleting them, and
// moving their probe positions (offset, step, jog, in-jog, un-jog). Every editor works on the
// process-wide tables; a command whose nearest search finds nothing on the view layer does
// nothing. The board-view command that runs an editor refreshes the views afterwards.
#pragma once

#include "database/board_model.h"
#include "testpoints/edit_view.h"

#include <cstdint>

namespace ktv
{

// One test point on the pad nearest the cursor; asks before a second test point on the same
// component pin and side, refuses keep-out pads; the cursor goes to the pad.
void TP_Add_TestPoint(TestPointEditView& view, StatusPanel& status);
// Test points on every pad inside the selection window, except vias, keep-out pads and pads that
// already have one; reports the number of vias in the window.
void TP_Add_TestPointsInBox(TestPointEditView& view, StatusPanel& status);
// Deletes the test point nearest the cursor on the view layer (the later one on a tie).
void TP_Delete_TestPoint(TestPointEditView& view, StatusPanel& status);
// Deletes every test point, on every layer, of the component of the nearest test point.
void TP_Remove_ComponentTestPoints(TestPointEditView& view, StatusPanel& status);
// Deletes the test points inside the selection window (the board view's removal).
void TP_Remove_AllTestPoints(TestPointEditView& view, StatusPanel& status);

// Two-step move of one test point to the cursor: the first call picks the test point nearest the
// cursor, the second puts it where the cursor is then.
void TP_Offset_TestPoint(TestPointEditView& view, StatusPanel& status);
// 5 thou step of the test points of the pads inside the selection window.
enum OffsetDirection : std::int16_t {
    kOffsetLeft = 0,
    kOffsetRight = 1,
    kOffsetUp = 2,
    kOffsetDown = 3
};
void TP_Offset_SelectedTestPoints(
    TestPointEditView& view, std::int16_t intDirection, StatusPanel& status);
// Moves a component's test points along their rectangular pads by a tenth of the pad length,
// away from (jog) or towards (in-jog) the component's centre; un-jog puts them back on their pads.
void TP_Jog_SelectedTestPoint(TestPointEditView& view, StatusPanel& status);
void TP_InJog_SelectedTestPoint(TestPointEditView& view, StatusPanel& status);
void TP_Jog_QueryTestPoints(TestPointEditView& view, StatusPanel& status);
void TP_InJog_QueryTestPoints(TestPointEditView& view, StatusPanel& status);
void TP_UnJog_SelectedTestPoint(TestPointEditView& view, StatusPanel& status);
void TP_UnJog_QueryTestPoints(TestPointEditView& view, StatusPanel& status);

// State of the two-step offset: 0 idle, 2 a test point is picked and the next call places it.
inline std::int16_t gOffsetTestPointState = 0;
inline std::int32_t gOffsetTestPointIndex = 0;

// Messages and status texts.
inline constexpr const char* kDuplicateTestPointText
    = "Test Point already exists for this Component Pin.\rDo you still want to add a Test Point ?";
inline constexpr const char* kKeepOutText
    = "It is not possible to add Test Points to Pads allocated as Keep Out Areas.";
inline constexpr const char* kSelectOffsetPointText = "Test Points - Select Offset Point";

} // namespace ktv
