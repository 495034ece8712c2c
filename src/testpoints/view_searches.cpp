/*
 * Reads the cursor, selection band and displayed layer from a TestPointEditView and passes them to
 * the board queries over gBoardModel, turning the queries' output tables into return values.
 */
#include "testpoints/view_searches.h"

#include "database/board_query.h"

namespace ktv
{

std::optional<std::int32_t> nearestPadAtCursor(const TestPointEditView& view)
{
    return QRY_FindNearestPadOnSide(
        gBoardModel, view.cursorX(), view.cursorY(), view.displayLayer());
}

std::optional<std::int32_t> nearestTestPointAtCursor(const TestPointEditView& view)
{
    return QRY_FindNearestTestPointOnSide(
        gBoardModel, view.cursorX(), view.cursorY(), view.displayLayer());
}

std::vector<std::int32_t> padsInWindow(const TestPointEditView& view)
{
    const SelectionBand b = view.selectionBand();
    // The query fills this table, and the return statement copies its indices into a vector
    // through the iterator range.
    IndexTable list;
    QRY_GetPadsInBox(gBoardModel, b.X1, b.Y1, b.X2, b.Y2, view.displayLayer(), list);
    return { list.begin(), list.end() };
}

std::vector<std::int32_t> testPointsInWindow(const TestPointEditView& view)
{
    const SelectionBand b = view.selectionBand();
    IndexTable list;
    QRY_GetTestPointsInBox(gBoardModel, b.X1, b.Y1, b.X2, b.Y2, view.displayLayer(), list);
    return { list.begin(), list.end() };
}

std::vector<FixedText<20>> componentsInWindow(const TestPointEditView& view)
{
    const SelectionBand b = view.selectionBand();
    // Component names of the pads in the band are collected by the query and copied into the
    // returned vector.
    ComponentTable list;
    QRY_GetPadsInBoxForComponents(gBoardModel, b.X1, b.Y1, b.X2, b.Y2, view.displayLayer(), list);
    return { list.begin(), list.end() };
}

} // namespace ktv
