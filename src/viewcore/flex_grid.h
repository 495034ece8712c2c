// The list grids' rows behind a QTableView: cell texts, a status picture, and a highlight flag per
// row that moves with its row, with the grid's own current cell, top row and a generic sort. The
// FGC_ procedures build the multi-row selection, the key navigation, the find by name and the
// column sorts on top of it. Grid row 0 is the header; data rows are 1 to rows() - 1.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace ktv
{

class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FlexGridModel(int columns, QObject* parent = nullptr);

    // Qt side: one model row per data row (grid row r is model row r - 1).
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Grid side.
    int rows() const { return static_cast<int>(rows_.size()) + 1; }
    int columns() const { return columns_; }
    // Keeps the header row and `count` - 1 data rows (new rows empty).
    void setRows(int count);
    int appendRow(const std::vector<QString>& texts);
    // Every cell's text, picture and highlight cleared; the number of rows stays.
    void clearCells();
    void setHeader(int column, const QString& text);
    QString header(int column) const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    int picture(int row) const; // image index of column 0, 0 for none
    void setPicture(int row, int image);
    // Pictures of the other columns (0 for none); they move with their rows.
    int cellPicture(int row, int column) const;
    void setCellPicture(int row, int column, int image);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    bool isHighlighted(int row) const;
    void setHighlighted(int row, bool on);
    void setHighlightedRange(int first, int last, bool on);
    // Pictures of column 0, image 1 first.
    void setImages(std::vector<QPixmap> images) { images_ = std::move(images); }

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    void setCurrentRow(int row);
    void setCurrentColumn(int column) { currentColumn_ = column; }

    // First visible data row and how many data rows the view shows.
    int topRow() const { return topRow_; }
    void setTopRow(int row);
    void setVisibleRows(int count) { visibleRows_ = count < 1 ? 1 : count; }
    bool isRowVisible(int row) const;

    // Sorts the data rows on one column: numbers as numbers when both cells read as numbers,
    // text otherwise; rows of equal keys keep their order. Rows keep their pictures and highlights.
    void sortRows(int column, bool ascending);

signals:
    void topRowChanged(int row);
    void currentRowChanged(int row);

private:
    struct Row {
        std::vector<QString> text;
        int picture = 0;
        bool highlighted = false;
        std::vector<std::pair<int, int>> cellPictures; // (column, image), few per row
    };
    bool isDataRow(int row) const { return row >= 1 && row < rows(); }
    void rowChanged(int row, int firstColumn, int lastColumn);

    int columns_;
    std::vector<QString> header_;
    std::vector<Row> rows_;
    std::vector<QPixmap> images_;
    std::vector<Qt::Alignment> alignment_;
    int currentRow_ = 0;
    int currentColumn_ = 0;
    int topRow_ = 1;
    int visibleRows_ = 1000000;
};

// The selection and sort variables a window keeps for one grid.
struct GridSelectionState {
    std::int16_t AnchorRow = 0;
    std::int16_t EndRow = 0;
    std::int16_t LastSelectMode = 0; // 0 plain, 1 Shift, 2 Ctrl, 3 Shift+Ctrl
    std::int32_t SortOrder = 0; // 0 none yet, 1 ascending, 2 descending
    std::int16_t SortColumn = 0;
};

// The name column whose highlight marks a selected row.
inline constexpr int kNameColumn = 2;

void FGC_ClearHighlight(FlexGridModel& grid);
void FGC_HighlightRow(FlexGridModel& grid, int row);
void FGC_UnhighlightRow(FlexGridModel& grid, int row);
void FGC_HighlightRows(FlexGridModel& grid, int firstRow, int lastRow);
void FGC_SelectFirstRow(FlexGridModel& grid, std::int16_t& anchorRow, std::int16_t& endRow);
void FGC_SelectRow(FlexGridModel& grid, int row);
void FGC_EnsureRowVisible(FlexGridModel& grid, int row);
int FGC_FirstHighlightedRow(FlexGridModel& grid);
// Selects the first row whose name column equals `text` exactly; the row found, 0 for none.
int FGC_FindRow(
    FlexGridModel& grid, const QString& text, std::int16_t& anchorRow, std::int16_t& endRow);
void FGC_KeyDown(FlexGridModel& grid);
void FGC_KeyUp(FlexGridModel& grid);
void FGC_KeyHome(FlexGridModel& grid);
void FGC_KeyEnd(FlexGridModel& grid);
// `button` 1 left, 2 right; `shift` 1 Shift, 2 Ctrl, 4 Alt; `mouseRow` 0 on the header row.
void FGC_MouseDownSelect(FlexGridModel& grid, int button, int shift, int mouseRow, int mouseColumn,
    GridSelectionState& state);
void FGC_ToggleSortByColumn(
    FlexGridModel& grid, int column, std::int32_t& sortOrder, std::int16_t& sortColumn);
void FGC_SortByColumn(
    FlexGridModel& grid, int column, std::int32_t& sortOrder, std::int16_t& sortColumn);
void FGC_HighlightTrueRows(FlexGridModel& grid);

// What the grid itself does on a mouse press before its handler runs (a press without Shift makes
// the pressed data row current), then FGC_MouseDownSelect.
void gridMouseDown(FlexGridModel& grid, int button, int shift, int mouseRow, int mouseColumn,
    GridSelectionState& state);

// The highlighted data rows, ascending.
std::vector<int> highlightedRows(const FlexGridModel& grid);

} // namespace ktv
