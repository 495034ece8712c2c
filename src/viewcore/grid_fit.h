// The list grids against the interface's font: a column is widened where its header or a cell's
// text would be cut short, and a grid is as wide as its columns.
#pragma once

class QTableView;

namespace ktv
{

// Widens each shown column of `view` whose header or cell text (surrounding blanks aside) the
// view's font does not fit in its present width; no column gets narrower.
void widenColumnsToText(QTableView& view);

// The outer width at which `view` shows every shown column whole, with room for its vertical
// scroll bar when `withScrollBar`.
int widthForColumns(const QTableView& view, bool withScrollBar);

} // namespace ktv
