/*
 * Runs the Component Pins List dialog: a grid of the highlighted component's pins built from
 * CPL_GatherRows. It offers a toolbar button that edits test properties, CNT cells that toggle
 * critical nets, and set-up cells whose double-click opens the live signature. Mouse events on
 * PinsGridView and keys on the off-screen PinsKeyboardPicture go to the window's gridMouseDown,
 * gridClick, gridDoubleClick and keyDown. Grid rows are counted from 1, and row 0 stands for the
 * header. The component comes from gComponentViewContext.HighlightComponent. The rest of the
 * program is reached only through the PinsListServices callbacks, each one skipped when unset;
 * unload calls updateCriticalNets once.
 */
#include "testlist/editors/pins_list_window.h"

#include "database/board_query.h"
#include "platform/command_action.h"
#include "platform/compat/fixed_text.h"
#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"
#include "platform/toolbar_images.h"
#include "signature/live/test_properties.h"
#include "signature/live_signature_selection.h"
#include "testlist/editors/component_editors.h"
#include "testlist/editors/pins_list.h"
#include "testlist/test_list_window.h"
#include "viewcore/grid_fit.h"
#include "viewcore/view_context.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace ktv
{

namespace
{
    QString qs(std::string_view s)
    {
        return fromCp1252(s);
    }

    int shiftCode(Qt::KeyboardModifiers m)
    {
        // Shift gives 1, Ctrl 2 and Alt 4, so Shift+Ctrl gives 3.
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
            | (m & Qt::AltModifier ? 4 : 0);
    }

    int buttonCode(Qt::MouseButton b)
    {
        // Left gives 1, right gives 2, and any other button gives 0.
        return b == Qt::LeftButton ? 1 : (b == Qt::RightButton ? 2 : 0);
    }

    class PinsGridView : public QTableView
    {
    public:
        explicit PinsGridView(ComponentPinsListWindow* window)
            : QTableView(window)
            , window_(window)
        {
        }

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            // Presses outside a cell are dropped, and view rows are shifted by one to grid rows.
            // The base handler is not called, so the current cell and highlighting follow only
            // gridMouseDown.
            const QModelIndex at = indexAt(event->position().toPoint());
            if (!at.isValid())
                return;
            runGuarded([&] {
                window_->gridMouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    at.row() + 1, at.column());
            });
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            const QModelIndex at = indexAt(event->position().toPoint());
            // Only left-button releases on a cell count as clicks; they feed the CNT toggle in
            // gridClick.
            if (at.isValid() && event->button() == Qt::LeftButton)
                runGuarded([&] { window_->gridClick(at.row() + 1, at.column()); });
        }
        void mouseDoubleClickEvent(QMouseEvent* event) override
        {
            const QModelIndex at = indexAt(event->position().toPoint());
            // A double-click outside any cell passes row 0 and column -1, which gridDoubleClick
            // rejects by its column test.
            runGuarded([&] {
                window_->gridDoubleClick(
                    at.isValid() ? at.row() + 1 : 0, at.isValid() ? at.column() : -1);
            });
        }
        // Moves are swallowed, so dragging over the grid does nothing.
        void mouseMoveEvent(QMouseEvent*) override { }

    private:
        ComponentPinsListWindow* window_;
    };

    class PinsKeyboardPicture : public QWidget
    {
    public:
        explicit PinsKeyboardPicture(ComponentPinsListWindow* window)
            : QWidget(window)
            , window_(window)
        {
            // Takes strong focus so that arrow, Home and End keys reach keyDown. The key code is
            // passed on whatever the modifiers are.
            setObjectName(QStringLiteral("picComponentPinsListKeyboardHandler"));
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            runGuarded([&] { window_->keyDown(event->key()); });
        }

    private:
        ComponentPinsListWindow* window_;
    };

    QPixmap circleIcon(const QColor& fill)
    {
        // A 16 by 16 white tile holding a 10-pixel circle with an outline darker than its fill.
        QPixmap p(16, 16);
        p.fill(Qt::white);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(fill.darker(150), 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(3, 3, 10, 10));
        return p;
    }
} // namespace

