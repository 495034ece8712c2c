/*
 * Lists every net of the board with its point count, sorts the list on a header click and
 * highlights the current net as fault 1 or 2. NetListModel holds the rows and sorts them in place;
 * the window builds them once through buildNetList, showing progress in status panel 1, and keeps
 * a 1-based current row in currentRow_ that the view's selection mirrors. Highlighting looks up a
 * pad by the current net's name and hands that pad and the record number to the Highlight
 * callback. The wheel hook set after loading is removed in done.
 */
#include "boardview/info/net_information_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "database/board_query.h"
#include "platform/command_guard.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"
#include "viewcore/mouse_wheel_hook.h"
#include "viewcore/view_context.h"

namespace ktv
{

namespace
{

    void showStatus(const QString& text)
    {
        if (MainShell* shell = mainShell())
            shell->setStatusText(1, text);
    }

    void setBoardViewPointer(PointerShape shape)
    {
        // The pointer is set only when the board view has a picture.
        if (gBoardViewContext.Picture)
            gBoardViewContext.Picture->setPointer(shape);
    }

    class NetListView : public QTableView
    {
    public:
        explicit NetListView(NetInformationWindow* window)
            : QTableView(window)
            , window_(window)
        {
        }

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            // A press outside any cell is ignored; a cell press is passed with a 1-based row.
            const QModelIndex at = indexAt(event->position().toPoint());
            if (at.isValid())
                runGuarded([&] { window_->listMouseDown(at.row() + 1, at.column()); });
        }
        // Dragging does not move the selection.
        void mouseMoveEvent(QMouseEvent*) override { }
        // The window's wheel hook scrolls by pages; the view's own steps would add to it.
        void wheelEvent(QWheelEvent* event) override { event->accept(); }

    private:
        NetInformationWindow* window_;
    };

} // namespace

// ------------------------------------------------------------------------------- the model

NetListModel::NetListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int NetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NetListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant NetListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gets an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NetListRow& row = rows_[static_cast<std::size_t>(index.row())];
    // Column 0 is the net name converted from Windows-1252; column 1 is its point count.
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? fromCp1252(row.name) : QString::number(row.points);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant NetListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Every section other than 0 is captioned "Points".
    return section == 0 ? QStringLiteral("Netname") : QStringLiteral("Points");
}

