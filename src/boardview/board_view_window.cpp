/*
 * Implements the board view window: it builds four toolbars from the board view tables, a layer
 * list, two fault labels and the board picture, and it adds one registry command for each of its
 * BV_ procedures. Toolbar clicks, keys and mouse input become registry commands or edits of
 * gBoardViewContext, gBoardModel and other shared globals. Most commands change that state and
 * then call listRefresh, which either lets the test list redraw every view or redraws the board
 * here. Mode changes switch off the menu items and toolbars of all three modes and then switch on
 * those of the current mode. The flags placingCursor_ and removingCadData_ turn away input that
 * arrives while a cursor placement or a CAD-data removal is still running.
 */
#include "boardview/board_view_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "boardview/board_edit_dialogs.h"
#include "boardview/board_transforms.h"
#include "boardview/board_view_input.h"
#include "boardview/board_view_keys.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_tables.h"
#include "boardview/enhance_data.h"
#include "boardview/keep_out.h"
#include "boardview/step_and_repeat_dialog.h"
#include "database/board_query.h"
#include "database/settings.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"
#include "testpoints/test_point_editors.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/mouse_wheel_hook.h"

namespace ktv
{

namespace
{

    // Design positions and sizes are in twips. toPixels divides by this, so 540 twips at 96 dpi
    // give 540 * 96 / 1440 = 36 pixels.
    constexpr double kTwipsPerInch = 1440.0;

    // The explicit length is passed because a string_view need not end in a null character.
    QString qs(std::string_view s)
    {
        return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
    }

    // Shown by refusedWithSelection for the test-point commands that work only at the cursor; the
    // keep-out commands use the next text.
    const char* const kSelectionRefusedText
        = "This action cannot be performed if a selection window is active.";
    const char* const kKeepOutSelectionRefusedText
        = "This action cannot be performed while there is a selection window active.";
    // Shown by BV_RemoveCadData, which only works on the area of a selection window.
    const char* const kRemoveNeedsSelectionText
        = "This action is available when a selection window is active in the Board View";

} // namespace

// ---------------------------------------------------------------------------- plain parts

BoardViewResize planBoardViewResize(double outerWidth, double outerHeight)
{
    // All values are twips. For an outer size of 12000 x 9000, the picture gets 11325 x 7600 and
    // the mode toolbars start at 11400. A frame narrower than 675 or lower than 1400 gives a
    // non-positive size and apply is false.
    BoardViewResize plan;
    plan.pictureWidth = outerWidth - 675;
    plan.pictureHeight = outerHeight - 1400;
    plan.modeToolbarLeft = outerWidth - 600;
    plan.apply = plan.pictureWidth > 0 && plan.pictureHeight > 0;
    return plan;
}

QString boardViewCaption(const std::string& jobPath)
{
    // Shown in the main window's caption by BV_Display_Extents, with the job path between
    // brackets.
    return QStringLiteral("Vorlo Instruments KTV730 Pro - [") + QString::fromStdString(jobPath)
        + QStringLiteral("]");
}

std::vector<std::string> boardLayerItems(
    const std::string& through, const std::string& top, const std::string& bottom)
{
    // Only the bottom layer is turned into a number, through Val and toInt32; the other two go on
    // as text.
    return layerListItems(through, top, toInt32(Val(bottom)));
}

// ------------------------------------------------------------------------ the picture

// picBRMain: shows the cached board with its overlays and hands the input to the window. Its
// input runs under the command handler: a click while the motion library waits in the middle of a
// move does nothing (with cursor tracking on it would move the prober from within that move).
class BoardPictureWidget : public QWidget
{
public:
    // The parent is the board view, so Qt deletes this widget with the view; view_ and board_ are
    // not owned.
    BoardPictureWidget(BoardView* view, BoardPicture& board)
        : QWidget(view)
        , view_(view)
        , board_(board)
    {
        // StrongFocus lets the picture receive keys after a click, and mouse tracking delivers
        // moves with no button held. WA_OpaquePaintEvent tells Qt the paint covers every pixel, so
        // no background is erased first.
        setObjectName(QStringLiteral("picBRMain"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The picture only copies what BoardPicture has drawn; drawing happens in the GE_ calls,
        // which ask for a repaint through onRefresh.
        board_.paint(painter);
    }
    // The window's wheel routing zooms; the turn goes no further (the frame would scroll).
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The raw Qt key and modifiers go on; pictureKeyDown turns them into virtual key codes and
        // commands.
        runGuarded([&] { view_->pictureKeyDown(event->key(), event->modifiers()); });
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The position is in picture pixels; pictureMouseDown maps it to board coordinates.
        runGuarded(
            [&] { view_->pictureMouseDown(mouseButtonCode(event->button()), event->position()); });
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        runGuarded([&] {
            view_->pictureMouseMove(mouseButtonsCode(event->buttons()), event->position());
        });
    }
    // The release passes the global position, because a right-button release opens the popup menu
    // at that point on the screen.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        runGuarded([&] {
            view_->pictureMouseUp(
                mouseButtonCode(event->button()), event->globalPosition().toPoint());
        });
    }

private:
    BoardView* view_;
    BoardPicture& board_;
};

// The main window's status bar as the board view's services see it; without a main window the
// texts go nowhere.
class BoardView::Panels : public StatusPanels, public StatusPanel
{
public:
    // Panel numbers go to the main shell unchanged; with no shell the text is dropped.
    void setPanelText(int panel, const QString& text) override
    {
        if (MainShell* shell = mainShell())
            shell->setStatusText(panel, text);
    }
    // Texts from the services are CP-1252 and always go to panel 1.
    void showText(const std::string& text) override { setPanelText(1, fromCp1252(text)); }
};

