// The grid model and its selection helpers: click and key sequences, sorts, the find.
#include "qt_test_environment.h"
#include "viewcore/flex_grid.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // Ten data rows, names N1 .. N10, a number column with repeats.
    void fill(FlexGridModel& grid, int rows = 10)
    {
        // setRows(1) leaves only the header row, so data starts at row 1. Row r holds an empty
        // column 0, r % 3 in column 1 and "N" plus r in column 2; for example, row 7 holds "1" and
        // "N7".
        grid.setRows(1);
        for (int r = 1; r <= rows; ++r)
            grid.appendRow({ QString(), QString::number(r % 3), QStringLiteral("N%1").arg(r) });
    }

    // Step is one user action. Key kinds pass 0 as the row, which the switch ignores.
    struct Step {
        // The switch also handles 'a', which is what the altOnlyMovesCurrent case uses.
        char kind; // c click, s Shift, k Ctrl, b Shift+Ctrl, r right click, D Down, U Up, H Home, E
                   // End
        int row;
    };
    // name becomes the test-name suffix, selected lists the expected highlighted rows in ascending
    // order, and current is the expected current row.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> selected;
        int current;
    };

    class SelectionSequence : public ::testing::TestWithParam<Case>
    {
    };

    // Replays the steps on one grid and one selection state in order, so each step sees the anchor
    // and current row that the earlier steps left. Clicks land on column 2, and the current column
    // must still be 2 at the end.
    TEST_P(SelectionSequence, LeavesTheExpectedRowsSelected)
    {
        FlexGridModel grid(13);
        fill(grid);
        GridSelectionState state;
        for (const Step& s : GetParam().steps) {
            switch (s.kind) {
            case 'c':
                // The first argument is 1 for every left-button kind and 2 only for 'r'. The
                // second runs 0 to 4 across c, s, k, b and a.
                gridMouseDown(grid, 1, 0, s.row, 2, state);
                break;
            case 's':
                gridMouseDown(grid, 1, 1, s.row, 2, state);
                break;
            case 'k':
                gridMouseDown(grid, 1, 2, s.row, 2, state);
                break;
            case 'b':
                gridMouseDown(grid, 1, 3, s.row, 2, state);
                break;
            case 'a':
                gridMouseDown(grid, 1, 4, s.row, 2, state);
                break;
            case 'r':
                // The right click targets column 5, yet rightClickKeeps expects both the highlight
                // and the current row to be unchanged.
                gridMouseDown(grid, 2, 0, s.row, 5, state);
                break;
            case 'D':
                // Key handlers take only the grid, not the selection state, and act from its
                // current row.
                FGC_KeyDown(grid);
                break;
            case 'U':
                FGC_KeyUp(grid);
                break;
            case 'H':
                FGC_KeyHome(grid);
                break;
            case 'E':
                FGC_KeyEnd(grid);
                break;
            }
        }
        EXPECT_EQ(highlightedRows(grid), GetParam().selected);
        EXPECT_EQ(grid.currentRow(), GetParam().current);
        EXPECT_EQ(grid.currentColumn(), 2);
    }

    // Traces: in rangeKeepsAnchor, the click on row 5 sets the anchor, so Shift on 9 selects rows
    // 5 to 9 while current stays 5. In keyThenShift, two Downs from row 2 move the anchor to 4, so
    // Shift on 7 gives rows 4 to 7. In shiftCtrlAdds, Shift+Ctrl adds rows 4 to 10 and keeps row
    // 1. The lambda turns each case name into the test name, so names must be unique identifiers.
    INSTANTIATE_TEST_SUITE_P(Grid, SelectionSequence,
        ::testing::Values(Case { "plain", { { 'c', 4 } }, { 4 }, 4 },
            Case { "plainAfterRange", { { 'c', 2 }, { 's', 8 }, { 'c', 5 } }, { 5 }, 5 },
            Case { "rangeKeepsAnchor", { { 'c', 2 }, { 's', 8 }, { 'c', 5 }, { 's', 9 } },
                { 5, 6, 7, 8, 9 }, 5 },
            Case { "rangeReplaced", { { 'c', 5 }, { 's', 9 }, { 's', 3 } }, { 3, 4, 5 }, 5 },
            Case { "ctrlToggles", { { 'c', 2 }, { 'k', 4 }, { 'k', 2 } }, { 4 }, 2 },
            Case { "ctrlTwice", { { 'c', 2 }, { 'k', 4 }, { 'k', 4 }, { 'k', 4 } }, { 2, 4 }, 4 },
            Case { "shiftCtrlAdds", { { 'c', 1 }, { 'k', 4 }, { 'b', 10 } },
                { 1, 4, 5, 6, 7, 8, 9, 10 }, 4 },
            Case { "altOnlyMovesCurrent", { { 'c', 3 }, { 'a', 6 } }, { 3 }, 6 },
            Case { "rightClickKeeps", { { 'c', 3 }, { 'r', 6 } }, { 3 }, 3 },
            Case { "downMovesSingle", { { 'c', 2 }, { 's', 4 }, { 'D', 0 } }, { 3 }, 3 },
            Case { "downAtLast", { { 'c', 10 }, { 'D', 0 } }, { 10 }, 10 },
            Case { "upAtFirst", { { 'c', 1 }, { 'U', 0 } }, { 1 }, 1 },
            Case { "up", { { 'c', 6 }, { 'U', 0 }, { 'U', 0 } }, { 4 }, 4 },
            Case { "home", { { 'c', 6 }, { 'H', 0 } }, { 1 }, 1 },
            Case { "end", { { 'c', 6 }, { 'k', 2 }, { 'E', 0 } }, { 10 }, 10 },
            Case { "keyThenShift", { { 'c', 2 }, { 'D', 0 }, { 'D', 0 }, { 's', 7 } },
                { 4, 5, 6, 7 }, 4 }),
        [](const auto& info) { return std::string(info.param.name); });

    // Without fill() only the header row exists. Neither keys nor a click on row 1 may add rows or
    // highlight anything.
    TEST(FlexGrid, KeysOnAnEmptyGridChangeNothing)
    {
        FlexGridModel grid(13);
        GridSelectionState state;
        FGC_KeyHome(grid);
        FGC_KeyEnd(grid);
        FGC_KeyDown(grid);
        gridMouseDown(grid, 1, 0, 1, 2, state);
        EXPECT_EQ(grid.rows(), 1);
        EXPECT_TRUE(highlightedRows(grid).empty());
    }

    // A click on row 0 is a header click. The first one sorts ascending (order 1) on column 1. The
    // next one, on column 0, flips the order to descending (2) and records column 0, while the
    // values compared are still column 1's.
    TEST(FlexGrid, HeaderClicksToggleTheOrderWhateverTheColumn)
    {
        FlexGridModel grid(13);
        fill(grid);
        GridSelectionState state;
        gridMouseDown(grid, 1, 0, 7, 2, state); // N7 selected
        gridMouseDown(grid, 1, 0, 0, 1, state); // header of column 1: ascending
        EXPECT_EQ(state.SortOrder, 1);
        EXPECT_EQ(state.SortColumn, 1);
        // Numbers compare as numbers and equal keys keep their order.
        QStringList names;
        for (int r = 1; r < grid.rows(); ++r)
            names << grid.text(r, 2);
        // The keys r % 3 give 0 for 3, 6, 9, then 1 for 1, 4, 7, 10, then 2 for 2, 5, 8. N10
        // staying after N7 shows the sort is stable.
        EXPECT_EQ(names.join(','), "N3,N6,N9,N1,N4,N7,N10,N2,N5,N8");
        // N7 is sixth in the new order, so its highlight now sits on row 6.
        EXPECT_EQ(highlightedRows(grid), std::vector<int>({ 6 })); // the highlight moved along
        gridMouseDown(grid, 1, 0, 0, 0, state); // column 0 sorts on column 1, now descending
        EXPECT_EQ(state.SortOrder, 2);
        EXPECT_EQ(state.SortColumn, 0);
        EXPECT_EQ(grid.text(1, 1), "2");
        EXPECT_EQ(grid.text(grid.rows() - 1, 1), "0");
        EXPECT_EQ(grid.currentColumn(), 2);
    }

    // With three visible rows, a text-descending sort puts N1 last, after N10 (row 10). topRow
    // must then follow it to row 10.
    TEST(FlexGrid, SortScrollsTheFirstHighlightedRowIntoView)
    {
        FlexGridModel grid(13);
        fill(grid);
        grid.setVisibleRows(3);
        GridSelectionState state;
        gridMouseDown(grid, 1, 0, 1, 2, state); // N1
        // Order and column are passed by reference and updated by the call; the expected order
        // afterwards is 2.
        FGC_SortByColumn(grid, 2, state.SortOrder, state.SortColumn); // text descending
        EXPECT_EQ(state.SortOrder, 2);
        EXPECT_EQ(grid.text(1, 2), "N9");
        EXPECT_EQ(highlightedRows(grid), std::vector<int>({ 10 }));
        EXPECT_EQ(grid.topRow(), 10);
    }

    // A miss returns 0 and highlights nothing; a hit returns the row and highlights only it. The
    // anchor and end arguments, though passed by reference, come back unchanged.
    TEST(FlexGrid, FindIsExactAndCaseSensitive)
    {
        FlexGridModel grid(13);
        fill(grid);
        std::int16_t anchor = 3, end = 4;
        EXPECT_EQ(FGC_FindRow(grid, "n5", anchor, end), 0);
        EXPECT_TRUE(highlightedRows(grid).empty());
        EXPECT_EQ(FGC_FindRow(grid, "N5 ", anchor, end), 0);
        EXPECT_EQ(FGC_FindRow(grid, "N5", anchor, end), 5);
        EXPECT_EQ(highlightedRows(grid), std::vector<int>({ 5 }));
        EXPECT_EQ(anchor, 3);
        EXPECT_EQ(end, 4);
    }

    // Column 12 is the last of the 13 columns. Only the exact text "True" counts, so "TRUE" on row
    // 2 and the blank row 3 stay unhighlighted.
    TEST(FlexGrid, HighlightTrueRowsMatchesTheWordExactly)
    {
        FlexGridModel grid(13);
        fill(grid, 4);
        grid.setText(1, 12, "True");
        grid.setText(2, 12, "TRUE");
        grid.setText(4, 12, "True");
        FGC_HighlightTrueRows(grid);
        EXPECT_EQ(highlightedRows(grid), std::vector<int>({ 1, 4 }));
    }

    // The tester is attached before any change, so every signal emitted by the fill, the sorts,
    // setPicture, clearCells and the row resizes is checked. Fatal mode stops at the first breach.
    // A rowCount of 0 after setRows(1) shows the header row is not a model row.
    TEST(FlexGrid, PassesTheItemModelTester)
    {
        FlexGridModel grid(13);
        QAbstractItemModelTester tester(
            &grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(grid);
        GridSelectionState state;
        gridMouseDown(grid, 1, 0, 3, 2, state);
        FGC_ToggleSortByColumn(grid, 1, state.SortOrder, state.SortColumn);
        FGC_ToggleSortByColumn(grid, 2, state.SortOrder, state.SortColumn);
        grid.setPicture(2, 4);
        grid.clearCells();
        grid.setRows(4);
        grid.setRows(12);
        grid.setRows(1);
        EXPECT_EQ(grid.rowCount(), 0);
    }

} // namespace
} // namespace ktv
