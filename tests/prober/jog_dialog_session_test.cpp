// The opening and closing the calibration and safe fly height dialogs share, over a motion library
// that records its calls and cameras that write into the same record.
#include "prober/jog_dialog_session.h"

#include "platform/compat/operator_messages.h"
#include "prober/fake_motion.h"
#include "prober/prober_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // Both camera switches write into the same record as the motion library's calls, so a check
    // can see where a camera change falls among the motion calls.
    class RecordedCameras : public CameraSwitch
    {
    public:
        void switchCameraFront() override { test::FakeMotion::calls.push_back("front camera"); }
        void switchCameraBack() override { test::FakeMotion::calls.push_back("back camera"); }
    };

    // The calls that speak of the mapping, the probe offset, the joystick, the position, homing,
    // the cameras and the dialog, in their order.
    std::vector<std::string> sequence()
    {
        // Built once; any recorded call not in this set is dropped, so the expected sequences hold
        // whatever else the session asks of the motion library.
        static const std::set<std::string> kept = { "ProberFiducialOffsetsEnabled",
            "ProberEnableFiducialOffsets(0)", "ProberEnableFiducialOffsets(1)",
            "ProberEnableProbeOffset(0)", "ProberEnableProbeOffset(1)", "ProberSetJoystickMode(0)",
            "ProberSetJoystickMode(1)", "ProberGetPosition", "ProberHome", "front camera",
            "back camera", "dialog", "dialog closes" };
        std::vector<std::string> seen;
        // copy_if keeps the record's order, which is what the tests compare.
        std::copy_if(test::FakeMotion::calls.begin(), test::FakeMotion::calls.end(),
            std::back_inserter(seen),
            [](const std::string& call) { return kept.count(call) != 0; });
        return seen;
    }

    class JogDialogSessionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The listener writes into the shared record too, so the point at which the dialog
            // closes is checked against the motion calls around it.
            session_.setCloseListener([] { test::FakeMotion::calls.push_back("dialog closes"); });
        }
        void TearDown() override
        {
            // The session leaves these globals set during a test; clearing them keeps each test
            // starting from zero.
            gJoystickMode = 0;
            gBusyJoystick = 0;
            gProbeOffsetEnabled = 0;
        }

        test::FakeMotionScope motion_;
        ScopedRecordingMessages messages_;
        RecordedCameras cameras_;
        std::vector<bool> timers_;
        // Members are built in declaration order, so cameras_ and timers_ exist before the session
        // that takes them is built. Each timer switch is recorded as true or false.
        JogDialogSession session_ { cameras_, [this](bool on) { timers_.push_back(on); } };
    };

    TEST_F(JogDialogSessionTest, NeedleAndCameraGoAndComeBackInOrderAndTheMappingAsFound)
    {
        // Loading reads the mapping, switches it off, turns to the back camera and turns the
        // joystick on; closing later puts the mapping back with ProberEnableFiducialOffsets(1), as
        // that first read found it.
        session_.load(MappingWhileOpen::Off);
        EXPECT_EQ(session_.step(), 1);
        session_.operatorCentresCamera();
        EXPECT_EQ(gJoystickMode, 1);
        session_.jogPanel().stop();
        const CameraPoint camera = session_.needleToCamera();
        EXPECT_EQ(gProbeOffsetEnabled, 1);
        EXPECT_DOUBLE_EQ(camera.x, 0);
        session_.cameraBack();
        session_.close();
        EXPECT_TRUE(session_.closed());
        EXPECT_EQ(session_.step(), 0);
        EXPECT_EQ(sequence(),
            (std::vector<std::string> { "ProberFiducialOffsetsEnabled",
                "ProberEnableFiducialOffsets(0)", "back camera", "ProberSetJoystickMode(1)",
                "ProberSetJoystickMode(0)", "front camera", "ProberGetPosition",
                "ProberEnableProbeOffset(1)", "ProberEnableProbeOffset(0)", "back camera",
                "dialog closes", "ProberSetJoystickMode(0)", "ProberEnableFiducialOffsets(1)" }));
        // The timer is switched on once, at loading, and off twice by the end of the session.
        EXPECT_EQ(timers_, (std::vector<bool> { true, false, false }));
        EXPECT_EQ(gProbeOffsetEnabled, 0);
        EXPECT_TRUE(messages_.shown().empty());
    }

    TEST_F(JogDialogSessionTest, ClosesOnceAndPutsBackOnlyWhatItChanged)
    {
        // Each case gives the mapping mode, what the first mapping read returns, and the calls
        // expected from closing alone.
        struct Case {
            MappingWhileOpen mapping;
            bool mappingOnAtFirst;
            std::vector<std::string> closing;
        };
        // With Off and the mapping found off, closing still writes it off; with AsFound, closing
        // makes no mapping call.
        const Case cases[] = {
            { MappingWhileOpen::Off, false,
                { "dialog closes", "ProberSetJoystickMode(0)", "ProberEnableFiducialOffsets(0)" } },
            { MappingWhileOpen::AsFound, true, { "dialog closes", "ProberSetJoystickMode(0)" } },
        };
        for (const Case& c : cases) {
            test::FakeMotion::results["ProberFiducialOffsetsEnabled"] = c.mappingOnAtFirst ? 1 : 0;
            session_.load(c.mapping);
            session_.operatorCentresCamera();
            // Cleared here so that only the calls made by closing are compared.
            test::FakeMotion::calls.clear();
            session_.close();
            // A second close, and the window's own unload after it, change nothing.
            session_.close();
            session_.unload();
            // The sequence must equal the closing list exactly, so the second close and the unload
            // add no call.
            EXPECT_EQ(sequence(), c.closing) << c.mappingOnAtFirst;
        }
        // Loading again opens anew.
        test::FakeMotion::calls.clear();
        // After a plain load, closing makes no mapping call.
        session_.load();
        EXPECT_FALSE(session_.closed());
        session_.close();
        EXPECT_EQ(
            sequence(), (std::vector<std::string> { "dialog closes", "ProberSetJoystickMode(0)" }));
    }

    TEST_F(JogDialogSessionTest, OpensOnlyOnceTheSafetyCircuitIsReady)
    {
        struct Case {
            bool circuitOff;
            int resetResult;
            bool homeFirst;
            std::vector<std::string> seen;
        };
        // A failed reset (result 0) gives neither homing nor the dialog. When the circuit is not
        // off, homing comes before the dialog only if asked for.
        const Case cases[] = {
            { false, 1, true, { "ProberHome", "dialog" } },
            { false, 1, false, { "dialog" } },
            { true, 1, true, { "ProberHome", "dialog" } },
            { true, 0, true, {} },
            { true, 0, false, {} },
        };
        for (const Case& c : cases) {
            test::FakeMotion::calls.clear();
            test::FakeMotion::inputs = c.circuitOff ? 0x800 : 0;
            test::FakeMotion::results["ProberResetSafetyCircuit"] = c.resetResult;
            messages_.clear();
            openWhenSafetyCircuitReady(
                c.homeFirst, [] { test::FakeMotion::calls.push_back("dialog"); });
            EXPECT_EQ(sequence(), c.seen) << c.circuitOff << c.resetResult << c.homeFirst;
            // A message is shown exactly in the cases whose reset result is 0.
            EXPECT_EQ(messages_.shown().empty(), c.resetResult != 0);
        }
    }

} // namespace
} // namespace ktv