// The board view as the test-point editors use it: cursor, layer and selection window of
// gBoardViewContext.
class BoardView::EditView : public TestPointEditView
{
public:
    // The view has no state of its own: every read and write goes to gBoardViewContext, so it
    // always matches what the board view shows.
    explicit EditView(Panels& panels)
        : panels_(panels)
    {
    }
    double cursorX() const override { return gBoardViewContext.CursorX; }
    double cursorY() const override { return gBoardViewContext.CursorY; }
    std::int16_t displayLayer() const override { return gBoardViewContext.DisplayLayer; }
    SelectionBand selectionBand() const override
    {
        const ViewContext& v = gBoardViewContext;
        return { v.BandX1, v.BandY1, v.BandX2, v.BandY2 };
    }
    // The cursor moves through GE_SetCursor with the status panels, so the panels show the new
    // position.
    void setCursor(double x, double y) override { GE_SetCursor(gBoardViewContext, x, y, panels_); }
    void setWaitPointer(bool wait) override
    {
        // Picture is null after the destructor has detached the board; the pointer then stays as
        // it is.
        if (gBoardViewContext.Picture)
            gBoardViewContext.Picture->setPointer(
                wait ? PointerShape::Hourglass : PointerShape::Arrow);
    }
    void removeTestPointsInWindow() override
    {
        // removalAreaOf derives the area from this view's state, so the band shown on the board is
        // the one that is cleared.
        removeTestPointsInArea(gBoardModel, removalAreaOf(*this));
    }

private:
    Panels& panels_;
};

// ------------------------------------------------------------------------------ window

BoardView::BoardView(CommandRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , registry_(registry)
    , board_(QSize(200, 200), Qt::black)
    , panels_(std::make_unique<Panels>())
    , editView_(std::make_unique<EditView>(*panels_))
{
    // createControls must run first, because the callbacks below and BV_Initialise_BoardView use
    // picture_, the toolbars and the layer list.
    setObjectName(QStringLiteral("frmBRMain"));
    setWindowTitle(QStringLiteral("Board View"));
    createControls();
    // Published before any command runs, so the GE_ drawing calls draw into this board.
    gBoardViewContext.Picture = &board_;
    // update only schedules a repaint, so several redraws in one command give a single paint.
    board_.onRefresh = [this] { picture_->update(); };
    // Hourglass becomes the wait cursor and ArrowHourglass the busy cursor; any other shape
    // restores the widget's default cursor.
    board_.onPointer = [this](PointerShape shape) {
        if (shape == PointerShape::Hourglass)
            picture_->setCursor(Qt::WaitCursor);
        else if (shape == PointerShape::ArrowHourglass)
            picture_->setCursor(Qt::BusyCursor);
        else
            picture_->unsetCursor();
    };
    // The commands must exist before initialisation, because the refreshes it causes run registry
    // commands and check their availability.
    registerCommands();
    // Each change the registry reports enables or disables the toolbar buttons again.
    subscription_ = registry_.subscribe([this] { refreshToolbarStates(); });
    BV_Initialise_BoardView();
    // Each toolbar was named by createToolbar after a table entry, so its lookup finds the image
    // list of that table.
    for (QToolBar* toolbar : toolbars_)
        if (const BoardViewToolbar* table = boardViewToolbar(toolbar->objectName().toStdString()))
            GLB_BindToolbarImages(toolbar, boardViewImages(table->imageList));
    // The hook reports screen coordinates; MouseWheel only reacts when they fall inside the
    // picture. Errors are handled by runGuarded, as for the picture's own input.
    HookMouseWheel(this, [this](int keyState, int rotation, int x, int y) {
        runGuarded([&] { MouseWheel(keyState, rotation, x, y); });
    });
    refreshToolbarStates();
}

BoardView::~BoardView()
{
    // Unsubscribing and removing the commands first means no registry callback reaches this object
    // while it is torn down. Only the keys listed in ownKeys_ are removed.
    registry_.unsubscribe(subscription_);
    for (const std::string& key : ownKeys_)
        registry_.remove(key);
    // The callbacks capture this and picture_, so they are cleared before those go away.
    board_.onRefresh = nullptr;
    board_.onPointer = nullptr;
    // The global is cleared only while it still points at this board, so a board published by
    // someone else is left alone.
    if (gBoardViewContext.Picture == &board_)
        gBoardViewContext.Picture = nullptr;
}

QWidget* BoardView::picture() const
{
    return picture_;
}

// Without a positive logical DPI, 96 is used. The result is rounded to the nearest pixel: 960
// twips give 64 pixels at 96 dpi and 80 at 120 dpi.
int BoardView::toPixels(double twips) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

QToolBar* BoardView::createToolbar(std::string_view name)
{
    // The name must be one of the four toolbar names, because the table pointer is used without a
    // check.
    const BoardViewToolbar* table = boardViewToolbar(name);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(qs(name));
    toolbar->setIconSize(QSize(24, 24));
    // Only the main toolbar is horizontal; the three mode toolbars stand vertically beside the
    // picture.
    const bool vertical = name != kMainBoardToolbar;
    toolbar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Group 0 stands for no button yet, so no separator comes before the first button. With groups
    // 1, 1, 2, a single separator goes between the second and third buttons.
    int group = 0;
    for (const BoardViewButton& row : table->buttons) {
        if (group != 0 && row.group != group)
            toolbar->addSeparator();
        group = row.group;
        // A button without a tooltip has no text either, so that none is shown.
        QAction* button = toolbar->addAction(QString());
        // bindCommandAction gives the action what the table row holds for it; the key it stores is
        // what toolbarKey reads back later.
        bindCommandAction(button, row.command);
        // The slot keeps the toolbar name and key and looks up the row again on each click through
        // runToolbarButton, under the guarded error handling.
        connect(button, &QAction::triggered, this,
            guarded([this, name, key = qs(row.command.key)] { runToolbarButton(name, key); }));
    }
    // The three mode buttons become checkable in whichever toolbar holds them, so
    // BV_Switch_MainFormMode can show the active mode as pressed.
    for (const ModeControls& mode : kModeControls)
        if (QAction* button = toolbarButton(toolbar, qs(mode.button)))
            button->setCheckable(true);
    // The order of toolbars_ matters: the main toolbar is created first, and layoutControls and
    // BV_Switch_MainFormMode treat front() as that toolbar.
    toolbars_.push_back(toolbar);
    return toolbar;
}

void BoardView::createControls()
{
    createToolbar(kMainBoardToolbar);

    lblLayer_ = new QLabel(QStringLiteral("Layer"), this);
    lblLayer_->setObjectName(QStringLiteral("lblLayer"));
    // The Layer caption is drawn in the palette's highlight colour.
    QPalette layerPalette = lblLayer_->palette();
    layerPalette.setColor(
        QPalette::WindowText, layerPalette.color(QPalette::Active, QPalette::Highlight));
    lblLayer_->setPalette(layerPalette);

    cboLayer_ = new QComboBox(this);
    cboLayer_->setObjectName(QStringLiteral("cboLayer"));
    // fillLayerList blocks signals and leaves the index at -1, so only a choice by the user
    // reaches ChangeDisplayLayer; an index of -1 is ignored.
    connect(cboLayer_, &QComboBox::currentIndexChanged, this, guarded([this](int index) {
        if (index >= 0)
            ChangeDisplayLayer();
    }));

    // Each fault label is bold plain text in its own colour on a filled background of the Base
    // colour. Fault 1 is red and fault 2 is blue.
    const auto faultLabel = [this](const char* name, const char* caption, QColor colour) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        label->setPalette(palette);
        return label;
    };
    lblFault1_ = faultLabel("lblFault1", "Fault 1", QColor(255, 0, 0));
    lblFault2_ = faultLabel("lblFault2", "Fault 2", QColor(0, 0, 255));

    picture_ = new BoardPictureWidget(this, board_);

    // The mode toolbars start hidden; BV_Switch_MainFormMode shows the one for the current mode.
    for (std::string_view name : { kManualProgramToolbar, kKeepOutToolbar, kTestPointToolbar })
        createToolbar(name)->hide();

    // Design positions; the resize sets the picture and the mode toolbars.
    toolbars_.front()->setGeometry(0, 0, toPixels(12000), toPixels(540));
    lblLayer_->setGeometry(0, toPixels(600), toPixels(645), toPixels(255));
    cboLayer_->setGeometry(toPixels(720), toPixels(600), toPixels(1455), toPixels(315));
    lblFault1_->setGeometry(toPixels(2400), toPixels(600), toPixels(3495), toPixels(285));
    lblFault2_->setGeometry(toPixels(5880), toPixels(600), toPixels(3495), toPixels(285));
    // Until the first layoutControls, the picture has the board's initial 200 x 200 size.
    picture_->setGeometry(0, toPixels(960), board_.width(), board_.height());
    // 12000 x 9000 twips are 800 x 600 pixels at 96 dpi; the resize this causes runs
    // layoutControls.
    resize(toPixels(12000), toPixels(9000));
}

