/*
 * Keeps the selected grid cell in two statics shared by every VisualCompare, and the marked frames
 * in the job's table, held by reference; each procedure updates these and tells the window what to
 * draw through VisualCompareServices. Selecting a cell, whether by a point, an arrow key or a list
 * entry, goes through VC_ShowFrame, which outlines the cell, may move the prober over its centre,
 * loads its learnt bitmap and looks up its list entry. Adding and deleting change the table, then
 * redraw the board, grid and marked frames before outlining the selection again.
 */
#include "prober/visual_compare.h"

#include "platform/compat/numbers.h"
#include "prober/prober.h"

#include <algorithm>
#include <utility>

namespace ktv
{

std::int16_t VisualCompare::SelectedColumn = 0;
std::int16_t VisualCompare::SelectedRow = 0;

VisualCompare::VisualCompare(const FrameGrid& grid, std::filesystem::path imageFolder,
    GrowableTable<VisualCompareFrame>& frames, VisualCompareServices& window)
    : grid_(grid)
    , folder_(std::move(imageFolder))
    , frames_(frames)
    , window_(window)
{
}

namespace
{
    bool inGrid(const FrameGrid& grid, std::int16_t column, std::int16_t row)
    {
        // The bounds are 1-based, so the 0, 0 held before any selection lies outside every grid.
        return column >= 1 && column <= grid.columns && row >= 1 && row <= grid.rows;
    }

    std::string notesText(const VisualCompareFrame& frame)
    {
        // Notes read from an older job may be padded with NULs rather than blanks.
        std::string text = frame.Notes.str();
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }
} // namespace

std::int32_t VisualCompare::selectedEntry() const
{
    // This is a linear search and the first record at the cell wins; VC_AddFrame appends only when
    // none is found.
    const auto records = frames_.records();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].FrameX == SelectedColumn && records[i].FrameY == SelectedRow)
            return std::int32_t(i);
    return -1;
}

void VisualCompare::outlineSelected()
{
    // The selection is outlined only when it lies in this grid, but the window is refreshed either
    // way.
    if (inGrid(grid_, SelectedColumn, SelectedRow))
        window_.outlineCell(VC_CellOrigin(grid_, SelectedColumn, SelectedRow), true);
    window_.refresh();
}

void VisualCompare::VC_Redraw()
{
    // The order matters: the board picture wipes old outlines, then the grid goes down, then
    // marked cells are drawn over it.
    window_.redrawBoard();
    VC_DrawGrid();
    VC_DrawStoredFrames();
    window_.refresh();
}

void VisualCompare::VC_DrawGrid()
{
    // With 0 rows or columns the loops draw nothing.
    for (std::int16_t row = 1; row <= grid_.rows; ++row)
        for (std::int16_t column = 1; column <= grid_.columns; ++column)
            window_.outlineCell(VC_CellOrigin(grid_, column, row), false);
}

void VisualCompare::VC_DrawStoredFrames()
{
    for (const VisualCompareFrame& frame : frames_.records())
        window_.drawMarkedCell(VC_CellOrigin(grid_, frame.FrameX, frame.FrameY));
}

void VisualCompare::VC_ShowLearntImage(const std::filesystem::path& file)
{
    // A loaded picture hides the label by passing empty text; a failed load keeps the old picture
    // and shows kMsgNoLearntImage.
    window_.setNoFileMessage(window_.loadLearntImage(file) ? "" : kMsgNoLearntImage);
}

void VisualCompare::VC_ShowFrame(double x, double y)
{
    VC_DrawGrid();
    const FrameCell cell = VC_FindNearestCell(grid_, x, y);
    if (cell.column == 0)
        return; // a board without data has no cells
    // The plain grid was drawn first, over the previous highlight, so only this cell ends up
    // highlighted.
    window_.outlineCell(cell, true);
    window_.refresh();
    // A cell with an edge at 0 is shown without moving the prober.
    if (cell.left != 0 && cell.bottom != 0) {
        // The needle is parked before the XY move, and the move goes to the cell's centre (left +
        // kFrameWidth/2, bottom + kFrameHeight/2 thou), converted to millimetres and rounded
        // half-even.
        PRB_ParkZ();
        PRB_MoveXY(roundHalfEven(PRB_MilsToMm(cell.left + kFrameWidth / 2)),
            roundHalfEven(PRB_MilsToMm(cell.bottom + kFrameHeight / 2)));
    }
    const std::int16_t number = VC_CellNumber(grid_, cell.column, cell.row);
    // The picture file is the cell number's frame name plus ".bmp" in the job's image folder.
    VC_ShowLearntImage(folder_ / (VC_FrameFileName(number) + ".bmp"));
    // The statics must be set before selectedEntry, which reads them.
    SelectedColumn = cell.column;
    SelectedRow = cell.row;
    const std::int32_t entry = selectedEntry();
    if (entry >= 0) {
        // The caption is 1-based: list entry 0 shows "Selected Frame 1".
        window_.setFramesCaption("Selected Frame " + std::to_string(entry + 1));
        window_.setNotes(notesText(frames_.records()[std::size_t(entry)]));
    } else {
        window_.setFramesCaption("");
        window_.setNotes("");
    }
}

