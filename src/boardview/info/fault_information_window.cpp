/*
 * Shows the pads of the two highlighted fault nets in two grids and moves the board-view cursor to
 * a pad the operator picks. The constructor builds the labels, two FaultListModel and
 * FaultListView pairs and two out-of-sight KeyboardHandler widgets, then FI_LoadFaultLists empties
 * the grids and fills them for gHighlightNet1 and gHighlightNet2. A press in a list or on its
 * header goes to listMouseDown, which clears the other list's highlight, updates the grid's
 * selection state, selects the pad and gives the focus to that list's keyboard handler, whose keys
 * then reach listKeyDown. FI_SelectPad acts only on rows whose access is 0 or the displayed layer,
 * the same test the model uses for its grey cells.
 */
#include "boardview/info/fault_information_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "boardview/board_view_keys.h"
#include "boardview/info/net_lists.h"
#include "database/board_query.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"
#include "signature/live/live_view_keys.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

namespace ktv
{

namespace
{

    // Grid columns: 0 and 1 blank, 2 component, 3 pin, 4 package, 5 access layer, 6 test-point
    // picture.
    constexpr int kColumns = 7;
    constexpr int kAccessColumn = 5;
    constexpr int kTestPointColumn = 6;

    // Sends panel text to the main shell when one exists; GE_SetCursor reports through it.
    struct ShellPanels : StatusPanels {
        void setPanelText(int panel, const QString& text) override
        {
            if (MainShell* shell = mainShell())
                shell->setStatusText(panel, text);
        }
    };

    // Packs the modifiers as 1 Shift, 2 Ctrl and 4 Alt, so Shift with Ctrl gives 3; listMouseDown
    // selects a pad only when this is 0.
    int shiftCode(Qt::KeyboardModifiers m)
    {
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
            | (m & Qt::AltModifier ? 4 : 0);
    }

    // Only a left press (1) can select a pad; unknown buttons give 0.
    int buttonCode(Qt::MouseButton b)
    {
        return b == Qt::LeftButton ? 1
                                   : (b == Qt::RightButton ? 2 : (b == Qt::MiddleButton ? 4 : 0));
    }

    // A fault list: its access cells greyed where the displayed layer does not reach the pad. The
    // grey follows the row's own access text, so it moves with the row when the list is sorted.
    class FaultListModel : public FlexGridModel
    {
    public:
        FaultListModel(LayerCode displayLayer, QObject* parent)
            : FlexGridModel(kColumns, parent)
            , displayLayer_(displayLayer)
        {
        }
        QVariant data(const QModelIndex& index, int role) const override
        {
            // The model's rows are 0-based while the grid's text counts its header as row 0, hence
            // row + 1. Val takes the access text's leading number; for example, access 2 with
            // layer 1 displayed is greyed, while 0 or 1 keeps the normal background.
            if (role == Qt::BackgroundRole && index.column() == kAccessColumn) {
                const auto access
                    = static_cast<long>(Val(text(index.row() + 1, kAccessColumn).toStdString()));
                if (access != 0 && access != displayLayer_)
                    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
            }
            return FlexGridModel::data(index, role);
        }

    private:
        LayerCode displayLayer_;
    };

    // The test-point icon of ilsTestPointIcon: an orange probe dot.
    QPixmap testPointIcon()
    {
        // A 12-by-12 pixmap cleared to transparent so only the dot is drawn over the cell.
        QPixmap icon(12, 12);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(128, 64, 0));
        painter.setBrush(QColor(255, 128, 0));
        painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        return icon;
    }

    class FaultListView : public QTableView
    {
    public:
        FaultListView(FaultInformationWindow* window, int list)
            : QTableView(window)
            , window_(window)
            , list_(list)
        {
        }

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            // The press reaches the window as a grid row (model row + 1) and column, or -1 for
            // both below the rows; the view's own press handling is never called, so the highlight
            // changes only through gridMouseDown.
            const QModelIndex at = indexAt(event->position().toPoint());
            runGuarded([&] {
                window_->listMouseDown(list_, buttonCode(event->button()),
                    shiftCode(event->modifiers()), at.isValid() ? at.row() + 1 : -1,
                    at.isValid() ? at.column() : -1);
            });
        }
        // Dragging and keys on the view do nothing; keys come through the list's KeyboardHandler,
        // which takes the focus after each press.
        void mouseMoveEvent(QMouseEvent*) override { }
        void keyPressEvent(QKeyEvent*) override { }

    private:
        FaultInformationWindow* window_;
        int list_;
    };

    // picFault1KeyboardHandler, picFault2KeyboardHandler: take the focus for their lists.
    class KeyboardHandler : public QWidget
    {
    public:
        KeyboardHandler(FaultInformationWindow* window, int list)
            : QWidget(window)
            , window_(window)
            , list_(list)
        {
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            // Up, Down, Home and End become the virtual-key codes listKeyDown switches on; any
            // other key passes its low byte, which listKeyDown only answers with a repaint and a
            // pad selection.
            int code = 0;
            switch (event->key()) {
            case Qt::Key_Up:
                code = 38;
                break;
            case Qt::Key_Down:
                code = 40;
                break;
            case Qt::Key_Home:
                code = 36;
                break;
            case Qt::Key_End:
                code = 35;
                break;
            default:
                code = event->key() & 0xff;
                break;
            }
            runGuarded([&] { window_->listKeyDown(list_, code); });
        }

    private:
        FaultInformationWindow* window_;
        int list_;
    };

} // namespace