void BoardView::registerCommands()
{
    // Each key is also recorded in ownKeys_, so the destructor removes exactly the commands this
    // view added.
    const auto add = [this](std::string_view key, std::function<void()> proc) {
        registry_.add(key, std::move(proc));
        ownKeys_.emplace_back(key);
    };
    add(keys::BV_Initialise_BoardView, [this] { BV_Initialise_BoardView(); });
    add(keys::BV_Display_Extents, [this] { BV_Display_Extents(); });
    add(keys::BV_Display_GlobalToBoardView, [this] { BV_Display_GlobalToBoardView(); });
    add(keys::BV_Display_BoardView, [this] { BV_Display_BoardView(); });
    add(keys::BV_Switch_MainFormMode, [this] { BV_Switch_MainFormMode(); });
    add(keys::BV_ManualProgram_Mode, [this] { BV_ManualProgram_Mode(); });
    add(keys::BV_KeepOut_Mode, [this] { BV_KeepOut_Mode(); });
    add(keys::BV_TestPoint_Mode, [this] { BV_TestPoint_Mode(); });
    add(keys::BV_ManualProgram_Mode_Menu, [this] { BV_ManualProgram_Mode_Menu(); });
    add(keys::BV_KeepOut_Mode_Menu, [this] { BV_KeepOut_Mode_Menu(); });
    add(keys::BV_TestPoint_Mode_Menu, [this] { BV_TestPoint_Mode_Menu(); });
    add(keys::BV_Zoom_In, [this] { BV_Zoom_In(); });
    add(keys::BV_Zoom_Out, [this] { BV_Zoom_Out(); });
    add(keys::BV_Pan_Left, [this] { BV_Pan_Left(); });
    add(keys::BV_Pan_Right, [this] { BV_Pan_Right(); });
    add(keys::BV_Pan_Up, [this] { BV_Pan_Up(); });
    add(keys::BV_Pan_Down, [this] { BV_Pan_Down(); });
    add(keys::BV_Highlight_FirstNet, [this] { BV_Highlight_FirstNet(); });
    add(keys::BV_Highlight_SecondNet, [this] { BV_Highlight_SecondNet(); });
    add(keys::BV_Highlight_Clear, [this] { BV_Highlight_Clear(); });
    add(keys::BV_SelectComponent, [this] { BV_SelectComponent(); });
    add(keys::SetRelativeOrigin, [this] { SetRelativeOrigin(); });
    add(keys::BV_HighlightAllLayers_Toggle, [this] { BV_HighlightAllLayers_Toggle(); });
    add(keys::BV_FaultEntry, [this] { BV_FaultEntry(); });
    add(keys::BV_Query_Pad, [this] { BV_Query_Pad(); });
    add(keys::BV_Query_TestPoint, [this] { BV_Query_TestPoint(); });
    add(keys::BV_Display_Options, [this] { BV_Display_Options(); });
    // The three alignment commands share setAlignmentPoint, numbered 1 to 3 as in the alignment
    // table.
    add(keys::BV_Set_1stAlignmentPoint, [this] { setAlignmentPoint(1); });
    add(keys::BV_Set_2ndAlignmentPoint, [this] { setAlignmentPoint(2); });
    add(keys::BV_Set_3rdAlignmentPoint, [this] { setAlignmentPoint(3); });
    add(keys::BV_Clear_AlignmentPoints, [this] { BV_Clear_AlignmentPoints(); });
    add(keys::BV_Add_TestPoint, [this] { BV_Add_TestPoint(); });
    add(keys::BV_Delete_TestPoint, [this] { BV_Delete_TestPoint(); });
    add(keys::BV_RemoveComponent_TestPoint, [this] { BV_RemoveComponent_TestPoint(); });
    add(keys::BV_Offset_TestPoint, [this] { BV_Offset_TestPoint(); });
    add(keys::BV_Jog_TestPoint, [this] { BV_Jog_TestPoint(); });
    add(keys::BV_InJog_TestPoint, [this] { BV_InJog_TestPoint(); });
    add(keys::BV_UnJog_TestPoint, [this] { BV_UnJog_TestPoint(); });
    add(keys::BV_Add_KeepOut, [this] { BV_Add_KeepOut(); });
    add(keys::BV_Delete_KeepOut, [this] { BV_Delete_KeepOut(); });
    add(keys::BV_AddComponent_KeepOut, [this] { BV_AddComponent_KeepOut(); });
    add(keys::BV_RemoveComponent_KeepOut, [this] { BV_RemoveComponent_KeepOut(); });
    add(keys::BV_Advanced_KeepOutOptions, [this] { BV_Advanced_KeepOutOptions(); });
    add(keys::BV_RenameVias, [this] { BV_RenameVias(); });
    add(keys::BV_Create_Component, [this] { BV_Create_Component(); });
    add(keys::BV_Load_ComponentPins, [this] { BV_Load_ComponentPins(); });
    add(keys::BV_Add_SeriesofPins, [this] { BV_Add_SeriesofPins(); });
    add(keys::BV_ESC_Cancel, [this] { BV_ESC_Cancel(); });
    add(keys::BV_RemoveCadData, [this] { BV_RemoveCadData(); });
    add(keys::BV_Manual_Program_Delete_Component, [this] { BV_Manual_Program_Delete_Component(); });
    add(keys::BV_Mirror_All, [this] { BV_Mirror_All(); });
    add(keys::BV_Mirror, [this] { BV_Mirror(); });
    add(keys::BV_Move_All, [this] { BV_Move_All(); });
    add(keys::BV_Rotate, [this] { BV_Rotate(); });
    add(keys::BV_StepAndRepeat, [this] { BV_StepAndRepeat(); });
    add(keys::BV_Prober_MoveUp, [this] { BV_Prober_MoveUp(); });
    add(keys::BV_Prober_MoveDown, [this] { BV_Prober_MoveDown(); });
    add(keys::BV_Prober_MoveLeft, [this] { BV_Prober_MoveLeft(); });
    add(keys::BV_Prober_MoveRight, [this] { BV_Prober_MoveRight(); });
}

