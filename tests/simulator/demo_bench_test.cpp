// What the demonstration needs of the simulator: the needle touches where it stands beside the
// back camera, the hand joystick moves the gantry in joystick mode, faults switch on and off
// without a restart, and the cameras show the adjustment cylinder and the calibration block.
#include "signature/bench_pads.h"

#include "platform/hmx/node_circuit.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/machine_model.h"
#include "simulator/panel/station_panel.h"
#include "simulator/sim_settings.h"
#include "simulator/station_control.h"
#include "simulator/station_io.h"
#include "simulator/station_simulator.h"

#include <gtest/gtest.h>

#include <cmath>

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

        // Half a push back is a quarter of the speed; a stick near the centre holds still.
        setJoystick(m, stickWord(-0.52), stickWord(0.0));
        m.advance(1.0);
        EXPECT_NEAR(xy().first, 110.0, 0.1);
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