FaultInformationWindow::FaultInformationWindow(CommandRegistry& registry, QWidget* parent)
    : QDialog(parent)
    , registry_(registry)
{
    setObjectName(QStringLiteral("frmKTV_FaultInformation"));
    setWindowTitle(QStringLiteral("Fault Information"));
    setModal(true);
    setSizeGripEnabled(true);

    const auto coloured = [this](const char* name, QColor colour) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        return label;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255);
    lblFault1_ = coloured("lblFault1", red);
    lblFault2_ = coloured("lblFault2", blue);
    lblFault1NoofPins_ = coloured("lblFault1NoofPins", red);
    lblFault2NoofPins_ = coloured("lblFault2NoofPins", blue);

    const QPixmap icon = testPointIcon();
    for (int list = 1; list <= 2; ++list) {
        // Each model takes gDisplayLayer once, so the grey cells follow the layer displayed when
        // the window was built.
        auto* model = new FaultListModel(gDisplayLayer, this);
        // The one image here is the picture FI_FillGrid sets as 1 in the test-point column.
        model->setImages({ icon });
        auto* view = new FaultListView(this, list);
        view->setObjectName(list == 1 ? QStringLiteral("msgFault1") : QStringLiteral("msgFault2"));
        view->setModel(model);
        // The view keeps no selection of its own; the highlighted row lives in the grid model and
        // moves through gridMouseDown and the FGC_ key calls.
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setHighlightSections(false);
        // A header press becomes a left press on row 0 with the current modifiers; with none held,
        // FI_SelectPad then runs on the current row.
        connect(
            view->horizontalHeader(), &QHeaderView::sectionPressed, this, [this, list](int column) {
                runGuarded([&] {
                    listMouseDown(list, 1, shiftCode(QApplication::keyboardModifiers()), 0, column);
                });
            });
        grids_[list - 1] = model;
        views_[list - 1] = view;
        auto* handler = new KeyboardHandler(this, list);
        handler->setObjectName(list == 1 ? QStringLiteral("picFault1KeyboardHandler")
                                         : QStringLiteral("picFault2KeyboardHandler"));
        keyboardHandlers_[list - 1] = handler;
    }

    auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* cmdLiveInstrument = new QPushButton(QStringLiteral("Live Instrument"), this);
    cmdLiveInstrument->setObjectName(QStringLiteral("cmdLiveInstrument"));
    connect(cmdLiveInstrument, &QPushButton::clicked, this,
        [this] { runGuarded([this] { FI_ShowLiveInstrument(); }); });
    lblFaultInformation_ = new QLabel(
        QStringLiteral("Component Pins that are not accessible from the layer currently displayed "
                       "are denoted by a grey background in the Access / Layer column."),
        this);
    lblFaultInformation_->setObjectName(QStringLiteral("lblFaultInformation"));
    lblFaultInformation_->setWordWrap(true);

    auto* lists = new QHBoxLayout;
    for (int list = 1; list <= 2; ++list) {
        auto* column = new QVBoxLayout;
        auto* heads = new QHBoxLayout;
        heads->addWidget(list == 1 ? lblFault1_ : lblFault2_);
        heads->addStretch();
        heads->addWidget(list == 1 ? lblFault1NoofPins_ : lblFault2NoofPins_);
        column->addLayout(heads);
        column->addWidget(views_[list - 1]);
        lists->addLayout(column);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdLiveInstrument);
    buttons->addStretch();
    lists->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(lblFaultInformation_);

    // The lists are filled before the resize, so the resizeEvent it triggers lays out views that
    // already hold their rows.
    FI_LoadFaultLists();
    resize(toPixels(12600), toPixels(6000));
}

// At 1440 twips an inch and 96 dpi, 12600 twips give 840 pixels and 6000 give 400; 96 dpi is
// assumed when the logical dpi is not positive.
int FaultInformationWindow::toPixels(double twips) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return static_cast<int>(twips * dpi / 1440.0);
}

