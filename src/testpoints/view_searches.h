// The board searches the test-point editors make at the board view's cursor and inside its
// selection window, on its displayed layer, over the process-wide board.
#pragma once

#include "database/board_model.h"
#include "testpoints/edit_view.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ktv
{

// Nearest pad of the view layer or of all layers; nothing when none qualifies.
std::optional<std::int32_t> nearestPadAtCursor(const TestPointEditView& view);
// Nearest test point of exactly the view layer; nothing when none qualifies.
std::optional<std::int32_t> nearestTestPointAtCursor(const TestPointEditView& view);
// Pads and test points of the view layer or of all layers strictly inside the window, in table
// order.
std::vector<std::int32_t> padsInWindow(const TestPointEditView& view);
std::vector<std::int32_t> testPointsInWindow(const TestPointEditView& view);
// The distinct components of those pads, in the order of their first pad.
std::vector<FixedText<20>> componentsInWindow(const TestPointEditView& view);

} // namespace ktv
