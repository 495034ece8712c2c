// The board view window and its input: keys, selection window, popup, wheel, layer list, modes.
#include "qt_test_environment.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

#include "boardview/board_view_input.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "boardview/fixture_board.h"
#include "cadimport/common/ui/qt_import_context.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "database/board_reset.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/main_shell.h"
#include "platform/toolbar_images.h"
#include "temp_folder.h"
#include "viewcore/mouse_wheel_hook.h"
#include "viewcore/view_links.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// The main window as the board view sees it.
class FakeShell : public MainShell
{
public:
    // Tests the board view widget and its input helpers against a fake main shell that records
    // status panels, popup captions, menu-item states and the caption. The fixture resets the
    // global board state, builds a shown view, and supplies helpers that map board thou to picture
    // pixels, drag with the left button, send wheel events and read the layer combo. The
    // free-standing tests cover pure functions: the key table, key-code mapping, wheel paging,
    // layer items and the resize plan. The fixture tests send real Qt events into the picture
    // widget and read back the global ViewContext, the record tables and the shell's records. The
    // shell registers itself as the main shell on construction, so the view reaches it only while
    // it lives.
    FakeShell() { setMainShell(this); }
    // Clearing on destruction leaves the global shell pointer unset once the fixture member is
    // gone.
    ~FakeShell() override { setMainShell(nullptr); }
    void MDI_MenuSwitchHandler(const QString&) override { }
    void setStatusText(int panel, const QString& text) override { panels[panel] = text; }
    QString statusText(int panel) const override
    {
        // A panel never written reads back as an empty QString, the same value tests expect for a
        // cleared panel.
        const auto it = panels.find(panel);
        return it == panels.end() ? QString() : it->second;
    }
    void showPopupMenu(const QString& caption, const QPoint&) override
    {
        popups.push_back(caption);
        // The cursor is captured when the popup opens, so a test can check that the cursor moved
        // before the popup, not after it.
        cursorAtPopup = { gBoardViewContext.CursorX, gBoardViewContext.CursorY };
    }
    QString strPopupMenuSelected() const override { return {}; }
    void setStrPopupMenuSelected(const QString&) override { }
    void MDI_ProcessPopupMenuSelection() override { }
    void MDI_DisableOrEnableAutoAlignToolBarButton(bool) override { }
    void setMenuItemEnabled(const QString& name, bool enabled) override
    {
        // Each call overwrites the last state for that item, so the map's size counts distinct
        // items touched, not calls.
        menuItems[name] = enabled;
    }
    void setCaption(const QString& text) override { caption = text; }
    QWidget* shellWindow() override { return nullptr; }

    std::map<int, QString> panels;
    std::vector<QString> popups;
    QPointF cursorAtPopup;
    std::map<QString, bool> menuItems;
    QString caption;
};

class BoardViewTest : public ::testing::Test
{
protected:
    // Mode, relative origin and board model are globals shared by all tests, so each test starts
    // in view mode (0) with the origin at zero and an empty board before the view is built.
    void SetUp() override
    {
        gBoardModel.reset();
        gBoardViewMode = 0;
        gRelativeOriginX = gRelativeOriginY = 0;
        view = std::make_unique<BoardView>(registry);
        view->resize(900, 860);
        view->show();
    }
    void TearDown() override
    {
        // The view goes first and the context is reset afterwards, so the global context keeps no
        // Picture pointer into the destroyed view.
        view.reset();
        gBoardViewContext = ViewContext {};
    }

