/*
 * Turns pin text into numbers and sorts a SignatureList's entries by deviation, range or pin. The
 * list reads each entry's test point and slot. The sorts are gapped insertion passes over
 * entries_. A two-key order comes from a second pass whose comparison only moves entries that
 * share the first key.
 */
#include "signature/signature_list.h"

#include "platform/compat/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ktv
{
namespace
{

    std::size_t skipDigits(std::string_view s, std::size_t i)
    {
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        return i;
    }

    // True when the whole of `s` is [sign] digits [. digits] [E|D [sign] digits], with at least one
    // digit in the mantissa.
    bool isDecimalNumber(std::string_view s)
    {
        std::size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t intStart = i;
        i = skipDigits(s, i);
        std::size_t mantissaDigits = i - intStart;
        if (i < s.size() && s[i] == '.') {
            const std::size_t fracStart = ++i;
            i = skipDigits(s, i);
            mantissaDigits += i - fracStart;
        }
        if (mantissaDigits == 0)
            return false;
        if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            const std::size_t expStart = i;
            i = skipDigits(s, i);
            if (i == expStart)
                return false;
        }
        return i == s.size();
    }

} // namespace

std::int32_t pinNumberOf(std::string_view pin)
{
    // Only spaces are trimmed. For example "  12 " becomes "12" and gives 12, while text with tabs
    // fails the number check.
    const auto first = pin.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return kNonNumericPin;
    const auto last = pin.find_last_not_of(' ');
    const std::string_view text = pin.substr(first, last - first + 1);
    if (!isDecimalNumber(text))
        return kNonNumericPin;
    try {
        // A value outside int32 range makes toInt32 throw, and that is reported as non-numeric
        // instead.
        return toInt32(Val(text));
    } catch (const OverflowError&) {
        return kNonNumericPin;
    }
}

// Uses gaps of 1, 4, 13, 40 and so on. For count 100, n is 101, h climbs to 121, the first gap is
// 121 / 3 / 3 = 13, and the gaps are 13, 4, 1. For any count below 13 the only gap is 1, and a
// count of zero or less gives no gaps.
std::vector<std::int32_t> shellSortGaps(std::int32_t count)
{
    std::vector<std::int32_t> gaps;
    if (count <= 0)
        return gaps;
    const std::int32_t n = count + 1;
    std::int32_t gap = 1;
    if (n >= 14) {
        std::int32_t h = 1;
        do
            h = 3 * h + 1;
        while (h < n);
        gap = h / 3 / 3;
    }
    for (; gap > 0; gap /= 3)
        gaps.push_back(gap);
    return gaps;
}

// An insertion sort for each gap. The moved entry's key is taken before shifting, and keyAt reads
// entries_ at its current position. An entry moves left while before(its key, the other key)
// holds, so equal keys are not reordered within one pass.
template <typename KeyAt, typename Before> void SignatureList::shellSort(KeyAt keyAt, Before before)
{
    const std::int32_t hi = entries_.count();
    for (const std::int32_t gap : shellSortGaps(hi)) {
        for (std::int32_t i = gap; i <= hi - 1; ++i) {
            const SignatureViewEntry t = entries_[i];
            const auto tKey = keyAt(i);
            std::int32_t j = i - gap;
            while (j >= 0 && before(tKey, keyAt(j))) {
                entries_[j + gap] = entries_[j];
                j -= gap;
            }
            entries_[j + gap] = t;
        }
    }
}

// Returns null for a slot number outside 1 to kSlotsPerTestPoint, and the getters below then
// report 0.
const SignatureSlot* SignatureList::slotAt(std::int32_t position) const
{
    const SignatureViewEntry& e = entries_.at(position);
    if (e.SlotNumber < 1 || e.SlotNumber > static_cast<std::int16_t>(kSlotsPerTestPoint))
        return nullptr;
    return &testPoints_->at(e.TestPointIndex).Slot[e.SlotNumber - 1];
}

std::int16_t SignatureList::SV_GetSignatureError(std::int32_t position) const
{
    const SignatureSlot* s = slotAt(position);
    return s ? s->Reference.Deviation : std::int16_t(0);
}

std::int16_t SignatureList::SV_GetSignatureRange(std::int32_t position) const
{
    const SignatureSlot* s = slotAt(position);
    return s ? s->RangeBitmask : std::int16_t(0);
}

std::int16_t SignatureList::SV_GetSignatureFrequency(std::int32_t position) const
{
    const SignatureSlot* s = slotAt(position);
    return s ? s->FrequencyBitmask : std::int16_t(0);
}

std::string SignatureList::SV_GetSignaturePin(std::int32_t position) const
{
    return testPoints_->at(entries_.at(position).TestPointIndex).Pin.str();
}

std::int32_t SignatureList::SV_GetSignaturePinNumber(std::int32_t position) const
{
    return pinNumberOf(SV_GetSignaturePin(position));
}

// Returns the first position with that range. Both a match at position 0 and no match at all give
// 0.
std::int16_t SignatureList::SV_FindFirstInstanceOfRange(std::int16_t range) const
{
    for (std::int32_t i = 0; i < entries_.count(); ++i)
        if (SV_GetSignatureRange(i) == range)
            return static_cast<std::int16_t>(i);
    return 0;
}

void SignatureList::SV_ShellSortByDeviation()
{
    // Largest deviation first.
    shellSort([this](std::int32_t p) { return SV_GetSignatureError(p); },
        [](std::int16_t t, std::int16_t other) { return other < t; });
}

// The first pass orders by ascending range. The second only shifts between entries of equal range,
// and because ranges are already sorted, everything between two equal ranges shares that range.
// Pins are therefore ordered within each range block.
void SignatureList::SV_ShellSortByRange()
{
    const auto rangeAndPin = [this](std::int32_t p) {
        return std::pair { SV_GetSignatureRange(p), SV_GetSignaturePinNumber(p) };
    };
    shellSort([this](std::int32_t p) { return SV_GetSignatureRange(p); },
        [](std::int16_t t, std::int16_t other) { return other > t; });
    // Within each range by pin number; another range stops the shifting.
    shellSort(rangeAndPin, [](const auto& t, const auto& other) {
        return other.first == t.first && other.second > t.second;
    });
}

// Same two-pass scheme with the keys swapped: pin numbers ascending, then range within each equal
// pin number.
void SignatureList::SV_ShellSortByPins()
{
    const auto pinAndRange = [this](std::int32_t p) {
        return std::pair { SV_GetSignaturePinNumber(p), SV_GetSignatureRange(p) };
    };
    shellSort([this](std::int32_t p) { return SV_GetSignaturePinNumber(p); },
        [](std::int32_t t, std::int32_t other) { return other > t; });
    shellSort(pinAndRange, [](const auto& t, const auto& other) {
        return other.first == t.first && other.second > t.second;
    });
}

} // namespace ktv