std::vector<QPixmap> pinsListIcons()
{
    // The three circles follow the test list's images, in the order of kPinImageTestPoint,
    // kPinImageCommonIn and kPinImageCommonOut.
    std::vector<QPixmap> icons = testListIcons(); // none, untested, blank, passed, failed, testing
    icons.push_back(circleIcon(QColor(0, 90, 200))); // test point
    icons.push_back(circleIcon(QColor(0, 160, 0))); // common switched in
    icons.push_back(circleIcon(QColor(200, 200, 200))); // common switched out
    return icons;
}

ComponentPinsListWindow::ComponentPinsListWindow(
    BoardModel& model, PinsListServices services, QWidget* parent)
    : ProberDialog(parent)
    , model_(model)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("frmBRComponentPinsList"));
    setWindowTitle(QStringLiteral("Component Pins List"));
    grid_ = new FlexGridModel(kPinsListColumns, this);
    grid_->setImages(pinsListIcons());
    view_ = new PinsGridView(this);
    view_->setObjectName(QStringLiteral("msgComponentPinsList"));
    view_->setModel(grid_);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // Sizes are given in twips, so a row is 240 twips: 16 pixels at 96 dpi.
    view_->verticalHeader()->setDefaultSectionSize(toPixels(240));
    view_->setFocusPolicy(Qt::ClickFocus);
    view_->horizontalHeader()->setSectionsClickable(true);
    // A header press counts as a left-button mouse-down on row 0, using the modifiers held at that
    // moment.
    connect(
        view_->horizontalHeader(), &QHeaderView::sectionPressed, this, guarded([this](int column) {
            gridMouseDown(1, shiftCode(QApplication::keyboardModifiers()), 0, column);
        }));
    connect(grid_, &FlexGridModel::topRowChanged, this, [this](int row) {
        // topRowChanged counts rows from 1; rows out of range are ignored.
        if (row >= 1 && row <= grid_->rowCount())
            view_->scrollTo(grid_->index(row - 1, kPinColPin), QAbstractItemView::PositionAtTop);
    });

    // Opening: widths, alignments and headers.
    const int widths[kPinsListColumns] = { 250, 0, 400, 400, 1300, 300, 600, 600, 600, 600, 600,
        300, 300, 300, 300, 500, 800, 500, 800, 400 };
    const char* headers[kPinsListColumns]
        = { "", "", "Pin", "Net", "NetName", "TP", "R/F 1", "R/F 2", "R/F 3", "R/F 4", "R/F 5",
              "C1", "C2", "C3", "C4", "Tol %", "PreChrge", "Zel", "Zel Tol %", "CNT" };
    for (int c = 0; c < kPinsListColumns; ++c) {
        int w = widths[c];
        // Widths of 0 hide their column; the two Zel columns are hidden unless gZelOptionPresent
        // is -1.
        if ((c == kPinColZel || c == kPinColZelTolerance) && gZelOptionPresent != -1)
            w = 0;
        view_->setColumnWidth(c, toPixels(w));
        view_->setColumnHidden(c, w == 0);
        grid_->setHeader(c, QString::fromLatin1(headers[c]));
    }
    grid_->setColumnAlignment(kPinColTestPoint, Qt::AlignCenter);
    grid_->setColumnAlignment(kPinColCommon1, Qt::AlignCenter);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tlbComponentPinsList"));
    toolbar_->setIconSize(QSize(24, 24));
    QAction* button = toolbar_->addAction(QString());
    setToolbarKey(button, QStringLiteral("CPL_SetAsaProperties"));
    button->setToolTip(QStringLiteral("Set Test Properties"));
    connect(button, &QAction::triggered, this,
        guarded([this] { toolbarButtonClick(QStringLiteral("CPL_SetAsaProperties")); }));
    ImageList images;
    images.add(QStringLiteral("CPL_SetAsaProperties"), markTile("P", QColor(70, 110, 180)));
    GLB_BindToolbarImages(toolbar_, images);

    auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    keyboard_ = new PinsKeyboardPicture(this);

    // Rows are loaded before resize because listSize depends on the row count. The first row is
    // selected only when a pin row exists, and CPL_ShowPinSignature then shows its pad and
    // signature.
    CPL_Load_ComponentPinsList();
    resize(listSize());
    if (grid_->rows() > 1)
        FGC_SelectFirstRow(*grid_, state_.AnchorRow, state_.EndRow);
    if (services_.sortSignaturesByPins)
        services_.sortSignaturesByPins();
    CPL_ShowPinSignature();
}

