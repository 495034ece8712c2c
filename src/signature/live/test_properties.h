// The test properties of test points as the two test-properties editors ("Set Test Properties"
// and its tolerance-only form) exchange them with their callers: the values, the mask of values
// that differ among the edited points, the result, and what an applied edit writes into each
// point. The exchange is the editors' own: editing points never changes the job's allocation
// defaults (the job's SetASA set).
#pragma once

#include "database/board_model.h"
#include "database/settings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// The per-test-point measurement settings edited together.
struct TestProperties {
    std::array<std::int16_t, kSlotsPerTestPoint> RangeBitmask {}; // slot s at s - 1
    std::array<std::int16_t, kSlotsPerTestPoint> FreqBitmask {};
    std::int16_t Tolerance = 0; // percent
    std::int16_t Precharge = 0;
    std::int16_t SwitchableCommons = 0; // bits 8, 4, 2, 1: commons 1 .. 4
    std::int16_t BusTestStatus = 0;
    std::int16_t BusTestTolerance = 0; // percent
    std::int16_t ForceSafeFlyHeight = 0;

    friend bool operator==(const TestProperties&, const TestProperties&) = default;
};

// One bit per property whose value is not the same for every edited point.
using TestPropertiesDiffersMask = std::uint32_t;
inline constexpr TestPropertiesDiffersMask kDiffersRange1 = 1; // range of slot s: 1 << 2(s-1)
inline constexpr TestPropertiesDiffersMask kDiffersFreq1 = 2; // frequency of slot s: 2 << 2(s-1)
inline constexpr TestPropertiesDiffersMask kDiffersTolerance = 1024;
inline constexpr TestPropertiesDiffersMask kDiffersPrecharge = 2048;
inline constexpr TestPropertiesDiffersMask kDiffersCommons = 4096;
inline constexpr TestPropertiesDiffersMask kDiffersBusTestStatus = 8192;
inline constexpr TestPropertiesDiffersMask kDiffersBusTestTolerance = 16384;
inline constexpr TestPropertiesDiffersMask kDiffersForceSafeFlyHeight = 32768;
inline constexpr TestPropertiesDiffersMask kDiffersAll = 65535;

constexpr TestPropertiesDiffersMask differsRangeBit(std::size_t slot)
{
    return kDiffersRange1 << (2 * (slot - 1));
}
constexpr TestPropertiesDiffersMask differsFreqBit(std::size_t slot)
{
    return kDiffersFreq1 << (2 * (slot - 1));
}

inline constexpr std::int16_t kSetAsaApply = 1;
inline constexpr std::int16_t kSetAsaCancel = 2;

// What a caller hands the editors and reads back when they have closed.
struct TestPropertiesExchange {
    TestProperties values;
    // Set by the caller: the values that differ among the edited points (shown greyed).
    TestPropertiesDiffersMask differs = 0;
    // Set by the editors on Apply: the greyed values the operator left untouched. Each edited point
    // keeps its own value of these.
    TestPropertiesDiffersMask keepOwn = 0;
    std::int16_t relearnZHeight = 0; // "Relearn Z Height": 0/1, an action for the caller
    std::int16_t result = kSetAsaCancel; // kSetAsaApply or kSetAsaCancel
};

// The process-wide exchange of the editors' commands ("frmBRSetASAProperties",
// "frmBRSetASAPropertiesTolerance").
inline TestPropertiesExchange gTestPropertiesExchange;

// The sixteen flags of a mask, index 0 for bit 1 up to index 15 for bit 32768; higher bits are
// left out.
std::array<bool, 16> SAP_DecodeDiffersMask(TestPropertiesDiffersMask mask);

// The properties of one point.
TestProperties testPropertiesOf(const TestPointRecord& tp);
// The properties of the first point of `points` and the mask of those that differ among them
// (all zero and 0 for no points).
struct TestPropertiesOfPoints {
    TestProperties first;
    TestPropertiesDiffersMask differs = 0;
};
TestPropertiesOfPoints testPropertiesOfPoints(
    const GrowableTable<TestPointRecord>& table, const std::vector<std::int32_t>& points);

// The [Testing] defaults of the settings file (the force-safe-fly-height flag has none and is
// taken from `current`).
TestProperties defaultTestProperties(
    const GlobalSettings& settings, const TestProperties& current = {});

// A typed percentage or precharge as the editors take it: a value not above 0 shows "0", one
// above `upper` shows `upper`, any other keeps its text; the value is the shown text's number
// rounded, halves to the even one. Text that is no number counts as 0.
struct ClampedNumber {
    std::string text;
    std::int16_t value = 0;
};
ClampedNumber clampTyped(std::string_view typed, std::int16_t upper);
inline constexpr std::int16_t kToleranceUpper = 100;
inline constexpr std::int16_t kPrechargeUpper = 500;
// A whole number without bounds (the Zel tolerance): the text's number rounded, halves to the even
// one, held within 16 bits.
std::int16_t wholeTyped(std::string_view typed);

// Writes the applied values into one point, leaving the properties in `keepOwn` as the point has
// them. A greyed check box (2) of a property not kept is written as 0 (clear). True when the
// point's slot set-ups (ranges or frequencies) changed. Signatures are the caller's business.
bool applyTestProperties(
    TestPointRecord& tp, const TestProperties& values, TestPropertiesDiffersMask keepOwn = 0);

} // namespace ktv
