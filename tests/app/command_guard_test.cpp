#include "app/main_window.h"
#include "database/board_model.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    PadRecord pad(double x)
    {
        PadRecord p;
        p.X = x;
        p.NetName = "GND";
        return p;
    }

    // A command that raises an error after changing the board model ends with the program's error
    // message; the program goes on, and the board model is as it was before the command.
    TEST(CommandHandler, AFailingCommandIsReportedAndLeavesTheBoardModelAsItWas)
    {
        CommandRegistry registry;
        auto window = std::make_unique<MainWindow>(registry);
        gBoardModel.reset();
        gBoardModel.PadTable.append(pad(1));
        gBoardModel.PadTable.append(pad(2));
        gBoardModel.TestPointTable.append(TestPointRecord {});
        gBoardModel.DisplayLayer = 2;
        gBoardModel.LayerList = { "1", "2" };
        gBoardModel.Tracks.append(1, 0, 0, 10, 10, 1, 8, 0);
        const BoardModel before = gBoardModel;

        int zoomed = 0;
        registry.add("BV_Zoom_In", [&] {
            gBoardModel.PadTable[0].X = 99;
            gBoardModel.PadTable.append(pad(3));
            GrowableTable<TestPointRecord> fresh;
            fresh.append(TestPointRecord {});
            fresh.append(TestPointRecord {});
            gBoardModel.TestPointTable = std::move(fresh);
            gBoardModel.VisualCompareFrames = GrowableTable<VisualCompareFrame> {};
            gBoardModel.DisplayLayer = 1;
            gBoardModel.LayerList.clear();
            gBoardModel.Tracks.clear();
            gBoardModel.CriticalNets = { "VCC" };
            ++zoomed;
            (void)toInt16(3e9);
        });
        registry.add("BV_Zoom_Out", [] { (void)toInt16(3e9); });
        registry.add("BV_Display_Extents", [&] { gBoardModel.DisplayLayer = 2; });

        ScopedRecordingMessages messages;
        QAction* zoomIn = window->findChild<QAction*>(QStringLiteral("mnuBV_Zoom_In"));
        ASSERT_NE(zoomIn, nullptr);
        zoomIn->trigger();

        EXPECT_EQ(zoomed, 1);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Run-time error\n\nOverflow");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
        EXPECT_TRUE(gBoardModel.PadTable.elements() == before.PadTable.elements());
        EXPECT_TRUE(gBoardModel.TestPointTable.elements() == before.TestPointTable.elements());
        EXPECT_EQ(gBoardModel.VisualCompareFrames.count(), before.VisualCompareFrames.count());
        EXPECT_TRUE(gBoardModel.Tracks == before.Tracks);
        EXPECT_EQ(gBoardModel.DisplayLayer, 2);
        EXPECT_EQ(gBoardModel.LayerList, before.LayerList);
        EXPECT_EQ(gBoardModel.CriticalNets, before.CriticalNets);

        // The program goes on: the next command runs and its changes stay.
        EXPECT_TRUE(registry.run("BV_Zoom_Out"));
        EXPECT_EQ(messages.shown().size(), 2u);
        gBoardModel.DisplayLayer = 1;
        window->findChild<QAction*>(QStringLiteral("mnuBV_Display_Extents"))->trigger();
        EXPECT_EQ(gBoardModel.DisplayLayer, 2);
        gBoardModel.PadTable[0].X = 7; // outside any command: kept as it is
        EXPECT_EQ(gBoardModel.PadTable[0].X, 7);

        // A command whose inner command fails is undone as a whole; the error is told once.
        registry.add("BV_Zoom_In", [&] {
            gBoardModel.PadTable.append(pad(4));
            gBoardModel.DisplayLayer = 5;
            registry.run("BV_Zoom_Out");
            gBoardModel.PadTable.append(pad(5));
        });
        messages.clear();
        const auto beforeNested = gBoardModel.PadTable.elements();
        zoomIn->trigger();
        EXPECT_EQ(messages.texts(), std::vector<std::string> { "Run-time error\n\nOverflow" });
        EXPECT_TRUE(gBoardModel.PadTable.elements() == beforeNested);
        EXPECT_EQ(gBoardModel.DisplayLayer, 2);
        gBoardModel.reset();
    }

    // A test run: while its gate is set only the stop request runs from outside; its own steps
    // pass, a failing step is told and ends there, and what the run measured stays whatever
    // fails after it has kept its changes.
    TEST(CommandHandler, AGatedRunServesOnlyItsStopAndKeepsItsResults)
    {
        CommandRegistry registry;
        auto window = std::make_unique<MainWindow>(registry);
        gBoardModel.reset();
        gBoardModel.PadTable.append(pad(1));
        std::vector<std::string> log;
        registry.add("TL_StopTest", [&] { log.push_back("stop"); });
        registry.add("MDI_Prober_Home", [&] { log.push_back("home"); });
        registry.add("CAM_Switch_Front", [&] {
            log.push_back("camera");
            registry.run("BV_Zoom_Out");
        });
        registry.add("BV_Zoom_Out", [] { (void)toInt16(3e9); });
        registry.add("TL_TestAll", [&] {
            keepCommandChanges();
            registry.setGate([](std::string_view key) { return key == "TL_StopTest"; });
            gBoardModel.PadTable[0].X = 42; // a result
            // What arrives from the menus while the run yields.
            log.push_back(registry.canRun("MDI_Prober_Home") ? "home offered" : "home held");
            registry.run("MDI_Prober_Home");
            registry.run("TL_StopTest");
            registry.runStep("CAM_Switch_Front");
            registry.clearGate();
            (void)toInt16(3e9); // an error after the results
        });
        ScopedRecordingMessages messages;
        EXPECT_TRUE(registry.run("TL_TestAll"));
        EXPECT_EQ(log, (std::vector<std::string> { "home held", "stop", "camera" }));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> {
                "Run-time error\n\nOverflow", "Run-time error\n\nOverflow" }));
        EXPECT_EQ(gBoardModel.PadTable[0].X, 42);
        EXPECT_FALSE(registry.gated());
        gBoardModel.reset();
    }

    TEST(CommandHandler, ATimerOrButtonErrorIsReportedWhereItHappens)
    {
        ScopedRecordingMessages messages;
        EXPECT_FALSE(runGuarded([] { throw std::runtime_error("camera lost"); }));
        bool inner = true;
        EXPECT_TRUE(runGuarded([&] { inner = runGuarded([] { throw 42; }); }));
        EXPECT_FALSE(inner);
        ASSERT_EQ(messages.texts().size(), 2u);
        EXPECT_EQ(messages.texts()[0], "Run-time error\n\ncamera lost");
        EXPECT_EQ(messages.texts()[1], "Run-time error\n\nUnknown error");
    }

} // namespace
} // namespace ktv

