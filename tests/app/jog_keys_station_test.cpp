// Ctrl and the arrow keys in the prober dialogs with the jog panel, on the simulated station: an
// arrow released while the prober makes the step it gave comes up for the panel too, so that Ctrl
// held on gives no further step; pressed again, it steps again.
#include "prober_dialogs_station.h"
#include "qt_test_environment.h"

#include "platform/command_guard.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_keys.h"
#include "prober/prober_window.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string_view>
#include <utility>

namespace ktv
{
namespace
{

    // The window whose arrow comes up in the next wait of the library, and whether it came up
    // inside that wait.
    QWindow* gReleaseIn = nullptr;
    bool gReleasedInTheWait = false;

    void releasingPump(std::int32_t mode)
    {
        if (QWindow* window = std::exchange(gReleaseIn, nullptr))
            QMetaObject::invokeMethod(
                window,
                [window] {
                    gReleasedInTheWait = motionWaitActive();
                    // Right comes up; Ctrl stays down.
                    QTest::simulateEvent(
                        window, false, Qt::Key_Right, Qt::ControlModifier, QString(), false);
                },
                Qt::QueuedConnection);
        motionMessagePump(mode);
    }

    struct JogDialog {
        const char* name;
        std::string_view key;
    };
    void PrintTo(const JogDialog& dialog, std::ostream* os)
    {
        *os << dialog.name;
    }

    class JogKeysDuringAMove : public test::ProberDialogsStation,
                               public ::testing::WithParamInterface<JogDialog>
    {
    protected:
        // The simulated clock moves on only by the library's own pauses (and a little by every
        // request), so that even a step of one mil takes a few of the library's waits.
        sim::SimSettings simSettings() override
        {
            sim::SimSettings s = test::ProberDialogsStation::simSettings();
            s.secondsPerRequest = 1e-4;
            return s;
        }

        void SetUp() override
        {
            test::ProberDialogsStation::SetUp();
            if (HasFatalFailure())
                return;
            gReleaseIn = nullptr;
            gReleasedInTheWait = false;
            setMotionMessagePump(&releasingPump);
        }
        void TearDown() override
        {
            gReleaseIn = nullptr;
            test::ProberDialogsStation::TearDown();
        }

        // Where the gantry stands, in mils.
        std::pair<double, double> gantryMils()
        {
            const auto [x, y] = test::gantryPosition(sim());
            return { PRB_MmToMils(x), PRB_MmToMils(y) };
        }

        void expectMoved(std::pair<double, double> from, double dx, const char* what)
        {
            const auto [x, y] = gantryMils();
            EXPECT_NEAR(x - from.first, dx, 0.1) << what;
            EXPECT_NEAR(y - from.second, 0.0, 0.1) << what;
        }

        // Ctrl+Right held; Right comes up while the prober makes the step of the status tick.
        void releaseDuringTheStep(QDialog& dialog)
        {
            auto* jog = dialog.findChild<JogPanelWidget*>();
            ASSERT_NE(jog, nullptr);
            ASSERT_TRUE(jog->statusTimer()->isActive()) << "the jog panel runs";
            ASSERT_NO_FATAL_FAILURE(bringCameraOverTheBoard(jog->panel()));
            // The status ticks are the test's own.
            jog->statusTimer()->setInterval(std::chrono::hours(1));
            jog->joystickTimer()->setInterval(std::chrono::hours(1));
            QWindow* window = dialog.windowHandle();
            ASSERT_NE(window, nullptr);

            const auto start = gantryMils();
            QTest::keyPress(window, Qt::Key_Right, Qt::ControlModifier);
            gReleaseIn = window;
            jog->timStatus_Timer();
            ASSERT_TRUE(gReleasedInTheWait) << "the arrow came up while the step moved";
            expectMoved(start, 1.0, "the step of the pressed arrow");

            const auto stepped = gantryMils();
            jog->timStatus_Timer();
            jog->timStatus_Timer();
            expectMoved(stepped, 0.0, "Ctrl alone");

            // Right pressed again with Ctrl still down, and both let go outside a move.
            QTest::simulateEvent(
                window, true, Qt::Key_Right, Qt::ControlModifier, QString(), false);
            jog->timStatus_Timer();
            QTest::keyRelease(window, Qt::Key_Right, Qt::ControlModifier);
            jog->timStatus_Timer();
            expectMoved(stepped, 1.0, "Right pressed again");
        }
    };

    TEST_P(JogKeysDuringAMove, AnArrowReleasedDuringItsStepGivesNoFurtherStep)
    {
        ASSERT_TRUE(
            test::runWithOperator<QDialog>(registry_, GetParam().key, [this](QDialog& dialog) {
                releaseDuringTheStep(dialog);
                dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            }));
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    INSTANTIATE_TEST_SUITE_P(Dialogs, JogKeysDuringAMove,
        ::testing::Values(JogDialog { "AlignBoard", keys::MDI_Prober_Align },
            JogDialog { "ProbeCalibration", keys::MDI_Prober_Calibrate },
            JogDialog { "SafeFlyHeight", keys::MDI_Prober_SafeFlyHeight }),
        [](const ::testing::TestParamInfo<JogDialog>& info) { return info.param.name; });

} // namespace
} // namespace ktv