    // One picture pixel per thou: board (x, y) is pixel (x, height - y).
    void mapOnePixelPerThou()
    {
        ViewContext& v = gBoardViewContext;
        // With the zoom window equal to the picture size and its minimum at zero, a 900-pixel-wide
        // picture shows x from 0 to 900, one thou per pixel.
        v.ZoomXMin = 0;
        v.ZoomYMin = 0;
        v.ZoomXMax = view->boardPicture().width();
        v.ZoomYMax = view->boardPicture().height();
        view->BV_Display_BoardView();
    }
    QPoint pixel(double x, double y) const
    {
        // Board y grows upward and pixel y downward: with a picture 800 high, board (100, 500)
        // becomes pixel (100, 300).
        return { int(x), int(view->boardPicture().height() - y) };
    }
    void drag(QPointF from, QPointF to)
    {
        QWidget* pic = view->picture();
        QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, pixel(from.x(), from.y()));
        // The move is built by hand so that it carries the left button as held, which makes the
        // picture see a drag rather than a hover.
        QMouseEvent move(QEvent::MouseMove, pixel(to.x(), to.y()),
            pic->mapToGlobal(pixel(to.x(), to.y())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pic, &move);
        QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, pixel(to.x(), to.y()));
    }
    void wheel(int rotation, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        Qt::MouseButtons buttons = Qt::NoButton)
    {
        QWidget* pic = view->picture();
        // A fixed point inside the picture; the rotation goes in the vertical angle delta, where
        // 120 is one notch.
        const QPoint at(40, 40);
        QWheelEvent event(at, pic->mapToGlobal(at), QPoint(), QPoint(0, rotation), buttons,
            modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pic, &event);
    }
    QStringList layerItems() const
    {
        auto* combo = view->findChild<QComboBox*>(QStringLiteral("cboLayer"));
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Members are built in declaration order and destroyed in reverse, so the view, declared last,
    // is destroyed before the registry, shell and message recorder it uses.
    TempStationFolder station;
    ScopedRecordingMessages messages;
    FakeShell shell;
    CommandRegistry registry;
    std::unique_ptr<BoardView> view;
};

// ------------------------------------------------------------------------------- keys

TEST(BoardViewKeys, KeyTable)
{
    // The first field of each context is the editing mode, as the case labels show: 0 view, 1
    // manual programming, 2 keep-out, 3 test points.
    struct Case {
        const char* what;
        int key;
        int shift;
        KeyContext context;
        std::vector<std::string_view> runs;
    };
    // The cases cover a key whose command depends on the mode, modifiers that change or cancel an
    // arrow key, one key that runs two commands and keys that run none.
    const Case cases[] = {
        { "A in test-point mode", 'A', 0, { 3, 0, 0 }, { "BV_Add_TestPoint" } },
        { "Shift+A acts as A", 'A', kShiftKey, { 3, 0, 0 }, { "BV_Add_TestPoint" } },
        { "A in keep-out mode", 'A', 0, { 2, 0, 0 }, { "BV_Add_KeepOut" } },
        { "A in view mode", 'A', 0, { 0, 0, 0 }, {} },
        { "A in manual programming", 'A', 0, { 1, 0, 0 }, {} },
        { "C in test-point mode", 'C', 0, { 3, 0, 0 }, {} },
        { "Left pans", 37, 0, {}, { "BV_Pan_Left" } },
        { "Ctrl+Left moves the prober", 37, kCtrlKey, {}, { "BV_Prober_MoveLeft" } },
        { "Shift+Left", 37, kShiftKey, {}, {} },
        { "Ctrl+Shift+Left", 37, kCtrlKey | kShiftKey, {}, {} },
        { "keypad 1", 97, 0, {}, { "BV_Highlight_FirstNet" } },
        { "M with both waiting", 'M', 0, { 0, 2, 1 }, { "BV_Move_All", "BV_Add_SeriesofPins" } },
        { "M idle", 'M', 0, {}, {} },
        { "=/+ key", 187, 0, {}, { "BV_Zoom_In" } },
        { "unknown key", 'Q', 0, {}, {} },
    };
    // keyCommands is a pure lookup, so no view is needed; an empty list means the key is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(keyCommands(c.key, c.shift, c.context), c.runs) << c.what;
}

TEST(BoardViewKeys, QtKeysToKeyCodes)
{
    // Shift+A still maps to 'A', the shifted '!' maps back to its digit key '1', and F5 has no
    // code (0); shiftState keeps Ctrl and drops the keypad flag.
    EXPECT_EQ(virtualKeyCode(Qt::Key_A, Qt::ShiftModifier), 'A');
    EXPECT_EQ(virtualKeyCode(Qt::Key_1, Qt::KeypadModifier), 97);
    EXPECT_EQ(virtualKeyCode(Qt::Key_Exclam, Qt::ShiftModifier), '1');
    EXPECT_EQ(virtualKeyCode(Qt::Key_Plus, Qt::KeypadModifier), 107);
    EXPECT_EQ(virtualKeyCode(Qt::Key_Minus, Qt::NoModifier), 189);
    EXPECT_EQ(virtualKeyCode(Qt::Key_Home, Qt::NoModifier), 36);
    EXPECT_EQ(virtualKeyCode(Qt::Key_F5, Qt::NoModifier), 0);
    EXPECT_EQ(shiftState(Qt::ControlModifier | Qt::KeypadModifier), kCtrlKey);
}

