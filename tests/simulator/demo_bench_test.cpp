// What the demonstration needs of the simulator: the needle touches where it stands beside the
// back camera, the hand joystick moves the gantry in joystick mode, faults switch on and off
// without a restart, and the cameras show the adjustment cylinder and the calibration block.
#include "signature/bench_pads.h"

#include "qt_test_environment.h"

#include "platform/hmx/node_circuit.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/machine_model.h"
#include "simulator/panel/station_panel.h"
#include "simulator/sim_settings.h"
#include "simulator/station_control.h"
#include "simulator/station_io.h"
#include "simulator/station_simulator.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace ktv::sim
{
namespace
{

    namespace st = axis_state;

    // A machine whose needle is down on the board at gantry position (x, y).
    MachineModel needleDownAt(const SimSettings& s, double x, double y)
    {
        MachineModel m(s);
        m.placeAxis(AxisId::X, x);
        m.placeAxis(AxisId::Y, y);
        m.placeAxis(AxisId::Z, s.boardSurfaceZ + s.needleStroke - 0.1);
        m.setBool(ads::var::kNeedleUpOutput, false);
        m.setBool(ads::var::kNeedleDownOutput, true);
        m.advance(1.0);
        return m;
    }

    // A bench with one pad, R1 pin 1 of net N1 at (1000, 1000) thou; its machine position.
    void onePad(Bench& bench, double& padX, double& padY)
    {
        GrowableTable<PadRecord> pads;
        pads.append(test::benchPad("N1", "R1", "1", 1000, 1000, 60));
        bench.setBoard(pads);
        bench.toMachine(1000, 1000, padX, padY);
    }

    TEST(DemoBench, TheNeedleTouchesAtTheCameraPositionPlusItsOffset)
    {
        Bench bench;
        double padX = 0, padY = 0;
        onePad(bench, padX, padY);

        SimSettings s;
        s.needleOffsetY = 26.923953; // 1060 thou behind the camera
        // The camera over the pad: the needle is more than an inch beyond it.
        EXPECT_FALSE(bench.touchedNode(needleDownAt(s, padX, padY)).connected);
        // The camera an inch and more in front of the pad: the needle is on it.
        const MachineModel onPad = needleDownAt(s, padX, padY - s.needleOffsetY);
        ASSERT_TRUE(onPad.needleContact());
        EXPECT_TRUE(bench.touchedNode(onPad).connected);
    }

    // The station lowers the needle and captures as soon as the up sensor has cleared: by then
    // the needle is on the pad, and it stays there until the up sensor is made again.
    TEST(DemoBench, TheNeedleIsOnThePadWheneverItsUpSensorIsClear)
    {
        Bench bench;
        double padX = 0, padY = 0;
        onePad(bench, padX, padY);

        const SimSettings s;
        MachineModel m(s);
        m.placeAxis(AxisId::X, padX);
        m.placeAxis(AxisId::Y, padY);
        // The head a little below where the lowered needle meets the board.
        m.placeAxis(AxisId::Z, s.boardSurfaceZ + s.needleStroke - 0.1);
        const auto upSensor = [&] { return m.boolValue(ads::var::kNeedleUpSensor); };
        for (const bool down : { true, false }) {
            SCOPED_TRACE(down ? "lowered" : "raised");
            m.setBool(down ? ads::var::kNeedleUpOutput : ads::var::kNeedleDownOutput, false);
            m.setBool(down ? ads::var::kNeedleDownOutput : ads::var::kNeedleUpOutput, true);
            bool sensorSwitched = false;
            for (double t = 0; t < 2 * s.needleStrokeSeconds; t += 0.001) {
                EXPECT_EQ(bench.touchedNode(m).connected, !upSensor()) << t << " s";
                sensorSwitched = sensorSwitched || upSensor() != down;
                m.advance(0.001);
            }
            EXPECT_TRUE(sensorSwitched);
        }
    }

    TEST(DemoBench, FaultsSwitchOnAndOffWithoutARestart)
    {
        Bench bench;
        GrowableTable<PadRecord> pads;
        pads.append(test::benchPad("N1", "U1", "3", 0, 0, 60));
        pads.append(test::benchPad("N1", "U2", "3", 500, 0, 60));
        bench.setBoard(pads);
        InjectedFault open { FaultKind::Open, "U1", "3" };
        open.active = false;
        bench.addFault(open);
        ASSERT_EQ(bench.faults().size(), 1u);
        EXPECT_TRUE(bench.nodeAtPad(0).connected);

        StationSimulator simulator;
        EXPECT_EQ(runControlCommand(simulator, "faults", &bench), "1 off Open U1 3");
        EXPECT_EQ(runControlCommand(simulator, "fault 1 on", &bench), "ok");
        EXPECT_FALSE(bench.nodeAtPad(0).connected) << "the open pin";
        EXPECT_EQ(runControlCommand(simulator, "faults", &bench), "1 on Open U1 3");
        for (const char* refused : { "fault 2 on", "fault 0 on", "fault 1 maybe", "fault" })
            EXPECT_EQ(runControlCommand(simulator, refused, &bench).rfind("error:", 0), 0u)
                << refused;
        EXPECT_EQ(runControlCommand(simulator, "fault 1 off", &bench), "ok");
        EXPECT_TRUE(bench.nodeAtPad(0).connected);
    }

    TEST(DemoBench, TheBoardIsLaidDownElsewhereWithoutARestart)
    {
        Bench bench;
        GrowableTable<PadRecord> pads;
        pads.append(test::benchPad("N1", "U1", "3", 0, 0, 60));
        bench.setBoard(pads);
        StationSimulator simulator;
        EXPECT_EQ(runControlCommand(simulator, "board 150 80.5 -1.5", &bench), "ok");
        EXPECT_EQ(runControlCommand(simulator, "board", &bench), "150 80.5 -1.5");
        double x = 0, y = 0;
        bench.toMachine(0, 0, x, y);
        EXPECT_DOUBLE_EQ(x, 150);
        EXPECT_DOUBLE_EQ(y, 80.5);
        for (const char* refused : { "board 1 2", "board 1 2 x", "board 1 2 3 4", "board nan 0 0" })
            EXPECT_EQ(runControlCommand(simulator, refused, &bench).rfind("error:", 0), 0u)
                << refused;
        EXPECT_EQ(runControlCommand(simulator, "board", &bench), "150 80.5 -1.5");
    }

    TEST(DemoBench, TheJoystickMovesTheGantryOnlyInJoystickMode)
    {
        SimSettings s;
        s.joystickSpeed = 40;
        MachineModel m(s);
        m.placeAxis(AxisId::X, 100);
        m.placeAxis(AxisId::Y, 100);
        const auto xy
            = [&] { return std::pair(m.axis(AxisId::X).position, m.axis(AxisId::Y).position); };

        // Pushed right at full deflection outside the mode: nothing moves.
        setJoystick(m, stickWord(1.0), stickWord(0.0));
        m.advance(1.0);
        EXPECT_EQ(xy(), std::pair(100.0, 100.0));

        const auto axisState
            = [&](const char* member) { return std::string("xAxis") + member + ".uAxisState"; };
        m.setWord(axisState("X"), st::kJoystickEnter);
        m.setWord(axisState("Y"), st::kJoystickEnter);
        m.advance(0.5);
        EXPECT_NEAR(xy().first, 120.0, 0.01) << "full speed to the right";
        EXPECT_NEAR(xy().second, 100.0, 1e-9);

        // Half a push back moves at a twelfth of the speed; a stick near the centre holds still.
        setJoystick(m, stickWord(-0.52), stickWord(0.0));
        m.advance(1.0);
        EXPECT_NEAR(xy().first, 120.0 - 40.0 * (0.05 * 0.5 + 0.95 * 0.0625), 0.01);
        const auto held = xy();
        setJoystick(m, stickWord(0.02), stickWord(-0.03));
        m.advance(1.0);
        EXPECT_EQ(xy(), held);

        // Forward, against the end of travel: the gantry stops there without an error.
        setJoystick(m, stickWord(0.0), stickWord(-1.0));
        m.advance(10.0);
        EXPECT_EQ(xy().second, s.travelY.min);
        EXPECT_EQ(m.axis(AxisId::Y).state, st::kJoystickActive);

        m.setWord(axisState("X"), st::kJoystickLeave);
        m.setWord(axisState("Y"), st::kJoystickLeave);
        setJoystick(m, stickWord(1.0), stickWord(1.0));
        m.advance(1.0);
        EXPECT_EQ(xy().first, held.first) << "out of joystick mode again";
    }

    // An operator who sees the camera's picture a quarter of a second late holds the stick half
    // over while the pad is more than a millimetre off the cross-hair, pushes it a little (a
    // sixth of the way) closer in and lets go once the cross-hair is on the pad: a pad 4 mm off
    // is centred within a few seconds.
    TEST(DemoBench, ASmallPushCentresAPadInAFewSeconds)
    {
        SimSettings s;
        s.joystickSpeed = 40;
        MachineModel m(s);
        m.placeAxis(AxisId::X, 100);
        m.setWord("xAxisX.uAxisState", st::kJoystickEnter);
        m.setWord("xAxisY.uAxisState", st::kJoystickEnter);
        constexpr double kPad = 104.0, kOnThePad = 0.05, kStep = 0.01;
        constexpr std::size_t kLateSteps = 25; // a quarter of a second
        std::deque<double> seen;
        double restedAt = -1; // when the stick was let go on the pad, last
        for (double t = 0; t < 10.0; t += kStep) {
            seen.push_back(m.axis(AxisId::X).position);
            const double error = kPad - seen.front();
            if (seen.size() > kLateSteps)
                seen.pop_front();
            const double push = std::abs(error) > 1.0 ? 0.5
                : std::abs(error) > kOnThePad         ? 1.0 / 6
                                                      : 0.0;
            if (push == 0 && restedAt < 0)
                restedAt = t;
            else if (push != 0)
                restedAt = -1;
            setJoystick(m, stickWord(error < 0 ? -push : push), stickWord(0.0));
            m.advance(kStep);
        }
        EXPECT_NEAR(m.axis(AxisId::X).position, kPad, kOnThePad);
        ASSERT_GE(restedAt, 0) << "still steering";
        EXPECT_LT(restedAt, 5.0);
    }

    // The panel beside the station: a tool window of its own that stays in front, in the
    // screen's bottom right corner above the station's status bar and left of the board view's
    // mode buttons, clear of the dialogs the station centres on the screen; a click on a joystick
    // button lasts until the station has read it; closing it ends the program.
    TEST(DemoBench, ThePanelStaysInFrontInACornerAndHoldsAClickedButtonLongEnough)
    {
        StationSimulator simulator;
        Bench bench;
        StationPanel panel(simulator, bench);
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        panel.showBesideStation();
        QCoreApplication::processEvents();
        const QRect free = panel.screen()->availableGeometry();
        const QRect at = panel.frameGeometry();
        EXPECT_EQ(at.right(), free.right() - stationSideStripWidth(*panel.screen()));
        EXPECT_EQ(at.bottom(), free.bottom() - stationStatusBarHeight());
        // On the smallest screen the station is made for, 1280 x 1024, the panel in its corner
        // misses the Align Board dialog in the middle.
        const QRect screen(0, 0, 1280, 1024);
        const QSize alignBoard(364, 303);
        const QRect dialog(
            screen.center() - QPoint(alignBoard.width(), alignBoard.height()) / 2, alignBoard);
        const QPoint corner = panelCorner(
            screen, at.size(), stationStatusBarHeight(), stationSideStripWidth(*panel.screen()));
        EXPECT_FALSE(QRect(corner, at.size()).intersects(dialog));

        auto* button = panel.findChild<QPushButton*>(QStringLiteral("joystickButton3"));
        ASSERT_NE(button, nullptr);
        const auto buttons = [&] {
            return simulator.withModel(
                [](MachineModel& m) { return m.byteValue(ads::var::kJoystickButtons); });
        };
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(buttons(), 4) << "still down just after a quick click";
        EXPECT_TRUE(QTest::qWaitFor([&] { return buttons() == 0; }, 2000));

        // Closing the panel ends the simulator's program.
        bool stillRunning = false;
        QTimer::singleShot(0, &panel, [&] { panel.close(); });
        QTimer::singleShot(5000, &panel, [&] {
            stillRunning = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        EXPECT_FALSE(stillRunning);
    }

    TEST(DemoBench, StickWordsSpanTheRawRange)
    {
        EXPECT_EQ(stickWord(0.0), 32768);
        EXPECT_EQ(stickWord(1.0), 65535);
        EXPECT_EQ(stickWord(-1.0), 1);
        EXPECT_EQ(stickWord(-7.0), 1);
    }

    TEST(DemoBench, TheCamerasShowTheCylinderAndTheCalibrationBlockWithItsDents)
    {
        SimSettings s;
        s.cylinderX = 43;
        s.cylinderY = 33;
        s.calBlockX = 150;
        s.calBlockY = 40;
        Bench bench;
        const auto centre = [](const CameraImage& image) {
            const std::size_t i
                = (std::size_t(image.height / 2) * std::size_t(image.width) + image.width / 2) * 3;
            return std::array<int, 3> { image.bgr[i], image.bgr[i + 1], image.bgr[i + 2] };
        };
        const auto view = [&](double x, double y, const std::vector<NeedleIndent>& dents) {
            CameraImage image = renderCameraView(bench, x, y, kBackCameraOptics);
            paintBedFixtures(image, x, y, kBackCameraOptics, s, dents);
            return image;
        };
        const std::array<int, 3> bed = centre(view(10, 200, {}));
        const std::array<int, 3> cylinder = centre(view(43, 33, {}));
        const std::array<int, 3> block = centre(view(150, 40, {}));
        EXPECT_NE(cylinder, bed);
        EXPECT_NE(block, bed);
        EXPECT_NE(block, cylinder);
        const std::array<int, 3> dent = centre(view(150.5, 40.5, { { 150.5, 40.5 } }));
        EXPECT_NE(dent, block);
        EXPECT_EQ(centre(view(150.5, 40.5, {})), block);
        // A dent off the block is not drawn.
        EXPECT_EQ(centre(view(10, 200, { { 10, 200 } })), bed);
    }

} // namespace
} // namespace ktv::sim
