// The "Prober" menu's commands on the simulated station, each as the operator gives it: "Prober
// Options" switching cursor tracking and with it the operate lamp and the test speeds, the traffic
// light going on while "Prober Home" waits for the machine (in every pump mode but 1), and "Prober
// Calibration" touching the block with an RF head.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"

#include "app/main_window.h"
#include "app/prober_action_commands.h"
#include "app/station_commands.h"
#include "app/window_status_panels.h"
#include "boardview/board_view_window.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "motion/library_state.h"
#include "platform/compat/operator_messages.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/probe_calibration.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober.h"
#include "prober/prober_keys.h"
#include "prober/prober_options_dialog.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"
#include "simulator/station_io.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ktv
{
namespace
{

    // What the test does each time the library runs the program's pump: before it, and after it
    // (still inside the library's wait).
    std::function<void()> gBeforePump;
    std::function<void()> gAfterPump;

    void hookedPump(std::int32_t mode)
    {
        if (gBeforePump) {
            const std::function<void()> before = gBeforePump;
            before();
        }
        motionMessagePump(mode);
        if (gAfterPump) {
            const std::function<void()> after = gAfterPump;
            after();
        }
    }

    class ProberMenuStation : public test::MainWindowStation
    {
    protected:
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            if (HasFatalFailure())
                return;
            const double centres[4][2]
                = { { 1000, 1000 }, { 3000, 1000 }, { 1000, 3000 }, { 3000, 3000 } };
            gBoardModel = test::clusteredBoard(centres);
            placeBoard(gBoardModel);
            sim().withModel([this](sim::MachineModel& m) {
                m.addTickHook([this](sim::MachineModel& model, double) {
                    touchedBoard_ = touchedBoard_ || model.needleContact();
                    contactInput_ = contactInput_ || model.boolValue(".bProberNadelEingang2");
                });
            });
            MDI_Prober_Initialise();
            openMainWindow();
            installProber(*window_, registry_);
            installProberActionCommands(*window_, registry_);
            setMotionMessagePump(&hookedPump);
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        void TearDown() override
        {
            gBeforePump = {};
            gAfterPump = {};
            setMotionMessagePump(nullptr);
            PRB_SetMessagePump(0);
            window_.reset();
            gProberTrackCursor = 0;
            gProberNoTracking = -1;
            gCfgRfHeadMounted = 0;
            test::MainWindowStation::TearDown();
        }

        template <typename F> decltype(auto) model(F&& f)
        {
            return sim().withModel(std::forward<F>(f));
        }
        bool operateLamp()
        {
            return model([](sim::MachineModel& m) { return sim::lampState(m).operate; });
        }
        // The acceleration of the speed set the library wrote for X last.
        double accelerationX()
        {
            return model(
                [](sim::MachineModel& m) { return m.doubleValue("xAxisX.fAccelerationMoveTo"); });
        }

        QAction* menuItem(const char* name)
        {
            auto* item = window_->findChild<QAction*>(QLatin1String(name));
            EXPECT_NE(item, nullptr) << name;
            EXPECT_TRUE(item && item->isEnabled()) << name;
            return item;
        }

        // Prober > Prober Options, where the operator picks `option` and closes the dialog.
        void chooseTracking(const char* option)
        {
            ASSERT_NE(menuItem("mnuMDI_Prober_Options"), nullptr);
            ASSERT_TRUE(test::runWithOperator<ProberOptionsDialog>(
                registry_, keys::MDI_Prober_Options, [option](ProberOptionsDialog& dialog) {
                    dialog.findChild<QRadioButton*>(QLatin1String(option))->setChecked(true);
                    dialog.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
                }));
        }

        bool touchedBoard_ = false;
        bool contactInput_ = false;
    };

    TEST_F(ProberMenuStation, TrackCursorPositionLightsTheOperateLampAndMovesAtTheTestSpeeds)
    {
        const motion::MotorSpeedSettings& speeds = motion::library().speeds;
        ASSERT_NE(speeds.AccelerationTestX, speeds.AccelerationX);
        EXPECT_FALSE(operateLamp());

        chooseTracking("optTrackCursorPosition");
        EXPECT_EQ(gProberTrackCursor, -1);
        EXPECT_EQ(gProberNoTracking, 0);
        EXPECT_TRUE(operateLamp());

        // The prober follows the board-view cursor at the test speeds, the lamp lit throughout.
        auto lampWentOff = std::make_shared<bool>(false);
        model([lampWentOff](sim::MachineModel& m) {
            m.addTickHook([lampWentOff](sim::MachineModel& mm, double) {
                *lampWentOff = *lampWentOff || !sim::lampState(mm).operate;
            });
        });
        window_->addChildView(new BoardView(registry_));
        WindowStatusPanels statusBar(*window_);
        GE_SetCursor(gBoardViewContext, 2000, 1500, statusBar);
        const auto [x, y] = test::gantryPosition(sim());
        EXPECT_NEAR(x, PRB_MilsToMm(2000), 1e-9);
        EXPECT_NEAR(y, PRB_MilsToMm(1500), 1e-9);
        EXPECT_EQ(accelerationX(), speeds.AccelerationTestX);
        EXPECT_TRUE(operateLamp());
        EXPECT_FALSE(*lampWentOff);

        // "No Tracking": the lamp goes off, and moves are made at the normal speeds again.
        chooseTracking("optNoTracking");
        EXPECT_EQ(gProberTrackCursor, 0);
        EXPECT_FALSE(operateLamp());
        ASSERT_TRUE(PRB_MoveXY(PRB_MilsToMm(2500), PRB_MilsToMm(1500)));
        EXPECT_EQ(accelerationX(), speeds.AccelerationX);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(ProberMenuStation, TrafficLightTicksWhileHomeWaitsInEveryPumpModeButOne)
    {
        auto* timer = window_->findChild<QTimer*>(QStringLiteral("timCheckTrafficLight"));
        ASSERT_NE(timer, nullptr);
        // Ticks come only when the test sends them.
        timer->setInterval(3600 * 1000);
        struct Case {
            std::int32_t mode;
            bool ticks;
        };
        for (const Case c : { Case { 0, true }, Case { 2, true }, Case { 1, false } }) {
            SCOPED_TRACE(c.mode);
            PRB_SetMessagePump(c.mode);
            window_->setStatusPicture(QStringLiteral("GreenLight"));
            bool sent = false;
            std::vector<QString> shownWhileWaiting;
            gBeforePump = [&] {
                if (!sent)
                    QCoreApplication::postEvent(timer, new QTimerEvent(timer->timerId()));
                sent = true;
            };
            gAfterPump = [&] { shownWhileWaiting.push_back(window_->statusPictureKey()); };
            menuItem("mnuMDI_Prober_Home")->trigger();
            gBeforePump = {};
            gAfterPump = {};
            ASSERT_TRUE(sent);
            ASSERT_FALSE(shownWhileWaiting.empty());
            if (c.ticks) {
                // Homing lights the operate lamp: the orange light while the library waits.
                EXPECT_EQ(shownWhileWaiting.front(), "OrangeLight");
            } else {
                EXPECT_EQ(shownWhileWaiting.back(), "GreenLight");
                // The tick was dropped, not kept for later.
                QCoreApplication::processEvents();
                EXPECT_EQ(window_->statusPictureKey(), "GreenLight");
            }
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    class RFHeadStation : public test::WithRFHead<ProberMenuStation>
    {
    };

    TEST_F(RFHeadStation, ProbeCalibrationTouchesTheBlockWithTheRFHead)
    {
        gCfgRfHeadMounted = 1;
        gCfgCalibrationX = 0;
        gCfgCalibrationY = 1060;
        ASSERT_NE(menuItem("mnuMDI_Prober_Calibrate"), nullptr);
        ASSERT_TRUE(test::runWithOperator<ProbeCalibrationDialog>(
            registry_, keys::MDI_Prober_Calibrate, [this](ProbeCalibrationDialog& dialog) {
                // The operator centres the camera on the block and saves: the RF head touches
                // the block and comes back up.
                JogPanelWidget& jog = *dialog.jogPanel();
                jog.panel().stop();
                ASSERT_TRUE(PRB_MoveXY(PRB_MilsToMm(6000), PRB_MilsToMm(4000)));
                jog.panel().start();
                touchedBoard_ = false;
                jog.saveButton()->click();
                EXPECT_TRUE(touchedBoard_);
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                EXPECT_EQ(dialog.calibration().step(), 2);
                dialog.reject();
            }));
        EXPECT_FALSE(contactInput_);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

} // namespace
} // namespace ktv
