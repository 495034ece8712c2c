// The board view inside the main window: its menus follow the editing mode, the caption follows
// the job, and its frame cannot be closed on its own.
#include "qt_test_environment.h"
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"

using namespace ktv;

namespace
{

// Checks the board view once it sits in an MDI frame of the main window. The first test checks
// three things: the caption carries the job path, the add and offset test-point actions follow the
// editing mode, and the frame refuses to close. The second test minimises the frame before each of
// five routes back to the view and expects the view restored and visible. Both tests reset the
// global board model and record operator messages, so neither depends on what an earlier test left
// behind.
TEST(BoardViewInMainWindow, ModesMenusCaptionAndClose)
{
    // Operator messages go to this recorder for the scope of the test, which lets the second test
    // read them back through shown().
    ScopedRecordingMessages messages;
    gBoardModel.reset();
    CommandRegistry registry;
    MainWindow window(registry);
    auto* view = new BoardView(registry);
    QMdiSubWindow* frame = window.addChildView(view);
    window.resize(1200, 800);
    window.show();
    frame->show();
    // The caption is checked after the extents are shown, with the job path from the global
    // gJobPath wrapped in square brackets.
    view->BV_Display_Extents();
    EXPECT_EQ(window.windowTitle(),
        QStringLiteral("Vorlo Instruments KTV730 Pro - [") + QString::fromStdString(gJobPath)
            + QStringLiteral("]"));

    window.focusView(QStringLiteral("frmBRMain"));
    auto* add = window.findChild<QAction*>(QStringLiteral("mnuBV_AddTestPoint"));
    auto* offset = window.findChild<QAction*>(QStringLiteral("mnuBV_OffsetTestPoint"));
    // A fresh view starts in view mode, where adding a test point is not offered.
    EXPECT_FALSE(add->isEnabled()) << "view mode";

    // Opening the Test Points menu enters test-point mode.
    auto* testPoints = window.findChild<QMenu*>(QStringLiteral("mnuBV_TestPoints"));
    // Invoking the signal by name runs the same handlers as an operator opening the menu, without
    // a popup appearing.
    QMetaObject::invokeMethod(testPoints, "aboutToShow");
    EXPECT_EQ(gBoardViewMode, kTestPointMode);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(offset->isEnabled());

    // The command toggles, so running it while in test-point mode returns to view-only and
    // disables adding again.
    registry.run("BV_TestPoint_Mode");
    EXPECT_EQ(gBoardViewMode, kViewOnlyMode);
    EXPECT_FALSE(add->isEnabled());

    // close() returns false when the close is refused; the frame must stay visible and remain the
    // area's only subwindow.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
}

TEST(BoardViewInMainWindow, EveryWayBackToTheViewRestoresAMinimisedBoardView)
{
    ScopedRecordingMessages messages;
    gBoardModel.reset();
    CommandRegistry registry;
    MainWindow window(registry);
    auto* view = new BoardView(registry);
    QMdiSubWindow* frame = window.addChildView(view);
    window.resize(1200, 800);
    window.show();
    frame->show();
    auto* windowMenu = window.findChild<QMenu*>(QStringLiteral("mnuMDI_Window"));
    ASSERT_NE(windowMenu, nullptr);
    // Each entry pairs a label for SCOPED_TRACE with one route back to the view, so a failure
    // names the route that broke.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        { "Restore All Windows", [&] { registry.run("RestoreAllViews"); } },
        { "Focus BoardView", [&] { registry.run("MDI_FocusBoardView"); } },
        { "Window > Cascade", [&] { registry.run("mnuMDI_Cascade_Click"); } },
        { "Cascaded Windows Layout", [&] { registry.run("CascadeLayout"); } },
        { "Window > 1 Board View",
            [&] {
                // The menu is shown before its actions are read so its numbered window list is
                // current; the entry starting "&1 " is then triggered.
                QMetaObject::invokeMethod(windowMenu, "aboutToShow");
                for (QAction* a : windowMenu->actions())
                    if (a->text().startsWith(QStringLiteral("&1 ")))
                        a->trigger();
            } },
    };
    for (const auto& [what, run] : ways) {
        SCOPED_TRACE(what);
        // Minimising is repeated before every route, and events are processed so the state has
        // settled before the assertion.
        frame->showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(frame->isMinimized());
        run();
        QApplication::processEvents();
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(view->isVisible());
    }
    // None of the five routes may raise an operator message.
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
