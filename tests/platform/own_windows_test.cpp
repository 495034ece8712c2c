// Whose a window is while an operation owns the station: only a window the operation shows itself
// is its own. A window the operator had before it stays outside it however it comes back on the
// screen (the window system restoring it, another window's handler or a timer showing it again),
// and a window the operation opened stays its own the same way.
#include "platform/command_guard.h"
#include "platform/command_registry.h"
#include "qt_test_environment.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ktv
{
namespace
{

    // Whether a command started by a click in `window`, as the window system delivers it in the
    // message loop, runs.
    bool clickRunsIn(CommandRegistry& registry, QWidget& window)
    {
        bool ran = false;
        QMetaObject::invokeMethod(
            &window, [&] { ran = registry.run("TL_ClearResults"); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        return ran;
    }

    // The window system minimises the window and restores it, as the operator does from the
    // task bar.
    void minimiseAndRestore(QWidget& window)
    {
        ASSERT_NE(window.windowHandle(), nullptr);
        window.windowHandle()->setWindowStates(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        window.windowHandle()->setWindowStates(Qt::WindowNoState);
        QCoreApplication::processEvents();
    }

    // Code that is not the operation's hides the window and shows it again.
    void hideAndShowFromAnotherWindow(QWidget& window, QWidget& another)
    {
        QMetaObject::invokeMethod(
            &another,
            [&window] {
                window.hide();
                window.show();
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    void hideAndShowFromATimer(QWidget& window)
    {
        QTimer::singleShot(0, [&window] {
            window.hide();
            window.show();
        });
        QCoreApplication::processEvents();
    }

    struct ShownAgain {
        const char* name;
        std::function<void(QWidget& window, QWidget& another)> showAgain;
    };
    const ShownAgain kShownAgain[] = {
        { "minimised and restored", [](QWidget& w, QWidget&) { minimiseAndRestore(w); } },
        { "hidden and shown from another window's handler",
            [](QWidget& w, QWidget& another) { hideAndShowFromAnotherWindow(w, another); } },
        { "hidden and shown from a timer", [](QWidget& w, QWidget&) { hideAndShowFromATimer(w); } },
    };

    struct Operation {
        const char* name;
        ExclusiveRunKind kind;
    };
    const Operation kOperations[] = {
        { "an automatic alignment", ExclusiveRunKind::Alignment },
        { "a CAD read", ExclusiveRunKind::CadRead },
        { "a client's call", ExclusiveRunKind::AutomationCall },
    };

    TEST(OwnWindows, AWindowKeepsItsStandingHoweverItIsShownAgain)
    {
        for (const Operation& operation : kOperations) {
            for (const ShownAgain& way : kShownAgain) {
                SCOPED_TRACE(std::string(way.name) + " during " + operation.name);
                CommandRegistry registry;
                int runs = 0;
                registry.add("TL_ClearResults", [&runs] { ++runs; });
                QWidget main;
                main.show();
                QWidget another;
                another.show();
                // A dialog made before the operation and not shown until it shows it.
                QDialog own(&main);
                {
                    const ExclusiveRun run(operation.kind);
                    own.show();
                    way.showAgain(main, another);
                    way.showAgain(own, another);
                    EXPECT_FALSE(clickRunsIn(registry, main)) << "the operator's window";
                    EXPECT_TRUE(clickRunsIn(registry, own)) << "the operation's window";
                    EXPECT_EQ(runs, 1);
                }
                // Once the operation is over, the operator's window works again.
                EXPECT_TRUE(clickRunsIn(registry, main));
                EXPECT_EQ(runs, 2);
            }
        }
    }

    TEST(OwnWindows, OnlyAShowByTheOperationItselfOfAWindowClosedAtItsStartMakesItsOwn)
    {
        CommandRegistry registry;
        registry.add("TL_ClearResults", [] {});
        QWidget main;
        main.show();
        // A dialog the operator has open as the operation starts, and one that is closed then.
        QDialog before(&main);
        before.show();
        QDialog later(&main);
        QDialog left(&main);
        {
            const ExclusiveRun first(ExclusiveRunKind::AutomationCall);
            left.show();
            EXPECT_TRUE(clickRunsIn(registry, left));
        }
        // A window an ended operation left open is not the next one's.
        const ExclusiveRun run(ExclusiveRunKind::Alignment);
        EXPECT_FALSE(clickRunsIn(registry, left));
        // Shown again by the operation's own code, the operator's dialog stays outside it.
        before.hide();
        before.show();
        EXPECT_FALSE(clickRunsIn(registry, before));
        // A closed dialog that something outside the operation shows is not the operation's.
        hideAndShowFromAnotherWindow(later, main);
        EXPECT_FALSE(clickRunsIn(registry, later));
        // Shown by what the operation's own window runs, it is.
        later.hide();
        QDialog own(&main);
        own.show();
        QMetaObject::invokeMethod(
            &own, [&later] { later.show(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(clickRunsIn(registry, later));
    }

    TEST(OwnWindows, AnOperationStartedFromAnothersWindowHasThatWindowOutsideIt)
    {
        CommandRegistry registry;
        registry.add("TL_ClearResults", [] {});
        QWidget main;
        main.show();
        const ExclusiveRun call(ExclusiveRunKind::AutomationCall);
        QDialog dialog(&main);
        dialog.show();
        bool inner = false;
        QDialog innerOwn(&main);
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                const ExclusiveRun alignment(ExclusiveRunKind::Alignment);
                innerOwn.show();
                minimiseAndRestore(dialog);
                EXPECT_FALSE(clickRunsIn(registry, dialog));
                EXPECT_TRUE(clickRunsIn(registry, innerOwn));
                inner = true;
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(inner);
        // Back in the call, its dialog is its own again, and the inner operation's is not.
        EXPECT_TRUE(clickRunsIn(registry, dialog));
        EXPECT_FALSE(clickRunsIn(registry, innerOwn));
    }

} // namespace
} // namespace ktv