void FaultInformationWindow::FI_InitGrids()
{
    // Widths in twips; columns 0 and 1 get zero width and so do not show.
    const int widths[kColumns] = { 0, 0, 1200, 500, 1600, 1200, 300 };
    const char* headers[kColumns] = { "", "", "Component", "Pin", "Package", "Access/Layer", "TP" };
    for (int list = 1; list <= 2; ++list) {
        FlexGridModel& g = grid(list);
        // One row is the header alone, dropping any earlier pads; the pin counts below subtract
        // this row.
        g.setRows(1);
        for (int c = 0; c < kColumns; ++c) {
            g.setHeader(c, QString::fromLatin1(headers[c]));
            g.setColumnAlignment(
                c, c == kTestPointColumn ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            views_[list - 1]->setColumnWidth(c, toPixels(widths[c]));
        }
    }
}

void FaultInformationWindow::FI_FillGrid(int list, std::int32_t netNumber)
{
    FlexGridModel& g = grid(list);
    for (const FaultListRow& row : faultListRows(gBoardModel, netNumber, gDisplayLayer)) {
        const int r = g.appendRow({ QString(), QString(), fromCp1252(row.component),
            fromCp1252(row.pin), fromCp1252(row.package), QString::number(row.access), QString() });
        if (row.testPoint)
            g.setCellPicture(r, kTestPointColumn, 1);
    }
}

void FaultInformationWindow::FI_LoadFaultLists()
{
    FI_InitGrids();
    FI_FillGrid(1, gHighlightNet1.NetNumber);
    FI_FillGrid(2, gHighlightNet2.NetNumber);
    lblFault1_->setText(QStringLiteral("Fault : ") + fromCp1252(gHighlightNet1.NetName));
    lblFault2_->setText(QStringLiteral("Fault : ") + fromCp1252(gHighlightNet2.NetName));
    // Rows less the header, so a net without pads shows 0.
    lblFault1NoofPins_->setText(QString::number(grid(1).rows() - 1));
    lblFault2NoofPins_->setText(QString::number(grid(2).rows() - 1));
}

void FaultInformationWindow::FI_SelectPad(int list)
{
    FlexGridModel& g = grid(list);
    const int row = g.currentRow();
    // Row 0 is the header and rows from rows() onwards do not exist, so neither names a pad.
    if (row < 1 || row >= g.rows())
        return;
    const auto access = static_cast<long>(Val(g.text(row, kAccessColumn).toStdString()));
    if (access != 0 && access != gDisplayLayer)
        return;
    // The pad is looked up by the row's own component and pin text on the displayed layer, so it
    // follows the row after a sort.
    const std::int32_t pad
        = QRY_FindPadByComponentPin(gBoardModel, std::string_view(toCp1252(g.text(row, 2))),
            std::string_view(toCp1252(g.text(row, 3))), gDisplayLayer);
    if (pad == kNotFound)
        return;
    const PadRecord& p = std::as_const(gPadTable)[pad];
    ShellPanels panels;
    // The cursor is placed and centred first, then the board view is displayed by command.
    GE_SetCursor(gBoardViewContext, p.X, p.Y, panels);
    GE_CentreOnCursor(gBoardViewContext);
    registry_.run(keys::BV_Display_BoardView);
}

void FaultInformationWindow::FI_ShowLiveInstrument()
{
    registry_.run(keys::frmBRProberLiveInstrument);
}

void FaultInformationWindow::listMouseDown(int list, int button, int shift, int row, int column)
{
    FlexGridModel& g = grid(list);
    // A list holding only its header ignores every press, header presses included.
    if (g.rows() <= 1)
        return;
    // Only one list carries a highlight at a time.
    FlexGridModel& other = grid(list == 1 ? 2 : 1);
    if (other.rows() > 1)
        FGC_ClearHighlight(other);
    // A press below the rows (-1) leaves the grid's selection as it is, but a plain left press
    // still selects the current row's pad.
    if (row >= 0)
        gridMouseDown(g, button, shift, row, column, states_[list - 1]);
    if (button == 1 && shift == 0)
        FI_SelectPad(list);
    // The focus goes to the hidden handler so that arrow keys reach listKeyDown for this list.
    keyboardHandlers_[list - 1]->setFocus();
}

void FaultInformationWindow::listKeyDown(int list, int keyCode)
{
    FlexGridModel& g = grid(list);
    if (g.rows() <= 1)
        return;
    switch (keyCode) {
    case 38:
        FGC_KeyUp(g);
        break;
    case 40:
        FGC_KeyDown(g);
        break;
    case 36:
        FGC_KeyHome(g);
        break;
    case 35:
        FGC_KeyEnd(g);
        break;
    default:
        break;
    }
    // The view is repainted so the row moved by the FGC_ call shows, then the pad of the new
    // current row is selected.
    views_[list - 1]->viewport()->update();
    FI_SelectPad(list);
}

void FaultInformationWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    // The lists' height is the frame height less 1300 twips, capped at 1000 twips; at 96 dpi a
    // 400-pixel frame gives 400 - 86 = 314, capped to 66.
    const int listHeight = std::max(0, frameGeometry().height() - toPixels(1300));
    for (QTableView* view : views_)
        view->setMinimumHeight(std::min(listHeight, toPixels(1000)));
    // The keyboard handlers sit out of sight, left of the first list.
    for (QWidget* handler : keyboardHandlers_)
        handler->setGeometry(views_[0]->x() - toPixels(3000), views_[0]->y(), 1, 1);
}

} // namespace ktv