void BoardView::refreshToolbarStates()
{
    // The enabled state follows the table row, looked up through the key the action carries. A
    // button with no row is disabled. An offset button (direction >= 0) is always enabled, because
    // it runs no registry command. Any other button is enabled only when the registry reports its
    // command available.
    for (QToolBar* toolbar : toolbars_) {
        const std::string name = toolbar->objectName().toStdString();
        for (QAction* button : toolbar->actions()) {
            if (button->isSeparator())
                continue;
            const BoardViewButton* row = toolbarDispatch(name, toolbarKey(button).toStdString());
            const bool available
                = row && (row->direction >= 0 || registry_.isAvailable(row->command.runs));
            updateActionEnabled(button, available);
        }
    }
}

void BoardView::runToolbarButton(std::string_view toolbar, const QString& key)
{
    // The row is looked up at click time, so a key that matches no row does nothing.
    const BoardViewButton* row = toolbarDispatch(toolbar, key.toStdString());
    if (!row)
        return;
    if (row->direction >= 0) {
        // The offset buttons move test points without a command of the registry: held back as
        // its commands are while an operation owns the job.
        if (!startedDuringExclusiveRun())
            BV_Offset_Selected_TestPoints(row->direction);
    } else {
        // The registry runs the row's runs command, which can differ from the button's own key.
        registry_.run(row->command.runs);
    }
}

// ------------------------------------------------------------- initialisation and display

void BoardView::fillLayerList(const std::vector<std::string>& items)
{
    // Blocking signals keeps clear, addItem and setCurrentIndex from triggering
    // ChangeDisplayLayer.
    const QSignalBlocker block(cboLayer_);
    cboLayer_->clear();
    for (const std::string& item : items)
        cboLayer_->addItem(fromCp1252(item));
    // No item is selected afterwards; the display layer is set on its own in gDisplayLayer.
    cboLayer_->setCurrentIndex(-1);
}

void BoardView::BV_Initialise_BoardView()
{
    // The layer list is rebuilt from the model before it is shown, so the combo and gLayerList
    // agree.
    rebuildLayerList(gBoardModel);
    fillLayerList(gLayerList);

    // Initialisation always starts on display layer 1.
    gDisplayLayer = 1;
    ViewContext& v = gBoardViewContext;
    v.Picture = &board_;
    fillDisplayState(v, gBoardModel);
    v.HighlightAllLayers = 0;

    // Extents and redraw come before the mode switch, so the board is drawn at full size in
    // view-only mode.
    BV_Display_Extents();
    // Setting the mode before the switch is what makes the switch disable every mode menu item and
    // hide all three mode toolbars.
    gBoardViewMode = kViewOnlyMode;
    BV_Switch_MainFormMode();
    BV_Highlight_Clear();
    BV_Clear_AlignmentPoints();
}

void BoardView::BV_Display_Extents()
{
    if (MainShell* shell = mainShell())
        shell->setCaption(boardViewCaption(gJobPath));
    // A job read from a file brings its own layer list.
    std::vector<std::string> shown;
    // The shown items are turned back into CP-1252 for the comparison. The list is refilled only
    // when they differ, because refilling drops the current selection.
    for (int i = 0; i < cboLayer_->count(); ++i)
        shown.push_back(toCp1252(cboLayer_->itemText(i)));
    if (shown != gLayerList)
        fillLayerList(gLayerList);

    ViewContext& v = gBoardViewContext;
    // Extents come first, then the zoom to them, then the cursor moves to the centre of the new
    // window, and then the board is redrawn.
    GE_ComputeExtents(v);
    zoomToDataExtents(v);
    GE_CursorToWindowCentre(v, *panels_);
    BV_Display_BoardView();
}

