/*
 * Tests the set-up learning and testing routines against ScriptedInstrument, whose deviation is
 * the difference of the first samples and whose default capture is risingCurve(100). SetUp
 * installs one open-circuit reference entry (low range, medium frequency, flat 10) and one test
 * point with tolerance 10, precharge 50 and slot 1 on that range and frequency. Each test stores
 * alternates, scripts captures and calls TL_LearnSetups or TL_TestSetups on point 0, slot 1. It
 * then reads back slot 1's reference, its alternate block or the instrument's trace.
 */
#include "signature/setup_learning.h"

#include "platform/compat/numbers.h"
#include "scripted_instrument.h"
#include "signature/alternate_signatures.h"
#include "signature/asa_types.h"
#include "signature/instrument_error.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    using test::flatCurve;
    using test::risingCurve;
    using test::ScriptedInstrument;

    // The trace prints these as range 4 and frequency 2 in "HMX_SetAsaHardware(0,4,2,-1)".
    constexpr std::int16_t kRange = kRangeLow;
    constexpr std::int16_t kFreq = kFrequencyMedium;

    class SetupLearning : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The reference table is global, so it is reset both before and after each test.
            gOCReferenceTable = OCReferenceTable {};
            gOCReferenceTable[3] = { kRange, kFreq, flatCurve(10) };
            TestPointRecord tp;
            tp.Tolerance = 10;
            tp.Precharge = 50;
            tp.Slot[0].RangeBitmask = kRange;
            tp.Slot[0].FrequencyBitmask = kFreq;
            model.TestPointTable.append(tp);
        }
        void TearDown() override { gOCReferenceTable = OCReferenceTable {}; }

        TestPointRecord& point() { return model.TestPointTable[0]; }
        // Stores `curve` as alternate n of slot 1.
        void setAlternate(std::int16_t n, const SignatureCurve& curve)
        {
            // ASIG_StoreAlternate with kPairLearnt files the slot's learnt pair as alternate n, so
            // that pair is written first.
            point().Slot[0].Reference.LearntOCCurve = flatCurve(10);
            point().Slot[0].Reference.LearntCurve = curve;
            ASIG_StoreAlternate(model.TestPointTable, 0, n, kPairLearnt, 1);
        }
        struct Outcome {
            bool open = false, short_ = false, pass = false;
        };
        // Starts from fresh false flags and tests point 0, slot 1.
        Outcome test()
        {
            Outcome o;
            TL_TestSetups(model, instrument, 0, 1, o.open, o.short_, o.pass);
            return o;
        }

        BoardModel model;
        ScriptedInstrument instrument;
    };

    // Over 100 samples, a mean difference below 5 means a total below 500. The curve gets 10 from
    // sample 99 set to 0 and the rest from samples raised by up to 245 each. For example, 500 = 10
    // + 245 + 245 is not open, while 499 = 10 + 245 + 244 is.
    TEST_F(SetupLearning, OpenRuleIsAMeanDifferenceBelowFive)
    {
        struct Case {
            int total;
            bool open;
        } cases[] = { { 10, true }, { 499, true }, { 500, false }, { 2000, false } };
        for (const Case& c : cases) {
            // Reference 10: one sample 10 below it, the rest of the difference above it.
            SignatureCurve curve = flatCurve(10);
            curve[99] = 0;
            int left = c.total - 10;
            for (std::size_t j = 0; j < 99 && left > 0; ++j) {
                const int step = std::min(left, 245);
                curve[j] = std::uint8_t(10 + step);
                left -= step;
            }
            EXPECT_EQ(TL_IsOpenCircuit(curve, kRange, kFreq), c.open) << c.total;
        }
        // Without a reference for the set-up the curve is compared with zero.
        EXPECT_TRUE(TL_IsOpenCircuit(flatCurve(4), kRangeHigh, kFreq));
        EXPECT_FALSE(TL_IsOpenCircuit(flatCurve(5), kRangeHigh, kFreq));
    }

    TEST_F(SetupLearning, FlatRuleIsABandOfThreeAroundTheFirstSample)
    {
        // Only sample 57 moves, by d. A difference within ±3 of sample 0 still counts as flat.
        for (int d : { -4, -3, 0, 3, 4 }) {
            SignatureCurve curve = flatCurve(100);
            curve[57] = std::uint8_t(100 + d);
            curve[100] = 0; // never looked at
            EXPECT_EQ(TL_IsFlatSignature(curve), std::abs(d) <= 3) << d;
        }
    }

    // Attempts 0 and 5 leave the offsets as given (7, 7). Attempts 1 to 4 set (1,0), (0,-1),
    // (-1,0) and (0,1) in turn.
    TEST_F(SetupLearning, RetryOffsetsWalkAroundThePin)
    {
        const std::pair<std::int16_t, std::int16_t> expected[]
            = { { 7, 7 }, { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 }, { 7, 7 } };
        for (std::int16_t attempt = 0; attempt <= 5; ++attempt) {
            std::int16_t dx = 7, dy = 7;
            TL_RetryOffset(attempt, dx, dy);
            EXPECT_EQ(std::make_pair(dx, dy), expected[attempt]) << attempt;
        }
    }

    // Alternate 0 starts at rising(1), alternate 2 at rising(30), and the matched index is 2.
    // Learning overwrites only alternate 0 with the capture, resets the matched index to 0, and
    // makes exactly one set-up call and one 100-sample capture at precharge 50.
    TEST_F(SetupLearning, LearningStoresTheCaptureAsAlternateZero)
    {
        setAlternate(0, risingCurve(1));
        setAlternate(2, risingCurve(30));
        point().Alternates[0].MatchedAlternate = 2;
        instrument.captures = { risingCurve(50) };
        bool open = true;
        TL_LearnSetups(model, instrument, 0, 1, open);

        const ReferenceSignature& r = point().Slot[0].Reference;
        EXPECT_FALSE(open);
        EXPECT_EQ(r.SetupState, kSetupLearnt);
        EXPECT_EQ(r.LearntCurve, risingCurve(50));
        EXPECT_EQ(r.LearntOCCurve, flatCurve(10));
        SignatureCurve oc {}, curve {};
        alternateCurves(point().Alternates[0], 0, oc, curve);
        EXPECT_EQ(curve, risingCurve(50));
        alternateCurves(point().Alternates[0], 2, oc, curve);
        EXPECT_EQ(curve, risingCurve(30));
        EXPECT_EQ(point().Alternates[0].MatchedAlternate, 0);
        EXPECT_EQ(instrument.trace,
            (std::vector<std::string> {
                "HMX_SetAsaHardware(0,4,2,-1)", "HMX_GetAsaChannelData(100,50)" }));

        // A flat 12 capture has a mean difference of 2 from the reference 10, so it is open.
        instrument.captures = { flatCurve(12) };
        TL_LearnSetups(model, instrument, 0, 1, open);
        EXPECT_TRUE(open);
    }

    // Of masks 1, 3 and 4, only 1 gets the extra hundred (50 becomes 150). With precharge 32700,
    // that hundred would pass 32767, and the call throws instead.
    TEST_F(SetupLearning, JunctionRangeAloneAddsOneHundredToThePrecharge)
    {
        for (std::int16_t range : { 1, 3, 4 }) {
            point().Slot[0].RangeBitmask = range;
            bool open = false;
            TL_LearnSetups(model, instrument, 0, 1, open);
        }
        EXPECT_EQ(instrument.precharges, (std::vector<std::int16_t> { 150, 50, 50 }));
        point().Precharge = 32700;
        point().Slot[0].RangeBitmask = kRangeJunction;
        bool open = false;
        EXPECT_THROW(TL_LearnSetups(model, instrument, 0, 1, open), PrechargeTooHighError);
    }

    // Passing needs a deviation no greater than the tolerance, here 10.
    TEST_F(SetupLearning, ADeviationEqualToTheToleranceStillPasses)
    {
        // The scripted deviation is the difference of the first samples: capture 100, alternate
        // 110.
        setAlternate(0, risingCurve(110));
        EXPECT_TRUE(test().pass);
        EXPECT_EQ(point().Slot[0].Reference.Deviation, 10);
        EXPECT_EQ(point().Slot[0].Reference.SetupState, kSetupPass);

        setAlternate(0, risingCurve(111));
        EXPECT_FALSE(test().pass);
        EXPECT_EQ(point().Slot[0].Reference.Deviation, 11);
        EXPECT_EQ(point().Slot[0].Reference.SetupState, kSetupFail);
    }

    // 5,000,000 does not fit in 16 bits, so the stored deviation saturates at 32767 and the set-up
    // fails.
    TEST_F(SetupLearning, ADeviationBeyondSixteenBitsIsClampedNotAnOverflow)
    {
        setAlternate(0, risingCurve(150));
        instrument.deviationScale = 100000; // 50 * 100000
        EXPECT_FALSE(test().pass);
        EXPECT_EQ(point().Slot[0].Reference.Deviation, 32767);
        EXPECT_EQ(point().Slot[0].Reference.SetupState, kSetupFail);
    }

    // Against capture 100, alternate 0 (150, deviation 50) fails and alternate 1 (108, deviation
    // 8) is within 10. Alternate 1 is adopted as the learnt curve before the closer alternate 3
    // (deviation 1) is reached.
    TEST_F(SetupLearning, TheFirstMatchingAlternateIsAdoptedNotTheClosest)
    {
        setAlternate(0, risingCurve(150));
        setAlternate(1, risingCurve(108));
        setAlternate(3, risingCurve(101));
        point().Slot[0].Reference.LearntCurve = risingCurve(7);
        const Outcome o = test();

        const ReferenceSignature& r = point().Slot[0].Reference;
        EXPECT_TRUE(o.pass);
        EXPECT_EQ(point().Alternates[0].MatchedAlternate, 1);
        EXPECT_EQ(r.LearntCurve, risingCurve(108));
        EXPECT_EQ(r.CurrentCurve, risingCurve(100));
        EXPECT_EQ(r.CurrentOCCurve, flatCurve(10));
        EXPECT_EQ(r.Deviation, 8);
        EXPECT_EQ(r.SetupState, kSetupPass);
    }

    // Neither 150 (deviation 50) nor 130 (deviation 30) is within 10, so the learnt curve reverts
    // to alternate 0 and the deviation is measured against it.
    TEST_F(SetupLearning, NoMatchFailsAgainstAlternateZero)
    {
        setAlternate(0, risingCurve(150));
        setAlternate(2, risingCurve(130));
        point().Slot[0].Reference.LearntCurve = risingCurve(7);
        const Outcome o = test();
        EXPECT_FALSE(o.pass);
        EXPECT_EQ(point().Alternates[0].MatchedAlternate, 0);
        EXPECT_EQ(point().Slot[0].Reference.LearntCurve, risingCurve(150));
        EXPECT_EQ(point().Slot[0].Reference.Deviation, 50);

        // Removed after learning: the learnt signature stays, the verdict is the same.
        ASIG_ClearAlternate(model.TestPointTable, 0, 0, 1);
        // With no alternates left, the learnt rising(7) is kept and is judged directly (deviation
        // 93).
        point().Slot[0].Reference.LearntCurve = risingCurve(7);
        EXPECT_FALSE(test().pass);
        EXPECT_EQ(point().Slot[0].Reference.LearntCurve, risingCurve(7));
        EXPECT_EQ(point().Slot[0].Reference.SetupState, kSetupFail);
    }

    // The first run captures flat 200, which is not open but is judged a short. The next run
    // captures flat 11, which is open by the mean rule against reference 10.
    TEST_F(SetupLearning, OpenAndShortJudgementsOfTheTestedCurve)
    {
        setAlternate(0, risingCurve(100));
        instrument.captures = { flatCurve(200), flatCurve(11) };
        Outcome o = test();
        EXPECT_FALSE(o.open);
        EXPECT_TRUE(o.short_);

        // An open curve is not judged for a short: the flag keeps what it had.
        o = {};
        o.short_ = true;
        TL_TestSetups(model, instrument, 0, 1, o.open, o.short_, o.pass);
        EXPECT_TRUE(o.open);
        EXPECT_TRUE(o.short_);
    }

    // The current open-circuit curve already holds the reference (flat 10) when the failed capture
    // throws, yet the pass verdict survives.
    TEST_F(SetupLearning, AFailedCaptureRaisesError5000AndKeepsTheVerdict)
    {
        setAlternate(0, risingCurve(100));
        point().Slot[0].Reference.SetupState = kSetupPass;
        point().Slot[0].Reference.CurrentOCCurve = {};
        instrument.failCaptures = true;
        bool open = false, short_ = false, pass = false;
        EXPECT_THROW(TL_TestSetups(model, instrument, 0, 1, open, short_, pass), InstrumentError);
        EXPECT_EQ(point().Slot[0].Reference.SetupState, kSetupPass);
        EXPECT_EQ(point().Slot[0].Reference.CurrentOCCurve, flatCurve(10));
        instrument.failCaptures = false;
        // failSetupCall counts set-up calls over the instrument's whole life, not per routine
        // call.
        instrument.failSetupCall = 2;
        EXPECT_THROW(TL_LearnSetups(model, instrument, 0, 1, open), InstrumentError);
    }

} // namespace
} // namespace ktv
