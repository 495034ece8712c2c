// The test-list window: commands through the registry, keys of the list, the in-cell rename, the
// component picture and the refused close.
#include "platform/compat/operator_messages.h"
#include "testlist/run_state.h"
#include "testlist/test_list_board.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // The selected component; the drawing engine keeps the name padded.
    std::string shown()
    {
        // Strips the padding so the name compares as a bare string.
        return std::string(trimBlanks(gComponentViewContext.HighlightComponent));
    }

    class TestListWindowTest : public ::testing::Test
    {
    protected:
        // The board is loaded before the window is built, because the window builds its list when
        // it opens.
        void SetUp() override
        {
            testlistfixture::loadBoard();
            gComponentViewContext.HighlightComponent.clear();
            setOperatorMessages(&messages);
            // Registered before the window exists, so the redraw on opening is counted.
            registry.add("BV_Display_BoardView", [this] { ++boardRedraws; });
            window = std::make_unique<TestListWindow>(registry);
            // The runs themselves are tried on the simulated station; here the keys that start
            // them are recorded.
            registry.add("TL_Test", [this] { tested.push_back(gRepeatOnFail); });
            window->resize(900, 500);
        }
        void TearDown() override
        {
            // The window goes first, while the message recorder is still installed.
            window.reset();
            setOperatorMessages(nullptr);
        }

        QStringList names()
        {
            QStringList out;
            // Row 0 is the header; component names start at row 1.
            for (int r = 1; r < window->grid().rows(); ++r)
                out << window->grid().text(r, kColComponent);
            return out;
        }

        CommandRegistry registry;
        RecordingMessages messages;
        int boardRedraws = 0;
        std::vector<std::int16_t> tested;
        std::unique_ptr<TestListWindow> window;
    };

    TEST_F(TestListWindowTest, OpensBuiltWithTheFirstComponentShown)
    {
        EXPECT_EQ(window->objectName(), "frmBRTestList");
        EXPECT_EQ(window->windowTitle(), "Test List");
        // The build order, C1 first, is ascending by component.
        EXPECT_EQ(names().join(','), "C1,U1,TP9,R1,Q1");
        // The window built its list on opening, which reset the counter the fixture left at -1.
        EXPECT_EQ(gTestPointsChanged, 0);
        EXPECT_EQ(shown(), "C1");
        EXPECT_EQ(window->findChild<QLabel*>("lblPackage")->text(), "C0603");
        EXPECT_GE(boardRedraws, 1);
        EXPECT_EQ(window->selection().SortOrder, 1);
        EXPECT_EQ(window->selection().SortColumn, 2);
        // Status and result columns hold data that sorting and refreshes use, but they are hidden
        // from view.
        EXPECT_TRUE(window->gridView()->isColumnHidden(kColStatus));
        EXPECT_TRUE(window->gridView()->isColumnHidden(kColZelPass));
    }

    TEST_F(TestListWindowTest, CommandKeysSelectAllAndSort)
    {
        ASSERT_TRUE(registry.run("TL_SelectAllComponents"));
        // All five component rows, header excluded.
        EXPECT_EQ(highlightedRows(window->grid()), std::vector<int>({ 1, 2, 3, 4, 5 }));
        EXPECT_EQ(shown(), "C1"); // views not redrawn
        // The first sort by component after a build runs descending.
        ASSERT_TRUE(registry.run("TL_SortByComponent"));
        EXPECT_EQ(names().join(','), "U1,TP9,R1,Q1,C1");
        ASSERT_TRUE(registry.run("TL_SortByComponent"));
        EXPECT_EQ(names().join(','), "C1,Q1,R1,TP9,U1");
        ASSERT_TRUE(registry.run("TL_SortByResultDescending"));
        // Descending by result puts a failed row, status 5, first.
        EXPECT_EQ(window->grid().text(1, kColStatus), "5");
        EXPECT_EQ(window->selection().SortOrder, 1);
        ASSERT_TRUE(registry.run("TL_SortByCNT"));
        // The two critical-net components, U1 on VCC and Q1 on N3, come first.
        EXPECT_EQ(window->grid().text(1, kColCnt), "True");
        EXPECT_EQ(window->grid().text(2, kColCnt), "True");
        EXPECT_EQ(window->selection().SortColumn, kColCnt);
        EXPECT_FALSE(registry.isAvailable("TL_AsaView")); // needs the signature view's focus
    }

    TEST_F(TestListWindowTest, AnotherViewSelectsAComponentByName)
    {
        // The command reads the component to select from this global.
        gComponentToSelect = "R1";
        ASSERT_TRUE(registry.run("TL_Select_Component"));
        EXPECT_EQ(shown(), "R1");
        ASSERT_EQ(highlightedRows(window->grid()).size(), 1u);
        EXPECT_EQ(window->grid().text(highlightedRows(window->grid())[0], kColComponent), "R1");
    }

    TEST_F(TestListWindowTest, WheelScrollsTheGridByAPage)
    {
        // Sixty extra components make the list longer than one page of the grid.
        for (int i = 0; i < 60; ++i)
            testlistfixture::addTestPoint(("C" + std::to_string(100 + i)).c_str(), "1", 9000 + i,
                9000, "N9", "C0603", kSetupLearnt);
        // Marks the table changed so the initialise command rebuilds the list.
        gTestPointsChanged = -1;
        ASSERT_TRUE(registry.run("TL_Initialise_TestList"));
        // The view must be shown for row positions and the viewport to have real geometry.
        window->show();
        QTableView* grid = window->gridView();
        ASSERT_EQ(grid->rowAt(0), 0);
        const QPoint at = grid->viewport()->rect().center();
        // -120 is one wheel notch down.
        QWheelEvent down(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &down);
        const int page = grid->rowAt(0);
        EXPECT_GT(page, 3); // a page, not the view's own three rows
        QWheelEvent up(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &up);
        // One notch back up returns to the first row.
        EXPECT_EQ(grid->rowAt(0), 0);
    }

    TEST_F(TestListWindowTest, RebuildThroughTheCommandKeepsTheSelectedComponent)
    {
        // A plain click on row 4, which holds R1 in the order C1,U1,TP9,R1,Q1.
        window->gridMouseDown(1, 0, 4, 2); // R1
        EXPECT_EQ(shown(), "R1");
        gTestPointTable.removeAt(0); // any change of the table
        // Removing a test point and setting -1 marks the table as changed, so the command must
        // rebuild.
        gTestPointsChanged = -1;
        ASSERT_TRUE(registry.run("TL_Display_AllViews"));
        EXPECT_EQ(gTestPointsChanged, 0);
        // After the rebuild, one row is highlighted and R1 is still shown.
        EXPECT_EQ(highlightedRows(window->grid()).size(), 1u);
        EXPECT_EQ(shown(), "R1");
        EXPECT_FALSE(window->componentPicture().board().isNull());
    }

    TEST_F(TestListWindowTest, KeysMoveTheSelectionAndTheViewsFollow)
    {
        // Each key is followed by the component expected in the views. Shift+Down on the last row
        // and Up on the first leave the selection where it is.
        const struct {
            int key;
            Qt::KeyboardModifiers mods;
            const char* shown;
        } steps[] = {
            { Qt::Key_Down, Qt::NoModifier, "U1" },
            { Qt::Key_Down, Qt::NoModifier, "TP9" },
            { Qt::Key_Up, Qt::NoModifier, "U1" },
            { Qt::Key_End, Qt::NoModifier, "Q1" },
            { Qt::Key_Down, Qt::ShiftModifier, "Q1" },
            { Qt::Key_Home, Qt::NoModifier, "C1" },
            { Qt::Key_Up, Qt::NoModifier, "C1" },
        };
        window->gridMouseDown(1, 0, 1, 2);
        for (const auto& s : steps) {
            window->listKeyDown(s.key, s.mods);
            EXPECT_EQ(shown(), s.shown);
            EXPECT_EQ(highlightedRows(window->grid()).size(), 1u);
        }
        // Return starts a test with gRepeatOnFail 0, and Ctrl+R starts one with it set to -1.
        window->listKeyDown(Qt::Key_Return, Qt::NoModifier);
        window->listKeyDown(Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(tested, (std::vector<std::int16_t> { 0, -1 }));
        // The global outlives the test, so it is put back.
        gRepeatOnFail = 0;
    }

    TEST_F(TestListWindowTest, ShiftAndCtrlClicksDoNotMoveTheViews)
    {
        // A plain click on row 2, then two modified clicks on rows 4 and 5. The rows in between
        // are highlighted, but the views stay on U1.
        window->gridMouseDown(1, 0, 2, 2);
        window->gridMouseDown(1, 1, 4, 2);
        window->gridMouseDown(1, 2, 5, 2);
        EXPECT_EQ(highlightedRows(window->grid()), std::vector<int>({ 2, 3, 4, 5 }));
        EXPECT_EQ(shown(), "U1");
    }

    TEST_F(TestListWindowTest, RenameInTheCellRenamesTheTestPoints)
    {
        window->gridMouseDown(1, 0, 4, 2); // R1
        // Ctrl+E opens the in-cell editor holding the current name.
        window->listKeyDown(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(window->editorOpen());
        EXPECT_EQ(window->editor()->text(), "R1");
        window->editor()->setText("R100");
        window->listKeyDown(Qt::Key_Down, Qt::NoModifier); // leaving the cell commits
        EXPECT_FALSE(window->editorOpen());
        EXPECT_EQ(window->grid().text(4, kColComponent), "R100");
        int renamed = 0;
        // R1 has two test points in the fixture; both must carry the new name.
        for (const TestPointRecord& tp : std::as_const(gTestPointTable))
            renamed += tp.Component == FixedText<20>("R100");
        EXPECT_EQ(renamed, 2);
        EXPECT_TRUE(messages.shown().empty());
    }

    TEST_F(TestListWindowTest, TypingOpensTheEditorWithThatLetter)
    {
        window->gridMouseDown(1, 0, 2, 2);
        // A typed letter opens the editor with that letter in place of the name.
        window->gridKeyPress('X');
        EXPECT_EQ(window->editor()->text(), "X");
        // Escape closes the editor without changing the cell.
        window->editorKeyDown(Qt::Key_Escape);
        EXPECT_FALSE(window->editorOpen());
        EXPECT_EQ(window->grid().text(2, kColComponent), "U1");
        // Key 13 opens the editor with the current name instead.
        window->gridKeyPress(13);
        EXPECT_EQ(window->editor()->text(), "U1");
    }

    TEST_F(TestListWindowTest, EmptyNameIsRefused)
    {
        window->gridMouseDown(1, 0, 2, 2); // U1
        window->listKeyDown(Qt::Key_E, Qt::ControlModifier);
        // A name of only blanks counts as empty.
        window->editor()->setText("  ");
        window->leaveCell();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(window->grid().text(2, kColComponent), "U1");
        int kept = 0;
        for (const TestPointRecord& tp : std::as_const(gTestPointTable))
            kept += tp.Component == FixedText<20>("U1");
        // U1's two test points keep their name.
        EXPECT_EQ(kept, 2);
    }

    TEST_F(TestListWindowTest, ExistingNameMergesOnlyWhenConfirmed)
    {
        window->gridMouseDown(1, 0, 4, 2); // R1
        window->listKeyDown(Qt::Key_E, Qt::ControlModifier);
        window->editor()->setText("C1");
        // The recorder answers the next question; No leaves the list as it was.
        messages.answer(MsgResult::No);
        window->leaveCell();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].defaultButton, 2);
        EXPECT_EQ(names().join(','), "C1,U1,TP9,R1,Q1");

        // R1 is still current, so Ctrl+E reopens on it.
        window->listKeyDown(Qt::Key_E, Qt::ControlModifier);
        window->editor()->setText("C1");
        messages.answer(MsgResult::Yes);
        window->leaveCell();
        // Yes merges R1 into C1: R1's row goes away, and C1 now counts its own two test points
        // plus R1's two.
        EXPECT_EQ(names().join(','), "C1,U1,TP9,Q1");
        EXPECT_EQ(window->grid().text(1, kColTestPoints), "4");
        EXPECT_EQ(shown(), "C1");
    }

    TEST_F(TestListWindowTest, PinPickPrefersThePadOnATie)
    {
        window->gridMouseDown(
            1, 0, 2, 2); // U1: pad U1.1 at (1100,1000), test point U1.1 (1000,1000)
        // At x 1050, pad U1.1 at 1100, test point U1.1 at 1000 and test point U1.2 at 1100 are all
        // 50 away; pin 1 is expected.
        double x = 1050, y = 1000;
        window->TL_Display_ComponentPin(x, y);
        EXPECT_EQ(trimBlanks(gComponentViewContext.HighlightPin), "1");
        // At x 1000 the click lands on test point U1.1 itself.
        x = 1000;
        window->TL_Display_ComponentPin(x, y);
        EXPECT_EQ(trimBlanks(gComponentViewContext.HighlightPin), "1");
        EXPECT_EQ(window->findChild<QLabel*>("lblPin")->text(), "1");
    }

    TEST_F(TestListWindowTest, CloseIsRefusedAndToolbarFollowsTheRegistry)
    {
        QCloseEvent close;
        // The window ignores the close event, so it stays open.
        QCoreApplication::sendEvent(window.get(), &close);
        EXPECT_FALSE(close.isAccepted());
        auto* toolbar = window->findChild<QToolBar*>("tlbTestList");
        ASSERT_NE(toolbar, nullptr);
        QAction* test = toolbarButton(toolbar, "TL_Test");
        QAction* all = toolbarButton(toolbar, "TL_TestAll");
        QAction* repeat = toolbarButton(toolbar, "TL_Repeat_On Fail_Test");
        QAction* autoAlign = toolbarButton(toolbar, "TL_Test_All_Al");
        ASSERT_TRUE(test && all && repeat && autoAlign);
        EXPECT_TRUE(test->isEnabled());
        EXPECT_TRUE(all->isEnabled());
        // Automatic alignment only while the job's images allow it.
        EXPECT_FALSE(autoAlign->isEnabled());
        EXPECT_FALSE(window->IsTestAllAutoAlignActive());
        // Setting the flag to -1 turns automatic alignment on, and its button follows.
        registry.setFlag("TL_DisableOrEnableTestAllAutoAlignToolBarButton", -1);
        EXPECT_TRUE(window->IsTestAllAutoAlignActive());
        registry.add("TL_Extra", [] {}); // any change of the registry keeps it
        EXPECT_TRUE(autoAlign->isEnabled());
        registry.setFlag("TL_DisableOrEnableTestAllAutoAlignToolBarButton", 0);
        EXPECT_FALSE(autoAlign->isEnabled());
        // Removing a command disables its button.
        registry.remove("TL_TestAll");
        EXPECT_FALSE(all->isEnabled());
        EXPECT_EQ(repeat->toolTip(), "Repeat Test Failed Pins");
        // Once bound, the repeat button sets gRepeatOnFail to -1 before TL_Test runs, so the
        // recorder notes -1.
        registry.bindFlag("gRepeatOnFail", [](std::int16_t v) { gRepeatOnFail = v; });
        repeat->trigger();
        EXPECT_EQ(tested, (std::vector<std::int16_t> { -1 }));
        gRepeatOnFail = 0;
    }

} // namespace
} // namespace ktv
