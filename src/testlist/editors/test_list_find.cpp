/*
 * Matches grid cells against the search state and walks the test list's rows to the next match,
 * using -1 for true in the state's flags.
 */
#include "testlist/editors/test_list_find.h"

#include "testlist/test_list_rows.h"

namespace ktv
{

bool findMatches(const QString& cell, const TestListFindState& state)
{
    // Whole word only means the whole cell must equal the text: "U1" matches "U1" but not "U12",
    // which it matches when the option is off.
    const Qt::CaseSensitivity cs
        = state.FindMatchCase == -1 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (state.FindWholeWordOnly == -1)
        return cell.compare(state.FindString, cs) == 0;
    return cell.contains(state.FindString, cs);
}

bool TL_FindWorker(FlexGridModel& grid, TestListFindState& state, GridSelectionState& selection)
{
    // A search started from row 1 forgets earlier success; a row outside 1 to rows-1 restarts at
    // 1.
    if (state.FindRow == 1)
        state.FindFound = 0;
    const int rows = grid.rows();
    if (state.FindRow >= rows || state.FindRow < 1)
        state.FindRow = 1;
    if (rows < 2)
        return false;
    bool found = false;
    int i = state.FindRow;
    // One pass over the data rows at most: a match that has gone away ends the search.
    for (int walked = 0; walked < rows - 1; ++walked) {
        // Wrapping only follows an earlier match: with header and four rows, FindRow 3 and
        // FindFound -1 visit 3, 4, 1, 2; with FindFound 0 only 3 and 4.
        if (i >= rows) {
            if (state.FindFound == 0)
                break;
            i = 1;
        }
        grid.setCurrentRow(i);
        state.FindRow = i;
        if ((state.FindSearchInComponents == -1 && findMatches(grid.text(i, kColComponent), state))
            || (state.FindSearchInPackages == -1
                && findMatches(grid.text(i, kColPackage), state))) {
            state.FindFound = -1;
            found = true;
            break;
        }
        ++i;
    }
    if (found)
        FGC_FindRow(
            grid, grid.text(state.FindRow, kColComponent), selection.AnchorRow, selection.EndRow);
    return found;
}

} // namespace ktv