void BoardView::BV_Display_GlobalToBoardView()
{
    // Copies the global display state and highlights into the context without redrawing; callers
    // redraw afterwards.
    ViewContext& v = gBoardViewContext;
    fillDisplayState(v, gBoardModel);
    v.Highlight1 = gHighlightNet1;
    v.Highlight2 = gHighlightNet2;
    v.HighlightAllLayers = gHighlightAllLayers;
}

void BoardView::BV_Display_BoardView()
{
    ViewContext& v = gBoardViewContext;
    // A highlight-only redraw needs three things: refreshHighlights set highlightsOnly_, a full
    // drawing of this board already exists, and the context still points at this board. Otherwise
    // everything is redrawn; a resize clears drawn_ to force this.
    if (highlightsOnly_ && drawn_ && v.Picture == &board_)
        GE_RedrawHighlightChange(v, drawnHighlight1_, drawnHighlight2_);
    else
        GE_Redraw(v);
    drawn_ = v.Picture == &board_;
    // The nets just drawn are kept, so the next highlight-only redraw knows which highlights to
    // replace.
    drawnHighlight1_ = v.Highlight1;
    drawnHighlight2_ = v.Highlight2;
    // After every redraw, the component view's data extents are drawn as a box on the board.
    ViewContext& component = gComponentViewContext;
    GE_DrawComponentBox(gBoardViewContext, component.DataXMin, component.DataXMax,
        component.DataYMin, component.DataYMax);
}

// The test list refreshes every view and redraws this one; without a test list only the board
// is redrawn.
void BoardView::listRefresh()
{
    if (!registry_.run("TL_Display_AllViews"))
        BV_Display_BoardView();
}

void BoardView::refreshHighlights()
{
    // highlightsOnly_ is true only for this refresh and is restored even if it throws, so any
    // BV_Display_BoardView reached meanwhile takes the highlight-only path.
    const QScopedValueRollback guard(highlightsOnly_, true);
    displayStateRefresh();
}

void BoardView::displayStateRefresh()
{
    // The order is: board context from the globals, then the component view, then the redraw of
    // all views.
    BV_Display_GlobalToBoardView();
    registry_.run("TL_Display_GlobalToComponentView");
    listRefresh();
}

void BoardView::ChangeDisplayLayer()
{
    // The layer number is what Val reads from the first three characters of the shown item, for
    // example 12 from an item that starts with "12 ".
    gDisplayLayer = toInt16(Val(cboLayer_->currentText().left(3).toStdString()));
    displayStateRefresh();
    // Focus goes back to the picture, so keys after a layer change reach pictureKeyDown.
    picture_->setFocus();
}

// ------------------------------------------------------------------------------ modes

void BoardView::setModeMenuItems(const std::vector<std::string_view>& items, bool enabled)
{
    // With no main window there are no menu items to change.
    MainShell* shell = mainShell();
    if (!shell)
        return;
    for (std::string_view item : items)
        shell->setMenuItemEnabled(qs(item), enabled);
}

void BoardView::BV_Switch_MainFormMode()
{
    // All three lists are disabled before the current mode's list is enabled, so leaving a mode
    // leaves none of its items on.
    setModeMenuItems(manualProgramMenuItems(), false);
    setModeMenuItems(testPointMenuItems(), false);
    setModeMenuItems(keepOutMenuItems(), false);
    QToolBar* main = toolbars_.front();
    for (const ModeControls& mode : kModeControls) {
        if (QAction* button = toolbarButton(main, qs(mode.button)))
            button->setChecked(false);
        // findChild is used without a check, so the three mode toolbars must exist, as
        // createControls makes sure.
        findChild<QToolBar*>(qs(mode.toolbar))->hide();
    }
    // A mode that matches no entry of kModeControls, such as view only after a toggle, leaves
    // every mode control off.
    for (const ModeControls& mode : kModeControls) {
        if (mode.mode != gBoardViewMode)
            continue;
        // Anything other than manual program or keep-out gets the test-point list; by this point
        // only mode 3 can reach that branch.
        setModeMenuItems(mode.mode == kManualProgramMode ? manualProgramMenuItems()
                : mode.mode == kKeepOutMode              ? keepOutMenuItems()
                                                         : testPointMenuItems(),
            true);
        if (QAction* button = toolbarButton(main, qs(mode.button)))
            button->setChecked(true);
        auto* toolbar = findChild<QToolBar*>(qs(mode.toolbar));
        toolbar->show();
        // Only manual program mode shows the barcode button, and only when a barcode reader is
        // configured. The states are then recomputed and the main toolbar is repainted.
        if (mode.mode == kManualProgramMode) {
            if (QAction* barcode
                = toolbarButton(toolbar, QStringLiteral("BV_Manual_Program_Barcode")))
                setActionWanted(barcode, gCfgBarcodeReaderMounted != 0);
            refreshToolbarStates();
            main->update();
        }
    }
}

void BoardView::setMode(std::int16_t mode)
{
    gBoardViewMode = mode;
    BV_Switch_MainFormMode();
}

void BoardView::BV_ManualProgram_Mode()
{
    // The toolbar button toggles: pressing it in its own mode goes back to view only. The _Menu
    // variants below always enter the mode.
    setMode(gBoardViewMode != kManualProgramMode ? kManualProgramMode : kViewOnlyMode);
}

void BoardView::BV_KeepOut_Mode()
{
    setMode(gBoardViewMode != kKeepOutMode ? kKeepOutMode : kViewOnlyMode);
}

void BoardView::BV_TestPoint_Mode()
{
    setMode(gBoardViewMode != kTestPointMode ? kTestPointMode : kViewOnlyMode);
}

void BoardView::BV_ManualProgram_Mode_Menu()
{
    setMode(kManualProgramMode);
}

void BoardView::BV_KeepOut_Mode_Menu()
{
    setMode(kKeepOutMode);
}

void BoardView::BV_TestPoint_Mode_Menu()
{
    setMode(kTestPointMode);
}

// ---------------------------------------------------------------------- view commands

void BoardView::BV_Zoom_In()
{
    GE_ZoomIn(gBoardViewContext);
    BV_Display_BoardView();
}

void BoardView::BV_Zoom_Out()
{
    GE_ZoomOut(gBoardViewContext);
    BV_Display_BoardView();
}