void VisualCompare::VC_AddFrame()
{
    // Only a cell of this grid can be marked: the selection kept from an opening on another
    // board may lie outside it.
    if (selectedEntry() < 0 && inGrid(grid_, SelectedColumn, SelectedRow)) {
        // The new frame's number is its position after the append: with 3 frames stored it reads
        // "Selected Frame 4".
        window_.setFramesCaption("Selected Frame " + std::to_string(frames_.count() + 1));
        VisualCompareFrame frame;
        frame.FrameX = SelectedColumn;
        frame.FrameY = SelectedRow;
        // The note is whatever the notes box holds at the moment of adding.
        frame.Notes = window_.notes();
        frames_.append(frame);
    }
    // The redraw also runs when nothing was added, for an already-listed or out-of-grid selection.
    VC_Redraw();
    outlineSelected();
}

void VisualCompare::VC_DeleteFrame()
{
    const std::int32_t entry = selectedEntry();
    if (entry >= 0) {
        // Later entries move down one place; the selection stays on the same cell, now unlisted.
        frames_.removeAt(entry);
        window_.setFramesCaption("");
    }
    VC_Redraw();
    outlineSelected();
}

void VisualCompare::showEntry(std::int32_t index)
{
    // The index must be within 0 to count − 1; every caller checks this first.
    const VisualCompareFrame& frame = frames_.records()[std::size_t(index)];
    const FrameCell cell = VC_CellOrigin(grid_, frame.FrameX, frame.FrameY);
    // The cell's lower-left corner is passed as the point to select it by.
    VC_ShowFrame(cell.left, cell.bottom);
}

void VisualCompare::VC_FirstFrame()
{
    if (!frames_.empty())
        showEntry(0);
}

void VisualCompare::VC_LastFrame()
{
    if (!frames_.empty())
        showEntry(frames_.count() - 1);
}

void VisualCompare::VC_NextFrame()
{
    const std::int32_t entry = selectedEntry();
    // This moves only from a listed selection, and stops at the last entry.
    if (entry >= 0 && entry + 1 < frames_.count())
        showEntry(entry + 1);
}

void VisualCompare::VC_PreviousFrame()
{
    const std::int32_t entry = selectedEntry();
    // entry > 0 excludes both an unlisted selection (−1) and the first entry.
    if (entry > 0)
        showEntry(entry - 1);
}

void VisualCompare::VC_MoveSelection(int keyCode)
{
    std::int16_t column = SelectedColumn;
    std::int16_t row = SelectedRow;
    switch (keyCode) {
    case kVcKeyUp:
        // Up raises the row number. Each direction stops at the grid edge: with 5 rows, Up at row
        // 5 does nothing.
        if (row >= grid_.rows)
            return;
        ++row;
        break;
    case kVcKeyDown:
        if (row < 2)
            return;
        --row;
        break;
    case kVcKeyLeft:
        if (column < 2)
            return;
        --column;
        break;
    case kVcKeyRight:
        if (column >= grid_.columns)
            return;
        ++column;
        break;
    default:
        return;
    }
    const FrameCell cell = VC_CellOrigin(grid_, column, row);
    VC_ShowFrame(cell.left, cell.bottom);
}

void VisualCompare::keyPressed(int keyCode)
{
    // Any other code goes to VC_MoveSelection, which ignores everything but the four arrows.
    if (keyCode == kVcKeyA)
        VC_AddFrame();
    else if (keyCode == kVcKeyD)
        VC_DeleteFrame();
    else
        VC_MoveSelection(keyCode);
}

bool VisualCompare::VC_Learn_Frames()
{
    // A call that arrives while a learning run is in progress returns false without starting
    // another.
    if (learning_)
        return false;
    learning_ = true;
    // The ktv:: qualification reaches the namespace-level learning function instead of recursing
    // into this member.
    const bool learnt = ktv::VC_Learn_Frames(grid_, folder_, window_);
    learning_ = false;
    return learnt;
}

} // namespace ktv
