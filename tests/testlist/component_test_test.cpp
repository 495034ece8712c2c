/*
 * Tests testComponent on a hand-built board, a recording prober port and a scripted instrument
 * that writes into the same call list, so one trace holds every prober and instrument call in
 * order. Expected traces are assembled from kStart, attempt() and kEnd with join. The tests cover
 * open retries around a pin, height learning, retest on fail, stops, barcode reading, low-profile
 * flight, errors, the precharge limit and pin selection. SetUp and TearDown reset the globals the
 * component test reads, and they install and remove the yield and open-circuit prompt hooks.
 */
#include "testlist/component_test.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "prober/recording_prober_port.h"
#include "scripted_instrument.h"
#include "signature/alternate_signatures.h"
#include "signature/asa_types.h"
#include "testlist/run_state.h"
#include "viewcore/view_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ktv
{
namespace
{

    using test::flatCurve;
    using test::risingCurve;
    using test::ScriptedInstrument;
    using Trace = std::vector<std::string>;

    // Reference 10 for the set-up Low/Medium: a flat 10 reads open, a rising curve from 100 passes
    // against the learnt alternate, a rising curve from 150 fails (deviation 50), a flat 200 fails
    // and is a short.
    const SignatureCurve kOpen = flatCurve(10);
    const SignatureCurve kGood = risingCurve(100);
    const SignatureCurve kBad = risingCurve(150);
    const SignatureCurve kShort = flatCurve(200);

    // kStart switches all commons (15) before the first pin. kEnd lifts to the board's safe fly
    // height, 100 in SetUp, and raises the probe.
    const Trace kStart = { "PRB_SetRelayMatrix(0,15)" };
    const Trace kEnd = { "PRB_MoveZ(100,-1)", "PRB_ProbeDown(0,-1)" };
    // The 50 in the capture matches the Precharge that addPin gives every pin.
    const Trace kOneSetup = { "HMX_SetAsaHardware(0,4,2,-1)", "HMX_GetAsaChannelData(100,50)" };

    // Converts thou with PRB_MilsToMm, so the expected text is formatted exactly like the recorded
    // call.
    std::string moveXY(int x, int y)
    {
        std::ostringstream call;
        call << "PRB_MoveXY(" << PRB_MilsToMm(x) << "," << PRB_MilsToMm(y) << ")";
        return call.str();
    }

    // The calls of one attempt at (x, y) thou in the normal order, the probe lowered to z.
    Trace attempt(int x, int y, int z = 520, int commons = 15, const Trace& setups = kOneSetup)
    {
        // The default z 520 is the pin's LearnedZ 500 plus the Z compression of 20. Likewise 720 =
        // 700 + 20, and 660 = the touched 640 + 20.
        Trace t = { "HMX_SetAsaHardware(0,8,2,-1)", moveXY(x, y),
            "PRB_MoveZ(" + std::to_string(z) + ",-1)", "PRB_ProbeDown(1,-1)", "PRB_ProbeDown(1,-1)",
            "PRB_SetRelayMatrix(0," + std::to_string(commons) + ")" };
        t.insert(t.end(), setups.begin(), setups.end());
        t.insert(t.end(), { "HMX_SetAsaHardware(0,8,2,-1)", "PRB_ProbeDown(0,-1)" });
        return t;
    }

    Trace join(std::initializer_list<Trace> parts)
    {
        Trace all;
        for (const Trace& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    class ComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Entry 8 holds the flat-10 reference for Low/Medium, which is what makes a kOpen
            // capture read as open.
            gOCReferenceTable = OCReferenceTable {};
            gOCReferenceTable[8] = { kRangeLow, kFrequencyMedium, kOpen };
            gCfgIdleMode = kRangeMedium;
            gCfgZCompression = 20;
            gCfgRetestOnFail = 0;
            gCfgConfirmBeforeSavingOpenCircuits = 0;
            gSlowMotionTest = 0;
            gRepeatOnFail = 0;
            gStopTest = 0;
            frmBRTestList = {};
            model.ProberSafeFlyHeight = 100;
            // The height a touch reports; a learned height is stored truncated, as 640.
            prober.position.Z = 640.4;
            // What PRB_ReadBarcode returns in TheBarcodePointIsReadNotTouched.
            prober.barcode = "SN-0042";
            setComponentTestYield([] {});
            // Records the highlighted component and the last call when the prompt runs, so a test
            // can see that the prompt comes after the probe is lifted.
            setOpenCircuitPrompt([this] {
                prompts.push_back(gOpenCircuitViewContext.HighlightComponent + "|" + trace.back());
            });
        }
        void TearDown() override
        {
            setComponentTestYield({});
            setOpenCircuitPrompt({});
            gOCReferenceTable = OCReferenceTable {};
            frmBRTestList = {};
            gSlowMotionTest = 0;
            gRepeatOnFail = 0;
        }

        // A learnt pin of `component` at (x, 2000) with height 500 and set-up 1 Low/Medium.
        TestPointRecord& addPin(const char* component, const char* pin, double x,
            std::int16_t state = kSetupLearnt, std::int32_t z = 500)
        {
            TestPointRecord tp;
            tp.Component = component;
            tp.Pin = pin;
            tp.NetName = pin;
            tp.X = x;
            tp.Y = 2000;
            tp.LearnedZ = z;
            tp.Tolerance = 10;
            tp.Precharge = 50;
            tp.SwitchableCommons = 15;
            tp.Slot[0] = { kRangeLow, kFrequencyMedium, {} };
            tp.Slot[0].Reference.SetupState = state;
            tp.Slot[0].Reference.LearntCurve = kGood;
            const std::int32_t i = model.TestPointTable.append(tp);
            // Stores the learnt pair as alternate 0, so a kGood capture matches it and passes.
            ASIG_StoreAlternate(model.TestPointTable, i, 0, kPairLearnt, 1);
            return model.TestPointTable[std::size_t(i)];
        }

        ComponentTestOutcome run(std::string name = "U1", bool onlyCritical = false)
        {
            return testComponent(model, instrument, prober, name, onlyCritical);
        }
        std::int16_t state(std::size_t i, std::size_t slot = 0)
        {
            return model.TestPointTable[i].Slot[slot].Reference.SetupState;
        }
        long count(const std::string& call) { return std::count(trace.begin(), trace.end(), call); }

        BoardModel model;
        test::RecordingProberPort prober;
        Trace& trace = prober.calls;
        // Shares the prober's call list, so instrument calls are interleaved in the same trace.
        ScriptedInstrument instrument { &prober.calls };
        Trace prompts;
    };

    // After the first open, the pin is retried 1 thou right, 1 down, 1 left and 1 up. Five opens
    // count as one open circuit and fail the set-up.
    TEST_F(ComponentTest, AnOpenPinIsProbedFiveTimesAroundItsPosition)
    {
        addPin("U1", "1", 1000);
        instrument.fallback = kOpen;
        const ComponentTestOutcome o = run();
        EXPECT_EQ(trace,
            join({ kStart, attempt(1000, 2000), attempt(1001, 2000), attempt(1000, 1999),
                attempt(999, 2000), attempt(1000, 2001), kEnd }));
        EXPECT_TRUE(o.openCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 1);
        EXPECT_EQ(o.shortCircuitCounter, 0);
        EXPECT_EQ(state(0), kSetupFail);
        EXPECT_EQ(frmBRTestList.LastProbeX, PRB_MilsToMm(1000));
    }

    TEST_F(ComponentTest, AnOpenThatPassesOnTheThirdAttemptIsNotCounted)
    {
        addPin("U1", "1", 1000);
        // Captures are used one per attempt; the good third capture ends the retries and passes
        // the pin.
        instrument.captures = { kOpen, kOpen, kGood };
        const ComponentTestOutcome o = run();
        EXPECT_EQ(trace,
            join({ kStart, attempt(1000, 2000), attempt(1001, 2000), attempt(1000, 1999), kEnd }));
        EXPECT_FALSE(o.openCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 0);
        EXPECT_EQ(state(0), kSetupPass);
    }

    TEST_F(ComponentTest, AnOpenThatPassesIsCountedButNotRetried)
    {
        // Starting alternate 0 at 10 makes the flat-10 capture match it. The pin passes on the
        // first attempt, yet the open reading is still counted.
        addPin("U1", "1", 1000).Alternates[0].AlternateCurves[0] = 10; // alternate 0 starts at 10
        instrument.fallback = kOpen;
        const ComponentTestOutcome o = run();
        EXPECT_EQ(trace, join({ kStart, attempt(1000, 2000), kEnd }));
        EXPECT_FALSE(o.openCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 1);
        EXPECT_EQ(state(0), kSetupPass);
    }

    TEST_F(ComponentTest, AComponentWithoutTestPointsOnlySwitchesTheCommonsAndLiftsTheProbe)
    {
        // Only U2 has a pin, so U1's run has nothing to probe between the start and the end.
        addPin("U2", "1", 1000);
        run("U1");
        EXPECT_EQ(trace, join({ kStart, kEnd }));
    }

    TEST_F(ComponentTest, TheHeightIsLearnedOncePerComponent)
    {
        // Pin 1 keeps its height 700 (probed at 720). Pin 2 has height 0, so one touch at pin 2's
        // position comes before any attempt, and 640 is stored on both zero-height pins. Pin 3's
        // forced safe fly height adds a lift to 100 after its attempt. The second run needs no
        // touch.
        addPin("U1", "1", 1000, kSetupLearnt, 700);
        addPin("U1", "2", 1100, kSetupLearnt, 0);
        addPin("U1", "3", 1200, kSetupLearnt, 0).ForceSafeFlyHeight = 1;
        run();
        const Trace touch = { moveXY(1100, 2000), "PRB_TouchZ(-1,0,0)", "PRB_GetPosition",
            "PRB_ProbeDown(0,-1)" };
        Trace third = attempt(1200, 2000, 660);
        third.push_back("PRB_MoveZ(100,-1)");
        EXPECT_EQ(trace,
            join({ kStart, touch, attempt(1000, 2000, 720), attempt(1100, 2000, 660), third,
                kEnd }));
        EXPECT_EQ(model.TestPointTable[1].LearnedZ, 640);
        EXPECT_EQ(model.TestPointTable[2].LearnedZ, 640);

        trace.clear();
        run();
        EXPECT_EQ(count("PRB_TouchZ(-1,0,0)"), 0);
    }

    TEST_F(ComponentTest, AStopDuringAPinEndsTheComponentWithTheProbeUp)
    {
        // Retesting is allowed, but the yield requests a stop after the first pin. No retest
        // follows, pin 2 is never moved to, and its state stays learnt.
        gCfgRetestOnFail = 2;
        addPin("U1", "1", 1000);
        addPin("U1", "2", 1100);
        instrument.fallback = kBad;
        setComponentTestYield([] { frmBRTestList.StopRequested = -1; });
        run();
        EXPECT_EQ(trace, join({ kStart, attempt(1000, 2000), kEnd }));
        EXPECT_EQ(state(1), kSetupLearnt);
    }

    TEST_F(ComponentTest, FailingPinsAreRetestedAndEveryFlatAttemptCountsAsAShort)
    {
        // Retest 2 gives three attempts in all, and each flat capture adds one to the short
        // counter.
        gCfgRetestOnFail = 2;
        addPin("U1", "1", 1000);
        instrument.fallback = kShort;
        const ComponentTestOutcome o = run();
        EXPECT_EQ(trace,
            join({ kStart, attempt(1000, 2000), attempt(1000, 2000), attempt(1000, 2000), kEnd }));
        EXPECT_EQ(o.shortCircuitCounter, 3);
        EXPECT_FALSE(o.shortCircuitDetected);
        EXPECT_EQ(o.openCircuitCounter, 0);
    }

    TEST_F(ComponentTest, EachPinIsMeasuredWithItsOwnCommons)
    {
        // Pin 1 switches its own commons 5 and pin 2 the default 15, each just before its set-ups.
        addPin("U1", "1", 1000).SwitchableCommons = 5;
        addPin("U1", "2", 1100);
        run();
        EXPECT_EQ(trace, join({ kStart, attempt(1000, 2000, 520, 5), attempt(1100, 2000), kEnd }));
    }

    TEST_F(ComponentTest, PinsOpenOnEveryLearntSetupAskTheOperatorOnceAtTheEnd)
    {
        // The same learn runs with and without confirmation. In both runs pin 1 is open on both
        // set-ups and pin 2 reads good, but only the confirming run prompts, once, after the probe
        // is up.
        for (std::int16_t confirm : { 1, 0 }) {
            model = BoardModel {};
            model.ProberSafeFlyHeight = 100;
            trace.clear();
            gCfgConfirmBeforeSavingOpenCircuits = confirm;
            TestPointRecord& tp = addPin("U1", "1", 1000, kSetupLearn);
            // A second set-up to learn, so pin 1 is open on every learnt set-up.
            tp.Slot[1] = tp.Slot[0];
            addPin("U1", "2", 1100, kSetupLearn);
            instrument.captures = { kOpen, kOpen, kGood };
            const ComponentTestOutcome o = run();
            EXPECT_EQ(model.TestPointTable[0].OpenOnAllSlots, 1);
            EXPECT_EQ(model.TestPointTable[1].OpenOnAllSlots, 0);
            EXPECT_EQ(count(moveXY(1000, 2000)), 1); // learning is never retried
            EXPECT_EQ(o.openCircuitCounter, 0);
            EXPECT_EQ(state(0, 1), kSetupLearnt);
        }
        EXPECT_EQ(prompts, Trace { padText("U1", 20) + "|PRB_ProbeDown(0,-1)" });
    }

    TEST_F(ComponentTest, TheBarcodePointIsReadNotTouched)
    {
        // A barcode point is read at its position with the probe offset switched off and on, and
        // it is never touched, so its height stays 0.
        addPin("QRCode1", "1", 1000, kSetupOff, 0);
        run("QRCode1");
        const Trace read = { "HMX_SetAsaHardware(0,8,2,-1)", "PRB_EnableProbeOffset(0)",
            "PRB_MoveZ(100,-1)", moveXY(1000, 2000), "PRB_EnableProbeOffset(1)", "PRB_ReadBarcode",
            "PRB_SetRelayMatrix(0,15)", "HMX_SetAsaHardware(0,8,2,-1)", "PRB_ProbeDown(0,-1)" };
        EXPECT_EQ(trace, join({ kStart, read, kEnd }));
        EXPECT_EQ(frmBRTestList.BarcodeResponse, "SN-0042");
        EXPECT_EQ(model.TestPointTable[0].LearnedZ, 0);
    }

    TEST_F(ComponentTest, LowProfileFlightSendsNoMarkerValueToTheZAxis)
    {
        // With low-profile flight, the only Z moves sent are 0 and the touch-learnt 640 + 20.
        model.ProberSafeFlyHeight = kLowProfileFlight;
        gSlowMotionTest = 1;
        addPin("U1", "1", 1000, kSetupLearnt, 0).ForceSafeFlyHeight = 1;
        addPin("QRCode1", "1", 3000, kSetupOff, 0);
        run();
        run("QRCode1");
        // trace[0] is kStart's relay call, so this is the first motion of the run.
        EXPECT_EQ(trace[1], "PRB_MoveZ(0,-1)"); // before the touch-down
        for (const std::string& call : trace) {
            if (call.starts_with("PRB_MoveZ")) {
                EXPECT_TRUE(call == "PRB_MoveZ(0,-1)" || call == "PRB_MoveZ(660,-1)") << call;
            }
        }
        EXPECT_EQ(trace.back(), "PRB_ProbeDown(0,-1)");
    }

    TEST_F(ComponentTest, ErrorsStopTheRunInstrumentErrorsLiftTheNeedleFirst)
    {
        addPin("U1", "1", 1000);
        addPin("U1", "2", 1100);
        // A failed capture requests a stop and lifts the needle straight after it, leaving
        // gProbeDown at 0.
        instrument.failCaptures = true;
        run();
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
        EXPECT_EQ(trace.back(), "PRB_ProbeDown(0,-1)");
        EXPECT_EQ(trace[trace.size() - 2], "HMX_GetAsaChannelData(100,50)");
        EXPECT_EQ(gProbeDown, 0);

        frmBRTestList = {};
        trace.clear();
        instrument.failCaptures = false;
        // A failed XY move stops the run with the move as the last call, with no lift after it,
        // and LastProbeX still records the target.
        prober.results["PRB_MoveXY"] = false;
        run();
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
        EXPECT_EQ(trace.back(), moveXY(1000, 2000));
        EXPECT_EQ(frmBRTestList.LastProbeX, PRB_MilsToMm(1000));
    }

    TEST_F(ComponentTest, APrechargeTheJunctionRangeCannotRaiseStopsTheRunAndSaysSo)
    {
        ScopedRecordingMessages messages;
        TestPointRecord& tp = addPin("U1", "1", 1000);
        // On the junction range the capture takes precharge + 100, and 32700 + 100 cannot be
        // raised. The message gives 32667, the highest precharge that can take the rise.
        tp.Precharge = 32700;
        tp.Slot[0].RangeBitmask = kRangeJunction;
        run();
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
        EXPECT_EQ(gProbeDown, 0);
        EXPECT_EQ(trace.back(), "PRB_ProbeDown(0,-1)");
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("32667"), std::string::npos) << messages.texts()[0];

        // The highest precharge that takes the rise is captured as precharge + 100.
        frmBRTestList = {};
        trace.clear();
        model.TestPointTable[0].Precharge = kMaxPrecharge;
        run();
        // kMaxPrecharge is captured at 32767 = 32667 + 100 and adds no new message.
        EXPECT_GE(count("HMX_GetAsaChannelData(100,32767)"), 1);
        EXPECT_EQ(messages.texts().size(), 1u);
    }

    TEST_F(ComponentTest, RepeatOnFailAndCriticalNetsSelectThePins)
    {
        // Readings: repeatOnFail 0 probes both U1 pins. -1 probes only the failed pin A.
        // Critical-only probes only pin B, whose net B is on the list. U2's pin C is never probed.
        struct Case {
            std::int16_t repeatOnFail;
            bool critical;
            Trace moves;
        } cases[] = {
            { 0, false, { moveXY(1000, 2000), moveXY(1100, 2000) } },
            { -1, false, { moveXY(1000, 2000) } },
            { 0, true, { moveXY(1100, 2000) } },
        };
        for (const Case& c : cases) {
            model.TestPointTable.clear();
            addPin("U1", "A", 1000, kSetupFail);
            addPin("U1", "B", 1100);
            addPin("U2", "C", 1200, kSetupFail);
            // A name listed twice probes its pin once.
            model.CriticalNets = { "B", "X", "B" };
            trace.clear();
            gRepeatOnFail = c.repeatOnFail;
            run("U1", c.critical);
            Trace moves;
            std::copy_if(trace.begin(), trace.end(), std::back_inserter(moves),
                [](const std::string& s) { return s.starts_with("PRB_MoveXY"); });
            EXPECT_EQ(moves, c.moves);
        }
    }

} // namespace
} // namespace ktv
