/*
 * Editing operations for the test-list editors, acting on a list of test-point indexes that
 * pointsOfComponents gathers from component names. They apply test properties or a tolerance,
 * clear results, promote current curves to references, save or drop alternates, and dump slots as
 * text. Most act only on tested slots, meaning pass or fail, and leave them learnt with current
 * data cleared. The file-level flag exchangeFilled tells toleranceForEditor whether to read the
 * exchange or the board's default tolerance.
 */
#include "testlist/editors/component_editors.h"

#include "platform/compat/fixed_text.h"
#include "signature/alternate_signatures.h"
#include "testlist/component_status.h"

#include <sstream>

namespace ktv
{

namespace
{

    bool tested(const SignatureSlot& slot)
    {
        return slot.Reference.SetupState == kSetupPass || slot.Reference.SetupState == kSetupFail;
    }

    // Drops the current measurement and returns the slot to learnt, keeping the learnt reference.
    void clearCurrent(ReferenceSignature& r)
    {
        r.CurrentOCCurve.fill(0);
        r.CurrentCurve.fill(0);
        r.Deviation = 0;
        r.SetupState = kSetupLearnt;
    }

    // Set by gathering or applying, and never cleared in this file, so once set it stays set for
    // the process.
    bool exchangeFilled = false;

    // Slot numbers are 1-based: array index 0 is slot 1.
    std::int16_t slotNumber(std::size_t index)
    {
        return static_cast<std::int16_t>(index + 1);
    }

} // namespace

// Points are appended per component in the order given, so a component named twice contributes its
// points twice.
std::vector<std::int32_t> pointsOfComponents(
    const BoardModel& model, const std::vector<std::string>& components)
{
    std::vector<std::int32_t> points;
    for (const std::string& name : components) {
        const std::vector<std::int32_t> own
            = selectComponentTestPoints(model, FixedText<20>(padText(name, 20)), false);
        points.insert(points.end(), own.begin(), own.end());
    }
    return points;
}

// The result starts as Cancel, and keepOwn and relearnZHeight start off, so an editor closed
// without choosing changes nothing.
void gatherIntoExchange(TestPropertiesExchange& ex, const TestPropertiesOfPoints& points)
{
    ex.values = points.first;
    ex.differs = points.differs;
    ex.keepOwn = 0;
    ex.relearnZHeight = 0;
    ex.result = kSetAsaCancel;
    exchangeFilled = true;
}

std::int16_t toleranceForEditor(const TestPropertiesExchange& ex, const BoardModel& model)
{
    return exchangeFilled ? ex.values.Tolerance : model.SetASA.Tolerance;
}

void noteExchangeApplied()
{
    exchangeFilled = true;
}

// Bit i is set only when flags[i] is exactly 1, so flags 1,0,1 then zeros give 5; other non-zero
// values set no bit.
std::uint32_t TL_PackFlagMask(const std::array<std::int16_t, 16>& flags)
{
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == 1)
            mask |= 1U << i;
    return mask;
}

// Slots in use go back to learn and unused ones to off; curves, deviation and alternates are all
// emptied.
void resetSetupsForLearning(TestPointRecord& tp)
{
    for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
        SignatureSlot& slot = tp.Slot[s];
        ReferenceSignature& r = slot.Reference;
        r.SetupState = slot.inUse() ? kSetupLearn : kSetupOff;
        r.LearntOCCurve.fill(0);
        r.LearntCurve.fill(0);
        r.CurrentOCCurve.fill(0);
        r.CurrentCurve.fill(0);
        r.Deviation = 0;
        tp.Alternates[s] = AlternateSignatureBlock {};
    }
}

// New properties reset every point's set-ups for learning. With relearnZHeight 1, LearnedZ 0 makes
// the component test touch down again for the height.
void applyTestPropertiesToPoints(
    BoardModel& model, const std::vector<std::int32_t>& points, const TestPropertiesExchange& ex)
{
    for (const std::int32_t i : points) {
        TestPointRecord& tp = model.TestPointTable.at(i);
        applyTestProperties(tp, ex.values, ex.keepOwn);
        resetSetupsForLearning(tp);
        if (ex.relearnZHeight == 1)
            tp.LearnedZ = 0;
    }
}

// Re-judges tested slots from their stored deviation without measuring: a deviation of 12 fails at
// tolerance 10, and a deviation of 10 passes, since only greater fails.
void applyToleranceToPoints(
    BoardModel& model, const std::vector<std::int32_t>& points, std::int16_t tolerance)
{
    for (const std::int32_t i : points) {
        TestPointRecord& tp = model.TestPointTable.at(i);
        tp.Tolerance = tolerance;
        for (SignatureSlot& slot : tp.Slot)
            if (tested(slot))
                slot.Reference.SetupState
                    = slot.Reference.Deviation > tolerance ? kSetupFail : kSetupPass;
    }
}

