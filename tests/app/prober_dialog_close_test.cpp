// "Set Safe Fly Height", "Prober Calibration" and "Align Board" on the simulated station: the
// operator clicks Cancel and the window's close button while the prober moves after a Save. The
// dialog stays open through the motion library's wait (closing it would unload it, and the
// unloading calls the library from within that wait) and goes on where the move leaves it.
// "Manual Programming" and "Pitch and Pin Count Information" the same while a held arrow key jogs
// the prober, and the close either window asks for itself when its joystick service fails.
#include "prober_dialogs_station.h"
#include "qt_test_environment.h"

#include "database/process_state.h"
#include "manualprog/manual_programming_keys.h"
#include "manualprog/ui/manual_programming_commands.h"
#include "manualprog/ui/manual_programming_window.h"
#include "manualprog/ui/pitch_pin_count_window.h"
#include "platform/compat/operator_messages.h"
#include "prober/alignment_dialog.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"
#include "prober/safe_fly_height_dialog.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ktv
{
namespace
{

    // The operator's close of a dialog in the first wait of the library after it is armed: the
    // dialog's `button` (Cancel or Close) clicked and the window's close button pressed,
    // dispatched by the library's pump (without `button`, only what was already posted is).
    struct CloseInTheWait {
        QDialog* dialog = nullptr;
        const char* button = "cmdCancel";
        int clicks = 0;
        bool tried = false;
        bool openAfterTheWait = false;
    };
    CloseInTheWait* gClose = nullptr;

    void closingPump(std::int32_t mode)
    {
        CloseInTheWait* close = gClose;
        if (!close || close->tried) {
            motionMessagePump(mode);
            return;
        }
        close->tried = true;
        if (close->button) {
            auto* button
                = close->dialog->findChild<QPushButton*>(QString::fromLatin1(close->button));
            QObject::connect(button, &QPushButton::clicked, [close] { ++close->clicks; });
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            QCoreApplication::postEvent(close->dialog, new QCloseEvent);
        }
        motionMessagePump(mode);
        close->openAfterTheWait = close->dialog->isVisible();
    }

    class ProberDialogsDuringAMove : public test::ProberDialogsStation
    {
    protected:
        void SetUp() override
        {
            test::ProberDialogsStation::SetUp();
            if (HasFatalFailure())
                return;
            installManualProgrammingCommands(
                registry_, [this] { return static_cast<QWidget*>(window_.get()); });
            setMotionMessagePump(&closingPump);
        }
        void TearDown() override
        {
            gClose = nullptr;
            test::ProberDialogsStation::TearDown();
        }

        // Opens the dialog of `key`; the operator clicks Save and, while the prober moves, closes
        // the dialog. `afterSave` checks the dialog once Save has ended.
        void closeDuringTheMoveOfSave(
            std::string_view key, const std::function<void(QDialog&)>& afterSave)
        {
            CloseInTheWait close;
            ASSERT_TRUE(test::runWithOperator<QDialog>(registry_, key, [&](QDialog& dialog) {
                EXPECT_EQ(gJoystickMode, 1) << "the jog panel runs";
                // The operator has brought the camera over the board.
                ASSERT_NO_FATAL_FAILURE(
                    bringCameraOverTheBoard(dialog.findChild<JogPanelWidget*>()->panel()));
                close.dialog = &dialog;
                gClose = &close;
                dialog.findChild<JogPanelWidget*>()->saveButton()->click();
                gClose = nullptr;
                ASSERT_TRUE(close.tried) << "Save moved the prober";
                EXPECT_EQ(close.clicks, 1) << "Cancel was clicked in the wait";
                EXPECT_TRUE(close.openAfterTheWait);
                afterSave(dialog);
            })) << key;
            EXPECT_EQ(gJoystickMode, 0);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        // The operator has brought the camera over the board.
        void cancel(QDialog& dialog)
        {
            dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            EXPECT_FALSE(dialog.isVisible());
        }
    };

    TEST_F(ProberDialogsDuringAMove, SafeFlyHeightMeasuresAndClosesAfterItsMove)
    {
        gProberSafeFlyHeight = 0;
        closeDuringTheMoveOfSave(keys::MDI_Prober_SafeFlyHeight, [](QDialog& dialog) {
            // The save measured the height and closed the dialog as it always does.
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_NE(gProberSafeFlyHeight, 0);
    }

    TEST_F(ProberDialogsDuringAMove, ProbeCalibrationGoesOnToItsSecondStep)
    {
        closeDuringTheMoveOfSave(keys::MDI_Prober_Calibrate, [this](QDialog& dialog) {
            auto& calibration = static_cast<ProbeCalibrationDialog&>(dialog).calibration();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(calibration.step(), 2);
            EXPECT_EQ(gJoystickMode, 1);
            cancel(dialog);
        });
    }

    TEST_F(ProberDialogsDuringAMove, AlignBoardGoesOnToItsSecondPoint)
    {
        closeDuringTheMoveOfSave(keys::MDI_Prober_Align, [this](QDialog& dialog) {
            BoardAlignment& alignment = static_cast<AlignmentDialog&>(dialog).alignment();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(alignment.currentPoint(), 2);
            EXPECT_EQ(gJoystickMode, 1);
            EXPECT_NE(gBoardModel.ProberAlignment[0].MachineX, 0.0) << "the first point is kept";
            cancel(dialog);
        });
    }

    // The windows of manual programming, whose only moves are a thou's jog of a held arrow key.
    class ManualProgrammingDuringAJog : public ProberDialogsDuringAMove
    {
    protected:
        // The simulated clock moves on by every request only, a little each time: a jog of a
        // thou keeps the library polling for a while, whatever the wall clock does meanwhile.
        sim::SimSettings simSettings() override
        {
            sim::SimSettings s = ProberDialogsDuringAMove::simSettings();
            s.secondsPerRequest = 0.0002;
            return s;
        }
    };

    // The two windows of manual programming, opened by their board-view commands.
    struct ManualWindow {
        const char* name;
        std::string_view key;
        // Manual Programming: a device described and its first pin saved, so that closing asks.
        bool pointStored;
    };
    constexpr ManualWindow kManualWindows[] = {
        { "Manual Programming", keys::BV_Manual_Program_SIL, true },
        { "Pitch and Pin Count", keys::BV_Manual_Program_Pitch_Pins_Count, false },
    };

    const std::string kClosingQuestion = "You were in the middle of programming a device\r"
                                         "Closing this window will erase data for current device, "
                                         "Continue?";

    // Runs `act` on the window `dialog` is.
    template <class Act> void onWindow(QDialog& dialog, const Act& act)
    {
        if (auto* programming = qobject_cast<ManualProgrammingWindow*>(&dialog))
            act(*programming);
        else
            act(static_cast<PitchPinCountWindow&>(dialog));
    }

    // The operator holds Ctrl and the right arrow for one status tick: it jogs the prober a thou.
    void jogOnce(QDialog& dialog)
    {
        onWindow(dialog, [](auto& window) {
            window.setJogKeySource([held = true]() mutable {
                return std::exchange(held, false) ? JogKeys { .ctrl = true, .right = true }
                                                  : JogKeys {};
            });
            window.timStatus_Timer();
        });
    }

    void prepare(QDialog& dialog, const ManualWindow& row, RecordingMessages& messages)
    {
        if (row.pointStored) {
            dialog.findChild<QLineEdit*>(QStringLiteral("txtComponent"))->setText("R1");
            dialog.findChild<QPushButton*>(QStringLiteral("cmdApplyComponentSettings"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("cmdJoystickSave"))->click();
            ASSERT_EQ(
                static_cast<ManualProgrammingWindow&>(dialog).logic().work().CapturedPoints.count(),
                1);
        }
        EXPECT_EQ(gJoystickMode, 1);
        ASSERT_EQ(
            messages.texts(), std::vector<std::string> { "Make sure that the board is aligned!" });
        messages.clear();
    }

    // Closes a dialog that a failed step of the operator left open, so that its command ends.
    struct ClosedAtTheEnd {
        QDialog& dialog;
        ~ClosedAtTheEnd()
        {
            if (dialog.isVisible())
                dialog.done(QDialog::Rejected);
        }
    };

    std::size_t storedPoints(QDialog& dialog)
    {
        auto* programming = qobject_cast<ManualProgrammingWindow*>(&dialog);
        return programming ? programming->logic().work().CapturedPoints.count() : 0;
    }

    TEST_F(ManualProgrammingDuringAJog, WindowsStayOpenWhenClosed)
    {
        for (const ManualWindow& row : kManualWindows) {
            SCOPED_TRACE(row.name);
            moveOverTheBoard();
            messages_.clear();
            ASSERT_TRUE(test::runWithOperator<QDialog>(registry_, row.key, [&](QDialog& dialog) {
                const ClosedAtTheEnd closed { dialog };
                prepare(dialog, row, messages_);
                CloseInTheWait close { .dialog = &dialog, .button = "cmdClose" };
                gClose = &close;
                jogOnce(dialog);
                gClose = nullptr;
                ASSERT_TRUE(close.tried) << "the jog moved the prober";
                EXPECT_EQ(close.clicks, 1) << "Close was clicked in the wait";
                EXPECT_TRUE(close.openAfterTheWait);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                EXPECT_EQ(gJoystickMode, 1) << "the jog ended in joystick mode";
                EXPECT_EQ(storedPoints(dialog), row.pointStored ? 1u : 0u);

                // Outside a wait the window's close button asks first when a point is stored:
                // No keeps everything as it is, Yes unloads the window.
                std::vector<std::string> asked;
                if (row.pointStored) {
                    messages_.answer(MsgResult::No);
                    dialog.close();
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_EQ(gJoystickMode, 1);
                    EXPECT_EQ(storedPoints(dialog), 1u);
                    messages_.answer(MsgResult::Yes);
                    asked = { kClosingQuestion, kClosingQuestion };
                }
                dialog.close();
                EXPECT_FALSE(dialog.isVisible());
                EXPECT_EQ(messages_.texts(), asked);
            }));
            EXPECT_EQ(gJoystickMode, 0);
        }
    }

    TEST_F(ManualProgrammingDuringAJog, AFailingJoystickClosesTheWindowsAfterwards)
    {
        for (const ManualWindow& row : kManualWindows) {
            SCOPED_TRACE(row.name);
            moveOverTheBoard();
            messages_.clear();
            ASSERT_TRUE(test::runWithOperator<QDialog>(registry_, row.key, [&](QDialog& dialog) {
                const ClosedAtTheEnd closed { dialog };
                prepare(dialog, row, messages_);
                // The library has left joystick mode: the window's next joystick tick fails, and
                // the window asks to be closed.
                ASSERT_TRUE(PRB_SetJoystickMode(0));
                onWindow(dialog, [](auto& window) { window.timJoyStick_Timer(); });
                ASSERT_EQ(messages_.shown().size(), 1u) << "the failing service's message";
                // Before that close runs, a held arrow key jogs the prober.
                CloseInTheWait close { .dialog = &dialog, .button = nullptr };
                gClose = &close;
                jogOnce(dialog);
                gClose = nullptr;
                ASSERT_TRUE(close.tried) << "the jog moved the prober";
                EXPECT_TRUE(close.openAfterTheWait);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(messages_.shown().size(), 1u) << "nothing was asked in the wait";

                // Once the wait is over the window closes, asking first when a point is stored.
                messages_.answer(MsgResult::Yes);
                QCoreApplication::processEvents();
                EXPECT_FALSE(dialog.isVisible());
                EXPECT_EQ(messages_.shown().size(), row.pointStored ? 2u : 1u);
                if (row.pointStored) {
                    EXPECT_EQ(messages_.texts().back(), kClosingQuestion);
                }
            }));
            EXPECT_EQ(gJoystickMode, 0);
        }
    }

} // namespace
} // namespace ktv
