/*
 * Keeps the list grid's rows as a Qt table model, each holding its cell texts, a column-0 picture,
 * per-column pictures and a highlight flag, and maps grid row r to model row r - 1, with grid row
 * 0 standing for the header. The model also holds a current cell, a top row and a visible-row
 * count that only the grid-side methods and the FGC_ procedures use. The FGC_ procedures combine
 * setCurrentRow, setHighlighted and setHighlightedRange into selection, key navigation, find and
 * sorting. gridMouseDown is the entry for a press, because it makes the pressed row current before
 * FGC_MouseDownSelect reads currentRow().
 */
#include "viewcore/flex_grid.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace ktv
{

FlexGridModel::FlexGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent)
    , columns_(columns)
    , header_(std::size_t(columns))
{
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

// Colours and alignment come from the application palette and the alignment_ table at the time Qt
// asks for them, so the model keeps no colour state of its own.
QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns_)
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    // Only the name column shows a row's highlight, which is why highlight changes signal just
    // that column.
    const bool highlighted = row.highlighted && index.column() == kNameColumn;
    switch (role) {
    case Qt::DisplayRole:
        return row.text[std::size_t(index.column())];
    case Qt::DecorationRole: {
        // Column 0 starts from the row picture, and an entry in cellPictures for the same column
        // replaces it. Image numbers are 1-based: image 3 returns images_[2], while 0 or a number
        // past the end returns no picture.
        int image = index.column() == 0 ? row.picture : 0;
        for (const auto& [column, picture] : row.cellPictures)
            if (column == index.column())
                image = picture;
        if (image >= 1 && image <= int(images_.size()))
            return images_[std::size_t(image - 1)];
        return {};
    }
    case Qt::BackgroundRole:
        return highlighted ? QVariant(QApplication::palette().color(QPalette::Highlight))
                           : QVariant();
    case Qt::ForegroundRole:
        return highlighted ? QVariant(QApplication::palette().color(QPalette::HighlightedText))
                           : QVariant();
    case Qt::TextAlignmentRole:
        // alignment_ stays empty until setColumnAlignment runs, and a zero alignment counts as
        // unset, so both cases fall back to left and vertically centred.
        if (std::size_t(index.column()) < alignment_.size()
            && alignment_[std::size_t(index.column())])
            return QVariant::fromValue(alignment_[std::size_t(index.column())]);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columns_ ? QVariant(header_[std::size_t(section)]) : QVariant();
    return {};
}

void FlexGridModel::setRows(int count)
{
    // count includes the header row: count 5 keeps 4 data rows, and a count of 0 or 1 leaves none.
    const int wanted = std::max(count, 1) - 1;
    const int now = rowCount();
    if (wanted < now) {
        beginRemoveRows({}, wanted, now - 1);
        rows_.resize(std::size_t(wanted));
        endRemoveRows();
    } else if (wanted > now) {
        beginInsertRows({}, now, wanted - 1);
        rows_.resize(std::size_t(wanted), Row { std::vector<QString>(std::size_t(columns_)) });
        endInsertRows();
    }
    // Shrinking can leave the current row or the top row past the end, so both are pulled back in
    // range. With no data rows the current row becomes 0 (the header) and the top row becomes 1.
    currentRow_ = std::min(currentRow_, rows() - 1);
    topRow_ = std::clamp(topRow_, 1, std::max(1, rows() - 1));
}

// Texts beyond the column count are dropped and missing ones stay empty. Returns the new row's
// grid number, which is one more than its model row.
int FlexGridModel::appendRow(const std::vector<QString>& texts)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    Row row { std::vector<QString>(std::size_t(columns_)) };
    for (std::size_t c = 0; c < texts.size() && c < row.text.size(); ++c)
        row.text[c] = texts[c];
    rows_.push_back(std::move(row));
    endInsertRows();
    return at + 1;
}

void FlexGridModel::clearCells()
{
    for (Row& row : rows_)
        row = Row { std::vector<QString>(std::size_t(columns_)) };
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
}