ComponentPinsListWindow::~ComponentPinsListWindow()
{
    unload();
}

void ComponentPinsListWindow::unload()
{
    // Runs once, so updateCriticalNets is called a single time whether the dialog was closed or
    // destroyed.
    if (unloaded_)
        return;
    unloaded_ = true;
    if (services_.updateCriticalNets)
        services_.updateCriticalNets();
}

int ComponentPinsListWindow::toPixels(double twips) const
{
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    // 1440 twips make an inch, so 1440 twips give 96 pixels at 96 dpi. When no screen is known, 96
    // dpi is assumed.
    return int(std::lround(twips * dpi / 1440.0));
}

QSize ComponentPinsListWindow::listSize() const
{
    const int width = widthForColumns(*view_, false);
    const int rowHeight = view_->verticalHeader()->defaultSectionSize();
    // Frames, header and one row height per pin (at least one), plus 1290 twips for the toolbar
    // and Close button.
    int height = 2 * view_->frameWidth() + view_->horizontalHeader()->sizeHint().height()
        + rowHeight * std::max(1, grid_->rows() - 1) + toPixels(1290);
    // At least the design's size; at most the screen's, the pins beyond it scrolled to.
    QSize size(std::max(width, toPixels(9000)), std::max(height, toPixels(5000)));
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    if (s) {
        const QRect free = s->availableGeometry();
        // With 1000 free pixels, a height above 900 is cut to 900. The width is then computed
        // again with widthForColumns(true), and never less than 9000 twips.
        if (size.height() > free.height() * 9 / 10) {
            size.setHeight(free.height() * 9 / 10);
            size.setWidth(std::max(widthForColumns(*view_, true), toPixels(9000)));
        }
        size.setWidth(std::min(size.width(), free.width()));
    }
    return size;
}

void ComponentPinsListWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int top = toPixels(450);
    // The toolbar takes the top 450 twips. The grid fills the rest down to 1290 twips above the
    // bottom, and is at least 300 twips high.
    toolbar_->setGeometry(0, 0, width(), top - 2);
    if (!isMinimized())
        view_->setGeometry(0, top, width(), std::max(toPixels(300), height() - toPixels(1290)));
    if (auto* close = findChild<QPushButton*>(QStringLiteral("cmdClose")))
        close->setGeometry(
            width() - toPixels(1300), height() - toPixels(450), toPixels(1200), toPixels(360));
    // The keyboard widget sits 3000 twips left of the grid, which starts at x 0, so it is outside
    // the window yet still takes focus.
    keyboard_->setGeometry(view_->x() - toPixels(3000), top, 10, 10);
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    // The row height is at least 1 so the division cannot be by zero; at least one row counts as
    // visible.
    grid_->setVisibleRows(std::max(1, view_->viewport()->height() / rowHeight));
}

void ComponentPinsListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the keyboard widget so keys work as soon as the dialog shows.
    keyboard_->setFocus(Qt::OtherFocusReason);
}

