// The prober wrappers over a recording stand-in of the motion library: the report of the latched
// error, the table-area check, the busy flag of homing, flags and lamps.
#include "prober/fake_motion.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_state.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    using test::FakeMotion;
    using Calls = std::vector<std::string>;

    // Fixture shared by the wrapper and start-up tests. gtest builds a new fixture object for each
    // test, so the motion scope and the recording messages last exactly one test. The prober
    // globals outlive tests, so they are set by hand in SetUp.
    class ProberWrappers : public ::testing::Test
    {
    protected:
        // Puts the prober globals at the values the expectations below rely on. A global that a
        // test changes and that is not reset here must be put back by that test, as the homing
        // test does with gBusyAligning.
        void SetUp() override
        {
            gGlobalSettings = {};
            // Table limits in thou; the table-area test derives its upper boundary from this same
            // 17250.
            gCfgTableMaxX = 17250;
            gCfgTableMaxY = 11500;
            // Lamps mounted, so error reports blink ProberSetErrorLight; the lamp-less case is
            // tried by setting this to 0.
            gCfgStatusLightsMounted = 1;
            // Probe offset off, so the table check compares the raw target.
            gProbeOffsetEnabled = 0;
            // No other busy source, so a finished operation ends with ProberShowTesting(0).
            gBusyTesting = gBusyJoystick = 0;
            gProberTrackCursor = 0;
            // Slow motion off, which shows up as the 0 in ProberMoveXYDouble(0).
            gSlowMotionMode = gSlowMotionTest = 0;
        }
        // Settings emptied again so values set into them do not reach the next test.
        void TearDown() override { gGlobalSettings = {}; }

        test::FakeMotionScope motion_;
        ScopedRecordingMessages messages_;
    };

    // Walks every library code from 0 to 23, plus -1. Each known nonzero code gives one OK box
    // with an empty caption. Codes 9 and 13 add the safety questions and an exclamation icon,
    // while 0, 15, 23 and -1 show nothing. The lamp still blinks for every nonzero code, whether a
    // message is shown or not.
    TEST_F(ProberWrappers, EachLibraryErrorCodeHasItsMessageIconAndLamp)
    {
        // Lines of a message are separated by carriage returns; the error name then follows in
        // brackets.
        const std::string safety = "Is the Prober Connected ?\rIs the Prober Powered Up ?\r";
        struct Case {
            int32_t code;
            std::string text; // empty: no message
            // Defaults to no icon, which is the case for every plain message.
            MsgIcon icon = MsgIcon::None;
        };
        const Case cases[] = {
            { 0, "" },
            { 1, "Prober Error SET_DEVICE_ERROR" },
            { 2, "Prober Error OS_LOAD_ERROR" },
            { 3, "Prober Error OS_NOT_LOADED_ERROR" },
            { 4, "Prober Error TIMEOUT_ERROR" },
            { 5, "Prober Error INVALID_PARAMETER_ERROR" },
            { 6, "Prober Error FINE_HOME_ERROR" },
            { 7, "Prober Error PROBE_ERROR" },
            { 8, "Prober Error LIMIT_ERROR" },
            { 9, safety + "[Prober Error LID_OR_STOP_ERROR]", MsgIcon::Exclamation },
            { 10, "Prober Error ZTOUCH_ERROR" },
            { 11, "Prober Error ZTOUCH_PROBE_ERROR" },
            { 12, "Prober Error SERVICE_JOYSTICK_ERROR" },
            { 13, safety + "[Prober Error RESET_SAFETY_ERROR]", MsgIcon::Exclamation },
            { 14, "Prober Error MOVEAXIS_TIMEOUT_ERROR" },
            { 15, "" },
            { 16, "Prober Error HOMEZ_TIMEOUT_ERROR" },
            { 17, "Prober Error HOMEXY_TIMEOUT_ERROR" },
            { 18, "Prober Error PORT_TIMEOUT_ERROR" },
            { 19, "Prober Error NVRAM_TIMEOUT_ERROR" },
            { 20, "Prober Error TOUCHZ_TIMEOUT_ERROR" },
            { 21, "Prober Error HOMES_TIMEOUT_ERROR" },
            { 22, "Prober Error FAILED_PROBE_CAL_ERROR" },
            { 23, "" },
            { -1, "" },
        };
        for (const Case& c : cases) {
            // Names the code in any failure, since all cases share one test.
            SCOPED_TRACE(c.code);
            // The fake's call log and the captured messages accumulate, so each case starts from
            // empty.
            FakeMotion::calls.clear();
            messages_.clear();
            // Only the code field varies; the other three fields stay zero.
            FakeMotion::latched = ProberError { c.code, 0, 0, 0 };
            PRB_ReportLastError();
            if (c.text.empty()) {
                EXPECT_TRUE(messages_.shown().empty());
            } else {
                ASSERT_EQ(messages_.shown().size(), 1u);
                EXPECT_EQ(messages_.shown()[0].text, c.text);
                EXPECT_EQ(messages_.shown()[0].icon, c.icon);
                EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::OK);
                EXPECT_EQ(messages_.shown()[0].caption, "");
            }
            // A nonzero code, -1 included, blinks the error lamp on then off; code 0 only switches
            // it off.
            const Calls lamp = c.code != 0
                ? Calls { "ProberGetLastError", "ProberSetErrorLight(1)", "ProberSetErrorLight(0)" }
                : Calls { "ProberGetLastError", "ProberSetErrorLight(0)" };
            EXPECT_EQ(FakeMotion::calls, lamp);
        }
    }

    // A failed move reports the latched error once and clears the record. With this record it ends
    // with ProberConfigure after the lamp blink. With lamps not mounted and the record's other
    // fields zero, only the move and the error query are made.
    TEST_F(ProberWrappers, FailedCallReportsOnceClearsTheRecordAndReconfiguresOnRehome)
    {
        // A named result of 0 makes the fake fail that call, so the wrapper returns false.
        FakeMotion::results["ProberMoveZ"] = 0;
        FakeMotion::latched = ProberError { PROBER_LIMIT_ERROR, 3, 0, 1 };
        EXPECT_FALSE(PRB_MoveZ(-500, -1));
        EXPECT_EQ(messages_.texts(), Calls { "Prober Error LIMIT_ERROR" });
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberMoveZ(-500)", "ProberGetLastError", "ProberSetErrorLight(1)",
                "ProberSetErrorLight(0)", "ProberConfigure" }));
        // The error query leaves the fake's record cleared, so the same error is not reported a
        // second time.
        EXPECT_EQ(FakeMotion::latched.Code, 0);

        // Without status lights the lamp is left alone.
        gCfgStatusLightsMounted = 0;
        FakeMotion::calls.clear();
        FakeMotion::latched = ProberError { PROBER_XYMOVE_ERROR, 0, 0, 0 };
        // No message is checked here; the expected calls contain neither a lamp call nor
        // ProberConfigure.
        EXPECT_FALSE(PRB_MoveZ(0, -1));
        EXPECT_EQ(FakeMotion::calls, (Calls { "ProberMoveZ(0)", "ProberGetLastError" }));
    }

    // The limits are exclusive at both ends: an x at the table maximum or at 0 is refused with an
    // exclamation message and no library call. A target 0.001 mm inside the limit passes. With the
    // probe offset on, the check applies to the target less the calibration offset.
    TEST_F(ProberWrappers, TableAreaLimitsAreExclusiveAndTestedWithoutTheProbeOffset)
    {
        // PRB_MoveXY takes millimetres while the table limits are in thou, hence the conversion.
        const double maxX = 17250 * kMillimetresPerThou;
        EXPECT_FALSE(PRB_MoveXY(maxX, 100));
        EXPECT_FALSE(PRB_MoveXY(0, 100));
        ASSERT_EQ(messages_.shown().size(), 2u);
        EXPECT_EQ(messages_.shown()[0].text,
            "Prober trying to Move outside Table Area.  Please ensure data is inside Table "
            "Area before continuing.");
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
        // The library was not asked, nor its error record touched.
        EXPECT_TRUE(FakeMotion::calls.empty());

        // Slow motion is passed through as the argument of ProberMoveXYDouble.
        gSlowMotionMode = 1;
        EXPECT_TRUE(PRB_MoveXY(maxX - 0.001, 100));
        EXPECT_EQ(FakeMotion::calls, Calls { "ProberMoveXYDouble(1)" });

        // With the probe offset on the limits apply to the target less the calibration offset; the
        // move itself gets the target unchanged.
        gCfgCalibrationX = 100;
        gCfgCalibrationY = 50;
        PRB_EnableProbeOffset(1);
        messages_.clear();
        // Worked numbers: x less the 100-thou calibration is maxX − 0.001 mm, just inside the
        // upper limit. y less 50 thou is 0.001 mm, just above the lower limit.
        const double x = maxX + 100 * kMillimetresPerThou - 0.001;
        const double y = 50 * kMillimetresPerThou + 0.001;
        EXPECT_TRUE(PRB_MoveXY(x, y));
        EXPECT_EQ(FakeMotion::lastX, x);
        EXPECT_EQ(FakeMotion::lastY, y);
        // Here y less the offset is exactly 0, which is on the excluded lower edge, so one message
        // is shown.
        EXPECT_FALSE(PRB_MoveXY(x, 50 * kMillimetresPerThou));
        EXPECT_EQ(messages_.shown().size(), 1u);
    }

    // Homing turns the testing lamp on before the library call and off after it. This holds even
    // when the call fails and the error is reported in between, and the busy flag ends at 0.
    TEST_F(ProberWrappers, HomingLightsTheTestingLampAndClearsItAlsoOnFailure)
    {
        // The test latches no record itself; the timeout message comes from what the fake reports
        // on its own.
        FakeMotion::results["ProberHome"] = 0;
        EXPECT_FALSE(PRB_Home());
        EXPECT_EQ(gBusyTesting, 0);
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberHome", "ProberGetLastError",
                "ProberSetErrorLight(1)", "ProberSetErrorLight(0)", "ProberShowTesting(0)" }));
        EXPECT_EQ(messages_.texts(), Calls { "Prober Error TIMEOUT_ERROR" });

        // Another source keeps the lamp on after the park.
        FakeMotion::calls.clear();
        // Another busy source keeps the lamp lit, so the park ends with ProberShowTesting(1). The
        // fixture does not reset this flag, so it goes back to 0 right after the call.
        gBusyAligning = -1;
        EXPECT_TRUE(PRB_ParkXY());
        gBusyAligning = 0;
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberParkXY", "ProberShowTesting(1)" }));
    }

    // The busy flag follows the requested mode even when the library call fails, and turning the
    // testing lamp on comes first.
    TEST_F(ProberWrappers, JoystickModeSetsItsBusyFlagWhateverTheResult)
    {
        FakeMotion::results["ProberSetJoystickMode"] = 0;
        EXPECT_FALSE(PRB_SetJoystickMode(1));
        EXPECT_EQ(gBusyJoystick, -1);
        EXPECT_EQ(FakeMotion::calls.front(), "ProberShowTesting(1)");
        PRB_SetJoystickMode(0);
        EXPECT_EQ(gBusyJoystick, 0);
    }

    // A failed reset shows nothing yet still collects and clears the latched record. While the
    // inputs are clear, the check passes and leaves the alignment flag alone. With bit 11 of the
    // inputs set and the reset failing, it shows a critical message and marks the board not
    // aligned. Once the reset succeeds, the check passes but still marks the board not aligned.
    TEST_F(ProberWrappers, SafetyResetFailsQuietlyAndTheCheckAsksForAlignment)
    {
        FakeMotion::results["ProberResetSafetyCircuit"] = 0;
        FakeMotion::latched = ProberError { PROBER_RESET_SAFETY_ERROR, 0, 0, 0 };
        EXPECT_FALSE(PRB_ResetSafetyCircuit());
        EXPECT_TRUE(messages_.shown().empty());
        EXPECT_EQ(FakeMotion::latched.Code, 0);

        gBoardNotAligned = 0;
        EXPECT_TRUE(PRB_CheckSafetyCircuit()); // circuit on: nothing to do
        EXPECT_EQ(gBoardNotAligned, 0);

        FakeMotion::inputs = 0x800;
        EXPECT_FALSE(PRB_CheckSafetyCircuit());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text,
            "Prober - Unable to Cycle Power.\rIs Lid fully closed ?\rPush and release 'Stop' "
            "switch on Prober to Reset.");
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(gBoardNotAligned, -1);

        gBoardNotAligned = 0;
        // With no forced results the reset call succeeds again, while the inputs still hold bit
        // 11.
        FakeMotion::results.clear();
        EXPECT_TRUE(PRB_CheckSafetyCircuit());
        EXPECT_EQ(gBoardNotAligned, -1);
    }

    // Z is parked before the XY move, and the cursor position given in thou arrives in
    // millimetres.
    TEST_F(ProberWrappers, FollowingTheCursorParksZAndMovesOverIt)
    {
        PRB_FollowCursor(1000, 2000);
        EXPECT_EQ(FakeMotion::calls, (Calls { "ProberParkZ", "ProberMoveXYDouble(0)" }));
        EXPECT_DOUBLE_EQ(FakeMotion::lastX, 1000 * kMillimetresPerThou);
        EXPECT_DOUBLE_EQ(FakeMotion::lastY, 2000 * kMillimetresPerThou);
    }

    // With the fake's default answers, each of these wrappers returns by its own convention,
    // pinned here. The laser setter gives false though its state reads true, and the LED ring
    // gives the integer 1. A failed tune empties the text and shows nothing, yet still queries and
    // clears the latched error.
    TEST_F(ProberWrappers, ResultConventionsOfTheSpecialWrappers)
    {
        EXPECT_FALSE(PRB_SetLaserPointer(1));
        EXPECT_TRUE(PRB_GetLaserPointerState());
        EXPECT_FALSE(PRB_IsHoodClosed());
        EXPECT_EQ(PRB_SwitchLedRingOnOff(1, 1), 1);

        std::string text = "old";
        // The old text is replaced wholly by the fake's bytes, as they are.
        EXPECT_TRUE(PRB_ReadBarcode(text));
        EXPECT_EQ(text, "A\xE9Z");
        FakeMotion::results["ProberTuneBarcode"] = 0;
        EXPECT_FALSE(PRB_TuneBarcode(text));
        EXPECT_EQ(text, "");
        EXPECT_TRUE(messages_.shown().empty());
        // The reader's latched error is collected, so the next move does not fail on it.
        EXPECT_EQ(FakeMotion::latched.Code, 0);
        EXPECT_EQ(FakeMotion::calls.back(), "ProberGetLastError");

        // "Offsets off" shows nothing unless an error is pending.
        FakeMotion::results["ProberFiducialOffsetsEnabled"] = 0;
        FakeMotion::latched = {};
        FakeMotion::calls.clear();
        EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
        EXPECT_TRUE(messages_.shown().empty());
    }

    // Only a flag of exactly 1 sets a bit. Encoding (1, -1, 1, 1) gives 11, which is bits 0, 1 and
    // 3; the -1 in second place adds nothing. A lone second flag of 1 gives bit 2, which is 4.
    // Decoding 11 writes 1 to the three flags that are present and leaves the second output at its
    // prior 7.
    TEST(ProberFlags, EncodeDecodeAndBits)
    {
        std::int16_t r = 0;
        PRB_EncodeFlags4(r, 1, -1, 1, 1);
        EXPECT_EQ(r, 11);
        PRB_EncodeFlags4(r, 0, 1, 0, 0);
        EXPECT_EQ(r, 4);
        std::int16_t o1 = 0, o2 = 7, o3 = 0, o4 = 0;
        PRB_DecodeFlags4(11, o1, o2, o3, o4);
        EXPECT_EQ(o1, 1);
        EXPECT_EQ(o2, 7);
        EXPECT_EQ(o3, 1);
        EXPECT_EQ(o4, 1);
        // 0x800 is bit 11; 0x7FF holds bits 0 to 10 only.
        EXPECT_TRUE(PRB_IsBitSet(0x800, 11));
        EXPECT_FALSE(PRB_IsBitSet(0x7FF, 11));
        EXPECT_DOUBLE_EQ(PRB_MmToMils(PRB_MilsToMm(123.0)), 123.0);
    }

    // Each lamp has a pair of pictures, labelled and plain: green 1 and 4, orange 2 and 5, red 3
    // and 6. From a picture of its own pair, the first lit lamp toggles to the other picture. From
    // another pair, orange and red start labelled, while green from 0 starts plain. With green and
    // orange both lit, green wins.
    TEST(TrafficLight, BlinksTheFirstLampOnBetweenLabelledAndPlain)
    {
        const ProberTrafficLight green { 1, 0, 0 }, orange { 0, 1, 0 }, red { 0, 0, 1 },
            both { 1, 1, 0 }, none { 0, 0, 0 };
        // Green from an empty panel: plain, labelled, plain.
        EXPECT_EQ(nextTrafficLightPicture(0, green), 4);
        EXPECT_EQ(nextTrafficLightPicture(4, green), 1);
        EXPECT_EQ(nextTrafficLightPicture(1, green), 4);
        EXPECT_EQ(nextTrafficLightPicture(4, both), 1);
        // Orange and red start labelled.
        EXPECT_EQ(nextTrafficLightPicture(4, orange), 2);
        EXPECT_EQ(nextTrafficLightPicture(2, orange), 5);
        EXPECT_EQ(nextTrafficLightPicture(5, red), 3);
        EXPECT_EQ(nextTrafficLightPicture(3, red), 6);
        // No lamp can be read: the error state, blinking like red.
        EXPECT_EQ(nextTrafficLightPicture(4, none), 3);
        EXPECT_EQ(nextTrafficLightPicture(3, none), 6);
    }

    // The same fixture under its own name, grouping the start-up tests.
    class ProberStartUp : public ProberWrappers
    {
    };

    // Start-up loads the operating system, configures, and passes both offsets. It then homes and
    // fast-homes, each inside its own testing-lamp pair, and zeroes the joystick mode and
    // probe-down flags. The probe offset is converted from thou; the adjustment offset arrives
    // unconverted.
    TEST_F(ProberStartUp, HomesThenFastHomesAndPassesTheOffsets)
    {
        gCfgCalibrationX = 100;
        gCfgCalibrationY = 1060;
        gCfgAdjustmentX = 0.1;
        gJoystickMode = gProbeDown = 5;
        MDI_Prober_Initialise();
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberLoadOperatingSystem", "ProberConfigure", "ProberSetProbeOffset",
                "ProberSetAdjustmentOffset", "ProberShowTesting(1)", "ProberHome",
                "ProberShowTesting(0)", "ProberShowTesting(1)", "ProberFastHome",
                "ProberShowTesting(0)" }));
        EXPECT_EQ(gJoystickMode, 0);
        EXPECT_EQ(gProbeDown, 0);
        EXPECT_DOUBLE_EQ(FakeMotion::probeOffset.X, 100 * kMillimetresPerThou);
        EXPECT_DOUBLE_EQ(FakeMotion::probeOffset.Y, 1060 * kMillimetresPerThou);
        EXPECT_NEAR(FakeMotion::adjustmentOffset.X, 0.1, 1e-12);
    }

    // A failed load does not stop configuration, and a failed home skips fast home. Each failed
    // step shows its own message, so there are two here.
    TEST_F(ProberStartUp, FailedStepsEachReportAndAFailedHomeSkipsFastHome)
    {
        FakeMotion::results["ProberLoadOperatingSystem"] = 0;
        FakeMotion::results["ProberHome"] = 0;
        MDI_Prober_Initialise();
        const Calls& calls = FakeMotion::calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "ProberConfigure"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "ProberHome"), calls.end());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "ProberFastHome"), calls.end());
        EXPECT_EQ(messages_.shown().size(), 2u);
    }

    // A failed Z park is reported, but the sequence goes on to park XY and fast home. The testing
    // lamp ends off and the busy flag ends at 0.
    TEST_F(ProberStartUp, FastHomeParksZThenXYThenFastHomes)
    {
        FakeMotion::results["ProberParkZ"] = 0;
        MDI_Prober_FastHome();
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberParkZ", "ProberGetLastError",
                "ProberSetErrorLight(1)", "ProberSetErrorLight(0)", "ProberShowTesting(1)",
                "ProberParkXY", "ProberShowTesting(0)", "ProberShowTesting(1)", "ProberFastHome",
                "ProberShowTesting(0)", "ProberShowTesting(0)" }));
        EXPECT_EQ(gBusyTesting, 0);
    }

    // The toggle reads the fake's real laser output, not gLaserPointerOn. With the output on and
    // the flag at 0, the first toggle turns the laser off. The second toggle turns it on and sets
    // the flag to -1.
    TEST_F(ProberStartUp, LaserToggleFollowsTheRealOutput)
    {
        FakeMotion::laserOn = 1;
        gLaserPointerOn = 0;
        MDI_ToggleLaserPointer();
        EXPECT_EQ(FakeMotion::laserOn, 0);
        EXPECT_EQ(gLaserPointerOn, 0);
        MDI_ToggleLaserPointer();
        EXPECT_EQ(FakeMotion::laserOn, 1);
        EXPECT_EQ(gLaserPointerOn, -1);
    }

} // namespace
} // namespace ktv
