/*
 * Converts between test points and the editors' TestProperties. It reads one point, folds several
 * points into a differs mask, builds defaults from the settings, parses typed numbers and writes
 * an applied edit back. Each slot's range and frequency take the bit pair 1 << 2(s-1) and 2 <<
 * 2(s-1), which covers bits 1 to 512 for slots 1 to 5. The scalar properties take one bit each
 * from 1024 up. differences() and applyTestProperties use the same bit helpers and constants, so a
 * bit means the same property in differs and in keepOwn.
 */
#include "signature/live/test_properties.h"

#include "platform/compat/numbers.h"

#include <algorithm>
#include <limits>

namespace ktv
{

std::array<bool, 16> SAP_DecodeDiffersMask(TestPropertiesDiffersMask mask)
{
    std::array<bool, 16> flags {};
    // Bit i lands at index i. For example, 1027 (1024 + 2 + 1) sets indices 0, 1 and 10: slot 1's
    // range, slot 1's frequency and the tolerance.
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = (mask >> i) & 1U;
    return flags;
}

TestProperties testPropertiesOf(const TestPointRecord& tp)
{
    TestProperties p;
    // Only each slot's range and frequency are taken; the slots' curves and references are not
    // part of the properties.
    for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k) {
        p.RangeBitmask[k] = tp.Slot[k].RangeBitmask;
        p.FreqBitmask[k] = tp.Slot[k].FrequencyBitmask;
    }
    p.Tolerance = tp.Tolerance;
    p.Precharge = tp.Precharge;
    p.SwitchableCommons = tp.SwitchableCommons;
    // The point's BusTestEnable feeds BusTestStatus.
    p.BusTestStatus = tp.BusTestEnable;
    p.BusTestTolerance = tp.BusTestTolerance;
    p.ForceSafeFlyHeight = tp.ForceSafeFlyHeight;
    return p;
}

namespace
{

    TestPropertiesDiffersMask differences(const TestProperties& a, const TestProperties& b)
    {
        TestPropertiesDiffersMask m = 0;
        // Slots are numbered from 1 for the bit helpers and stored from index 0. For slot 3 the
        // range bit is 1 << 4 = 16 and the frequency bit is 2 << 4 = 32.
        for (std::size_t s = 1; s <= kSlotsPerTestPoint; ++s) {
            if (a.RangeBitmask[s - 1] != b.RangeBitmask[s - 1])
                m |= differsRangeBit(s);
            if (a.FreqBitmask[s - 1] != b.FreqBitmask[s - 1])
                m |= differsFreqBit(s);
        }
        const auto mark = [&m](bool differ, TestPropertiesDiffersMask bit) {
            if (differ)
                m |= bit;
        };
        mark(a.Tolerance != b.Tolerance, kDiffersTolerance);
        mark(a.Precharge != b.Precharge, kDiffersPrecharge);
        mark(a.SwitchableCommons != b.SwitchableCommons, kDiffersCommons);
        mark(a.BusTestStatus != b.BusTestStatus, kDiffersBusTestStatus);
        mark(a.BusTestTolerance != b.BusTestTolerance, kDiffersBusTestTolerance);
        mark(a.ForceSafeFlyHeight != b.ForceSafeFlyHeight, kDiffersForceSafeFlyHeight);
        return m;
    }

} // namespace

TestPropertiesOfPoints testPropertiesOfPoints(
    const GrowableTable<TestPointRecord>& table, const std::vector<std::int32_t>& points)
{
    TestPropertiesOfPoints out;
    if (points.empty())
        return out;
    // Every later point is compared with the first one, not with its neighbour.
    out.first = testPropertiesOf(table.at(points.front()));
    // The loop stops once all bits of kDiffersAll are set, since more points cannot add to the
    // mask.
    for (std::size_t i = 1; i < points.size() && out.differs != kDiffersAll; ++i)
        out.differs |= differences(out.first, testPropertiesOf(table.at(points[i])));
    return out;
}

TestProperties defaultTestProperties(const GlobalSettings& s, const TestProperties& current)
{
    // Starting from current keeps ForceSafeFlyHeight, which the settings do not hold.
    TestProperties p = current;
    p.RangeBitmask = { s.Signature1Range, s.Signature2Range, s.Signature3Range, s.Signature4Range,
        s.Signature5Range };
    p.FreqBitmask = { s.Signature1Freq, s.Signature2Freq, s.Signature3Freq, s.Signature4Freq,
        s.Signature5Freq };
    p.Tolerance = s.AsaTolerance;
    p.Precharge = s.AsaPrecharge;
    p.SwitchableCommons = s.SwitchableCommons;
    p.BusTestStatus = s.BusTestStatus;
    p.BusTestTolerance = s.BusTestTolerance;
    return p;
}

ClampedNumber clampTyped(std::string_view typed, std::int16_t upper)
{
    // The text keeps the typed form unless clamped. With an upper of 100, typing 150 gives the
    // text "100" and the value 100, while 12.5 keeps its text and gives the value 12.
    ClampedNumber out { std::string(typed), 0 };
    const double v = Val(typed);
    // !(v > 0) is also true for NaN, so such a value shows "0" as well.
    if (!(v > 0))
        out.text = "0";
    else if (v > upper)
        out.text = std::to_string(upper);
    out.value = toInt16(Val(out.text));
    return out;
}

std::int16_t wholeTyped(std::string_view typed)
{
    constexpr double lo = std::numeric_limits<std::int16_t>::min();
    constexpr double hi = std::numeric_limits<std::int16_t>::max();
    // The number is rounded first and then clamped to the 16-bit range, so 40000 becomes 32767
    // rather than wrapping.
    return toInt16(std::clamp(roundHalfEven(Val(typed)), lo, hi));
}

bool applyTestProperties(
    TestPointRecord& tp, const TestProperties& values, TestPropertiesDiffersMask keepOwn)
{
    const auto take
        = [keepOwn](TestPropertiesDiffersMask bit, std::int16_t& field, std::int16_t value) {
              if ((keepOwn & bit) == 0)
                  field = value;
          };
    // Only 1 stays 1; the greyed state 2 and any other value are written as 0.
    const auto check = [](std::int16_t v) { return v == 1 ? std::int16_t(1) : std::int16_t(0); };
    bool setupsChanged = false;
    for (std::size_t s = 1; s <= kSlotsPerTestPoint; ++s) {
        SignatureSlot& slot = tp.Slot[s - 1];
        // The copy taken before the writes lets the test count only real changes: writing a range
        // or frequency equal to the old one does not set the result.
        const SignatureSlot before = slot;
        take(differsRangeBit(s), slot.RangeBitmask, values.RangeBitmask[s - 1]);
        take(differsFreqBit(s), slot.FrequencyBitmask, values.FreqBitmask[s - 1]);
        setupsChanged = setupsChanged || before.RangeBitmask != slot.RangeBitmask
            || before.FrequencyBitmask != slot.FrequencyBitmask;
    }
    take(kDiffersTolerance, tp.Tolerance, values.Tolerance);
    take(kDiffersPrecharge, tp.Precharge, values.Precharge);
    take(kDiffersCommons, tp.SwitchableCommons, values.SwitchableCommons);
    take(kDiffersBusTestStatus, tp.BusTestEnable, check(values.BusTestStatus));
    take(kDiffersBusTestTolerance, tp.BusTestTolerance, values.BusTestTolerance);
    take(kDiffersForceSafeFlyHeight, tp.ForceSafeFlyHeight, check(values.ForceSafeFlyHeight));
    // Changes to the scalar properties never set the result; only slot set-ups do.
    return setupsChanged;
}

} // namespace ktv
