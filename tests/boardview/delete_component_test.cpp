// Delete Component of manual programming: the component of the pad nearest the cursor loses its
// pads on every layer and its own test points, in one change of the board, after the operator
// confirms; reached from the manual-programming menu and toolbar of the board view.
#include "qt_test_environment.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "boardview/board_view_tables.h"
#include "boardview/enhance_data.h"
#include "boardview/fixture_board.h"
#include "boardview/main_window_fixture.h"
#include "database/board_model.h"
#include "platform/command_action.h"
#include "platform/compat/operator_messages.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Tests deleteNearestComponent directly on a local BoardModel, then through the board view inside
// the main window. fillBoard gives U7 pads on layers 1, 2 and 0, puts R1 beside it and C2 far
// away, and sets the test points so that the nearest pad and the nearest test point belong to
// different components. names and testPointComponents turn the tables into right-trimmed strings
// so each case compares whole lists in order. Each view case resets the global model, shows the
// board, opens the manual-programming menu to switch mode, places the cursor and queues an answer
// before triggering the command.
PadRecord namedPad(const char* component, const char* pin, double x, double y, LayerCode access)
{
    PadRecord p = pad(component, x, y, 1, 20, 20, access);
    p.Pin = pin;
    return p;
}

TestPointRecord namedTestPoint(const char* component, double x, double y, LayerCode access)
{
    // Every test point gets pin "1", so the tests tell test points apart only by component.
    TestPointRecord tp;
    tp.Component = component;
    tp.Pin = "1";
    tp.X = x;
    tp.Y = y;
    tp.Access = access;
    return tp;
}

// U7 on both sides and through the board, R1 beside it, C2 far away. R1's test point lies nearer
// to U7's pad at (500, 500) than U7's own test points do.
void fillBoard(BoardModel& model)
{
    model.PadTable.append(namedPad("U7", "1", 500, 500, 1));
    model.PadTable.append(namedPad("R1", "1", 560, 500, 1));
    model.PadTable.append(namedPad("U7", "2", 600, 500, 2));
    model.PadTable.append(namedPad("C2", "1", 900, 900, 1));
    // U7's third pad has access 0; it must still go when U7 is deleted, showing that pads on every
    // layer are removed.
    model.PadTable.append(namedPad("U7", "3", 700, 500, 0));
    model.PadTable.append(namedPad("R1", "2", 560, 400, 1));
    model.TestPointTable.append(namedTestPoint("U7", 700, 500, 1));
    // R1's test point is 5 thou from U7's pad at (500, 500), so a delete that chose by nearest
    // test point would wrongly pick R1.
    model.TestPointTable.append(namedTestPoint("R1", 505, 500, 1));
    model.TestPointTable.append(namedTestPoint("U7", 600, 500, 2));
    model.TestPointTable.append(namedTestPoint("C2", 900, 900, 1));
}

std::vector<std::string> names(const BoardModel& model)
{
    std::vector<std::string> out;
    // Pads are listed in table order, so a deletion must keep the order of the pads that remain.
    for (const PadRecord& p : model.PadTable.records())
        out.push_back(
            std::string(p.Component.trimmedRight()) + "." + std::string(p.Pin.trimmedRight()));
    return out;
}

std::vector<std::string> testPointComponents(const BoardModel& model)
{
    std::vector<std::string> out;
    for (const TestPointRecord& tp : model.TestPointTable.records())
        out.push_back(std::string(tp.Component.trimmedRight()));
    return out;
}

