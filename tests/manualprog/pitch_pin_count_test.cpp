// The pitch and pin-count tool: standard pitches, the pitch from the first and fourth pin, the
// live pin count and the walk back along the row, with joystick mode and timers off during every
// move.
#include "prober/recording_prober_port.h"

#include "database/settings.h"
#include "manualprog/pitch_pin_count.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ktv
{
namespace
{

    // Records what the tool asks of its window: timer state, total repaint pause in ms and close
    // requests.
    class CountingHost : public PitchToolHost
    {
    public:
        void setTimers(bool on) override { timersOn = on; }
        void switchCameraBack() override { }
        void repaintAndWait(int ms) override { waited += ms; }
        void closeWindow() override { ++closes; }
        bool timersOn = false;
        int waited = 0;
        int closes = 0;
    };

    // Notes joystick mode and timers at every move.
    class WatchingPort : public test::RecordingProberPort
    {
    public:
        explicit WatchingPort(const CountingHost& host)
            : host_(host)
        {
        }
        bool PRB_MoveXY(double x, double y) override
        {
            // Any move made while the timers or joystick mode are on is counted; every test
            // expects zero such moves.
            if (host_.timersOn || gJoystickMode != 0)
                ++movesWhileOn;
            ++moves;
            return RecordingProberPort::PRB_MoveXY(x, y);
        }
        int moves = 0;
        int movesWhileOn = 0;

    private:
        const CountingHost& host_;
    };

    TEST(StandardPitches, NearestEntry)
    {
        struct Row {
            double measured;
            double value;
            std::int16_t unit;
        };
        // Each row is a measured pitch in steps and the standard entry it should snap to. -158
        // snaps like 158, so the sign is ignored.
        for (const Row& r : std::vector<Row> { { 78, 80, 0 }, { 33, 31.495, 1 }, { 12, 25.196, 1 },
                 { -158, 160, 0 }, { 45.5, 40.944, 1 } }) {
            const StandardPitch p = PPC_Snap_StandardPitch(r.measured);
            EXPECT_EQ(p.Value, r.value) << r.measured;
            EXPECT_EQ(p.Unit, r.unit) << r.measured;
        }
    }

    class PitchTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gGlobalSettings = {};
            // At 1600 steps per inch, a pitch of 80 steps is 80 / 1600 = 0.050 inch, or 0.050 ×
            // 25.4 = 1.270 mm.
            gGlobalSettings.StepsPerInch = 1600;
            setProberPort(&port_);
        }
        void TearDown() override
        {
            setProberPort(nullptr);
            gGlobalSettings = {};
        }
        // The prober over (x, y) machine steps.
        void standAt(double x, double y)
        {
            // Positions are written in millimetres, so step counts are converted the way the tool
            // converts them.
            port_.position.X = PitchPinCount::toMillimetres(x);
            port_.position.Y = PitchPinCount::toMillimetres(y);
        }

        CountingHost host_;
        WatchingPort port_ { host_ };
    };

    TEST_F(PitchTool, TwentyPinRowAlongX)
    {
        PitchPinCount tool(host_);
        tool.load();
        EXPECT_EQ(tool.instruction(), "Move Crosshair to 1st Pin");
        EXPECT_TRUE(host_.timersOn);
        EXPECT_FALSE(tool.setPitchEnabled());
        // Pin 1 at X 1000 and pin 4 at X 1240 span three pitches: 240 / 3 = 80 steps along X and 0
        // along Y.
        standAt(1000, 500);
        tool.start();
        EXPECT_EQ(tool.instruction(), "Move Crosshair to 4th Pin");
        standAt(1240, 500);
        tool.setPitch();
        EXPECT_NEAR(tool.pitchX(), 80, 1e-9);
        EXPECT_NEAR(tool.pitchY(), 0, 1e-9);
        EXPECT_NEAR(tool.pitchDiagonal(), 80, 1e-9);
        EXPECT_EQ(tool.pitchUnit(), PitchUnit::Inches);
        EXPECT_EQ(tool.pitchText(), "0.050");
        EXPECT_EQ(tool.instruction(), "Move Crosshair to Last Pin");
        tool.setPitchUnit(PitchUnit::Millimetres);
        EXPECT_EQ(tool.pitchText(), "1.270");

        // Pin 20 lies 19 pitches past pin 1: 1000 + 19 × 80 = 2520. One status tick turns that
        // into a count of 20.
        standAt(1000 + 19 * 80, 500);
        tool.statusTick({});
        EXPECT_EQ(tool.pinsText(), "20");
        // Only the moves `verify` makes are kept for the search below.
        port_.calls.clear();
        // Verify walks from pin 20 back to pin 1, which takes 20 moves and 19 pauses of 250 ms.
        // The count is shown as it goes and ends at 1. Timers and joystick mode are off during
        // each move and turned back on afterwards.
        tool.verify();
        EXPECT_EQ(port_.moves, 20);
        EXPECT_EQ(port_.movesWhileOn, 0);
        EXPECT_EQ(tool.pinsText(), "1");
        EXPECT_EQ(host_.waited, 19 * 250);
        // The walk ends on the first pin.
        std::ostringstream last;
        last << "PRB_MoveXY(" << PitchPinCount::toMillimetres(1000) << ","
             << PitchPinCount::toMillimetres(500) << ")";
        std::string lastMove;
        for (const std::string& call : port_.calls)
            if (call.rfind("PRB_MoveXY", 0) == 0)
                lastMove = call;
        EXPECT_EQ(lastMove, last.str());
        EXPECT_TRUE(host_.timersOn);
        EXPECT_EQ(gJoystickMode, 1);
        tool.unload();
        EXPECT_EQ(gJoystickMode, 0);
    }

    TEST_F(PitchTool, EmptyCountAndJoystickButtons)
    {
        PitchPinCount tool(host_);
        tool.load();
        standAt(300, 300);
        // Before `start` there is no first pin or pitch to count from, so the count stays empty
        // and `verify` makes a single move.
        tool.statusTick({});
        EXPECT_EQ(tool.pinsText(), "");
        tool.verify();
        EXPECT_EQ(port_.moves, 1);
        // The joystick's Set Pitch at step 1 measures from the cleared first pin.
        port_.joystickButtons = 4;
        // Button value 4 acts as Set Pitch and advances to step 3.
        tool.joystickTick();
        EXPECT_EQ(tool.step(), 3);
        EXPECT_NEAR(tool.pitchX(), 80, 1e-9);
        // Button value 8 acts as Start. It records the current X of 300 as the first pin and goes
        // back to step 2, leaving the measured pitch as it was.
        port_.joystickButtons = 8;
        tool.joystickTick();
        EXPECT_EQ(tool.step(), 2);
        EXPECT_NEAR(tool.firstPinX(), 300, 1e-9);
        EXPECT_NEAR(tool.pitchX(), 80, 1e-9);
        // When joystick service fails, the tool asks its host to close the window.
        port_.results["PRB_ServiceJoystick"] = false;
        tool.joystickTick();
        EXPECT_EQ(host_.closes, 1);
        EXPECT_EQ(port_.movesWhileOn, 0);
    }

} // namespace
} // namespace ktv
