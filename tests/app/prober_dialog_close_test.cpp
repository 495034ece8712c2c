// "Set Safe Fly Height", "Prober Calibration" and "Align Board" on the simulated station: the
// operator clicks Cancel and the window's close button while the prober moves after a Save. The
// dialog stays open through the motion library's wait (closing it would unload it, and the
// unloading calls the library from within that wait) and goes on where the move leaves it.
#include "prober_dialogs_station.h"
#include "qt_test_environment.h"

#include "database/process_state.h"
#include "platform/compat/operator_messages.h"
#include "prober/alignment_dialog.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"
#include "prober/safe_fly_height_dialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace ktv
{
namespace
{

    // The operator's close of a dialog in the first wait of the library after it is armed: Cancel
    // clicked and the window's close button pressed, dispatched by the library's pump.
    struct CloseInTheWait {
        QDialog* dialog = nullptr;
        int cancelClicks = 0;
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
        auto* cancel = close->dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        QObject::connect(cancel, &QPushButton::clicked, [close] { ++close->cancelClicks; });
        QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        QCoreApplication::postEvent(close->dialog, new QCloseEvent);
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
                EXPECT_EQ(close.cancelClicks, 1) << "Cancel was clicked in the wait";
                EXPECT_TRUE(close.openAfterTheWait);
                afterSave(dialog);
            })) << key;
            EXPECT_EQ(gJoystickMode, 0);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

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

} // namespace
} // namespace ktv
