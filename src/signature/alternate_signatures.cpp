/*
 * Moves curves between a slot's reference pairs and its alternates, and clears and tests
 * alternates, either on a given table or on gTestPointTable through the thin wrappers. Each
 * operation checks in the same order: the test point against table.count() (throws), then the
 * 1-based slot (returns quietly), then the alternate (throws). A bad slot with a bad alternate
 * therefore does not throw. Points of an alternate are addressed through
 * AlternateSignatureBlock::at(point, alternate).
 */
#include "signature/alternate_signatures.h"

#include "platform/compat/numbers.h"

namespace ktv
{
namespace
{

    constexpr std::size_t kCopiedPoints = 100;

    // A record of the table (the spare element at its end is none).
    template <typename Table> auto& record(Table& table, std::int32_t testPoint)
    {
        // Negative indexes, and indexes from count() on, raise SubscriptError.
        if (testPoint < 0 || testPoint >= table.count())
            throw SubscriptError();
        return table[static_cast<std::size_t>(testPoint)];
    }

    bool validSlot(std::int16_t slot)
    {
        // Slots are numbered from 1; callers index Slot and Alternates with slot - 1.
        return slot >= 1 && slot <= static_cast<std::int16_t>(kSlotsPerTestPoint);
    }

    std::size_t checkedAlternate(std::int16_t alternate)
    {
        // Alternates are numbered from 0 up to kAlternatesPerSlot - 1.
        if (alternate < 0 || alternate >= static_cast<std::int16_t>(kAlternatesPerSlot))
            throw SubscriptError();
        return static_cast<std::size_t>(alternate);
    }

    // The slot's curves of a pair: open-circuit and signature; nullptr for an unknown pair.
    std::pair<SignatureCurve*, SignatureCurve*> pairCurves(ReferenceSignature& r, std::int16_t pair)
    {
        if (pair == kPairLearnt)
            return { &r.LearntOCCurve, &r.LearntCurve };
        if (pair == kPairCurrent)
            return { &r.CurrentOCCurve, &r.CurrentCurve };
        return { nullptr, nullptr };
    }

    // Copies points 0 .. 99 between the slot's pair and the alternate, in either direction.
    void copyPair(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
        std::int16_t alternate, std::int16_t pair, std::int16_t slot, bool intoAlternate)
    {
        TestPointRecord& tp = record(table, testPoint);
        if (!validSlot(slot))
            return;
        const std::size_t a = checkedAlternate(alternate);
        // An unknown pair gives two nulls, and the copy then does nothing, though the alternate
        // has already been checked.
        auto [oc, sig] = pairCurves(tp.Slot[slot - 1].Reference, pair);
        if (oc == nullptr)
            return;
        AlternateSignatureBlock& block = tp.Alternates[slot - 1];
        // Point 100 of the reference curves is never copied, in either direction.
        for (std::size_t p = 0; p < kCopiedPoints; ++p) {
            const std::size_t at = AlternateSignatureBlock::at(p, a);
            if (intoAlternate) {
                block.AlternateOCCurves[at] = (*oc)[p];
                block.AlternateCurves[at] = (*sig)[p];
            } else {
                (*oc)[p] = block.AlternateOCCurves[at];
                (*sig)[p] = block.AlternateCurves[at];
            }
        }
    }

} // namespace

void ASIG_ClearAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t slot)
{
    TestPointRecord& tp = record(table, testPoint);
    if (!validSlot(slot))
        return;
    const std::size_t a = checkedAlternate(alternate);
    AlternateSignatureBlock& block = tp.Alternates[slot - 1];
    for (std::size_t p = 0; p < kCopiedPoints; ++p) {
        // Both curves are zeroed, so afterwards ASIG_HasAlternate reports the alternate absent and
        // ASIG_FindFreeAlternate can hand it out again.
        block.AlternateOCCurves[AlternateSignatureBlock::at(p, a)] = 0;
        block.AlternateCurves[AlternateSignatureBlock::at(p, a)] = 0;
    }
}

void ASIG_StoreAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t pair, std::int16_t slot)
{
    copyPair(table, testPoint, alternate, pair, slot, true);
}

void ASIG_RestoreAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t pair, std::int16_t slot)
{
    copyPair(table, testPoint, alternate, pair, slot, false);
}

std::int16_t ASIG_FindFreeAlternate(
    const GrowableTable<TestPointRecord>& table, std::int32_t testPoint, std::int16_t slot)
{
    const TestPointRecord& tp = record(table, testPoint);
    if (!validSlot(slot))
        return kNoFreeAlternate;
    for (std::int16_t a = 0; a < static_cast<std::int16_t>(kAlternatesPerSlot); ++a)
        if (tp.Alternates[slot - 1].AlternateCurves[static_cast<std::size_t>(a)] == 0)
            return a;
    return kNoFreeAlternate;
}

bool ASIG_HasAlternate(const GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t slot)
{
    const TestPointRecord& tp = record(table, testPoint);
    if (!validSlot(slot))
        return false;
    // This reads the same byte as ASIG_FindFreeAlternate, so the two queries agree.
    return tp.Alternates[slot - 1].AlternateCurves[checkedAlternate(alternate)] != 0;
}

void ASIG_ClearAlternate(std::int32_t testPoint, std::int16_t alternate, std::int16_t slot)
{
    // The wrappers only bind gTestPointTable; every check is in the table versions.
    ASIG_ClearAlternate(gTestPointTable, testPoint, alternate, slot);
}

void ASIG_StoreAlternate(
    std::int32_t testPoint, std::int16_t alternate, std::int16_t pair, std::int16_t slot)
{
    ASIG_StoreAlternate(gTestPointTable, testPoint, alternate, pair, slot);
}

void ASIG_RestoreAlternate(
    std::int32_t testPoint, std::int16_t alternate, std::int16_t pair, std::int16_t slot)
{
    ASIG_RestoreAlternate(gTestPointTable, testPoint, alternate, pair, slot);
}

std::int16_t ASIG_FindFreeAlternate(std::int32_t testPoint, std::int16_t slot)
{
    return ASIG_FindFreeAlternate(gTestPointTable, testPoint, slot);
}

bool ASIG_HasAlternate(std::int32_t testPoint, std::int16_t alternate, std::int16_t slot)
{
    return ASIG_HasAlternate(gTestPointTable, testPoint, alternate, slot);
}

void alternateCurves(const AlternateSignatureBlock& block, std::int16_t alternate,
    SignatureCurve& openCircuit, SignatureCurve& signature)
{
    const std::size_t a = checkedAlternate(alternate);
    // Clearing first leaves point 100 of both outputs at 0, since only points 0 .. 99 are copied.
    openCircuit.fill(0);
    signature.fill(0);
    for (std::size_t p = 0; p < kCopiedPoints; ++p) {
        openCircuit[p] = block.AlternateOCCurves[AlternateSignatureBlock::at(p, a)];
        signature[p] = block.AlternateCurves[AlternateSignatureBlock::at(p, a)];
    }
}

} // namespace ktv