TEST(DeleteNearestComponent, PadsOnEveryLayerAndTheComponentsOwnTestPoints)
{
    struct Case {
        const char* what;
        double x, y;
        LayerCode side;
        const char* deleted; // nullptr: nothing near
        std::vector<std::string> pads;
        std::vector<std::string> testPoints;
    };
    const std::vector<Case> cases = {
        { "near U7 on the top side: R1's nearer test point stays", 510, 500, 1, "U7",
            { "R1.1", "C2.1", "R1.2" }, { "R1", "C2" } },
        { "bottom side: the top pad of R1 does not count", 565, 500, 2, "U7",
            { "R1.1", "C2.1", "R1.2" }, { "R1", "C2" } },
        { "R1 and its one test point", 560, 410, 1, "R1", { "U7.1", "U7.2", "C2.1", "U7.3" },
            { "U7", "U7", "C2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel model;
        fillBoard(model);
        const auto deleted = deleteNearestComponent(model, c.x, c.y, c.side);
        ASSERT_TRUE(deleted.has_value());
        EXPECT_EQ(deleted->trimmedRight(), c.deleted);
        EXPECT_EQ(names(model), c.pads);
        EXPECT_EQ(testPointComponents(model), c.testPoints);
        EXPECT_EQ(model.PadTable.spare(), PadRecord {}) << "the spare stays empty";
    }
}

TEST(DeleteNearestComponent, NothingNearChangesNothingAndAPadAtTheOriginIsAPad)
{
    BoardModel empty;
    // On an empty board nothing is found and nothing is removed.
    EXPECT_FALSE(deleteNearestComponent(empty, 100, 100, 1).has_value());
    EXPECT_EQ(empty.PadTable.count(), 0);

    BoardModel bottomOnly;
    bottomOnly.PadTable.append(namedPad("U1", "1", 100, 100, 2));
    // A pad reachable only from layer 2 is not found from layer 1, even directly under the cursor.
    EXPECT_FALSE(deleteNearestComponent(bottomOnly, 100, 100, 1).has_value());
    EXPECT_EQ(names(bottomOnly), std::vector<std::string> { "U1.1" });

    BoardModel origin;
    origin.PadTable.append(namedPad("J1", "1", 0, 0, 1));
    origin.PadTable.append(namedPad("J2", "1", 400, 400, 1));
    origin.TestPointTable.append(namedTestPoint("J1", 0, 0, 1));
    // J1 at (0, 0) is about 14 from (10, 10) against about 552 for J2, so zero coordinates still
    // count as a pad and J1 goes with its test point.
    const auto deleted = deleteNearestComponent(origin, 10, 10, 1);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->trimmedRight(), "J1");
    EXPECT_EQ(names(origin), std::vector<std::string> { "J2.1" });
    EXPECT_EQ(origin.TestPointTable.count(), 0);
}

class DeleteComponentViewTest : public BoardViewInMainWindowTest
{
protected:
    // The operator opens the Manual Programming menu, which switches the board view's mode.
    void openManualProgrammingMenu()
    {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuBV_ManualProgramming"));
        ASSERT_NE(menu, nullptr);
        // Emitting the signal directly runs the same handler as the operator opening the menu.
        emit menu->aboutToShow();
    }
};

// The menu item of the manual-programming menu, answered and placed as each case says.
TEST_F(DeleteComponentViewTest, FromTheMenuAfterTheQuestion)
{
    struct Case {
        const char* what;
        bool board;
        MsgResult answer;
        std::vector<std::string> messages;
        std::vector<std::string> pads;
        std::vector<std::int16_t> refreshes;
    };
    const std::vector<Case> cases = {
        { "answered No", true, MsgResult::No, { kDeleteComponentText },
            { "U7.1", "R1.1", "U7.2", "C2.1", "U7.3", "R1.2" }, {} },
        { "empty board", false, MsgResult::Yes, { kDeleteComponentText, kNoNearestComponentText },
            {}, {} },
        { "near U7", true, MsgResult::Yes, { kDeleteComponentText }, { "R1.1", "C2.1", "R1.2" },
            { -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gBoardModel.reset();
        if (c.board)
            fillBoard(gBoardModel);
        showBoard();
        openManualProgrammingMenu();
        cursorTo(510, 500);
        // Messages from setting up the board are dropped, so only the delete's question and result
        // are compared; the answer is queued before the trigger.
        messages.clear();
        messages.answer(c.answer);
        trigger("mnuBV_Manual_Program_Delete_Component");

        EXPECT_EQ(messages.texts(), c.messages);
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
        EXPECT_EQ(messages.shown()[0].defaultButton, 2) << "No is the default";
        // The second message, where present, is information only, with no icon and a single OK.
        if (messages.shown().size() > 1) {
            EXPECT_EQ(messages.shown()[1].icon, MsgIcon::None);
            EXPECT_EQ(messages.shown()[1].buttons, MsgButtons::OK);
        }
        EXPECT_EQ(names(gBoardModel), c.pads);
        EXPECT_EQ(refreshes, c.refreshes) << "marked changed before the list refresh";
        EXPECT_EQ(gBoardViewContext.CursorX, 510) << "the cursor stays";
    }
    // After the loop the model holds the last case, where only R1's and C2's test points remain.
    EXPECT_EQ(testPointComponents(gBoardModel), (std::vector<std::string> { "R1", "C2" }));
}

TEST_F(DeleteComponentViewTest, FromTheManualProgrammingToolbar)
{
    fillBoard(gBoardModel);
    showBoard();
    // The mode is switched from the main toolbar this time, not from the menu.
    view->runToolbarButton("tlbMain", QStringLiteral("BV_ManualProgram_Mode"));
    // At (890, 890) the nearest pad is C2's at (900, 900), so C2 loses its pad and its test point.
    cursorTo(890, 890);
    QToolBar* toolbar
        = view->findChild<QToolBar*>(QString::fromLatin1(kManualProgramToolbar.data()));
    ASSERT_NE(toolbar, nullptr);
    QAction* button = toolbarButton(toolbar, QStringLiteral("BV_Manual_Program_Delete_Component"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(toolbar->isVisible());

    messages.answer(MsgResult::Yes);
    button->trigger();
    EXPECT_EQ(
        names(gBoardModel), (std::vector<std::string> { "U7.1", "R1.1", "U7.2", "U7.3", "R1.2" }));
    EXPECT_EQ(testPointComponents(gBoardModel), (std::vector<std::string> { "U7", "R1", "U7" }));
    // One delete marks the board changed once.
    EXPECT_EQ(refreshes, std::vector<std::int16_t> { -1 });
}

} // namespace
