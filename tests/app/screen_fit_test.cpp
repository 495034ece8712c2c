// What the operator sees on the station's 1920 x 1080 screen: the Find dialog's captions whole in
// the dialog's design arrangement, the test list's last column in view once its rows scroll, and
// the simulator's panel wide enough for its title and clear of the station's status bar.
#include "qt_test_environment.h"
#include "screen_rules.h"

#include "app/main_window.h"
#include "app/main_window_keys.h"
#include "app/window_layouts.h"
#include "boardview/board_view_window.h"
#include "platform/command_registry.h"
#include "simulator/bench.h"
#include "simulator/panel/station_panel.h"
#include "simulator/station_simulator.h"
#include "testlist/editors/test_list_find_dialog.h"
#include "testlist/test_list_board.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    int px(double twips)
    {
        return int(
            std::lround(twips * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 1440.0));
    }

    // Each control's design place (twips: left, top, width, height), in tab order; the last two
    // lie within the frame.
    struct DesignPlace {
        const char* name;
        int left, top, width, height;
    };
    constexpr DesignPlace kFindControls[] = {
        { "txtFindWhat", 1080, 120, 3615, 285 },
        { "cmdFind", 4770, 120, 1260, 345 },
        { "cmdClose", 4770, 540, 1260, 345 },
        { "chkMatchWholeWord", 60, 870, 2145, 255 },
        { "chkMatchCase", 60, 1170, 2145, 255 },
        { "chkSearchInComponents", 90, 240, 1995, 255 },
        { "chkSearchInPackages", 90, 570, 1995, 255 },
    };

    TEST(ScreenFit, TheFindDialogShowsItsCaptionsWholeInItsDesignArrangement)
    {
        TestListFindState state;
        TestListFindDialog dialog(state);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::textsCut(dialog), std::vector<std::string>());
        EXPECT_EQ(test::textsOverlapping(dialog), std::vector<std::string>());

        const auto control = [&](const char* name) {
            QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            EXPECT_NE(w, nullptr) << name;
            return w;
        };
        QWidget* frame = control("fraSearchIn");
        QWidget* label = control("lblFindWhat");
        ASSERT_TRUE(frame && label);
        // Tops and sizes: the design's tops, never smaller than the design.
        for (const DesignPlace& c : kFindControls) {
            QWidget* w = control(c.name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->y(), px(c.top)) << c.name;
            EXPECT_GE(w->width(), px(c.width)) << c.name;
            EXPECT_GE(w->height(), px(c.height)) << c.name;
        }
        EXPECT_EQ(frame->y(), px(600));
        EXPECT_GE(frame->width(), px(2385));
        EXPECT_EQ(frame->height(), px(1065));
        EXPECT_EQ(label->geometry(), QRect(px(60), px(120), px(975), px(255)));

        // What lies right of the check boxes moved over, the dialog widened by as much as Find
        // and Close moved, and nothing reaches into its neighbour.
        QWidget* find = control("cmdFind");
        QWidget* close = control("cmdClose");
        const int moved = find->x() - px(4770);
        EXPECT_GT(moved, 0);
        EXPECT_EQ(close->x(), find->x());
        EXPECT_EQ(dialog.width(), px(6150) + moved);
        EXPECT_EQ(dialog.height(), px(1800));
        for (const char* left : { "chkMatchWholeWord", "chkMatchCase" })
            EXPECT_LT(control(left)->geometry().right(), frame->x()) << left;
        EXPECT_LT(frame->geometry().right(), find->x());
        EXPECT_LT(control("txtFindWhat")->geometry().right(), find->x());
        EXPECT_LT(label->geometry().right(), control("txtFindWhat")->x());
        for (const char* inside : { "chkSearchInComponents", "chkSearchInPackages" })
            EXPECT_LE(control(inside)->geometry().right(), frame->contentsRect().right()) << inside;
        EXPECT_LE(find->geometry().right(), dialog.width());

        // The tab order of the design.
        QWidget* w = control(kFindControls[0].name);
        for (const DesignPlace& c : kFindControls) {
            EXPECT_EQ(w->objectName().toStdString(), c.name);
            w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus)
                w = w->nextInFocusChain();
        }
    }

    // The test list as the station lays it out on this screen, with more components than its
    // rows show.
    TEST(ScreenFit, TheTestListsLastColumnStaysInViewWhenItsRowsScroll)
    {
        testlistfixture::loadBoard();
        for (int i = 1; i <= 30; ++i) {
            const std::string name = "U" + std::to_string(100 + i);
            testlistfixture::addTestPoint(
                name.c_str(), "1", 100.0 * i, 9000, "N1", "SOIC8", kSetupLearnt);
        }
        CommandRegistry registry;
        registry.add("BV_Display_BoardView", [] {});
        TestListWindow list(registry);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_EQ(screen, QSize(1920, 1080));
        const LayoutPlan plan
            = planDefaultLayout({ screen.width() * 15.0, screen.height() * 15.0 });
        for (const ViewPlacement& step : plan.steps)
            if (step.view == kTestListView)
                list.resize(px(step.rect.width), px(step.rect.height));
        list.show();
        QCoreApplication::processEvents();
        QTableView& view = *list.gridView();
        ASSERT_TRUE(view.verticalScrollBar()->isVisible()) << "the rows scroll";
        EXPECT_EQ(test::columnTextsCut(view), std::vector<std::string>());
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
        // The design's width at least; the component's picture and labels right of the grid.
        EXPECT_GE(view.width(), px(7455));
        for (const char* name : { "lblComponent", "lblPin", "lblPackage" })
            EXPECT_GT(list.findChild<QWidget*>(name)->x(), view.geometry().right()) << name;
        EXPECT_EQ(test::textsOverlapping(list), std::vector<std::string>());
    }

    // The panel beside the maximised station: its title whole, the station's status bar (where
    // the operator's prompts appear) free, and the Align Board dialog in the middle of the screen
    // clear.
    TEST(ScreenFit, TheSimulatorPanelShowsItsTitleAndLeavesTheStatusBarFree)
    {
        CommandRegistry registry;
        MainWindow station(registry);
        station.setStatusPicture(QStringLiteral("GreenLight"));
        auto* boardView = new BoardView(registry);
        station.addChildView(boardView)->show();
        station.showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(registry.run(keys::DefaultLayout));
        QCoreApplication::processEvents();
        const QStatusBar* bar = station.statusBar();
        ASSERT_TRUE(bar->isVisible());
        // The strip from the status bar's top to the foot of the screen, its window's frame
        // below it included.
        const QRect free = station.screen()->availableGeometry();
        const int top = bar->mapToGlobal(QPoint(0, 0)).y();
        ASSERT_GT(top + bar->height(), free.bottom() - 8) << "the status bar at the screen's foot";
        const QRect status(free.left(), top, free.width(), free.bottom() + 1 - top);

        sim::StationSimulator simulator;
        sim::Bench bench;
        sim::StationPanel panel(simulator, bench);
        panel.showBesideStation();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::titleFits(panel));
        const QRect at = panel.frameGeometry();
        EXPECT_TRUE(free.contains(at));
        EXPECT_FALSE(at.intersects(status));
        const QSize alignBoard(364, 303);
        const QRect dialog(
            free.center() - QPoint(alignBoard.width(), alignBoard.height()) / 2, alignBoard);
        EXPECT_FALSE(at.intersects(dialog));
        // The board view's column of mode buttons stays free as well.
        int columns = 0;
        for (const QToolBar* column : boardView->findChildren<QToolBar*>()) {
            if (column->orientation() != Qt::Vertical)
                continue;
            ++columns;
            const QRect buttons(column->mapToGlobal(QPoint(0, 0)), column->size());
            EXPECT_FALSE(at.intersects(buttons)) << column->objectName().toStdString();
        }
        EXPECT_GT(columns, 0);
    }

} // namespace
} // namespace ktv
