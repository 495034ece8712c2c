// The rows of the test list: one per component that owns test points, built from the test-point
// table in three phases, put into probe-path order with the critical-net marks, and rewritten one
// row at a time from the component status. Works on the grid model alone, without the window.
#pragma once

#include "database/board_model.h"
#include "viewcore/flex_grid.h"

#include <QString>

#include <functional>
#include <string>

namespace ktv
{

enum TestListColumn {
    kColIcon = 0,
    kColStatus = 1,
    kColComponent = 2,
    kColPackage = 3,
    kColPins = 4,
    kColTestPoints = 5,
    kColNiPass = 6,
    kColNiDiff = 7,
    kColZelPass = 8,
    kColZelDiff = 9,
    kColOpen = 10,
    kColShort = 11,
    kColCnt = 12,
    kTestListColumns = 13,
};

// Image of `ilsTestIcons` shown while a component is being tested.
inline constexpr int kBeingTestedImage = 6;

// Header texts of row 0.
void setTestListHeaders(FlexGridModel& grid);

// Rebuilds the rows from gBoardModel (putting its test-point table into component and pin order
// first), orders them by probe path and marks the critical nets; `status` receives the phase
// texts ("" clears the panel). Clears gTestPointsChanged.
void TL_BuildRows(FlexGridModel& grid, const std::function<void(const QString&)>& status);

// Puts the rows into the order of the nearest-neighbour tour from the first row; the Zel, Open
// and Short cells come back empty and the CNT cells are marked again.
void TL_OrderByNearestPath(FlexGridModel& grid, const BoardModel& model = gBoardModel);

// "True" in the CNT cell of every row whose component has a test point on a critical net.
void markCriticalNetRows(FlexGridModel& grid, const BoardModel& model = gBoardModel);

// Rewrites the status picture, status number and pass/fail counts of the component's row and
// makes it the only selected row; `component` comes back padded to 20 characters. A name that no
// row holds changes nothing (false).
bool TL_RefreshRow(FlexGridModel& grid, std::string& component, GridSelectionState& state,
    const BoardModel& model = gBoardModel);

// The Open and Short cells of every row from the results its test points hold (a snapshot saved
// after a test): a pin counts as open when the last set-up tested on it found it open, and as
// short when it did not and that set-up's signature is flat, as the run counted them. Cells of
// components without a tested pin stay empty.
void TL_ShowStoredOpensAndShorts(FlexGridModel& grid, const BoardModel& model = gBoardModel);

// The rows as text, one line per row: status, component, package, counts, CNT mark and
// highlight, in grid order.
QString dumpTestList(const FlexGridModel& grid);

// Checks a new name typed over a component cell.
enum class RenameCheck { Accepted, Unchanged, Empty, Existing };
RenameCheck checkComponentRename(
    const std::string& oldName, const std::string& newName, const BoardModel& model = gBoardModel);
// Gives every test point of `oldName` the name `newName` (both compared as 20-character fields);
// the number of test points renamed.
int renameComponentTestPoints(
    const std::string& oldName, const std::string& newName, BoardModel& model = gBoardModel);

} // namespace ktv