void BoardView::pan(void (*move)(ViewContext&))
{
    // The pan moves the window; the cursor then moves to its new centre before the redraw.
    move(gBoardViewContext);
    GE_CursorToWindowCentre(gBoardViewContext, *panels_);
    BV_Display_BoardView();
}

void BoardView::BV_Pan_Left()
{
    pan(GE_PanLeft);
}

void BoardView::BV_Pan_Right()
{
    pan(GE_PanRight);
}

void BoardView::BV_Pan_Up()
{
    pan(GE_PanUp);
}

void BoardView::BV_Pan_Down()
{
    pan(GE_PanDown);
}

void BoardView::stepCursor(double dx, double dy)
{
    if (placingCursor_)
        return;
    // A prober that follows the cursor lets events run while it moves; a second step waits for
    // the first to end.
    const QScopedValueRollback guard(placingCursor_, true);
    // Each arrow step moves the cursor by one board unit. Up adds 1 to CursorY and Left subtracts
    // 1 from CursorX.
    GE_SetCursor(gBoardViewContext, gBoardViewContext.CursorX + dx, gBoardViewContext.CursorY + dy,
        *panels_);
}

void BoardView::BV_Prober_MoveUp()
{
    stepCursor(0, 1);
}

void BoardView::BV_Prober_MoveDown()
{
    stepCursor(0, -1);
}

void BoardView::BV_Prober_MoveLeft()
{
    stepCursor(-1, 0);
}

void BoardView::BV_Prober_MoveRight()
{
    stepCursor(1, 0);
}

void BoardView::BR_DisableOrEnableSlowDownUpToolBarButton(bool enable)
{
    // The slow down/up button may sit in any toolbar; each copy is marked wanted or not before the
    // states are recomputed.
    for (QToolBar* toolbar : toolbars_)
        if (QAction* button = toolbarButton(toolbar, qs(keys::BV_Slow_DownUp)))
            setActionWanted(button, enable);
    refreshToolbarStates();
}

// Keys 1 and 2 with no pad on the displayed layer.
constexpr const char* kNoPadToHighlightText = "No pad on the displayed layer: no net highlighted";

void BoardView::updateFaultLabels()
{
    // Each label shows the text emptyFaultLabel gives for its number, followed by that fault's
    // highlighted net name.
    setFaultLabel(1, fromCp1252(emptyFaultLabel(1) + gHighlightNet1.NetName));
    setFaultLabel(2, fromCp1252(emptyFaultLabel(2) + gHighlightNet2.NetName));
}

// Any number other than 1 means fault 2.
void BoardView::setFaultLabel(int fault, const QString& text)
{
    (fault == 1 ? lblFault1_ : lblFault2_)->setText(text);
}

QString BoardView::faultLabel(int fault) const
{
    return (fault == 1 ? lblFault1_ : lblFault2_)->text();
}

void BoardView::BV_Highlight_FirstNet()
{
    // When no pad is found the status panel says so, and nothing is redrawn and no label is
    // changed.
    if (!GE_SetHighlightNetFromCursor(gBoardViewContext, gHighlightNet1)) {
        panels_->showText(kNoPadToHighlightText);
        return;
    }
    refreshHighlights();
    updateFaultLabels();
}

void BoardView::BV_Highlight_SecondNet()
{
    if (!GE_SetHighlightNetFromCursor(gBoardViewContext, gHighlightNet2)) {
        panels_->showText(kNoPadToHighlightText);
        return;
    }
    refreshHighlights();
    updateFaultLabels();
}

void BoardView::BV_Highlight_Clear()
{
    GE_ClearHighlightNets(gHighlightNet1, gHighlightNet2);
    refreshHighlights();
    updateFaultLabels();
}

void BoardView::BV_SelectComponent()
{
    const ViewContext& v = gBoardViewContext;
    // The nearest test point on the displayed side is used; when there is none, nothing is
    // selected.
    const auto found = QRY_FindNearestTestPointOnSide(
        std::as_const(gBoardModel), v.CursorX, v.CursorY, v.DisplayLayer);
    if (!found)
        return;
    // The component name goes to the test list through gComponentToSelect, with blanks trimmed,
    // before TL_Select_Component runs.
    gComponentToSelect
        = trimBlanks(gBoardModel.TestPointTable[static_cast<std::size_t>(*found)].Component.str());
    registry_.run(keys::TL_Select_Component);
}

void BoardView::BV_HighlightAllLayers_Toggle()
{
    // A full refresh follows, not the highlight-only path, because the highlights change on every
    // layer.
    GE_Toggle(gHighlightAllLayers);
    displayStateRefresh();
}

void BoardView::setAlignmentPoint(int number)
{
    std::int32_t x = 0, y = 0;
    const ViewContext& v = gBoardViewContext;
    QRY_SnapToNearestPoint(gBoardModel, v.CursorX, v.CursorY, v.DisplayLayer, x, y);
    // Numbers 1 to 3 pick entries 0 to 2; a number outside the table makes at throw
    // std::out_of_range.
    AlignmentPoint& point = gBoardModel.ProberAlignment.at(static_cast<std::size_t>(number - 1));
    point.X = x;
    point.Y = y;
    BV_Display_BoardView();
}

void BoardView::BV_Clear_AlignmentPoints()
{
    // Machine coordinates and descriptions are cleared as well as the board positions.
    for (AlignmentPoint& point : gBoardModel.ProberAlignment) {
        point.X = point.Y = 0;
        point.MachineX = point.MachineY = 0;
        point.Desc = "";
    }
    BV_Display_BoardView();
}

// ------------------------------------------------------------------ test-point commands

bool BoardView::refusedWithSelection(const char* message)
{
    // Returns true after showing the message when a selection window is active; the caller then
    // stops.
    if (gBoardViewContext.SelectionActive == 0)
        return false;
    showMessage(message, MsgButtons::OK, MsgIcon::Information);
    return true;
}

// The area form while a selection window is active, else the form at the cursor; then the
// views are refreshed.
void BoardView::inWindowOrAtCursor(TestPointEdit inWindow, TestPointEdit atCursor, bool changed)
{
    // gTestPointsChanged is set only by forms that add or remove test points; the jog forms pass
    // false.
    if (gBoardViewContext.SelectionActive != 0)
        inWindow(*editView_, *panels_);
    else
        atCursor(*editView_, *panels_);
    if (changed)
        gTestPointsChanged = -1;
    listRefresh();
}

