// The signature view's list: one entry per shown signature set-up, referring into the test-point
// table, with the look-ups of a listed set-up's range, frequency, deviation and pin, and the three
// Shell sorts (by deviation, by range, by pin). Nothing here changes the test-point table.
#pragma once

#include "database/board_model.h"
#include "database/growable_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ktv
{

struct SignatureViewEntry {
    std::int32_t TestPointIndex = 0; // into the test-point table
    std::int16_t SlotNumber = 0; // 1 .. 5
    std::int16_t Highlighted = 0; // -1 marked

    friend bool operator==(const SignatureViewEntry&, const SignatureViewEntry&) = default;
};

// Pin number of a pin name that is not a number.
inline constexpr std::int32_t kNonNumericPin = 99999;

// The pin number of a pin text: its value when it is a decimal number (sign, digits, decimal
// point, exponent; surrounding blanks ignored), rounded half to even; otherwise, or beyond 32 bits,
// 99999.
std::int32_t pinNumberOf(std::string_view pin);

// The gaps the sorts use for a list of `count` entries, largest first.
std::vector<std::int32_t> shellSortGaps(std::int32_t count);

class SignatureList
{
public:
    explicit SignatureList(const GrowableTable<TestPointRecord>& testPoints = gTestPointTable)
        : testPoints_(&testPoints)
    {
    }

    // The entries, with the spare one at the end (its upper bound is the entry count).
    GrowableTable<SignatureViewEntry>& entries() { return entries_; }
    const GrowableTable<SignatureViewEntry>& entries() const { return entries_; }

    void SV_ShellSortByDeviation();
    void SV_ShellSortByRange();
    void SV_ShellSortByPins();

    // Look-ups of the entry at a list position; a slot number outside 1 .. 5 gives 0.
    std::int16_t SV_GetSignatureError(std::int32_t position) const;
    std::int16_t SV_GetSignatureRange(std::int32_t position) const;
    std::int16_t SV_GetSignatureFrequency(std::int32_t position) const;
    // The pin as stored, 20 characters with its blanks.
    std::string SV_GetSignaturePin(std::int32_t position) const;
    std::int32_t SV_GetSignaturePinNumber(std::int32_t position) const;
    // The first position whose range is `range`; 0 when none is.
    std::int16_t SV_FindFirstInstanceOfRange(std::int16_t range) const;

private:
    const SignatureSlot* slotAt(std::int32_t position) const;
    // One series of insertion passes over the gap sequence. `keyAt(position)` reads the sort key
    // of the entry at a position; `before(tKey, otherKey)` says whether the entry being placed
    // belongs before the other one.
    template <typename KeyAt, typename Before> void shellSort(KeyAt keyAt, Before before);

    const GrowableTable<TestPointRecord>* testPoints_;
    GrowableTable<SignatureViewEntry> entries_;
};

} // namespace ktv