void FlexGridModel::setHeader(int column, const QString& text)
{
    if (column < 0 || column >= columns_)
        return;
    header_[std::size_t(column)] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString FlexGridModel::header(int column) const
{
    return column >= 0 && column < columns_ ? header_[std::size_t(column)] : QString();
}

QString FlexGridModel::text(int row, int column) const
{
    // Row 0 reads and writes the header, so callers can treat the header like any other grid row.
    if (row == 0)
        return header(column);
    if (!isDataRow(row) || column < 0 || column >= columns_)
        return {};
    return rows_[std::size_t(row - 1)].text[std::size_t(column)];
}

void FlexGridModel::setText(int row, int column, const QString& text)
{
    if (row == 0) {
        setHeader(column, text);
        return;
    }
    if (!isDataRow(row) || column < 0 || column >= columns_)
        return;
    rows_[std::size_t(row - 1)].text[std::size_t(column)] = text;
    rowChanged(row, column, column);
}

int FlexGridModel::picture(int row) const
{
    return isDataRow(row) ? rows_[std::size_t(row - 1)].picture : 0;
}

void FlexGridModel::setPicture(int row, int image)
{
    if (!isDataRow(row))
        return;
    rows_[std::size_t(row - 1)].picture = image;
    rowChanged(row, 0, 0);
}

int FlexGridModel::cellPicture(int row, int column) const
{
    if (column == 0)
        return picture(row);
    if (!isDataRow(row))
        return 0;
    for (const auto& [c, image] : rows_[std::size_t(row - 1)].cellPictures)
        if (c == column)
            return image;
    return 0;
}

void FlexGridModel::setCellPicture(int row, int column, int image)
{
    if (column == 0) {
        setPicture(row, image);
        return;
    }
    if (!isDataRow(row) || column < 0 || column >= columns_)
        return;
    auto& cells = rows_[std::size_t(row - 1)].cellPictures;
    const auto at = std::find_if(
        cells.begin(), cells.end(), [column](const auto& cell) { return cell.first == column; });
    if (at != cells.end())
        at->second = image;
    else
        cells.emplace_back(column, image);
    rowChanged(row, column, column);
}

void FlexGridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= columns_)
        return;
    alignment_.resize(std::size_t(columns_));
    alignment_[std::size_t(column)] = alignment;
}

bool FlexGridModel::isHighlighted(int row) const
{
    return isDataRow(row) && rows_[std::size_t(row - 1)].highlighted;
}

void FlexGridModel::setHighlighted(int row, bool on)
{
    // Returns before signalling when the flag already matches, so repeated calls cause no repaint.
    if (!isDataRow(row) || rows_[std::size_t(row - 1)].highlighted == on)
        return;
    rows_[std::size_t(row - 1)].highlighted = on;
    rowChanged(row, kNameColumn, kNameColumn);
}

void FlexGridModel::setHighlightedRange(int first, int last, bool on)
{
    // The ends may come in either order and are clipped to the data rows. For first 0, last 99 on
    // a grid with rows() 6, rows 1 to 5 are set.
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, rows() - 1);
    if (first > last)
        return;
    for (int r = first; r <= last; ++r)
        rows_[std::size_t(r - 1)].highlighted = on;
    // A single dataChanged covers the whole range, and it is only sent when the name column
    // exists, since index() would give no cell otherwise.
    if (columns_ > kNameColumn)
        emit dataChanged(index(first - 1, kNameColumn), index(last - 1, kNameColumn));
}

void FlexGridModel::setCurrentRow(int row)
{
    // Row 0 (the header) is a valid current row, and currentRowChanged is only emitted when the
    // value actually changes.
    row = std::clamp(row, 0, rows() - 1);
    if (row == currentRow_)
        return;
    currentRow_ = row;
    emit currentRowChanged(row);
}

void FlexGridModel::setTopRow(int row)
{
    row = std::clamp(row, 1, std::max(1, rows() - 1));
    if (row == topRow_)
        return;
    topRow_ = row;
    emit topRowChanged(row);
}

bool FlexGridModel::isRowVisible(int row) const
{
    // The header always counts as visible. With topRow_ 5 and visibleRows_ 10, rows 5 to 14 are
    // visible.
    return row == 0 || (row >= topRow_ && row < topRow_ + visibleRows_);
}

void FlexGridModel::rowChanged(int row, int firstColumn, int lastColumn)
{
    if (columns_ > 0)
        emit dataChanged(index(row - 1, firstColumn), index(row - 1, lastColumn));
}

namespace
{

    // A cell that reads wholly as a number compares as a number.
    bool asNumber(const QString& text, double& value)
    {
        bool ok = false;
        value = text.trimmed().toDouble(&ok);
        // The trimmed-empty check stops a blank cell from ever comparing as a number; " 12 " reads
        // as 12.
        return ok && !text.trimmed().isEmpty();
    }

    int compareGeneric(const QString& a, const QString& b)
    {
        double x = 0, y = 0;
        // Numbers are compared only when both cells read as numbers, so "9" comes before "10". A
        // number against text falls back to a case-insensitive text comparison.
        if (asNumber(a, x) && asNumber(b, y))
            return x < y ? -1 : (x > y ? 1 : 0);
        return QString::compare(a, b, Qt::CaseInsensitive);
    }

} // namespace

