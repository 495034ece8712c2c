// The signature instrument's vocabulary: ranges and frequencies as bitmask values, and the table
// of the instrument's open-circuit reference signatures, one per set-up.
#pragma once

#include "database/board_model.h"

#include <array>
#include <cstdint>

namespace ktv
{

// One value at a time, used as a bitmask value.
enum AsaRange : std::int16_t {
    kRangeNone = 0,
    kRangeJunction = 1,
    kRangeLogic = 2,
    kRangeLow = 4,
    kRangeMedium = 8,
    kRangeHigh = 16,
};

enum AsaFrequency : std::int16_t {
    kFrequencyNone = 0,
    kFrequencyLow = 1,
    kFrequencyMedium = 2,
    kFrequencyHigh = 4,
};

// The Junction range captures with the test point's precharge plus 100, so a stored precharge must
// leave room for it in 16 bits.
inline constexpr std::int16_t kJunctionPrechargeRise = 100;
inline constexpr std::int16_t kMaxPrecharge = 32767 - kJunctionPrechargeRise;
inline constexpr const char* kPrechargeTooHighText
    = "The precharge must not be above 32667 (the Junction range adds 100 to it).";

inline constexpr std::array<std::int16_t, 5> kAsaRanges { kRangeJunction, kRangeLogic, kRangeLow,
    kRangeMedium, kRangeHigh };
inline constexpr std::array<std::int16_t, 3> kAsaFrequencies { kFrequencyLow, kFrequencyMedium,
    kFrequencyHigh };

// The open-circuit signature of the instrument for one set-up.
struct OCReferenceEntry {
    std::int16_t Range = 0;
    std::int16_t Frequency = 0;
    SignatureCurve Curve {};

    friend bool operator==(const OCReferenceEntry&, const OCReferenceEntry&) = default;
};

// Indexes 0 .. 14 hold the fifteen set-ups, frequency-major (Low: Junction .. High, then Medium,
// then High); index 15 is never written.
inline constexpr std::size_t kOCReferenceSetups = 15;
using OCReferenceTable = std::array<OCReferenceEntry, 16>;

inline OCReferenceTable gOCReferenceTable {};

// The entry of a set-up among indexes 0 .. 14, or nullptr when the table has none.
inline const OCReferenceEntry* findOCReference(
    std::int16_t range, std::int16_t frequency, const OCReferenceTable& table = gOCReferenceTable)
{
    for (std::size_t i = 0; i < kOCReferenceSetups; ++i)
        if (table[i].Range == range && table[i].Frequency == frequency)
            return &table[i];
    return nullptr;
}

} // namespace ktv
