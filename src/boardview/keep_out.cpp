/*
 * Sets and clears keep-out marks on pads by writing keepOutStatus into PadRecord::Status. The
 * plain edits take an explicit BoardModel and return the pad index found or the number of pads
 * changed. The KO_ procedures wrap them for the board view, using the process-wide gBoardModel
 * together with the view's cursor, selection band and display layer. The edits that walk records()
 * call touch() on the pad table once, after the walk.
 */
#include "boardview/keep_out.h"

#include <utility>

#include "database/board_query.h"
#include "platform/compat/fixed_text.h"

namespace ktv
{

namespace
{

    // Whether the field begins with the text (case-sensitive); a text longer than the field
    // never matches.
    template <std::size_t N> bool beginsWith(const FixedText<N>& field, std::string_view text)
    {
        // Matching is exact and case-sensitive: a Component of "U12" begins with "U1" but not with
        // "u1".
        return text.size() <= N && field.view().substr(0, text.size()) == text;
    }

    void placeCursorOnPad(TestPointEditView& view, std::int32_t index)
    {
        // as_const selects the table's const indexing, since the pad is only read here.
        const PadRecord& pad = std::as_const(gPadTable)[static_cast<std::size_t>(index)];
        view.setCursor(pad.X, pad.Y);
    }

    void atNearestPad(TestPointEditView& view, bool wholeComponent, bool keepOut)
    {
        // The cursor moves only when a pad was found. In the component form it lands on that
        // nearest pad, not on any other pad of the component.
        const auto found = wholeComponent ? markNearestComponent(gBoardModel, view.cursorX(),
                               view.cursorY(), view.displayLayer(), keepOut)
                                          : markNearestPad(gBoardModel, view.cursorX(),
                                              view.cursorY(), view.displayLayer(), keepOut);
        if (found)
            placeCursorOnPad(view, *found);
    }

} // namespace

std::optional<std::int32_t> markNearestPad(
    BoardModel& model, double x, double y, LayerCode layer, bool keepOut)
{
    const auto found = QRY_FindNearestPadOnSide(model, x, y, layer);
    // Only the single pad found is changed; when no pad qualifies the model is left as it was and
    // nothing is returned.
    if (found)
        model.PadTable.at(*found).Status = keepOutStatus(keepOut);
    return found;
}

std::optional<std::int32_t> markNearestComponent(
    BoardModel& model, double x, double y, LayerCode layer, bool keepOut)
{
    const auto found = QRY_FindNearestPadOnSide(model, x, y, layer);
    if (!found)
        return found;
    // The name is copied out before the records are walked mutably. It is compared against pads on
    // every layer, not only `layer`.
    const FixedText<20> component = std::as_const(model.PadTable).at(*found).Component;
    for (PadRecord& pad : model.PadTable.records())
        if (pad.Component == component)
            pad.Status = keepOutStatus(keepOut);
    model.PadTable.touch();
    return found;
}

std::int32_t markPadsInWindow(
    BoardModel& model, const SelectionBand& window, LayerCode layer, bool keepOut)
{
    IndexTable inside;
    QRY_GetPadsInBox(model, window.X1, window.Y1, window.X2, window.Y2, layer, inside);
    // An empty result returns 0 before records() or touch(), so the table is not touched.
    if (inside.empty())
        return 0;
    auto pads = model.PadTable.records();
    for (const std::int32_t i : std::as_const(inside))
        pads[static_cast<std::size_t>(i)].Status = keepOutStatus(keepOut);
    model.PadTable.touch();
    return inside.count();
}

void markAllPads(BoardModel& model, bool keepOut)
{
    for (PadRecord& pad : model.PadTable.records())
        pad.Status = keepOutStatus(keepOut);
    model.PadTable.touch();
}

std::int32_t markPadsByNamePrefix(
    BoardModel& model, std::string_view component, std::string_view package, bool keepOut)
{
    // Leading and trailing blanks are dropped first, so "  U1 " is matched as "U1".
    component = trimBlanks(component);
    package = trimBlanks(package);
    std::int32_t matched = 0;
    // With both texts empty nothing is walked. With only one given, the test for the other is
    // skipped, so an empty text never matches every pad.
    if (component.empty() && package.empty())
        return matched;
    for (PadRecord& pad : model.PadTable.records()) {
        // A pad that matches both texts is marked and counted once: component "R" and package
        // "0603" on the same resistor add 1.
        if ((!component.empty() && beginsWith(pad.Component, component))
            || (!package.empty() && beginsWith(pad.PackageDescription, package))) {
            pad.Status = keepOutStatus(keepOut);
            ++matched;
        }
    }
    model.PadTable.touch();
    return matched;
}

void KO_Add_KeepOut(TestPointEditView& view)
{
    // Single pad (not whole component), mark set.
    atNearestPad(view, false, true);
}

void KO_Delete_KeepOut(TestPointEditView& view)
{
    atNearestPad(view, false, false);
}

void KO_AddComponent_KeepOut(TestPointEditView& view)
{
    atNearestPad(view, true, true);
}

void KO_RemoveComponent_KeepOut(TestPointEditView& view)
{
    atNearestPad(view, true, false);
}

void KO_Add_KeepOutInBox(TestPointEditView& view)
{
    // The box forms ignore the returned count and leave the cursor where it is.
    markPadsInWindow(gBoardModel, view.selectionBand(), view.displayLayer(), true);
}

void KO_Delete_KeepOutInBox(TestPointEditView& view)
{
    markPadsInWindow(gBoardModel, view.selectionBand(), view.displayLayer(), false);
}

} // namespace ktv
