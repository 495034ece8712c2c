// The Net Information window frmBRNetInformation: every net name of the pad table with the number
// of its pads (msgNets), sortable by either column, and the selected net made the first or second
// highlighted net. Built once on opening; the wheel scrolls the list by pages.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

#include "boardview/info/net_lists.h"

class QLabel;
class QTableView;

namespace ktv
{

// The rows of msgNets: column 0 "Netname", column 1 "Points".
class NetListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit NetListModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<NetListRow> rows);
    void sortBy(NetListSort sort);
    const std::vector<NetListRow>& rows() const { return rows_; }

private:
    std::vector<NetListRow> rows_;
};

class NetInformationWindow : public QDialog
{
    Q_OBJECT
public:
    // `highlight` runs the highlight step for a pad index and record 1 or 2 and refreshes the
    // views.
    using Highlight = std::function<void(std::int32_t padIndex, int record)>;
    explicit NetInformationWindow(Highlight highlight, QWidget* parent = nullptr);

    void MouseWheel(int mouseKeys, int rotation, int xPos, int yPos);
    // A press on the list: `row` 0 on the header (sorts by `column`), data rows from 1.
    void listMouseDown(int row, int column);
    void highlightNet(int record); // cmdHighlight1st, cmdHighlight2nd

    int currentRow() const { return currentRow_; } // data row from 1, 0 for none
    NetListSort sortState() const { return sort_; }
    const NetListModel& nets() const { return *model_; }
    QTableView* list() const { return msgNets_; }

    void done(int result) override;

private:
    void loadNetList();
    void selectCurrentRow();

    Highlight highlight_;
    NetListModel* model_ = nullptr;
    QTableView* msgNets_ = nullptr;
    QLabel* lblPlotNoPoints_ = nullptr;
    QLabel* lblPlotNoNets_ = nullptr;
    int currentRow_ = 0;
    NetListSort sort_ = kNetSortNone;
};

} // namespace ktv
