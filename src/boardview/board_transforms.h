// The whole board moved as one rigid body: mirrored about the vertical centre line of its data or
// about an axis through the origin, moved so that a chosen pad lands on a chosen point, rotated
// about the origin. Pads, track ends, test points and alignment points move together, and the
// board view's copies of the highlighted nets with them; every result is rounded to a whole thou
// (half to even). None of them refits the view.
//
// The plain transformations change the model and the view record in one step: one whose results
// do not fit (track ends and highlight positions are 32-bit) raises OverflowError and changes
// nothing. The ED_ procedures are the board view's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/board_model.h"
#include "testpoints/edit_view.h"
#include "viewcore/view_context.h"

namespace ktv
{

// Move All's reference pad, chosen at its first step.
inline std::int32_t gMoveAllReferencePad = 0;

inline constexpr const char* kMoveAllPrompt
    = "Move All : Select Cross-Hair destination point and Mark (M) or ESC to Cancel";

// Mirror All: every X about the middle of the view's data extents in X, the view's zoom window
// (kept in order) and cursor with it.
void mirrorAll(BoardModel& model, ViewContext& view);
// Mirror about an axis: `axis` 'X' negates every X, 'Y' every Y; the zoom window and the cursor
// stay.
void mirrorAboutAxis(BoardModel& model, ViewContext& view, char axis);
// Adds whole-thou steps to every position; alignment points only where both their X and Y are
// set (non-zero). The view's highlights stay.
void moveAll(BoardModel& model, double dx, double dy);
// Turns every position about the origin by `degrees` (counter-clockwise, Y up); rectangular
// pads at exactly 90, 270, -90 or -270 degrees exchange their sizes.
void rotateAll(BoardModel& model, ViewContext& view, double degrees);

// The answer of an input box as a number: the whole text, blanks around it allowed; nothing
// for any other text.
std::optional<double> numberAnswer(std::string_view text);

// The board view's procedures over the process-wide board and the board view's record.
void ED_Mirror_All(ViewContext& view);
// `answer`: the input box's answer, nothing after Cancel.
void ED_Mirror(ViewContext& view, TestPointEditView& edit, std::optional<std::string> answer);
void ED_Rotate(ViewContext& view, TestPointEditView& edit, std::optional<std::string> answer);
// One step of Move All (gMoveAllState): the first picks the pad nearest the cursor, the second
// moves everything so that the pad lands on the cursor.
void ED_Move_All(TestPointEditView& edit, StatusPanel& status, std::int32_t& referencePad);

} // namespace ktv