TEST_F(BoardViewTest, ShiftAAddsATestPointInTestPointMode)
{
    gPadTable.append(pad("U1", 500, 500, 1, 60, 60, 1));
    view->BV_Initialise_BoardView();
    mapOnePixelPerThou();
    // The click at (510, 490) puts the cursor near the pad at (500, 500) without being on its
    // centre.
    QTest::mouseClick(view->picture(), Qt::LeftButton, Qt::NoModifier, pixel(510, 490));

    // In view mode the same key adds nothing.
    QTest::keyClick(view->picture(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(gTestPointTable.count(), 0) << "view mode";

    view->BV_TestPoint_Mode();
    QTest::keyClick(view->picture(), Qt::Key_A, Qt::ShiftModifier);
    ASSERT_EQ(gTestPointTable.count(), 1);
    // The test point takes the pad's x of 500 rather than the clicked 510.
    EXPECT_EQ(gTestPointTable[0].X, 500);
    EXPECT_EQ(gTestPointsChanged, -1);
}

TEST_F(BoardViewTest, KeyZSetsTheRelativeOrigin)
{
    gBoardViewContext.CursorX = 10.5;
    gBoardViewContext.CursorY = 9.5;
    QTest::keyClick(view->picture(), Qt::Key_Z);
    // The origin is stored as whole numbers, with 10.5 and 9.5 both becoming 10.
    EXPECT_EQ(gRelativeOriginX, 10);
    EXPECT_EQ(gRelativeOriginY, 10);
    // Panel 3 shows cursor minus origin in mm: 0.5 and -0.5 thou are ±0.0127 mm, shown as 0.013
    // and -0.013.
    EXPECT_TRUE(shell.panels[3].startsWith(QStringLiteral("Rel mm  X 0.013 Y -0.013")))
        << shell.panels[3].toStdString();
}

// ------------------------------------------------------------------- selection window

TEST_F(BoardViewTest, DragMakesASelectionWindowWithTheCursorAtItsCentre)
{
    mapOnePixelPerThou();
    // The drag runs from board (100, 500) to (300, 200), so the band is normalised to X 100..300
    // and Y 200..500, with the cursor at the centre (200, 350).
    drag({ 100, 500 }, { 300, 200 });
    const ViewContext& v = gBoardViewContext;
    EXPECT_EQ(v.SelectionActive, -1);
    EXPECT_EQ(v.ButtonDown, 0);
    EXPECT_EQ(v.Dragging, 0);
    EXPECT_EQ(v.BandX1, 100);
    EXPECT_EQ(v.BandY1, 200);
    EXPECT_EQ(v.BandX2, 300);
    EXPECT_EQ(v.BandY2, 500);
    EXPECT_EQ(v.CursorX, 200);
    EXPECT_EQ(v.CursorY, 350);
    EXPECT_EQ(shell.panels[4], QStringLiteral("Selection window active."));
    // Filled window and cross-hair on the picture.
    EXPECT_EQ(view->boardPicture().overlays().size(), 2u);

    // A plain click removes it.
    QTest::mouseClick(view->picture(), Qt::LeftButton, Qt::NoModifier, pixel(50, 50));
    EXPECT_EQ(v.SelectionActive, 0);
    EXPECT_EQ(shell.panels[4], QString());
    EXPECT_EQ(view->boardPicture().overlays().size(), 1u);
}

TEST_F(BoardViewTest, ZeroWidthOrHeightDragMakesNoSelectionWindow)
{
    mapOnePixelPerThou();
    // An end at (100, 200) shares the start's x, and an end at (300, 500) shares its y; in both
    // cases the cursor stays at the press point.
    for (QPointF end : { QPointF(100, 200), QPointF(300, 500) }) {
        drag({ 100, 500 }, end);
        EXPECT_EQ(gBoardViewContext.SelectionActive, 0);
        EXPECT_EQ(gBoardViewContext.CursorX, 100);
        EXPECT_EQ(gBoardViewContext.CursorY, 500);
        EXPECT_EQ(shell.panels[4], QString());
    }
}

TEST_F(BoardViewTest, RightClickMovesTheCursorThenShowsThePopupAndKeepsTheWindow)
{
    mapOnePixelPerThou();
    drag({ 100, 500 }, { 300, 200 });
    // The right click lands outside the window at (400, 100), yet the window survives and the
    // popup sees the moved cursor.
    QTest::mouseClick(view->picture(), Qt::RightButton, Qt::NoModifier, pixel(400, 100));
    ASSERT_EQ(shell.popups.size(), 1u);
    EXPECT_EQ(shell.popups[0], QStringLiteral("PopUp_BoardView"));
    EXPECT_EQ(shell.cursorAtPopup, QPointF(400, 100));
    EXPECT_EQ(gBoardViewContext.SelectionActive, -1);
    EXPECT_EQ(shell.panels[4], QStringLiteral("Selection window active."));
}

TEST_F(BoardViewTest, NewBoardRemovesTheSelectionWindow)
{
    mapOnePixelPerThou();
    drag({ 100, 500 }, { 300, 200 });
    // This is the same call a new board makes; it drops the filled window and leaves one overlay.
    clearSelectionWindow(gBoardViewContext);
    EXPECT_EQ(gBoardViewContext.SelectionActive, 0);
    EXPECT_EQ(view->boardPicture().overlays().size(), 1u);
}

TEST_F(BoardViewTest, DeleteInASelectionWindowRemovesTheTestPointsInsideOnTheLayer)
{
    gTestPointTable.append(testPoint("U1", 150, 300, 1, {}));
    gTestPointTable.append(testPoint("U2", 150, 300, 2, {}));
    // U1 and U2 at (150, 300) lie inside X 100..300, Y 200..500 and U3 at x 400 lies outside; only
    // U1 goes, because U2 is on layer 2.
    gTestPointTable.append(testPoint("U3", 400, 300, 1, {}));
    mapOnePixelPerThou();
    drag({ 100, 500 }, { 300, 200 });
    view->BV_Delete_TestPoint();
    EXPECT_EQ(shell.statusText(1).toStdString(), "Removing TestPoint Data... ");
    ASSERT_EQ(gTestPointTable.count(), 2);
    EXPECT_TRUE(gTestPointTable[0].Component == FixedText<20>("U2"));
    EXPECT_TRUE(gTestPointTable[1].Component == FixedText<20>("U3"));
}

// ------------------------------------------------------------------------------ wheel

TEST_F(BoardViewTest, WheelZoomsAboutTheCursor)
{
    ViewContext& v = gBoardViewContext;
    mapOnePixelPerThou();
    QTest::mouseClick(view->picture(), Qt::LeftButton, Qt::NoModifier, pixel(200, 300));
    // The width of the zoom window before any wheel event, used as the yardstick for each step.
    const double width = v.ZoomXMax - v.ZoomXMin;

    // One notch forward halves the width and centres the window on the clicked cursor at (200,
    // 300).
    wheel(120);
    EXPECT_DOUBLE_EQ(v.ZoomXMax - v.ZoomXMin, width / 2);
    EXPECT_DOUBLE_EQ((v.ZoomXMin + v.ZoomXMax) / 2, 200);
    EXPECT_DOUBLE_EQ((v.ZoomYMin + v.ZoomYMax) / 2, 300);

    // Both events are ignored, so the width stays at half.
    wheel(120, Qt::ControlModifier);
    wheel(120, Qt::NoModifier, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(v.ZoomXMax - v.ZoomXMin, width / 2) << "Ctrl or a button held";

    // A zero rotation counts as a zoom out, doubling the width back while keeping the centre x of
    // 200.
    wheel(0);
    EXPECT_DOUBLE_EQ(v.ZoomXMax - v.ZoomXMin, width) << "no rotation zooms out";
    EXPECT_DOUBLE_EQ((v.ZoomXMin + v.ZoomXMax) / 2, 200);
}

TEST_F(BoardViewTest, PanMovesThePictureAndDrawsOnlyWhatItUncovers)
{
    // A 20 by 20 grid of pads 40 thou apart alternating between layers 1 and 2, enough to make a
    // full redraw differ from a moved picture.
    for (int i = 0; i < 400; ++i)
        gPadTable.append(pad("U1", 20 + (i % 20) * 40, 20 + (i / 20) * 40, 1 + (i % 2), 16, 16, 1));
    mapOnePixelPerThou();
    BoardPicture& picture = view->boardPicture();
    // A pixel set behind the engine's back shows whether the picture moved or was drawn anew.
    const QPoint marked(10, picture.height() / 2);
    // The mark is written straight into the board image, bypassing the engine, so only a move of
    // the image can carry it elsewhere.
    const_cast<QImage&>(std::as_const(picture).board()).setPixel(marked, qRgb(1, 2, 3));
    const double before = gBoardViewContext.ZoomXMin;

    view->BV_Pan_Left();
    // The pan distance in pixels is the change of ZoomXMin divided by units per pixel; for a
    // 900-pixel picture that is 675.
    const int shift = static_cast<int>(
        std::lround((before - gBoardViewContext.ZoomXMin) / gBoardViewContext.UnitsPerPixel));
    EXPECT_EQ(shift, std::lround(0.75 * picture.width()));
    EXPECT_EQ(
        picture.board().pixel(marked + QPoint(shift, 0)) & 0xffffff, qRgb(1, 2, 3) & 0xffffffu)
        << "the kept part was moved, not drawn again";

    // A second picture drawn from a copy of the context gives the full redraw to compare against.
    BoardPicture fresh(picture.size());
    ViewContext again = gBoardViewContext;
    again.Picture = &fresh;
    GE_Redraw(again);
    QImage moved = picture.board();
    // Copying the fresh pixel over the moved mark leaves the mark as the only difference, so equal
    // images prove the rest matches a full redraw.
    moved.setPixel(marked + QPoint(shift, 0), fresh.board().pixel(marked + QPoint(shift, 0)));
    EXPECT_EQ(moved, fresh.board());
}

TEST(MouseWheelRouting, PointInWindowCountsEveryEdge)
{
    QWidget window;
    window.setGeometry(100, 100, 50, 40);
    window.show();
    const QPoint tl = window.mapToGlobal(QPoint(0, 0));
    // Edges count as inside: with width 50 and height 40 both the top-left and the point 50 right
    // and 40 down are in, while 51 right and 1 above are out.
    EXPECT_TRUE(IsPointInWindow(&window, tl.x(), tl.y()));
    EXPECT_TRUE(IsPointInWindow(&window, tl.x() + 50, tl.y() + 40));
    EXPECT_FALSE(IsPointInWindow(&window, tl.x() + 51, tl.y()));
    EXPECT_FALSE(IsPointInWindow(&window, tl.x(), tl.y() - 1));
}

TEST(MouseWheelRouting, HookCallsTheOperationOnceAndUnhookStops)
{
    QWidget window;
    auto* child = new QWidget(&window);
    child->setGeometry(0, 0, 80, 80);
    window.resize(100, 100);
    window.show();
    std::vector<std::array<int, 4>> calls;
    // The hook receives modifier flags, rotation and the global cursor position; the event goes to
    // the child, so the hook must also see wheel events sent to children.
    HookMouseWheel(&window, [&](int k, int r, int x, int y) { calls.push_back({ k, r, x, y }); });
    const QPoint at(10, 10);
    QWheelEvent event(at, child->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(child, &event);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], kWheelShift);
    EXPECT_EQ(calls[0][1], -120);
    EXPECT_EQ(calls[0][2], child->mapToGlobal(at).x());

    // After unhooking, the same event no longer reaches the callback.
    UnhookMouseWheel(&window);
    EXPECT_FALSE(isMouseWheelHooked(&window));
    QApplication::sendEvent(child, &event);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(MouseWheelRouting, GridPages)
{
    // 30 rows, top row 5, row 14 the last one shown: a page of 9.
    const auto visible = [](int row) { return row <= 14; };
    // Scrolling up from top row 5 by a page of 9 stops at row 1; scrolling down makes the last
    // shown row, 14, the new top.
    EXPECT_EQ(wheelPageTop(30, 5, 11, 120, visible), 1);
    EXPECT_EQ(wheelPageTop(30, 5, 11, -120, visible), 14);
    EXPECT_EQ(wheelPageTop(10, 1, 11, -120, visible), std::nullopt) << "all rows fit";
}

TEST(MouseWheelRouting, GridScrollsOnePage)
{
    QTableWidget grid(40, 2);
    grid.resize(200, 200);
    grid.show();
    // A negative rotation pages down, so the top row leaves 0; a positive one pages back to row 0.
    ScrollGridByWheel(&grid, 0, -120, 0, 0);
    const int top = grid.rowAt(0);
    EXPECT_GT(top, 0);
    ScrollGridByWheel(&grid, 0, 120, 0, 0);
    EXPECT_EQ(grid.rowAt(0), 0);
}

// ------------------------------------------------------------------ window and modes

TEST_F(BoardViewTest, LayerListAfterAResetAndAfterAnImportWithASeventhLayer)
{
    // After a reset the board has two layers and the combo has no current item.
    MDI_ResetBoardData();
    view->BV_Initialise_BoardView();
    EXPECT_EQ(layerItems(), QStringList({ "1", "2" }));
    EXPECT_EQ(view->findChild<QComboBox*>(QStringLiteral("cboLayer"))->currentIndex(), -1);

    // Returning a fixture path instead of asking for a file lets the real IPC-D-356 reader run
    // without a dialog.
    struct FixtureImport : QtImportContext {
        using QtImportContext::QtImportContext;
        std::optional<std::string> chooseFile(const FileDialogRequest&) override
        {
            return std::string(KTV_FIXTURES_DIR) + "/ipcd356/seven_layers.ipc";
        }
    } context(
        nullptr, nullptr, view.get(), view->findChild<QComboBox*>(QStringLiteral("cboLayer")));
    ASSERT_TRUE(IP_IPCD356_ReadNetlist(context));
    view->BV_Display_Extents();
    EXPECT_EQ(layerItems(), QStringList({ "1", "2", "3", "4", "5", "6", "7" }));

    // A new board built from this one never lowers the bottom layer.
    gLayerCodeBottom = "07";
    gPadTable.resizeUpperBound(0);
    view->BV_Initialise_BoardView();
    EXPECT_EQ(layerItems().size(), 7);
    EXPECT_TRUE(shell.caption.startsWith(QStringLiteral("Vorlo Instruments KTV730 Pro - [")));
}

TEST(BoardViewLayers, ItemsFromTheLayerCodes)
{
    // With equal second and third codes there is one item; the list follows the codes, not a fixed
    // count of two.
    EXPECT_EQ(boardLayerItems("00", "01", "02"), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(boardLayerItems("05", "03", "04"), (std::vector<std::string> { "2", "3", "4" }));
    EXPECT_EQ(boardLayerItems("00", "01", "01"), (std::vector<std::string> { "1" }));
}

TEST_F(BoardViewTest, ModesSetMenusAndToolbars)
{
    auto* keepOut = view->findChild<QToolBar*>(QStringLiteral("tlbKeepOutMode"));
    auto* testPoints = view->findChild<QToolBar*>(QStringLiteral("tlbTestPointMode"));
    QAction* keepOutButton = toolbarButton(
        view->findChild<QToolBar*>(QStringLiteral("tlbMain")), QStringLiteral("BV_KeepOut_Mode"));

    // The test-point button sets mode 3 and shows its toolbar, and it enables adding.
    view->runToolbarButton("tlbMain", QStringLiteral("BV_TestPoint_Mode"));
    EXPECT_EQ(gBoardViewMode, 3);
    EXPECT_TRUE(testPoints->isVisible());
    EXPECT_TRUE(shell.menuItems[QStringLiteral("mnuBV_AddTestPoint")]);

    // The keep-out button switches straight from test points to mode 2, hiding the test-point
    // toolbar and swapping which add item is enabled.
    view->runToolbarButton("tlbMain", QStringLiteral("BV_KeepOut_Mode"));
    EXPECT_EQ(gBoardViewMode, 2);
    EXPECT_TRUE(keepOutButton->isChecked());
    EXPECT_TRUE(keepOut->isVisible());
    EXPECT_FALSE(testPoints->isVisible());
    EXPECT_FALSE(shell.menuItems[QStringLiteral("mnuBV_AddTestPoint")]);
    EXPECT_TRUE(shell.menuItems[QStringLiteral("mnuBV_AddKeepOutPoint")]);

    // Pressing the checked keep-out button again returns to view mode, where every one of the 22
    // items touched is disabled and the QR item is never touched.
    view->runToolbarButton("tlbMain", QStringLiteral("BV_KeepOut_Mode"));
    EXPECT_EQ(gBoardViewMode, 0);
    EXPECT_FALSE(keepOut->isVisible());
    EXPECT_EQ(shell.menuItems.size(), 22u);
    for (const auto& [item, enabled] : shell.menuItems)
        EXPECT_FALSE(enabled) << item.toStdString();
    EXPECT_EQ(shell.menuItems.count(QStringLiteral("mnuBV_Manual_Program_QR")), 0u);

    // A name with no button changes nothing.
    view->runToolbarButton("tlbMain", QStringLiteral("BV_NoSuchKey"));
    EXPECT_EQ(gBoardViewMode, 0);
}

TEST_F(BoardViewTest, BarcodeButtonFollowsTheSettingWhenManualProgrammingStarts)
{
    gCfgBarcodeReaderMounted = 0;
    // The command is registered so that only the barcode setting, not a missing command, decides
    // whether the button is enabled.
    registry.add("BV_Manual_Program_BarcodePoint", [] {});
    view->BV_ManualProgram_Mode_Menu();
    auto* manual = view->findChild<QToolBar*>(QStringLiteral("tlbManualProgramMode"));
    EXPECT_FALSE(toolbarButton(manual, QStringLiteral("BV_Manual_Program_Barcode"))->isEnabled());
    gCfgBarcodeReaderMounted = 1;
    // The setting is read each time manual programming starts, so changing it and starting again
    // enables the button.
    view->BV_ManualProgram_Mode_Menu();
    EXPECT_TRUE(toolbarButton(manual, QStringLiteral("BV_Manual_Program_Barcode"))->isEnabled());
    // The setting is global, so it is put back for later tests.
    gCfgBarcodeReaderMounted = 0;
}

TEST_F(BoardViewTest, ToolbarsCarryTheirKeysAndOnlyBuiltCommandsAreEnabled)
{
    auto* main = view->findChild<QToolBar*>(QStringLiteral("tlbMain"));
    int buttons = 0;
    for (QAction* a : main->actions())
        buttons += a->isSeparator() ? 0 : 1;
    // Separators are skipped, so only the 23 command buttons are counted.
    EXPECT_EQ(buttons, 23);
    QAction* zoom = toolbarButton(main, QStringLiteral("BV_Zoom_In"));
    // The tooltip carries the key in square brackets after the caption.
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom In - [+]"));
    EXPECT_FALSE(zoom->icon().isNull());
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_TRUE(toolbarButton(main, QStringLiteral("BV_Mirror_All"))->isEnabled());
    EXPECT_TRUE(toolbarButton(main, QStringLiteral("BV_Query_Pad"))->isEnabled());
    // The information windows are registered by the program, not by a lone board view.
    EXPECT_FALSE(
        toolbarButton(main, QStringLiteral("BV_Highlight_Fault_Information"))->isEnabled());
    EXPECT_FALSE(registry.contains("BV_Highlight_Fault_Information"));
    auto* manual = view->findChild<QToolBar*>(QStringLiteral("tlbManualProgramMode"));
    // A button with no key gets no tooltip.
    EXPECT_EQ(
        toolbarButton(manual, QStringLiteral("BV_Manual_Program_Custom"))->toolTip(), QString());
    auto* tp = view->findChild<QToolBar*>(QStringLiteral("tlbTestPointMode"));
    EXPECT_TRUE(toolbarButton(tp, QStringLiteral("BV_OffsetUp_Selected_TestPoint"))->isEnabled());
}

TEST_F(BoardViewTest, HighlightLabelsAndRefusedCloseAndExtentsCentreTheCursor)
{
    gPadTable.append(pad("U1", 500, 500, 1, 60, 60, 1, 7));
    gPadTable[0].NetName = "CLK";
    view->BV_Initialise_BoardView();
    // The highlighted net's name goes into the first fault label and is cleared by
    // Highlight_Clear, which leaves only the prefix.
    view->BV_Highlight_FirstNet();
    auto* fault1 = view->findChild<QLabel*>(QStringLiteral("lblFault1"));
    EXPECT_TRUE(fault1->text().startsWith(QStringLiteral("Fault 1  CLK")));
    view->BV_Highlight_Clear();
    EXPECT_EQ(fault1->text(), QStringLiteral("Fault 1  "));

    // Like its frame in the main window, the view refuses a close and stays visible.
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isVisible());

    // A resize puts the cursor back at the centre of the zoom window.
    view->resize(700, 600);
    const ViewContext& v = gBoardViewContext;
    EXPECT_DOUBLE_EQ(v.CursorX, (v.ZoomXMin + v.ZoomXMax) / 2);
    EXPECT_DOUBLE_EQ(v.CursorY, (v.ZoomYMin + v.ZoomYMax) / 2);
}

TEST_F(BoardViewTest, KeyOneWithNoPadOnTheLayerHighlightsNothingAndSaysSo)
{
    gPadTable.append(pad("U1", 500, 500, 1, 60, 60, 2, 7)); // on layer 2 only
    gPadTable[0].NetName = "CLK";
    view->BV_Initialise_BoardView();
    // The displayed layer is 1 while the only pad is on layer 2, so key 1 finds no pad.
    gBoardViewContext.DisplayLayer = 1;
    QTest::keyClick(view->picture(), Qt::Key_1);
    // Both the global highlight and the context's copy must stay empty.
    EXPECT_EQ(gHighlightNet1, NetHighlight {});
    EXPECT_EQ(gBoardViewContext.Highlight1, NetHighlight {});
    EXPECT_EQ(
        shell.statusText(1).toStdString(), "No pad on the displayed layer: no net highlighted");
}

TEST_F(BoardViewTest, SelectComponentNamesTheNearestTestPointsComponentToTheTestList)
{
    std::vector<std::string> asked;
    registry.add("TL_Select_Component", [&] { asked.push_back(gComponentToSelect); });
    // The stored name has leading spaces, and the command must pass it on trimmed as "R12".
    TestPointRecord near = testPoint("R12", 400, 400, 1, { 2, 0, 0, 0, 0 });
    near.Component = "  R12";
    gTestPointTable.append(near);
    gTestPointTable.append(testPoint("U1", 300, 300, 2, { 2, 0, 0, 0, 0 })); // other side
    view->BV_Initialise_BoardView();
    gBoardViewContext.DisplayLayer = 1;
    // U1 at (300, 300) is nearer to the cursor at (310, 310) but on layer 2, so the layer-1 R12 at
    // (400, 400) is chosen.
    gBoardViewContext.CursorX = 310;
    gBoardViewContext.CursorY = 310;
    ASSERT_TRUE(registry.run("BV_SelectComponent"));
    EXPECT_EQ(asked, std::vector<std::string> { "R12" });

    // With no test point nothing is asked.
    gTestPointTable.clear();
    // With no test point the command still runs successfully but never calls the test list.
    ASSERT_TRUE(registry.run("BV_SelectComponent"));
    EXPECT_EQ(asked.size(), 1u);
}

TEST(BoardViewResizePlan, PictureAndModeToolbars)
{
    // For a 9000 by 6000 area the picture is 8325 by 4600, and the mode toolbars start at x 8400.
    const BoardViewResize plan = planBoardViewResize(9000, 6000);
    EXPECT_TRUE(plan.apply);
    EXPECT_EQ(plan.pictureWidth, 8325);
    EXPECT_EQ(plan.pictureHeight, 4600);
    EXPECT_EQ(plan.modeToolbarLeft, 8400);
    // A width of 600 is refused and no layout is applied.
    EXPECT_FALSE(planBoardViewResize(600, 6000).apply);
}

} // namespace
