// The five alternate-signature operations, as one table of steps on one test point.
#include "signature/alternate_signatures.h"

#include "platform/compat/numbers.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // Index of point p of alternate a in a block's curve arrays, computed by the block itself and
    // kept constexpr so the tests index exactly as the code under test does.
    constexpr std::size_t at(std::size_t p, std::size_t a)
    {
        return AlternateSignatureBlock::at(p, a);
    }

    // Every entry of the curve is set to one value, so each source curve (11, 12, 21, 22) can be
    // told apart by that value wherever it gets copied.
    SignatureCurve filled(std::uint8_t value)
    {
        SignatureCurve c;
        c.fill(value);
        return c;
    }

    // Row 0 of the table holds one test point whose slot 3 (index 2) reference has a distinct
    // value in each of its four curves. Deviation, setup state and matched alternate are set so
    // the tests can check the operations leave them alone. Point 100 of alternate 1 is preset to
    // 77 to show that stores copy only points 0 to 99.
    class AlternateSignatures : public ::testing::Test
    {
    protected:
        AlternateSignatures()
        {
            TestPointRecord tp;
            ReferenceSignature& r = tp.Slot[2].Reference; // slot 3
            r.LearntOCCurve = filled(11);
            r.LearntCurve = filled(12);
            r.CurrentOCCurve = filled(21);
            r.CurrentCurve = filled(22);
            r.Deviation = 9;
            r.SetupState = kSetupPass;
            tp.Alternates[2].MatchedAlternate = 4;
            tp.Alternates[2].AlternateCurves[at(100, 1)] = 77; // point 100 is never touched
            table.append(tp);
        }
        AlternateSignatureBlock& block() { return table[0].Alternates[2]; }
        ReferenceSignature& reference() { return table[0].Slot[2].Reference; }

        GrowableTable<TestPointRecord> table;
    };

    TEST_F(AlternateSignatures, StoreFindRestoreDeleteAndFull)
    {
        // One action and the first free alternate expected after it; 99 means the block has none
        // free.
        struct Step {
            const char* what;
            std::function<void()> run;
            std::int16_t freeAfter;
        };
        // The free index is always the lowest empty alternate: storing 3 while 2 is empty leaves
        // it at 2, and filling all five (0 to 4) gives 99. Pair 3 and slot 6 are ignored rather
        // than rejected.
        const Step steps[] = {
            { "fresh block", [] {}, 0 },
            { "store learnt pair as 0", [&] { ASIG_StoreAlternate(table, 0, 0, kPairLearnt, 3); },
                1 },
            { "store current pair as 1", [&] { ASIG_StoreAlternate(table, 0, 1, kPairCurrent, 3); },
                2 },
            { "store into 3", [&] { ASIG_StoreAlternate(table, 0, 3, kPairCurrent, 3); }, 2 },
            { "store into 2", [&] { ASIG_StoreAlternate(table, 0, 2, kPairCurrent, 3); }, 4 },
            { "store into 4: full", [&] { ASIG_StoreAlternate(table, 0, 4, kPairLearnt, 3); }, 99 },
            { "pair 3 does nothing", [&] { ASIG_StoreAlternate(table, 0, 0, 3, 3); }, 99 },
            { "slot 6 does nothing", [&] { ASIG_ClearAlternate(table, 0, 0, 6); }, 99 },
            { "delete 2", [&] { ASIG_ClearAlternate(table, 0, 2, 3); }, 2 },
            { "delete 0", [&] { ASIG_ClearAlternate(table, 0, 0, 3); }, 0 },
        };
        // The steps build on each other in order, and `what` names the step whose check failed.
        for (const Step& s : steps) {
            s.run();
            EXPECT_EQ(ASIG_FindFreeAlternate(table, 0, 3), s.freeAfter) << s.what;
        }
        // Only alternate 0 was deleted last, so 1 is still there; slot 0 matches no slot, so it
        // finds nothing and reports no free alternate.
        EXPECT_FALSE(ASIG_HasAlternate(table, 0, 0, 3));
        EXPECT_TRUE(ASIG_HasAlternate(table, 0, 1, 3));
        EXPECT_FALSE(ASIG_HasAlternate(table, 0, 1, 0));
        EXPECT_EQ(ASIG_FindFreeAlternate(table, 0, 0), 99);
        // Alternate 1 came from the current pair (21, 22) and alternate 4 from the learnt pair
        // (12); point 100 keeps its preset 77 and is still 0 for alternate 0.
        EXPECT_EQ(block().AlternateOCCurves[at(5, 1)], 21);
        EXPECT_EQ(block().AlternateCurves[at(99, 1)], 22);
        EXPECT_EQ(block().AlternateCurves[at(99, 4)], 12);
        EXPECT_EQ(block().AlternateCurves[at(100, 1)], 77);
        EXPECT_EQ(block().AlternateCurves[at(100, 0)], 0);

        // Restore alternate 1 over the learnt pair: points 0 .. 99 only.
        reference().LearntCurve[100] = 55;
        // Alternate 1 holds the current values 21 and 22, so the learnt pair must come back with
        // those, while the 55 at point 100 stays.
        ASIG_RestoreAlternate(table, 0, 1, kPairLearnt, 3);
        EXPECT_EQ(reference().LearntOCCurve[0], 21);
        EXPECT_EQ(reference().LearntCurve[99], 22);
        EXPECT_EQ(reference().LearntCurve[100], 55);
        // The operations leave the results alone.
        EXPECT_EQ(reference().Deviation, 9);
        EXPECT_EQ(reference().SetupState, kSetupPass);
        EXPECT_EQ(block().MatchedAlternate, 4);
    }

    // Non-zero bytes at point 1 of the curve and point 0 of the OC curve still leave alternate 0
    // absent and free.
    TEST_F(AlternateSignatures, OnlyThePointZeroByteMakesAnAlternatePresent)
    {
        block().AlternateCurves[at(1, 0)] = 5;
        block().AlternateOCCurves[at(0, 0)] = 5;
        EXPECT_FALSE(ASIG_HasAlternate(table, 0, 0, 3));
        EXPECT_EQ(ASIG_FindFreeAlternate(table, 0, 3), 0);
    }

    // An alternate index of 5 or -1 and a test-point row outside the one-row table are thrown as
    // errors, unlike the bad pair and slot above, which are ignored.
    TEST_F(AlternateSignatures, IndexesOutsideTheirRangesAreRangeErrors)
    {
        EXPECT_THROW(ASIG_StoreAlternate(table, 0, 5, kPairLearnt, 3), SubscriptError);
        EXPECT_THROW(ASIG_HasAlternate(table, 0, -1, 3), SubscriptError);
        EXPECT_THROW(ASIG_ClearAlternate(table, 1, 0, 3), SubscriptError);
        EXPECT_THROW(ASIG_FindFreeAlternate(table, -1, 3), SubscriptError);
    }

    // Alternate 3 is read back into two separate curves; the values past point 99 stay zero.
    TEST_F(AlternateSignatures, AlternateCurvesAreDeinterleaved)
    {
        ASIG_StoreAlternate(table, 0, 3, kPairCurrent, 3);
        SignatureCurve oc {}, sig {};
        alternateCurves(block(), 3, oc, sig);
        EXPECT_EQ(oc[0], 21);
        EXPECT_EQ(sig[99], 22);
        EXPECT_EQ(sig[100], 0);
    }

} // namespace
} // namespace ktv
