/*
 * Checks that TP_NewTestPoint copies net, component, pin, package, place and access from a pad and
 * takes its per-slot testing settings from the global configuration through TP_TestingDefaults.
 * Every other field is expected to be zero. It also checks how TP_NewTestPointAccess picks an
 * access code.
 */
#include "database/settings.h"
#include "testpoints/new_test_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ktv;

namespace
{

TEST(NewTestPoint, TakesPadAndTestingDefaults)
{
    // All configuration globals are set first, since the expected slot and tolerance values below
    // come from them.
    gCfgSignature1Range = 4;
    gCfgSignature1Freq = 2;
    gCfgSignature2Range = 8;
    gCfgSignature2Freq = 0;
    gCfgSignature3Range = gCfgSignature4Range = gCfgSignature5Range = 0;
    gCfgSignature3Freq = gCfgSignature4Freq = gCfgSignature5Freq = 0;
    gCfgAsaTolerance = 12;
    gCfgAsaPrecharge = 3;
    gCfgSwitchableCommons = 15;
    // A bus test status of 5 is expected to give a BusTestEnable of 1.
    gCfgBusTestStatus = 5;
    gCfgBusTestTolerance = 20;

    PadRecord pad;
    pad.NetNumber = 7;
    pad.NetName = "N7";
    pad.Component = "R1";
    pad.Pin = "1";
    pad.PackageDescription = "R0805";
    pad.Access = 1;
    pad.X = 100;
    pad.Y = 100;
    const TestPointRecord r = TP_NewTestPoint(pad, 1, TP_TestingDefaults());
    EXPECT_EQ(r.NetNumber, pad.NetNumber);
    EXPECT_EQ(r.NetName, pad.NetName);
    EXPECT_EQ(r.Component, pad.Component);
    EXPECT_EQ(r.Pin, pad.Pin);
    EXPECT_EQ(r.PackageDescription, pad.PackageDescription);
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, 100);
    EXPECT_EQ(r.Access, 1);
    EXPECT_EQ(r.Slot[0].RangeBitmask, 4);
    EXPECT_EQ(r.Slot[0].FrequencyBitmask, 2);
    EXPECT_EQ(r.Slot[0].Reference.SetupState, kSetupLearn);
    // Slot 1 has a nonzero range but a zero frequency, and it is expected to stay off, while slot
    // 0 with both set is expected to learn.
    EXPECT_EQ(r.Slot[1].RangeBitmask, 8);
    EXPECT_EQ(r.Slot[1].Reference.SetupState, kSetupOff);
    EXPECT_EQ(r.Slot[4].Reference.SetupState, kSetupOff);
    EXPECT_EQ(r.Tolerance, 12);
    EXPECT_EQ(r.Precharge, 3);
    EXPECT_EQ(r.SwitchableCommons, 15);
    EXPECT_EQ(r.BusTestEnable, 1);
    EXPECT_EQ(r.BusTestTolerance, 20);
    EXPECT_EQ(r.LearnedZ, 0);
    // Everything else is empty: the remark, the curves, the deviations and every alternate.
    EXPECT_EQ(r.Remark40.view(), std::string(40, '\0'));
    EXPECT_EQ(r.ForceSafeFlyHeight, 0);
    EXPECT_EQ(r.OpenOnAllSlots, 0);
    // True when every byte of the curve buffer is zero.
    const auto zero = [](const auto& bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    };
    for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
        SCOPED_TRACE(s);
        const ReferenceSignature& ref = r.Slot[s].Reference;
        EXPECT_TRUE(zero(ref.LearntOCCurve) && zero(ref.LearntCurve) && zero(ref.CurrentOCCurve)
            && zero(ref.CurrentCurve));
        EXPECT_EQ(ref.Deviation, 0);
        EXPECT_TRUE(zero(r.Alternates[s].AlternateOCCurves));
        EXPECT_TRUE(zero(r.Alternates[s].AlternateCurves));
        EXPECT_EQ(r.Alternates[s].MatchedAlternate, 0);
    }

    // A positive first argument is kept, 0 falls back to the second argument, and a negative one
    // gives 0.
    EXPECT_EQ(TP_NewTestPointAccess(2, 7), 2);
    EXPECT_EQ(TP_NewTestPointAccess(0, 7), 7);
    EXPECT_EQ(TP_NewTestPointAccess(-1, 7), 0);
}

} // namespace
