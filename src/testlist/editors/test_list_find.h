// The search of the test list by component name or package description: the state the window
// keeps between searches and the walk over the grid rows.
#pragma once

#include "viewcore/flex_grid.h"

#include <QString>

#include <cstdint>

namespace ktv
{

struct TestListFindState {
    QString FindString;
    std::int16_t FindWholeWordOnly = 0;
    std::int16_t FindMatchCase = 0;
    std::int16_t FindSearchInComponents = -1;
    std::int16_t FindSearchInPackages = -1;
    std::int16_t FindCancel = 0;
    std::int32_t FindRow = 0;
    std::int16_t FindFound = 0;
};

// Whether a cell's text matches the search.
bool findMatches(const QString& cell, const TestListFindState& state);

// Walks the rows from state.FindRow (wrapping to row 1 after an earlier success, at most one pass
// over the rows) and stops at the first match, leaving the walked row current. A match selects the
// first row of its component name alone; true when a row was found.
bool TL_FindWorker(FlexGridModel& grid, TestListFindState& state, GridSelectionState& selection);

} // namespace ktv