void BoardView::BV_Add_TestPoint()
{
    inWindowOrAtCursor(TP_Add_TestPointsInBox, TP_Add_TestPoint, true);
}

void BoardView::BV_Delete_TestPoint()
{
    inWindowOrAtCursor(TP_Remove_AllTestPoints, TP_Delete_TestPoint, true);
}

void BoardView::BV_RemoveComponent_TestPoint()
{
    if (refusedWithSelection(kSelectionRefusedText))
        return;
    TP_Remove_ComponentTestPoints(*editView_, *panels_);
    gTestPointsChanged = -1;
    // The board is redrawn here as well as through listRefresh, so it shows the change even when
    // the test list redraws only itself.
    BV_Display_BoardView();
    listRefresh();
}

void BoardView::BV_Offset_TestPoint()
{
    if (refusedWithSelection(kSelectionRefusedText))
        return;
    TP_Offset_TestPoint(*editView_, *panels_);
    listRefresh();
}

void BoardView::BV_Offset_Selected_TestPoints(std::int16_t direction)
{
    TP_Offset_SelectedTestPoints(*editView_, direction, *panels_);
    listRefresh();
}

void BoardView::BV_Jog_TestPoint()
{
    inWindowOrAtCursor(TP_Jog_QueryTestPoints, TP_Jog_SelectedTestPoint, false);
}

void BoardView::BV_InJog_TestPoint()
{
    inWindowOrAtCursor(TP_InJog_QueryTestPoints, TP_InJog_SelectedTestPoint, false);
}

void BoardView::BV_UnJog_TestPoint()
{
    inWindowOrAtCursor(TP_UnJog_QueryTestPoints, TP_UnJog_SelectedTestPoint, false);
}

// -------------------------------------------------------------------- keep-out commands

void BoardView::BV_Add_KeepOut()
{
    keepOutInWindowOrAtCursor(KO_Add_KeepOutInBox, KO_Add_KeepOut);
}

void BoardView::BV_Delete_KeepOut()
{
    keepOutInWindowOrAtCursor(KO_Delete_KeepOutInBox, KO_Delete_KeepOut);
}

void BoardView::keepOutInWindowOrAtCursor(KeepOutEdit inWindow, KeepOutEdit atCursor)
{
    (gBoardViewContext.SelectionActive != 0 ? inWindow : atCursor)(*editView_);
    listRefresh();
}

void BoardView::BV_AddComponent_KeepOut()
{
    if (refusedWithSelection(kKeepOutSelectionRefusedText))
        return;
    KO_AddComponent_KeepOut(*editView_);
    listRefresh();
}

void BoardView::BV_RemoveComponent_KeepOut()
{
    if (refusedWithSelection(kKeepOutSelectionRefusedText))
        return;
    KO_RemoveComponent_KeepOut(*editView_);
    listRefresh();
}

void BoardView::BV_Advanced_KeepOutOptions()
{
    // The options dialog receives a redraw of the board, which it can call when its settings
    // change.
    showKeepOutOptions(this, [] { GE_Redraw(gBoardViewContext); });
}

// ------------------------------------------------------------ editing of the CAD data

void BoardView::BV_RenameVias()
{
    ED_Rename_Vias(*editView_);
    gTestPointsChanged = -1;
    listRefresh();
}

void BoardView::BV_Create_Component()
{
    ED_Create_Component(this);
}

void BoardView::BV_Load_ComponentPins()
{
    ED_Load_ComponentPins(*editView_, *panels_, gCreateComponentName, gCreateComponentPackage);
    listRefresh();
}

void BoardView::BV_Add_SeriesofPins()
{
    ED_Add_SeriesOfPins(*editView_, *panels_, gCreateComponentName, gCreateComponentPackage,
        gSeriesFirstPad, gSeriesLastPad);
    listRefresh();
}

void BoardView::BV_ESC_Cancel()
{
    ED_ESC_Cancel(*panels_);
    listRefresh();
}

