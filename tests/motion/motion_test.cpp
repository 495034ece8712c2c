// Homing, parking, moves, needle, touch-down and rotation against the simulated station over
// loopback, with the failure paths driven by the simulator's fault injection.
#include "motion/axis_motion.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_fixture.h"
#include "motion/position_cache.h"
#include "platform/compat/operator_messages.h"
#include "simulator/station_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace ktv;
using namespace ktv::motion;
using ktv::sim::AxisId;
using ktv::sim::MachineModel;

namespace
{

// Every test runs with the link open and the library's pauses advancing the simulated machine. The
// deadlines are shortened here so that timeout cases end quickly.
class Motion : public test::MotionFixture
{
protected:
    void SetUp() override
    {
        test::MotionFixture::SetUp();
        // Short waits for the failure paths; the simulator's clock runs 50 times faster.
        library().deadlines.xyMove = std::chrono::milliseconds(400);
        library().deadlines.zMove = std::chrono::milliseconds(400);
        library().deadlines.singleAxisMove = std::chrono::milliseconds(400);
        // The 1.5 margin is divided by the simulator's time scale; with a scale of 50 the factor
        // becomes 0.03.
        library().deadlines.travelTimeFactor = 1.5 / simSettings().timeScale;
    }

    // All reads and writes of the machine model go through sim().withModel; the return type is
    // whatever f returns.
    template <typename F> decltype(auto) model(F&& f)
    {
        return sim().withModel(std::forward<F>(f));
    }
    double position(AxisId axis)
    {
        return model([axis](MachineModel& m) { return m.axis(axis).position; });
    }
    // Reads the group's uAxisState word from the model. The tests expect 40 after homing and 250
    // after a failed move.
    uint16_t state(const char* group)
    {
        return model(
            [group](MachineModel& m) { return m.wordValue(std::string(group) + ".uAxisState"); });
    }
    // ProberGetLastError hands back the latched record and clears it, so each call sees only
    // errors raised since the last one.
    ProberError collectError()
    {
        ProberError e {};
        ProberGetLastError(&e);
        return e;
    }
    // Board points C1..C3 and measured points M1..M3 (X, Y in millimetres).
    static int32_t setFiducials(const double (&points)[6][2])
    {
        ProberFiducialSet set {};
        for (int i = 0; i < 6; ++i) {
            set.Points[i].X = points[i][0];
            set.Points[i].Y = points[i][1];
        }
        return ProberSetFiducialOffsets(&set);
    }
    // A fatal assertion here only leaves this helper, not the calling test; the error code is
    // printed to show why homing failed.
    void home() { ASSERT_EQ(ProberHome(), 1) << collectError().Code; }
};

TEST_F(Motion, HomeThenMoveEndsAtTheTarget)
{
    // With an adjustment offset of (2.0, -1.5), homing leaves X at 2.5 and Y at -1.0.
    const ProberOffset adjustment { 2.0, -1.5 };
    ProberSetAdjustmentOffset(&adjustment);
    home();
    // Homed: Z at step 0, X/Y half a millimetre beyond the adjustment offset.
    EXPECT_DOUBLE_EQ(position(AxisId::X), 2.5);
    EXPECT_DOUBLE_EQ(position(AxisId::Y), -1.0);
    EXPECT_NEAR(position(AxisId::Z), zStepsToPlc(0), 1e-9);
    // 40 is the axis state a homed axis reports.
    EXPECT_EQ(state("xAxisX"), 40);

    ASSERT_EQ(ProberMoveXYDouble(10.0, 20.0, 0), 1);
    EXPECT_DOUBLE_EQ(position(AxisId::X), 10.0);
    EXPECT_DOUBLE_EQ(position(AxisId::Y), 20.0);
    ProberPosition p {};
    ProberGetPosition(&p);
    EXPECT_EQ(p.X, 10.0);
    EXPECT_EQ(p.Y, 20.0);
    EXPECT_EQ(p.Z, 0.0);
    // Each refresh wrote the squareness correction of the other axis.
    EXPECT_DOUBLE_EQ(ProberGetPositionCorrectionY(),
        10.0 / library().speeds.MaxXCoorinate * library().speeds.DeviationY);
    // The correction the library reports for X matches what was written into the PLC for the X
    // axis.
    EXPECT_DOUBLE_EQ(model([](MachineModel& m) {
        return m.doubleValue("xAxisX.aRef.PlcToNc.PositionCorrection");
    }),
        ProberGetPositionCorrectionX());

    // A move to where the axes stand talks to no axis.
    const uint64_t before = sim().requests();
    // Only the speed set goes out, which stays under 12 requests; a real XY move would need more.
    ASSERT_EQ(ProberMoveXYDouble(10.0, 20.0, 0), 1);
    EXPECT_LT(sim().requests() - before, 12u); // the speed set only

    // Parking: needle up, Z to 0, X/Y to the park position.
    ASSERT_EQ(ProberFastHome(), 1);
    EXPECT_DOUBLE_EQ(position(AxisId::X), 0.0);
    EXPECT_DOUBLE_EQ(position(AxisId::Y), 300.0);
    double actual[3] = { -1, -1, -1 };
    // ReadActualPosition fills three doubles as X, Y, Z: Y at the park position of 300 and Z at 0.
    EXPECT_EQ(ReadActualPosition(&actual), 1);
    EXPECT_EQ(actual[1], 300.0);
    EXPECT_EQ(actual[2], 0.0);
}

TEST_F(Motion, FiducialCorrectionReachesThePlc)
{
    home();
    ASSERT_EQ(setFiducials(
                  { { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { 112, 21 }, { 11, 121 } }),
        1);
    // With the worked set, the target (110, 20) maps to (112, 20 + 100/102) before it is written
    // to the PLC.
    ProberEnableFiducialOffsets(1);
    ASSERT_EQ(ProberMoveXYDouble(110.0, 20.0, 0), 1);
    EXPECT_NEAR(position(AxisId::X), 112.0, 1e-9);
    EXPECT_NEAR(position(AxisId::Y), 20 + 100.0 / 102, 1e-9);

    // With the probe offset on, it is taken off the corrected target.
    const ProberOffset probe { 1.5, -2.0 };
    ProberSetProbeOffset(&probe);
    ProberEnableProbeOffset(1);
    // The target (10, 120) maps to (10 + 100/101, 121). The probe offset is then subtracted: X
    // loses 1.5, and Y becomes 121 - (-2) = 123.
    ASSERT_EQ(ProberMoveXYDouble(10.0, 120.0, 0), 1);
    EXPECT_NEAR(position(AxisId::X), 10 + 100.0 / 101 - 1.5, 1e-9);
    EXPECT_NEAR(position(AxisId::Y), 123.0, 1e-9);
}

TEST_F(Motion, DegenerateFiducialsAreRefusedBeforeThePlc)
{
    home();
    // The second measured point level with the first board point in X: a zero span.
    EXPECT_EQ(
        setFiducials({ { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { 10, 21 }, { 11, 121 } }),
        0);
    ProberEnableFiducialOffsets(1);
    const double targetBefore
        = model([](MachineModel& m) { return m.doubleValue("xAxisX.fPositionMoveTo"); });
    EXPECT_EQ(ProberMoveXYDouble(50.0, 50.0, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_INVALID_PARAMETER_ERROR);
    EXPECT_EQ(model([](MachineModel& m) { return m.doubleValue("xAxisX.fPositionMoveTo"); }),
        targetBefore);
    // A target that is no number fares the same with mapping off.
    ProberEnableFiducialOffsets(0);
    // An infinite target is refused with the same code, and X stays at 0.5, where homing left it.
    EXPECT_EQ(ProberMoveXYDouble(std::numeric_limits<double>::infinity(), 5.0, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_INVALID_PARAMETER_ERROR);
    EXPECT_DOUBLE_EQ(position(AxisId::X), 0.5);
}

TEST_F(Motion, AxisErrorsResetOnceThenFail)
{
    struct Case {
        const char* what;
        AxisId axis;
        int injectedErrors;
        double x, y;
        int32_t expectCode, expectSubCode;
    };
    // An injection count of 1 raises one error, which the reset clears so the retry succeeds; -1
    // keeps failing. A failed retry is reported as PROBER_LIMIT_ERROR with SubCode 1 for X and 0
    // for Y, while the over-limit target fails with SubCode 1.
    const Case cases[] = {
        { "one X error: reset and retry", AxisId::X, 1, 30, 40, 0, 0 },
        { "X error again in the retry", AxisId::X, -1, 30, 40, PROBER_LIMIT_ERROR, 1 },
        { "Y error again in the retry", AxisId::Y, -1, 30, 40, PROBER_LIMIT_ERROR, 0 },
        { "beyond the X limit", AxisId::X, 0, 500, 40, PROBER_LIMIT_ERROR, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case homes first, because a failure leaves both axes in state 250.
        home();
        model([&c](MachineModel& m) { m.injectAxisError(c.axis, c.injectedErrors); });
        EXPECT_EQ(ProberMoveXYDouble(c.x, c.y, 0), c.expectCode == 0 ? 1 : 0);
        const ProberError e = collectError();
        EXPECT_EQ(e.Code, c.expectCode);
        EXPECT_EQ(e.RehomeFlag, 0);
        if (c.expectCode == 0) {
            EXPECT_DOUBLE_EQ(position(AxisId::X), c.x);
            EXPECT_DOUBLE_EQ(position(AxisId::Y), c.y);
        } else {
            EXPECT_EQ(e.SubCode, c.expectSubCode);
            EXPECT_EQ(state("xAxisX"), 250);
            EXPECT_EQ(state("xAxisY"), 250);
        }
        // The injection is cleared so the next case starts without it.
        model([&c](MachineModel& m) { m.injectAxisError(c.axis, 0); });
    }
}

TEST_F(Motion, MovesThatNeverFinishOrFindTheLidOpen)
{
    home();
    // A stalled X runs into the XY deadline and is reported as PROBER_XYMOVE_ERROR. The
    // single-axis move on axis 1 times out instead, with SubCode 1.
    model([](MachineModel& m) { m.stallAxis(AxisId::X, true); });
    EXPECT_EQ(ProberMoveXYDouble(30.0, 0.5, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_XYMOVE_ERROR);
    EXPECT_EQ(state("xAxisX"), 250);
    EXPECT_EQ(ProberMoveAbs(480, 1), 0); // single-axis X move
    ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_MOVEAXIS_TIMEOUT_ERROR);
    EXPECT_EQ(e.SubCode, 1);
    model([](MachineModel& m) { m.stallAxis(AxisId::X, false); });

    // A stalled Z times out with SubCode 2 and also asks for re-homing.
    model([](MachineModel& m) { m.stallAxis(AxisId::Z, true); });
    EXPECT_EQ(ProberMoveZ(500, 0, 0), 0);
    e = collectError();
    EXPECT_EQ(e.Code, PROBER_MOVEAXIS_TIMEOUT_ERROR);
    EXPECT_EQ(e.SubCode, 2);
    EXPECT_EQ(e.RehomeFlag, 1);
    model([](MachineModel& m) { m.stallAxis(AxisId::Z, false); });

    // With the lid open, both moves and the needle are refused. Homing then fails as well and
    // leaves RehomeFlag set.
    model([](MachineModel& m) { m.setLidOpen(true); });
    EXPECT_EQ(ProberMoveXYDouble(30.0, 30.0, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_LID_OR_STOP_ERROR);
    EXPECT_EQ(ProberProbeDown(1, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_LID_OR_STOP_ERROR);
    EXPECT_EQ(ProberHome(), 0);
    EXPECT_EQ(collectError().RehomeFlag, 1);
}

TEST_F(Motion, ZAxisErrorAfterItsResetShowsTheLimitBox)
{
    home();
    // The recorder captures the library's message boxes so the test can check what the operator
    // sees.
    ScopedRecordingMessages messages;
    model([](MachineModel& m) { m.injectAxisError(AxisId::Z, -1); });
    EXPECT_EQ(ProberMoveZ(100, 0, 0), 0);
    const ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_LIMIT_ERROR);
    EXPECT_EQ(e.SubCode, 2);
    EXPECT_EQ(e.RehomeFlag, 1);
    // A Z error that persists after its reset shows exactly one box, with its text and caption.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "LIMIT_ERROR: MoveZ");
    EXPECT_EQ(messages.shown()[0].caption, "Kinetrax.dll");
}

TEST_F(Motion, ZMovesWithMappingAndGateTouch)
{
    home();
    // Mapping on adds the fiducial Z offset; a negative target becomes 0.
    ProberSetFiducialZOffset(0, 150);
    ProberEnableFiducialOffsets(1);
    ASSERT_EQ(ProberMoveZ(100, 0, 0), 1);
    EXPECT_EQ(library().cachedZ, 250);
    EXPECT_NEAR(position(AxisId::Z), zStepsToPlc(250), 1e-9);
    ProberEnableFiducialOffsets(0);
    // With mapping off, a target of -40 is sent as 0.
    ASSERT_EQ(ProberMoveZ(-40, 0, 0), 1);
    EXPECT_EQ(library().cachedZ, 0);

    // Upward with gate touch asked: gate touch is never written.
    ASSERT_EQ(ProberMoveZ(300, 0, 0), 1);
    int gateWrites = 0;
    model([&gateWrites](MachineModel& m) {
        m.addWriteHook(
            "xAxisZ.bGateTouchEnable", [&gateWrites](MachineModel&, size_t) { ++gateWrites; });
    });
    ASSERT_EQ(ProberMoveZ(100, 1, 0), 1);
    EXPECT_EQ(gateWrites, 0);
    // Downward with gate touch: switched on and off again.
    ASSERT_EQ(ProberMoveZ(200, 1, 1), 1);
    EXPECT_EQ(gateWrites, 2);
    EXPECT_EQ(library().speeds.VelocityZ, 170.0); // the slow velocity was only for the move

    // Relative and absolute single-axis moves.
    const uint64_t before = sim().requests();
    // A relative move of zero sends no request at all. The -50 move then takes Z from 200 to 150.
    EXPECT_EQ(ProberMoveRel(0, 2), 1);
    EXPECT_EQ(sim().requests(), before);
    ASSERT_EQ(ProberMoveRel(-50, 2), 1);
    EXPECT_EQ(library().cachedZ, 150);
    ASSERT_EQ(ProberMoveRel(25, 1), 1); // X by 25 whole millimetres
    EXPECT_NEAR(position(AxisId::X), 440 + 25 - kIntegerOriginX, 1e-9); // from whole 440
    // Axis 3 is not accepted by the single-axis move and latches PROBER_INVALID_PARAMETER_ERROR.
    EXPECT_EQ(ProberMoveAbs(10, 3), 0);
    EXPECT_EQ(collectError().Code, PROBER_INVALID_PARAMETER_ERROR);
    ASSERT_EQ(ProberParkZ(), 1);
    EXPECT_EQ(library().cachedZ, 0);
}

TEST_F(Motion, TouchDownStopsAtTheBoard)
{
    home();
    ASSERT_EQ(ProberMoveXYDouble(60.0, 40.0, 0), 1);
    ASSERT_EQ(ProberTouchZ(1, 0, 0), 1) << collectError().Code;
    // The contact height is the board surface plus the needle stroke, in PLC millimetres.
    const double board = sim().settings().boardSurfaceZ + sim().settings().needleStroke;
    // The head stands within a few steps above where the lowered needle meets the board.
    EXPECT_NEAR(position(AxisId::Z), board, 4 * kMmPerStep);
    EXPECT_GE(position(AxisId::Z), board);
    // The cached step count is derived from where the head really stopped.
    EXPECT_EQ(library().cachedZ, plcZToSteps(position(AxisId::Z)));
    EXPECT_TRUE(model([](MachineModel& m) { return m.needleDown(); }));
    // The slow touch-down velocity is restored to 170 afterwards.
    EXPECT_EQ(library().speeds.VelocityZ, 170.0);

    // Raised by 100 steps afterwards.
    ASSERT_EQ(ProberParkZ(), 1);
    // A lift of -100 raises the head by 100 steps from the contact point, which lies a few steps
    // above the board. The tolerance covers both.
    ASSERT_EQ(ProberTouchZ(1, 0, -100), 1);
    EXPECT_NEAR(position(AxisId::Z), board + 103 * kMmPerStep, 2 * kMmPerStep);

    // No board on the bed: the needle goes all the way down without contact.
    ASSERT_EQ(ProberParkZ(), 1);
    // With no board, nothing stops the needle. Under a 3000 ms Z deadline, the failure reported is
    // PROBER_TOUCHZ_TIMEOUT_ERROR with re-homing asked.
    model([](MachineModel& m) { m.setBoardSurfaceZ(-std::numeric_limits<double>::infinity()); });
    library().deadlines.zMove = std::chrono::milliseconds(3000);
    EXPECT_EQ(ProberTouchZ(1, 0, 0), 0);
    const ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_TOUCHZ_TIMEOUT_ERROR);
    EXPECT_EQ(e.RehomeFlag, 1);
}

TEST_F(Motion, RotationAndItsInterlock)
{
    home();
    // A plain rotation of 90 reports that angle and latches no error.
    ASSERT_EQ(ProberRotate(90), 1);
    EXPECT_EQ(ProberGetActualAngle(), 90.0);
    EXPECT_EQ(collectError().Code, 0);

    // The interlock input, or the needle down, refuses the rotation: only the rotary velocity and
    // acceleration were written.
    model([](MachineModel& m) { m.setRotaryInterlock(true); });
    // The PLC target is captured so the test can show that the refused rotation never wrote it.
    const double target
        = model([](MachineModel& m) { return m.doubleValue("xAxisRotate.fPositionMoveTo"); });
    EXPECT_EQ(ProberRotate(-45), 0);
    EXPECT_EQ(model([](MachineModel& m) { return m.doubleValue("xAxisRotate.fPositionMoveTo"); }),
        target);
    model([](MachineModel& m) { m.setRotaryInterlock(false); });
    // With the needle lowered, the rotation is refused as well. After the needle is raised, the
    // angle is still 90.
    ASSERT_EQ(ProberProbeDown(1, 0), 1);
    EXPECT_EQ(ProberRotate(-45), 0);
    ASSERT_EQ(ProberProbeDown(0, 0), 1);
    EXPECT_EQ(ProberGetActualAngle(), 90.0);

    // An axis error twice: one reset, then code 8 latched while the export still returns 1.
    model([](MachineModel& m) { m.injectAxisError(AxisId::Rotate, -1); });
    // The export returns 1 even though a limit error with SubCode 2 is latched, so callers must
    // also check the error record.
    EXPECT_EQ(ProberRotate(0), 1);
    const ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_LIMIT_ERROR);
    EXPECT_EQ(e.SubCode, 2);
}

TEST_F(Motion, HomingFailures)
{
    struct Case {
        const char* what;
        void (*fault)(MachineModel&);
        int32_t expectCode;
    };
    const Case cases[] = {
        { "X answers with its error state",
            [](MachineModel& m) { m.injectAxisError(AxisId::X, 1); }, PROBER_LID_OR_STOP_ERROR },
        { "X and Y never get ready", [](MachineModel& m) { m.stallAxis(AxisId::Y, true); },
            PROBER_HOMEXY_TIMEOUT_ERROR },
    };
    // A short handshake deadline lets the Y stall case time out quickly.
    library().deadlines.handshake = std::chrono::milliseconds(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An X error during homing is reported as a lid or stop error. A stalled Y is reported as
        // the XY homing timeout. Both ask for re-homing.
        model(c.fault);
        const int32_t result = ProberHome();
        const ProberError e = collectError();
        EXPECT_EQ(result, c.expectCode == 0 ? 1 : 0);
        EXPECT_EQ(e.Code, c.expectCode);
        EXPECT_EQ(e.RehomeFlag, c.expectCode == 0 ? 0 : 1);
        // Only the stall needs undoing here; the single injected X error is used up by its case,
        // and homing then succeeds.
        model([](MachineModel& m) { m.stallAxis(AxisId::Y, false); });
    }
    home(); // with the faults gone
}

TEST_F(Motion, SlowMoveSpeedSets)
{
    home();
    std::vector<double> xVelocities;
    model([&xVelocities](MachineModel& m) {
        // The hook records every velocity written to X, so the expected list below gives the
        // writes across the three calls in order.
        m.addWriteHook("xAxisX.fVelocityMoveTo", [&xVelocities](MachineModel& mm, size_t) {
            xVelocities.push_back(mm.doubleValue("xAxisX.fVelocityMoveTo"));
        });
    });
    const MotorSpeedSettings& s = library().speeds;
    library().speeds.ParkPositionY = 1.5;
    ASSERT_EQ(ProberMoveXYDouble(1.0, 1.0, 1), 1);
    ASSERT_EQ(ProberParkXY(), 1); // still slow
    ASSERT_EQ(ProberMoveXYDouble(2.0, 2.0, 0), 1);
    EXPECT_EQ(xVelocities,
        (std::vector<double> {
            s.SlowMotionVelocity, s.VelocityTestX, s.SlowMotionVelocity, s.VelocityX }));
}

TEST_F(Motion, MachineCommandsOfTheSimulator)
{
    using sim::runControlCommand;
    // The control commands answer "ok" on success and text starting with "error:" otherwise, which
    // rfind(..., 0) == 0 tests as a prefix.
    EXPECT_EQ(runControlCommand(sim(), "lid open"), "ok");
    // With the lid open, the safety circuit reads as inactive.
    EXPECT_EQ(ProberIsSaftyCircuitActive(), 0);
    EXPECT_EQ(runControlCommand(sim(), "lid closed"), "ok");
    EXPECT_EQ(runControlCommand(sim(), "interlock on"), "ok");
    // With the interlock on, the rotation is refused.
    EXPECT_EQ(ProberRotate(10), 0);
    EXPECT_EQ(runControlCommand(sim(), "board none"), "ok");
    EXPECT_EQ(runControlCommand(sim(), "board -35.5"), "ok");
    EXPECT_EQ(sim().withModel([](MachineModel& m) { return m.settings().boardSurfaceZ; }), -35.5);
    EXPECT_EQ(runControlCommand(sim(), "fault Z errors -1"), "ok");
    EXPECT_EQ(runControlCommand(sim(), "fault X stall on"), "ok");
    EXPECT_TRUE(sim().withModel([](MachineModel& m) { return m.axis(AxisId::X).stalled; }));
    // An unknown axis letter and an unknown lid word are both rejected.
    EXPECT_EQ(runControlCommand(sim(), "fault Q stall on").rfind("error:", 0), 0u);
    EXPECT_EQ(runControlCommand(sim(), "lid ajar").rfind("error:", 0), 0u);
}

TEST_F(Motion, LatchedErrorStopsEveryMove)
{
    home();
    model([](MachineModel& m) { m.setLidOpen(true); });
    EXPECT_EQ(ProberProbeDown(1, 0), 0); // latches code 9
    model([](MachineModel& m) { m.setLidOpen(false); });
    // After the error is latched, every motion export returns 0 without sending a single request,
    // even though the lid is closed again.
    const uint64_t before = sim().requests();
    EXPECT_EQ(ProberMoveXYDouble(20, 20, 0), 0);
    EXPECT_EQ(ProberMoveZ(100, 1, 0), 0);
    EXPECT_EQ(ProberTouchZ(1, 0, 0), 0);
    EXPECT_EQ(ProberParkXY(), 0);
    EXPECT_EQ(ProberHome(), 0);
    EXPECT_EQ(sim().requests(), before);
    const ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_LID_OR_STOP_ERROR);
    EXPECT_EQ(e.RehomeFlag, 1);
}

// Opens the lid once, the first time `axis` passes `position` going down (towards lower values).
void openLidWhenPassing(MachineModel& m, AxisId axis, double position)
{
    // The hook is kept by value, so the fired flag lives behind a shared_ptr that the const lambda
    // can still change. Without it, the lid would reopen on every later tick below the position.
    auto fired = std::make_shared<bool>(false);
    m.addTickHook([axis, position, fired](MachineModel& mm, double) {
        if (!*fired && mm.axis(axis).position < position) {
            *fired = true;
            mm.setLidOpen(true);
        }
    });
}

TEST_F(Motion, AbortedZMoveIsParkedFromWhereItStopped)
{
    // Both exits from an aborted Z move are checked: parking Z, and fast homing.
    for (const bool fastHome : { false, true }) {
        SCOPED_TRACE(fastHome ? "fast home" : "park Z");
        home();
        // The lid opens as Z passes 3000 steps on its way to 8000, so the move stops partway down.
        model([](MachineModel& m) { openLidWhenPassing(m, AxisId::Z, zStepsToPlc(3000)); });
        EXPECT_EQ(ProberMoveZ(8000, 0, 0), 0);
        EXPECT_EQ(collectError().Code, PROBER_LID_OR_STOP_ERROR);
        model([](MachineModel& m) { m.setLidOpen(false); });
        // The cache holds where the head stopped, not where it came from.
        EXPECT_EQ(library().cachedZ, plcZToSteps(position(AxisId::Z)));
        EXPECT_GT(library().cachedZ, 2000);

        // Starting at 1e9, the value keeps the lowest Z seen at any X start. If X never starts, it
        // stays at 1e9 and the fast-home check fails.
        auto zWhenXYStarted = std::make_shared<double>(1e9);
        model([zWhenXYStarted](MachineModel& m) {
            m.addWriteHook("xAxisX.bStartMoveTo", [zWhenXYStarted](MachineModel& mm, size_t) {
                *zWhenXYStarted = std::min(*zWhenXYStarted, mm.axis(AxisId::Z).position);
            });
        });
        ASSERT_EQ(fastHome ? ProberFastHome() : ProberParkZ(), 1) << collectError().Code;
        EXPECT_NEAR(position(AxisId::Z), zStepsToPlc(0), 1e-9);
        if (fastHome) {
            // The lowest Z at any X start equals the Z park height, so the head had risen before
            // the gantry moved.
            EXPECT_NEAR(*zWhenXYStarted, zStepsToPlc(0), 1e-9); // lifted before any XY travel
        }
    }
}

TEST_F(Motion, AbortedXYMoveIsNotTakenForBeingThere)
{
    home();
    // The gantry is first moved to 150, so the next move heads down through 100.
    ASSERT_EQ(ProberMoveXYDouble(150.0, 10.0, 0), 1);
    model([](MachineModel& m) { openLidWhenPassing(m, AxisId::X, 100.0); });
    EXPECT_EQ(ProberMoveXYDouble(20.0, 10.0, 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_LID_OR_STOP_ERROR);
    model([](MachineModel& m) { m.setLidOpen(false); });
    const double stopped = position(AxisId::X);
    EXPECT_LT(stopped, 100.0);
    EXPECT_GT(stopped, 20.0);
    // The cache holds where X stopped, not the target of 20.
    EXPECT_DOUBLE_EQ(library().cachedX, stopped);
    // Back to where the move started: the gantry really goes there.
    ASSERT_EQ(ProberMoveXYDouble(150.0, 10.0, 0), 1) << collectError().Code;
    EXPECT_DOUBLE_EQ(position(AxisId::X), 150.0);
}

TEST_F(Motion, LongSlowMoveGetsTheTimeItNeeds)
{
    home();
    // 200 mm at the slow velocity of 5 mm/s: 40 s of machine time, far beyond the margin.
    ASSERT_EQ(ProberMoveXYDouble(200.5, 0.5, 1), 1) << collectError().Code;
    EXPECT_DOUBLE_EQ(position(AxisId::X), 200.5);
}

// The Motion fixture wrapped by test::WithRFHead; the RF touch-down tests run on it.
class RFHeadMotion : public test::WithRFHead<Motion>
{
};

TEST_F(RFHeadMotion, RFTouchDownStopsOnTheBoardWithTheContactInputAtZero)
{
    // The hook is added once and stays for all cases. It ORs the contact input on every tick, so
    // any single tick where the input was set fails the check.
    auto contactSeen = std::make_shared<bool>(false);
    model([contactSeen](MachineModel& m) {
        m.addTickHook([contactSeen](MachineModel& mm, double) {
            *contactSeen = *contactSeen || mm.boolValue(".bProberNadelEingang2");
        });
    });
    struct Case {
        const char* what;
        double surface; // the board's surface (PLC millimetres)
        int32_t lift;
        int32_t code;
    };
    const double noBoard = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { "on the board", -40.0, 0, 0 },
        { "on the board, then lifted", -40.0, -500, 0 },
        // Nothing stops the head: it goes its whole way down, and the touch-down fails.
        { "no board", noBoard, 0, PROBER_TOUCHZ_TIMEOUT_ERROR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home();
        model([&c](MachineModel& m) { m.setBoardSurfaceZ(c.surface); });
        // The expected position is the step count of a surface at -40. For example, a lift of -500
        // expects that count minus 500, within 2 steps.
        const int32_t onBoard = plcZToSteps(-40.0);
        EXPECT_EQ(ProberRFTouchZ(c.lift), c.code == 0 ? 1 : 0);
        const ProberError e = collectError();
        EXPECT_EQ(e.Code, c.code);
        EXPECT_EQ(e.RehomeFlag, c.code == 0 ? 0 : 1);
        EXPECT_FALSE(*contactSeen);
        EXPECT_FALSE(model([](MachineModel& m) { return m.boolValue("xAxisZ.bGateTouchEnable"); }));
        // The Z cache holds where the head is.
        EXPECT_EQ(library().cachedZ, plcZToSteps(position(AxisId::Z)));
        if (c.code == 0)
            EXPECT_NEAR(library().cachedZ, onBoard + c.lift, 2);
        else
            EXPECT_EQ(library().cachedZ, 10000);
        // Parking between cases gives each touch-down the same start.
        ASSERT_EQ(ProberParkZ(), 1) << collectError().Code;
    }
}

TEST_F(Motion, FailedTouchDownSwitchesGateTouchOff)
{
    struct Case {
        const char* what;
        int32_t (*move)();
    };
    const Case cases[] = {
        { "needle touch-down", [] { return ProberTouchZ(1, 0, 0); } },
        { "RF touch-down", [] { return ProberRFTouchZ(0); } },
        { "Z move under gate touch", [] { return ProberMoveZ(3000, 1, 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home();
        model([](MachineModel& m) { m.stallAxis(AxisId::Z, true); });
        // With Z stalled, each of the three moves times out and asks for re-homing, and gate touch
        // is left switched off.
        EXPECT_EQ(c.move(), 0);
        const ProberError e = collectError();
        EXPECT_EQ(e.Code, PROBER_MOVEAXIS_TIMEOUT_ERROR);
        EXPECT_EQ(e.RehomeFlag, 1);
        EXPECT_FALSE(model([](MachineModel& m) { return m.boolValue("xAxisZ.bGateTouchEnable"); }));
        model([](MachineModel& m) { m.stallAxis(AxisId::Z, false); });
        // The needle is raised so that the next case starts with it up.
        ProberProbeDown(0, 0);
    }
}

} // namespace