void clearResultsOfPoints(BoardModel& model, const std::vector<std::int32_t>& points)
{
    for (const std::int32_t i : points)
        for (SignatureSlot& slot : model.TestPointTable.at(i).Slot)
            if (tested(slot))
                clearCurrent(slot.Reference);
}

// Each tested slot's current curves become its learnt reference, which is then stored as alternate
// 0 with no alternate marked as matched.
void replaceReferencesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points)
{
    auto& table = model.TestPointTable;
    for (const std::int32_t i : points) {
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            SignatureSlot& slot = table.at(i).Slot[s];
            if (!tested(slot))
                continue;
            ReferenceSignature& r = slot.Reference;
            for (std::size_t p = 0; p + 1 < kCurvePoints; ++p) {
                r.LearntOCCurve[p] = r.CurrentOCCurve[p];
                r.LearntCurve[p] = r.CurrentCurve[p];
            }
            clearCurrent(r);
            ASIG_StoreAlternate(table, i, 0, kPairLearnt, slotNumber(s));
            table.at(i).Alternates[s].MatchedAlternate = 0;
        }
    }
}

// Returns true when some tested slot had no free alternate. That slot keeps its current curve, and
// the other slots are still saved.
bool saveAlternatesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points)
{
    auto& table = model.TestPointTable;
    bool full = false;
    for (const std::int32_t i : points) {
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            if (!tested(table.at(i).Slot[s]))
                continue;
            const std::int16_t free = ASIG_FindFreeAlternate(table, i, slotNumber(s));
            if (free == kNoFreeAlternate) {
                full = true;
                continue;
            }
            ASIG_StoreAlternate(table, i, free, kPairCurrent, slotNumber(s));
            clearCurrent(table.at(i).Slot[s].Reference);
        }
    }
    return full;
}

// Off slots are untouched. Otherwise alternates from 1 up are cleared and alternate 0 is restored
// as the learnt pair, undoing earlier saves.
void deleteAlternatesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points)
{
    auto& table = model.TestPointTable;
    for (const std::int32_t i : points) {
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            SignatureSlot& slot = table.at(i).Slot[s];
            if (slot.Reference.SetupState == kSetupOff)
                continue;
            if (tested(slot))
                clearCurrent(slot.Reference);
            for (std::int16_t a = 1; a < std::int16_t(kAlternatesPerSlot); ++a)
                ASIG_ClearAlternate(table, i, a, slotNumber(s));
            ASIG_RestoreAlternate(table, i, 0, kPairLearnt, slotNumber(s));
            table.at(i).Alternates[s].MatchedAlternate = 0;
        }
    }
}

std::string dumpSlots(const BoardModel& model, const std::vector<std::int32_t>& points)
{
    std::ostringstream out;
    for (const std::int32_t i : points) {
        const TestPointRecord& tp = model.TestPointTable.at(i);
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            const SignatureSlot& slot = tp.Slot[s];
            const ReferenceSignature& r = slot.Reference;
            const AlternateSignatureBlock& b = tp.Alternates[s];
            // Skips slots with nothing in them, so the dump lists only slots with a range, a state
            // or curve data.
            if (slot.RangeBitmask == 0 && r.SetupState == 0 && b.AlternateCurves[0] == 0
                && r.LearntCurve[0] == 0)
                continue;
            // One line per slot, such as "U1.3/2 rf=3,1 state=3 dev=4 ...", giving only the first
            // point of each curve.
            out << trimBlanks(tp.Component.view()) << '.' << trimBlanks(tp.Pin.view()) << '/'
                << s + 1 << " rf=" << slot.RangeBitmask << ',' << slot.FrequencyBitmask
                << " state=" << r.SetupState << " dev=" << r.Deviation
                << " learnt=" << int(r.LearntOCCurve[0]) << ',' << int(r.LearntCurve[0])
                << " current=" << int(r.CurrentOCCurve[0]) << ',' << int(r.CurrentCurve[0])
                << " alt=";
            for (std::size_t a = 0; a < kAlternatesPerSlot; ++a)
                out << (a ? "," : "") << int(b.AlternateOCCurves[AlternateSignatureBlock::at(0, a)])
                    << ':' << int(b.AlternateCurves[AlternateSignatureBlock::at(0, a)]);
            out << " matched=" << b.MatchedAlternate << '\n';
        }
    }
    return out.str();
}

} // namespace ktv