void BoardView::BV_RemoveCadData()
{
    // A second request while a removal is running is ignored.
    if (removingCadData_)
        return;
    if (gBoardViewContext.SelectionActive == 0) {
        showMessage(kRemoveNeedsSelectionText, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // Events run after the dialog; a second removal must not start meanwhile.
    const QScopedValueRollback busy(removingCadData_, true);
    // The answer is read from gRemoveCadDataCancelled after the dialog and the events processed
    // after it.
    showDeleteCadDataConfirm(this);
    QCoreApplication::processEvents();
    if (gRemoveCadDataCancelled != 0)
        return;
    // The wait pointer is reset on both the normal path and the exception path; the exception is
    // rethrown.
    editView_->setWaitPointer(true);
    try {
        ED_Remove_CadData(*editView_, *panels_);
        gTestPointsChanged = -1;
        BV_Display_BoardView();
        listRefresh();
    } catch (...) {
        editView_->setWaitPointer(false);
        throw;
    }
    editView_->setWaitPointer(false);
}

void BoardView::BV_Manual_Program_Delete_Component()
{
    // Only Yes goes on; No or closing the box leaves the board unchanged.
    if (showMessage(kDeleteComponentText, MsgButtons::YesNo, MsgIcon::Question, {}, 2)
        != MsgResult::Yes)
        return;
    // The component of the nearest pad goes with its own test points; the cursor stays.
    if (!deleteNearestComponent(
            gBoardModel, editView_->cursorX(), editView_->cursorY(), editView_->displayLayer())) {
        showMessage(kNoNearestComponentText);
        return;
    }
    gTestPointsChanged = -1;
    BV_Display_BoardView();
    listRefresh();
}

// --------------------------------------------------- transformations and step and repeat

namespace
{

    // An input box: the answer, or nothing after Cancel.
    std::optional<std::string> askText(
        QWidget* parent, const char* title, const char* prompt, const char* answer)
    {
        // Cancel yields no value. Otherwise the text comes back as CP-1252 and goes unchanged to
        // ED_Mirror or ED_Rotate.
        bool ok = false;
        const QString text = QInputDialog::getText(parent, QString::fromLatin1(title),
            QString::fromLatin1(prompt), QLineEdit::Normal, QString::fromLatin1(answer), &ok);
        if (!ok)
            return std::nullopt;
        return toCp1252(text);
    }

} // namespace

void BoardView::BV_Mirror_All()
{
    ED_Mirror_All(gBoardViewContext);
    listRefresh();
}

void BoardView::BV_Mirror()
{
    // The box offers X as the default axis; the answer, or nothing after Cancel, goes to
    // ED_Mirror.
    ED_Mirror(
        gBoardViewContext, *editView_, askText(this, "Mirror Data", "Specify Mirror Axis", "X"));
    listRefresh();
}

void BoardView::BV_Move_All()
{
    ED_Move_All(*editView_, *panels_, gMoveAllReferencePad);
    listRefresh();
}

void BoardView::BV_Rotate()
{
    // The box offers 90 as the default angle.
    ED_Rotate(gBoardViewContext, *editView_,
        askText(this, "Rotate Data", "Specify Rotation Angle", "90"));
    listRefresh();
}

void BoardView::BV_StepAndRepeat()
{
    // After step and repeat, BV_Display_Extents recomputes the extents and zooms to them, so the
    // new copies are in view.
    showStepAndRepeat(this);
    gTestPointsChanged = -1;
    BV_Display_Extents();
    listRefresh();
}

// ------------------------------------------------------------------------------ input

void BoardView::pictureKeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Keys are ignored while a cursor placement is running.
    if (placingCursor_)
        return;
    // One key can map to several commands, depending on the mode and the move-all and
    // series-of-pins states; they run in order.
    const KeyContext context { gBoardViewMode, gMoveAllState, gSeriesOfPinsState };
    for (std::string_view command :
        keyCommands(virtualKeyCode(qtKey, modifiers), shiftState(modifiers), context)) {
        registry_.run(command);
    }
}

void BoardView::pictureMouseDown(int button, QPointF pixel)
{
    if (placingCursor_)
        return;
    // The mapping converts picture pixels into board coordinates for the selection code.
    const PictureMapping& map = board_.mapping();
    {
        // The picture takes no input while the cursor is placed (a prober that follows the
        // cursor lets events run meanwhile).
        const QScopedValueRollback guard(placingCursor_, true);
        selectionMouseDown(
            gBoardViewContext, button, map.boardX(pixel.x()), map.boardY(pixel.y()), *panels_);
    }
    // Focus is set after the guard ends, so keys reach the picture again.
    picture_->setFocus();
}

void BoardView::pictureMouseMove(int buttons, QPointF pixel)
{
    if (placingCursor_)
        return;
    const PictureMapping& map = board_.mapping();
    selectionMouseMove(gBoardViewContext, buttons, map.boardX(pixel.x()), map.boardY(pixel.y()));
}

void BoardView::pictureMouseUp(int button, QPoint globalPos)
{
    if (placingCursor_)
        return;
    // Left ends a selection and right opens the board view's popup menu. For any button, the
    // selection notice panel is updated afterwards.
    if (button == kLeftButton) {
        selectionMouseUp(gBoardViewContext, button, *panels_);
    } else if (button == kRightButton) {
        if (MainShell* shell = mainShell())
            shell->showPopupMenu(QStringLiteral("PopUp_BoardView"), globalPos);
    }
    panels_->setPanelText(kSelectionNoticePanel, selectionNotice(gBoardViewContext));
}

void BoardView::MouseWheel(int keyState, int rotation, int x, int y)
{
    // The wheel reaches this handler for the whole window, so turns with the pointer outside the
    // picture are ignored.
    if (!IsPointInWindow(picture_, x, y))
        return;
    // wheelZoom decides from the key state and the turn direction; None leaves the view as it is.
    switch (wheelZoom(keyState, rotation)) {
    case WheelZoom::In:
        BV_Zoom_In();
        break;
    case WheelZoom::Out:
        BV_Zoom_Out();
        break;
    case WheelZoom::None:
        break;
    }
}

void BoardView::SetRelativeOrigin()
{
    // The qualified name calls the free function, not this member, which would call itself.
    ktv::SetRelativeOrigin(gBoardViewContext, *panels_);
}

// ------------------------------------------------------------------- resize and close

void BoardView::layoutControls()
{
    // Inside an MDI area, the sub-window frame gives the size; otherwise the view itself does.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        frame = this;
    if (frame->isMinimized() || isMinimized())
        return;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Pixels become twips for the plan. 800 x 600 pixels at 96 dpi are 12000 x 9000 twips, which
    // give a picture of 11325 x 7600 twips, or 755 x 507 pixels.
    const BoardViewResize plan = planBoardViewResize(
        frame->width() * kTwipsPerInch / dpi, frame->height() * kTwipsPerInch / dpi);
    if (!plan.apply)
        return;
    const QSize size(toPixels(plan.pictureWidth), toPixels(plan.pictureHeight));
    // The check is repeated because rounding to pixels can still give zero.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    picture_->setGeometry(0, toPixels(960), size.width(), size.height());
    board_.resize(size);
    // The resized board has no drawing yet, so the next redraw must be a full one.
    drawn_ = false;
    // Each mode toolbar is 495 twips wide, starts at modeToolbarLeft and 960 twips from the top,
    // and reaches the bottom; its height is at least 1 pixel.
    for (QToolBar* toolbar : toolbars_)
        if (toolbar != toolbars_.front())
            toolbar->setGeometry(toPixels(plan.modeToolbarLeft), toPixels(960), toPixels(495),
                std::max(1, height() - toPixels(960)));
    toolbars_.front()->setGeometry(0, 0, width(), toPixels(540));
    // Only std::exception is caught here; any other exception reaches the caller.
    try {
        BV_Display_Extents();
    } catch (const std::exception&) {
        // A resize that cannot finish ends quietly; the next one lays the window out again.
    }
}

void BoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void BoardView::closeEvent(QCloseEvent* event)
{
    // The board view lives as long as the main window; it is never closed on its own.
    event->ignore();
}

} // namespace ktv
