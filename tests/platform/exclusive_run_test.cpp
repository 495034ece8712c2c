// A long operation that lets messages run owns the station meanwhile: what the operator starts in
// its message loop runs nothing, while the operation's own steps, what the windows it opened run,
// stop requests and the main window's close still run.
#include "platform/command_guard.h"
#include "platform/command_registry.h"
#include "qt_test_environment.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // Runs `click` from the message loop, as a click the operator makes while `operation` lets
    // messages run.
    void clickDuring(const std::function<void()>& click)
    {
        QMetaObject::invokeMethod(qApp, click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    TEST(ExclusiveRun, HoldsBackWhatTheOperatorStartsInItsMessageLoopButNotItsOwnSteps)
    {
        CommandRegistry registry;
        std::vector<std::string> log;
        for (const char* key : { "mnuMDI_New_Click", "BV_Display_BoardView" })
            registry.add(key, [&log, key] { log.emplace_back(key); });
        registry.addStop("TL_StopTest", [&log] { log.emplace_back("TL_StopTest"); });
        registry.addWindowClose("mnuMDI_Exit_Click", [&log] { log.emplace_back("Exit"); });

        struct Case {
            const char* key;
            bool runs;
        };
        const Case clicks[] = { { "mnuMDI_New_Click", false }, { "TL_StopTest", true },
            { "mnuMDI_Exit_Click", true } };
        {
            const ExclusiveRun run(ExclusiveRunKind::Alignment);
            EXPECT_TRUE(exclusiveRunActive(ExclusiveRunKind::Alignment));
            EXPECT_FALSE(exclusiveRunActive(ExclusiveRunKind::CadRead));
            // The operation's own step, from its own code.
            EXPECT_TRUE(registry.run("BV_Display_BoardView"));
            for (const Case& c : clicks) {
                SCOPED_TRACE(c.key);
                bool ran = false;
                clickDuring([&] {
                    EXPECT_EQ(registry.canRun(c.key), c.runs);
                    ran = registry.run(c.key);
                });
                EXPECT_EQ(ran, c.runs);
            }
            // A part of the operation handled from its message loop runs its own steps; what is
            // clicked inside that part is held back again.
            clickDuring([&] {
                const ExclusiveRun::OwnPart own;
                EXPECT_TRUE(registry.run("BV_Display_BoardView"));
                clickDuring([&] { EXPECT_FALSE(registry.run("mnuMDI_New_Click")); });
            });
        }
        EXPECT_FALSE(exclusiveRunActive(ExclusiveRunKind::Alignment));
        // Once it has returned, the same click runs.
        clickDuring([&] { EXPECT_TRUE(registry.run("mnuMDI_New_Click")); });
        EXPECT_EQ(log,
            (std::vector<std::string> { "BV_Display_BoardView", "TL_StopTest", "Exit",
                "BV_Display_BoardView", "mnuMDI_New_Click" }));
    }

    TEST(ExclusiveRun, WhatTheWindowsItOpenedRunIsItsOwnAndNothingElse)
    {
        CommandRegistry registry;
        int runs = 0;
        registry.add("TL_ClearResults", [&runs] { ++runs; });
        const auto runFrom = [&registry](QWidget* window) {
            bool ran = false;
            QMetaObject::invokeMethod(
                window, [&] { ran = registry.run("TL_ClearResults"); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            return ran;
        };
        QWidget main;
        main.show();
        const ExclusiveRun run(ExclusiveRunKind::AutomationCall);
        // A window the operation shows after it started, and a pop-up of that window.
        QDialog own(&main);
        own.show();
        QMenu popup(&own);
        popup.popup(QPoint(0, 0));
        // A parentless pop-up belongs to the delivery it was opened from.
        QMenu stray;
        stray.popup(QPoint(0, 0));
        EXPECT_TRUE(runFrom(&own));
        EXPECT_TRUE(runFrom(&popup));
        EXPECT_FALSE(runFrom(&main));
        EXPECT_FALSE(runFrom(&stray));
        {
            // Inside a delivery to its own window, a parentless pop-up is the window's too, and
            // a delivery to another window is held back again.
            bool inOwn = false;
            QMetaObject::invokeMethod(
                &own,
                [&] {
                    EXPECT_TRUE(runFrom(&stray));
                    EXPECT_FALSE(runFrom(&main));
                    inOwn = true;
                },
                Qt::QueuedConnection);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inOwn);
        }
        EXPECT_EQ(runs, 3);
    }

    TEST(ExclusiveRun, ATestRunsGateLetsTheWindowsCloseThrough)
    {
        CommandRegistry registry;
        int exits = 0;
        int news = 0;
        registry.addWindowClose("mnuMDI_Exit_Click", [&] { ++exits; });
        registry.add("mnuMDI_New_Click", [&] { ++news; });
        registry.setGate([](std::string_view key) { return key == "TL_StopTest"; });
        EXPECT_TRUE(registry.run("mnuMDI_Exit_Click"));
        EXPECT_FALSE(registry.run("mnuMDI_New_Click"));
        registry.clearGate();
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(news, 0);
    }

} // namespace
} // namespace ktv