void ComponentPinsListWindow::CPL_Load_ComponentPinsList()
{
    ViewContext& v = gComponentViewContext;
    view_->hide();
    grid_->setRows(1);
    // The padded name is stored back so that later lookups compare 20-character fields; the title
    // shows it trimmed.
    v.HighlightComponent = padText(v.HighlightComponent, 20);
    setWindowTitle(QStringLiteral("Component Pins List - [") + qs(trimBlanks(v.HighlightComponent))
        + QStringLiteral("]"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<PinRow> rows = CPL_GatherRows(model_, v.HighlightComponent);
    for (const PinRow& row : rows) {
        std::vector<QString> cells;
        for (const std::string& text : pinRowTexts(row))
            cells.push_back(qs(text));
        // The status text is set after the row is appended, next to the row picture of the same
        // number.
        cells[kPinColStatus].clear();
        const int r = grid_->appendRow(cells);
        grid_->setPicture(r, row.Status + 1);
        grid_->setText(r, kPinColStatus, QString::number(row.Status + 1));
        if (!row.HasTestPoint)
            continue;
        grid_->setCellPicture(r, kPinColTestPoint, kPinImageTestPoint);
        for (int k = 0; k < 4; ++k)
            grid_->setCellPicture(r, kPinColCommon1 + k,
                (row.Commons & (8 >> k)) ? kPinImageCommonIn : kPinImageCommonOut);
        if (row.Critical)
            grid_->setCellPicture(r, kPinColCnt, kPinImageCritical);
    }
    QApplication::restoreOverrideCursor();
    std::int32_t order = 0;
    // Sorted by the Pin column, then recorded as sort column Pin with order 1.
    FGC_ToggleSortByColumn(*grid_, kPinColPin, order, state_.SortColumn);
    widenColumnsToText(*view_);
    view_->show();
    state_.SortColumn = kPinColPin;
    state_.SortOrder = 1;
}

void ComponentPinsListWindow::CPL_ShowPinSignature()
{
    ViewContext& v = gComponentViewContext;
    std::string pin = toCp1252(grid_->text(grid_->currentRow(), kPinColPin));
    // The pad is looked up by component, the current row's pin and the display layer; when none is
    // found, nothing is shown.
    const std::int32_t pad
        = QRY_FindPadByComponentPin(model_, v.HighlightComponent, pin, v.DisplayLayer);
    if (pad == kNotFound)
        return;
    const PadRecord& p = model_.PadTable.at(pad);
    if (services_.showPinInViews)
        services_.showPinInViews(p.X, p.Y);
    std::string padPin = p.Pin.str();
    if (services_.displayFirstSignaturePin)
        services_.displayFirstSignaturePin(padPin);
}

void ComponentPinsListWindow::CPL_SetTestProperties()
{
    // Needs at least one pin row.
    if (grid_->rows() < 2)
        return;
    ViewContext& v = gComponentViewContext;
    v.HighlightComponent = padText(v.HighlightComponent, 20);
    const std::vector<int> selected = highlightedRows(*grid_);
    std::vector<std::int32_t> firstPoints;
    for (const int r : selected) {
        const std::vector<std::int32_t> own
            = pinTestPoints(model_, v.HighlightComponent, toCp1252(grid_->text(r, kPinColPin)));
        if (!own.empty())
            firstPoints.push_back(own.front());
    }
    TestPropertiesExchange& ex = gTestPropertiesExchange;
    // When no selected pin has a test point, the exchange is cleared and marked cancelled before
    // the editor runs.
    if (firstPoints.empty()) {
        ex.differs = 0;
        ex.keepOwn = 0;
        ex.relearnZHeight = 0;
        ex.result = kSetAsaCancel;
    } else {
        // Only the first test point of each selected pin supplies the values the editor opens
        // with.
        gatherIntoExchange(ex, testPropertiesOfPoints(model_.TestPointTable, firstPoints));
    }
    if (services_.runTestPropertiesDialog)
        services_.runTestPropertiesDialog();
    repaint();
    // On apply, every test point of each selected pin takes the values. The row picture is taken
    // from the pin's last point, as CPL_GatherRows does.
    if (ex.result == kSetAsaApply) {
        noteExchangeApplied();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (const int r : selected) {
            const std::vector<std::int32_t> points
                = pinTestPoints(model_, v.HighlightComponent, toCp1252(grid_->text(r, kPinColPin)));
            applyTestPropertiesToPoints(model_, points, ex);
            if (!points.empty())
                grid_->setPicture(r, CPL_PinStatus(model_.TestPointTable.at(points.back())) + 1);
        }
        QApplication::restoreOverrideCursor();
    }
    // The list is rebuilt and the first row selected whether the editor applied or cancelled.
    CPL_Load_ComponentPinsList();
    FGC_SelectFirstRow(*grid_, state_.AnchorRow, state_.EndRow);
}

void ComponentPinsListWindow::CPL_OpenLiveSignature(int column)
{
    ViewContext& v = gComponentViewContext;
    std::string pin = toCp1252(grid_->text(grid_->currentRow(), kPinColPin));
    const std::int32_t tp
        = QRY_FindTestPointByComponentPinSide(model_, v.HighlightComponent, pin, v.DisplayLayer);
    if (tp == kNotFound)
        return;
    gLiveTestPoint = tp;
    // Set-up columns 6 to 10 become slots 1 to 5; column 8 gives slot 3. The globals are set
    // before the live signature runs.
    gLiveSignatureSlot = std::int16_t(column - kPinColSetup1 + 1);
    if (services_.runLiveSignature)
        services_.runLiveSignature();
    // The current row's picture is refreshed from the point, since the live signature may have
    // changed its state.
    grid_->setPicture(grid_->currentRow(), CPL_PinStatus(model_.TestPointTable.at(tp)) + 1);
}

void ComponentPinsListWindow::toolbarButtonClick(const QString& key)
{
    if (key == QLatin1String("CPL_SetAsaProperties"))
        CPL_SetTestProperties();
}

void ComponentPinsListWindow::gridMouseDown(int button, int shift, int row, int column)
{
    if (grid_->rows() > 1) {
        ktv::gridMouseDown(*grid_, button, shift, row, column, state_);
        // Only a plain left press shows the pad and signature; focus then goes back to the
        // keyboard widget so arrow keys keep working.
        if (button == 1 && shift == 0)
            CPL_ShowPinSignature();
    }
    keyboard_->setFocus(Qt::OtherFocusReason);
}

void ComponentPinsListWindow::gridClick(int row, int column)
{
    // Acts only when the current row has a test point and the click is on a pin row's CNT cell.
    if (grid_->rows() < 2
        || grid_->cellPicture(grid_->currentRow(), kPinColTestPoint) != kPinImageTestPoint)
        return;
    if (row < 1 || row >= grid_->rows() || column != kPinColCnt)
        return;
    grid_->setCurrentColumn(kPinColCnt);
    grid_->setCurrentRow(row);
    const std::string net = toCp1252(grid_->text(row, kPinColNetName));
    // The CNT picture and the critical-net list are toggled together, using the row's net name.
    if (grid_->cellPicture(row, kPinColCnt) == kPinImageCritical) {
        grid_->setCellPicture(row, kPinColCnt, kPinImageNone);
        RemoveArrayElement(model_.CriticalNets, net);
    } else {
        grid_->setCellPicture(row, kPinColCnt, kPinImageCritical);
        AddArrayElement(model_.CriticalNets, net);
    }
}

void ComponentPinsListWindow::gridDoubleClick(int row, int column)
{
    // Only the five set-up columns open the live signature.
    if (grid_->rows() > 1 && row >= 0 && column >= kPinColSetup1
        && column < kPinColSetup1 + int(kSlotsPerTestPoint))
        CPL_OpenLiveSignature(column);
}

void ComponentPinsListWindow::keyDown(int key)
{
    switch (key) {
    case Qt::Key_Up:
        FGC_KeyUp(*grid_);
        break;
    case Qt::Key_Down:
        FGC_KeyDown(*grid_);
        break;
    case Qt::Key_Home:
        FGC_KeyHome(*grid_);
        break;
    case Qt::Key_End:
        FGC_KeyEnd(*grid_);
        break;
    default:
        // Other keys are ignored and do not change the shown pin.
        return;
    }
    CPL_ShowPinSignature();
}

QString ComponentPinsListWindow::dump() const
{
    // One line per pin row with cells joined by '|'. Pictures appear as numbers, the commons as
    // four digits, and a highlighted row ends with '*'.
    QString out;
    for (int r = 1; r < grid_->rows(); ++r) {
        QStringList cells;
        cells << QStringLiteral("icon=%1").arg(grid_->picture(r)) << grid_->text(r, kPinColStatus)
              << grid_->text(r, kPinColPin).trimmed() << grid_->text(r, kPinColNet)
              << grid_->text(r, kPinColNetName).trimmed()
              << QStringLiteral("tp=%1").arg(grid_->cellPicture(r, kPinColTestPoint));
        for (int c = kPinColSetup1; c < kPinColSetup1 + 5; ++c)
            cells << grid_->text(r, c);
        QString commons;
        for (int c = kPinColCommon1; c < kPinColCommon1 + 4; ++c)
            commons += QString::number(grid_->cellPicture(r, c));
        cells << commons;
        for (int c = kPinColTolerance; c <= kPinColZelTolerance; ++c)
            cells << grid_->text(r, c);
        cells << QStringLiteral("cnt=%1").arg(grid_->cellPicture(r, kPinColCnt))
              << (grid_->isHighlighted(r) ? QStringLiteral("*") : QString());
        out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace ktv
