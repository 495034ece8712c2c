// Keep-out pads: a pad whose Status is 100 takes no test point. The marks are set and cleared at
// the board view's cursor, by component, inside the selection window, on all pads or by the
// beginning of a component or package name. Every edit writes exactly 100 or 0.
//
// The plain edits work on any board model and report what they changed; the KO_ procedures are
// the board view's, over the process-wide board, at the view's cursor and display layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "database/board_model.h"
#include "testpoints/edit_view.h"

namespace ktv
{

// The value a mark writes into a pad's Status.
constexpr std::int16_t keepOutStatus(bool keepOut)
{
    return keepOut ? kKeepOutStatus : 0;
}

// The pad nearest (x, y) among those of `layer` or of all layers gets the mark; its index, or
// nothing when no pad qualifies.
std::optional<std::int32_t> markNearestPad(
    BoardModel& model, double x, double y, LayerCode layer, bool keepOut);
// Every pad, on every layer, of the component of that nearest pad; the nearest pad's index, or
// nothing when no pad qualifies.
std::optional<std::int32_t> markNearestComponent(
    BoardModel& model, double x, double y, LayerCode layer, bool keepOut);
// The pads of `layer` or of all layers strictly inside the window; returns how many.
std::int32_t markPadsInWindow(
    BoardModel& model, const SelectionBand& window, LayerCode layer, bool keepOut);
// Every pad of the table.
void markAllPads(BoardModel& model, bool keepOut);
// The pads whose 20-character Component begins with `component` and, in a second walk, those
// whose 40-character PackageDescription begins with `package`; both texts are trimmed of blanks
// first and an empty text matches nothing. Returns how many pads matched either.
std::int32_t markPadsByNamePrefix(
    BoardModel& model, std::string_view component, std::string_view package, bool keepOut);

// The board view's procedures. The single-pad and component forms place the cursor on the
// nearest pad; with no pad on the display layer or on all layers they change nothing.
void KO_Add_KeepOut(TestPointEditView& view);
void KO_Delete_KeepOut(TestPointEditView& view);
void KO_AddComponent_KeepOut(TestPointEditView& view);
void KO_RemoveComponent_KeepOut(TestPointEditView& view);
void KO_Add_KeepOutInBox(TestPointEditView& view);
void KO_Delete_KeepOutInBox(TestPointEditView& view);

} // namespace ktv
