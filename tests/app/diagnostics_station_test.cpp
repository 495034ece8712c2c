// "Prober Diagnostics" from the main window on the simulated station: the warning, the service
// code typed into its dialog, the panel, and the homing after it; a wrong code opens nothing.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"

#include "app/main_window.h"
#include "app/prober_action_commands.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_diagnostics.h"
#include "prober/prober_diagnostics_dialog.h"
#include "prober/prober_keys.h"
#include "prober/prober_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace ktv
{
namespace
{

    class DiagnosticsStation : public test::MainWindowStation
    {
    protected:
        // The prober is initialised before the main window opens and the prober commands are
        // installed on it; set-up fails, printing the first text, if any of these steps showed an
        // operator message.
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            // A fatal failure in the base set-up leaves no station to build on, so the rest is
            // skipped.
            if (HasFatalFailure())
                return;
            MDI_Prober_Initialise();
            openMainWindow(false);
            // The parent is fetched through a lambda when a command runs, so it yields window_ as
            // it stands at that moment rather than at registration.
            registerProberCommands(
                registry_, [this] { return static_cast<QWidget*>(window_.get()); });
            installProberActionCommands(*window_, registry_);
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        // Runs "Prober Diagnostics" with an operator who types `code` and, when the panel
        // opens, reads one status tick and closes it; true when the panel opened.
        bool openWith(const std::string& code)
        {
            bool panel = false;
            bool busy = false;
            // The watcher must be running before registry_.run, because that call does not return
            // while the dialogs are modal; polling every 5 ms lets it act from inside their event
            // loops.
            QTimer watcher;
            watcher.setInterval(5);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                // busy stops a timeout that fires inside an event loop started by one of the
                // clicks below from acting on the same dialog a second time.
                if (busy || !modal)
                    return;
                busy = true;
                // The service code dialog must open with an empty entry; the code is typed and
                // confirmed with its OK button.
                if (auto* entry = qobject_cast<ServiceCodeDialog*>(modal)) {
                    EXPECT_TRUE(entry->entry()->text().isEmpty());
                    entry->entry()->setText(QString::fromStdString(code));
                    entry->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                } else if (auto* dialog = qobject_cast<ProberDiagnosticsDialog*>(modal)) {
                    panel = true;
                    EXPECT_EQ(dialog->windowTitle(), "KTV Prober Diagnostic Tool");
                    // Setting the pump returns the value it had, so this checks that the pump is
                    // already 1 while the panel is open.
                    EXPECT_EQ(PRB_SetMessagePump(1), 1);
                    // One status tick is run by hand instead of waiting for the panel's timer;
                    // after it the probe must read as up.
                    dialog->timStatus_Timer();
                    EXPECT_TRUE(
                        dialog->findChild<QCheckBox*>(QStringLiteral("chkProbeUp"))->isChecked());
                    dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                }
                busy = false;
            });
            watcher.start();
            messages_.clear();
            // Yes answers the warning shown before the code is asked for; clearing first leaves
            // only this run's messages to check.
            messages_.answer(MsgResult::Yes);
            EXPECT_TRUE(registry_.run(keys::MDI_Prober_Diagnostics));
            // panel is true only if the diagnostics dialog became the active modal window during
            // the run.
            return panel;
        }
    };

    TEST_F(DiagnosticsStation, TheRightCodeOpensThePanelAndTheProberIsHomedAfterIt)
    {
        // The gantry is moved off its origin first, so homing after the panel shows as a position
        // within 1 of zero on both axes.
        ASSERT_TRUE(PRB_MoveXY(50.0, 40.0));
        // Zeroed so that the -1 checked afterwards can only come from this run.
        gBoardNotAligned = 0;
        // Setting the pump and setting it back reads its value without changing it; after the run
        // the same call must find that value restored.
        const std::int32_t pumpBefore = PRB_SetMessagePump(0);
        PRB_SetMessagePump(pumpBefore);
        EXPECT_TRUE(openWith("qpl418"));
        EXPECT_EQ(messages_.texts(), (std::vector<std::string> { kMsgDiagnosticsWarning }));
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_EQ(PRB_SetMessagePump(pumpBefore), pumpBefore);
        const auto [x, y] = test::gantryPosition(sim());
        EXPECT_LT(std::abs(x), 1.0);
        EXPECT_LT(std::abs(y), 1.0);
    }

    TEST_F(DiagnosticsStation, AWrongCodeOpensNothingAndMovesNothing)
    {
        ASSERT_TRUE(PRB_MoveXY(50.0, 40.0));
        gBoardNotAligned = 0;
        // A code other than the accepted one: no panel opens, and neither the alignment flag nor
        // the gantry's exact position changes.
        EXPECT_FALSE(openWith("QPL41"));
        EXPECT_EQ(gBoardNotAligned, 0);
        const auto [x, y] = test::gantryPosition(sim());
        EXPECT_DOUBLE_EQ(x, 50.0);
        EXPECT_DOUBLE_EQ(y, 40.0);
    }

} // namespace
} // namespace ktv