namespace ktv
{
namespace
{

    // An automation call keeps the error that ends it for its client: nothing is shown on the
    // station, and an error of a contained step is still shown.
    TEST(CommandHandler, ACaptureTakesTheErrorThatEndsTheRunInsteadOfShowingIt)
    {
        ScopedRecordingMessages messages;
        CommandRegistry registry;
        registry.add("Inner", [] { (void)toInt16(3e9); });
        registry.add("Step", [] { throw std::runtime_error("step"); });
        {
            CommandErrorCapture capture;
            EXPECT_FALSE(runGuarded([] { (void)toInt16(3e9); }));
            ASSERT_TRUE(capture.error());
            EXPECT_THROW(std::rethrow_exception(capture.error()), OverflowError);
        }
        EXPECT_TRUE(messages.shown().empty());
        {
            CommandErrorCapture capture;
            EXPECT_FALSE(runGuarded([&] {
                registry.runStep("Step");
                registry.run("Inner");
            }));
            ASSERT_TRUE(capture.error());
            EXPECT_THROW(std::rethrow_exception(capture.error()), OverflowError);
        }
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("step"), std::string::npos);
        // Without a capture the error is shown as before.
        EXPECT_FALSE(runGuarded([] { (void)toInt16(3e9); }));
        EXPECT_EQ(messages.texts().size(), 2u);
    }

} // namespace
} // namespace ktv