void NetListModel::setRows(std::vector<NetListRow> rows)
{
    // A reset makes attached views drop every index into the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void NetListModel::sortBy(NetListSort sort)
{
    // A layout change rather than a reset; currentRow_ keeps its number, so after a sort the
    // selection marks whichever net now sits at that position.
    emit layoutAboutToBeChanged();
    sortNetList(rows_, sort);
    emit layoutChanged();
}

// ------------------------------------------------------------------------------ the window

NetInformationWindow::NetInformationWindow(Highlight highlight, QWidget* parent)
    : QDialog(parent)
    , highlight_(std::move(highlight))
{
    setObjectName(QStringLiteral("frmBRNetInformation"));
    setWindowTitle(QStringLiteral("Net Information"));
    setModal(true);
    setSizeGripEnabled(true);

    auto* lblNetlist = new QLabel(QStringLiteral("Netlist Information"), this);
    lblNetlist->setObjectName(QStringLiteral("lblNetlist"));
    lblPlotNoPoints_ = new QLabel(this);
    lblPlotNoPoints_->setObjectName(QStringLiteral("lblPlotNoPoints"));
    lblPlotNoNets_ = new QLabel(this);
    lblPlotNoNets_->setObjectName(QStringLiteral("lblPlotNoNets"));

    model_ = new NetListModel(this);
    msgNets_ = new NetListView(this);
    msgNets_->setObjectName(QStringLiteral("msgNets"));
    msgNets_->setModel(model_);
    msgNets_->setSelectionBehavior(QAbstractItemView::SelectRows);
    msgNets_->setSelectionMode(QAbstractItemView::SingleSelection);
    msgNets_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgNets_->verticalHeader()->hide();
    msgNets_->horizontalHeader()->setHighlightSections(false);
    connect(msgNets_->horizontalHeader(), &QHeaderView::sectionPressed, this,
        [this](int column) { runGuarded([&] { listMouseDown(0, column); }); });

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* cmdClose = button("cmdClose", "Close");
    auto* cmdHighlight1st = button("cmdHighlight1st", "Highlight 1st");
    auto* cmdHighlight2nd = button("cmdHighlight2nd", "Highlight 2nd");
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHighlight1st, &QPushButton::clicked, this,
        [this] { runGuarded([this] { highlightNet(1); }); });
    connect(cmdHighlight2nd, &QPushButton::clicked, this,
        [this] { runGuarded([this] { highlightNet(2); }); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdHighlight1st);
    buttons->addWidget(cmdHighlight2nd);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(msgNets_, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNetlist);
    layout->addWidget(lblPlotNoNets_);
    layout->addWidget(lblPlotNoPoints_);
    layout->addLayout(body);

    // Twips to pixels at 1440 an inch: at 96 dpi the columns are 320 and 66 pixels and the window
    // 506 by 400.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    msgNets_->setColumnWidth(0, 4800 * dpi / 1440);
    msgNets_->setColumnWidth(1, 1000 * dpi / 1440);
    resize(7600 * dpi / 1440, 6000 * dpi / 1440);

    loadNetList();
}

void NetInformationWindow::loadNetList()
{
    setBoardViewPointer(PointerShape::Hourglass);
    showStatus(QStringLiteral("Phase 1 : Building CAD Nets"));
    // The panel shows each new percentage; repeating an unchanged text would only slow a large
    // board down.
    QString last;
    const std::int32_t pads = gPadTable.count();
    std::vector<NetListRow> rows
        = buildNetList(gBoardModel, [&](int phase, std::int32_t done, std::int32_t count) {
              // The start of phase 2 brings the net count, so the totals are shown then and the
              // status panel cleared.
              if (phase == 2 && done == 0) {
                  lblPlotNoNets_->setText(
                      QStringLiteral("Total Number of Nets : ") + QString::number(count));
                  lblPlotNoPoints_->setText(
                      QStringLiteral("Total Number of Points : ") + QString::number(pads));
                  showStatus(QString());
              }
              const QString text = QString::fromStdString(netListProgressText(phase, done, count));
              // The text is shown only when it changes, for example once per new percentage.
              if (text != last) {
                  last = text;
                  showStatus(text);
              }
          });
    // With no rows the totals are set here, not left to the callback.
    if (rows.empty()) {
        lblPlotNoNets_->setText(QStringLiteral("Total Number of Nets : 0"));
        lblPlotNoPoints_->setText(
            QStringLiteral("Total Number of Points : ") + QString::number(pads));
    }
    // The list opens with the last net added as its current row.
    model_->setRows(std::move(rows));
    // The last row becomes current; with no rows this is 0 and nothing is selected.
    currentRow_ = model_->rowCount();
    selectCurrentRow();
    showStatus(QString());
    setBoardViewPointer(PointerShape::Default);
    // The hook is set only once the list is loaded and is removed again in done.
    HookMouseWheel(
        this, [this](int keys, int rotation, int x, int y) { MouseWheel(keys, rotation, x, y); });
}

void NetInformationWindow::selectCurrentRow()
{
    // currentRow_ is 1-based and the view's rows 0-based; 0 leaves nothing selected.
    msgNets_->clearSelection();
    if (currentRow_ >= 1)
        msgNets_->selectRow(currentRow_ - 1);
}

void NetInformationWindow::listMouseDown(int row, int column)
{
    if (row == 0) {
        // A header press cycles the sort through nextNetListSort from the column and the previous
        // sort.
        sort_ = nextNetListSort(column, sort_);
        model_->sortBy(sort_);
        selectCurrentRow();
        return;
    }
    // Rows outside the list leave the current row unchanged.
    if (row < 1 || row > model_->rowCount())
        return;
    currentRow_ = row;
    selectCurrentRow();
}

void NetInformationWindow::highlightNet(int record)
{
    if (currentRow_ < 1 || currentRow_ > model_->rowCount() || !highlight_)
        return;
    std::string name = model_->rows()[static_cast<std::size_t>(currentRow_ - 1)].name;
    // The name is padded with spaces to 50 characters before the lookup, so "GND" becomes GND and
    // 47 spaces; a longer name is cut to 50.
    name.resize(50, ' ');
    const std::int32_t pad = QRY_FindPadByNetName(gBoardModel, std::string_view(name));
    if (pad == kNotFound)
        return;
    highlight_(pad, record);
}

void NetInformationWindow::MouseWheel(int mouseKeys, int rotation, int xPos, int yPos)
{
    // Every table under the pointer position scrolls by the wheel.
    for (QTableView* grid : findChildren<QTableView*>())
        if (IsPointInWindow(grid, xPos, yPos))
            ScrollGridByWheel(grid, mouseKeys, rotation, xPos, yPos);
}

void NetInformationWindow::done(int result)
{
    // The hook is removed before the dialog finishes, so it cannot call MouseWheel on a closed
    // window.
    UnhookMouseWheel(this);
    QDialog::done(result);
}

} // namespace ktv