void FlexGridModel::sortRows(int column, bool ascending)
{
    if (column < 0 || column >= columns_ || rows_.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The sort works on a permutation of old row numbers and then moves the rows, so whole rows
    // travel together and newRowOf can map each old row to its new place.
    std::vector<int> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto c = std::size_t(column);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int r = compareGeneric(rows_[std::size_t(a)].text[c], rows_[std::size_t(b)].text[c]);
        return ascending ? r < 0 : r > 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRowOf(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // For texts B, A, C sorted ascending, order becomes [1, 0, 2], and newRowOf records old
        // row 0 at new row 1.
        sorted.push_back(std::move(rows_[std::size_t(order[i])]));
        newRowOf[std::size_t(order[i])] = int(i);
    }
    rows_ = std::move(sorted);
    // This happens after rows_ is replaced, but the persistent indexes still carry their old row
    // numbers, which newRowOf turns into new ones so that the view's selection and current index
    // follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.push_back(index(newRowOf[std::size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ------------------------------------------------------------------------------- helpers

void FGC_ClearHighlight(FlexGridModel& grid)
{
    grid.setCurrentColumn(kNameColumn);
    grid.setCurrentRow(1);
    grid.setHighlightedRange(1, grid.rows() - 1, false);
    grid.setCurrentRow(1);
}

void FGC_HighlightRow(FlexGridModel& grid, int row)
{
    grid.setCurrentRow(row);
    grid.setHighlighted(row, true);
}

void FGC_UnhighlightRow(FlexGridModel& grid, int row)
{
    grid.setCurrentRow(row);
    grid.setHighlighted(row, false);
}

void FGC_HighlightRows(FlexGridModel& grid, int firstRow, int lastRow)
{
    grid.setCurrentColumn(kNameColumn);
    grid.setCurrentRow(firstRow);
    grid.setHighlightedRange(firstRow, lastRow, true);
}

void FGC_SelectFirstRow(FlexGridModel& grid, std::int16_t& anchorRow, std::int16_t& endRow)
{
    grid.setCurrentColumn(kNameColumn);
    anchorRow = 1;
    endRow = 1;
    FGC_HighlightRow(grid, 1);
}

void FGC_SelectRow(FlexGridModel& grid, int row)
{
    grid.setCurrentColumn(kNameColumn);
    FGC_HighlightRow(grid, row);
}

void FGC_EnsureRowVisible(FlexGridModel& grid, int row)
{
    if (!grid.isRowVisible(row))
        grid.setTopRow(row);
}

int FGC_FirstHighlightedRow(FlexGridModel& grid)
{
    for (int r = 1; r < grid.rows(); ++r) {
        grid.setCurrentRow(r);
        if (grid.isHighlighted(r))
            return r;
    }
    return 0;
}

int FGC_FindRow(
    FlexGridModel& grid, const QString& text, std::int16_t& /*anchorRow*/, std::int16_t& /*endRow*/)
{
    FGC_ClearHighlight(grid);
    int found = 0;
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.text(r, kNameColumn) == text) {
            FGC_HighlightRow(grid, r);
            found = r;
            break;
        }
    FGC_EnsureRowVisible(grid, found);
    return found;
}

void FGC_KeyDown(FlexGridModel& grid)
{
    if (grid.currentRow() >= grid.rows() - 1)
        return;
    const int row = grid.currentRow();
    // The row is read before clearing because FGC_ClearHighlight moves the current row to 1.
    FGC_ClearHighlight(grid);
    grid.setCurrentRow(row + 1);
    FGC_HighlightRow(grid, row + 1);
    FGC_EnsureRowVisible(grid, row + 1);
}

void FGC_KeyUp(FlexGridModel& grid)
{
    if (grid.currentRow() <= 1)
        return;
    const int row = grid.currentRow();
    FGC_ClearHighlight(grid);
    FGC_HighlightRow(grid, row - 1);
    FGC_EnsureRowVisible(grid, row - 1);
}

void FGC_KeyHome(FlexGridModel& grid)
{
    if (grid.rows() < 2)
        return;
    FGC_ClearHighlight(grid);
    std::int16_t anchor = 0, end = 0;
    FGC_SelectFirstRow(grid, anchor, end);
    FGC_EnsureRowVisible(grid, 1);
}

void FGC_KeyEnd(FlexGridModel& grid)
{
    if (grid.rows() < 2)
        return;
    FGC_ClearHighlight(grid);
    FGC_SelectRow(grid, grid.rows() - 1);
    FGC_EnsureRowVisible(grid, grid.rows() - 1);
}

void FGC_MouseDownSelect(FlexGridModel& grid, int button, int shift, int mouseRow, int mouseColumn,
    GridSelectionState& state)
{
    // The current column is reset to the name column even for a press that is otherwise ignored.
    // Presses with a button other than 1, and shift values outside 0 to 3 such as Alt, change
    // nothing else.
    grid.setCurrentColumn(kNameColumn);
    if (button != 1)
        return;
    const bool onData = mouseRow >= 1 && mouseRow < grid.rows();
    switch (shift) {
    case 0:
        if (mouseRow == 0) {
            FGC_ToggleSortByColumn(grid, mouseColumn, state.SortOrder, state.SortColumn);
        } else if (onData) {
            // gridMouseDown has already made the pressed row current, so this highlights the
            // pressed row alone.
            const int row = grid.currentRow();
            FGC_ClearHighlight(grid);
            FGC_HighlightRow(grid, row);
            state.LastSelectMode = 0;
        }
        break;
    case 1:
        if (!onData)
            break;
        // A Shift press keeps the anchor from an earlier Shift press and only moves the end, so
        // successive Shift clicks re-span the range from the same anchor row.
        if (state.LastSelectMode != 1) {
            state.AnchorRow = std::int16_t(grid.currentRow());
            FGC_ClearHighlight(grid);
        }
        state.EndRow = std::int16_t(mouseRow);
        FGC_ClearHighlight(grid);
        FGC_HighlightRows(grid, state.AnchorRow, state.EndRow);
        state.LastSelectMode = 1;
        break;
    case 2:
        if (!onData)
            break;
        grid.setCurrentRow(mouseRow);
        grid.setHighlighted(mouseRow, !grid.isHighlighted(mouseRow));
        state.LastSelectMode = 2;
        break;
    case 3:
        if (!onData)
            break;
        // Shift+Ctrl adds the range to the existing highlights without clearing them; the anchor
        // moves to the current row only after a plain or Ctrl press.
        if (state.LastSelectMode == 0 || state.LastSelectMode == 2)
            state.AnchorRow = std::int16_t(grid.currentRow());
        state.EndRow = std::int16_t(mouseRow);
        FGC_HighlightRows(grid, state.AnchorRow, state.EndRow);
        state.LastSelectMode = 3;
        break;
    default:
        break;
    }
}

namespace
{

    void sortOn(FlexGridModel& grid, int column, bool ascending)
    {
        // A press on column 0 sorts on column 1 instead.
        const int on = column == 0 ? 1 : column;
        grid.setCurrentColumn(on);
        grid.sortRows(on, ascending);
        grid.setCurrentColumn(kNameColumn);
        // FGC_FirstHighlightedRow moves the current row while it scans, so after sorting the
        // current row lands on the first highlighted row, or on the last row when none is
        // highlighted.
        const int first = FGC_FirstHighlightedRow(grid);
        if (first > 0)
            FGC_EnsureRowVisible(grid, first);
    }

} // namespace

void FGC_ToggleSortByColumn(
    FlexGridModel& grid, int column, std::int32_t& sortOrder, std::int16_t& sortColumn)
{
    // The first toggle (order 0) and any toggle after a descending sort give ascending (1); a
    // toggle after an ascending sort gives descending (2).
    sortOrder = sortOrder == 1 ? 2 : 1;
    sortColumn = std::int16_t(column);
    sortOn(grid, column, sortOrder == 1);
}

void FGC_SortByColumn(
    FlexGridModel& grid, int column, std::int32_t& sortOrder, std::int16_t& sortColumn)
{
    sortOrder = 2;
    sortColumn = std::int16_t(column);
    sortOn(grid, column, false);
}

void FGC_HighlightTrueRows(FlexGridModel& grid)
{
    FGC_ClearHighlight(grid);
    for (int r = 1; r < grid.rows(); ++r) {
        grid.setCurrentRow(r);
        if (grid.text(r, 12) == QStringLiteral("True"))
            grid.setHighlighted(r, true);
    }
    grid.setCurrentColumn(kNameColumn);
}

void gridMouseDown(FlexGridModel& grid, int button, int shift, int mouseRow, int mouseColumn,
    GridSelectionState& state)
{
    // Only a left press without Shift on a data row moves the current row first, so a Shift press
    // leaves the old current row in place to serve as the anchor.
    if (button == 1 && (shift & 1) == 0 && mouseRow >= 1 && mouseRow < grid.rows())
        grid.setCurrentRow(mouseRow);
    FGC_MouseDownSelect(grid, button, shift, mouseRow, mouseColumn, state);
}

std::vector<int> highlightedRows(const FlexGridModel& grid)
{
    std::vector<int> out;
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.isHighlighted(r))
            out.push_back(r);
    return out;
}

} // namespace ktv
