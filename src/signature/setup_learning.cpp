/*
 * Learns or tests one signature set-up of a test point through a SignatureInstrument. capture
 * programs the set-up, applies the Junction precharge rule and reads 100 samples. TL_LearnSetups
 * stores the capture as the learnt pair and as alternate 0. TL_TestSetups compares the capture
 * with each stored alternate and adopts the first one within tolerance. The open-circuit and flat
 * checks work on the same 100 samples, and TL_RetryOffset gives the probe nudges for retry
 * attempts.
 */
#include "signature/setup_learning.h"

#include "platform/compat/numbers.h"
#include "signature/alternate_signatures.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"

#include <algorithm>
#include <cstdlib>

namespace ktv
{

namespace
{

    constexpr std::size_t kSamples = 100;
    // Open means sum < 500. If every sample differs by 4 the sum is 400, which is open; if every
    // sample differs by 5 the sum is 500, which is not.
    constexpr std::int32_t kOpenSumLimit = 500; // mean difference below 5 over 100 samples
    constexpr int kFlatBand = 3;

    void copySamples(const SignatureCurve& from, SignatureCurve& to)
    {
        std::copy_n(from.begin(), kSamples, to.begin());
    }

    // Samples 0 .. 99 of the last open-circuit reference of the set-up; false when there is none.
    bool copyOCReference(std::int16_t range, std::int16_t frequency, SignatureCurve& target)
    {
        bool found = false;
        // Scans the whole table, so when several entries match, the last one wins. With no match
        // the target is left untouched.
        for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
            const OCReferenceEntry& e = gOCReferenceTable[i];
            if (e.Range == range && e.Frequency == frequency) {
                copySamples(e.Curve, target);
                found = true;
            }
        }
        return found;
    }

    void capture(SignatureInstrument& instrument, std::int16_t range, std::int16_t frequency,
        SignatureCurve& openCircuit, SignatureCurve& curve, std::int16_t precharge)
    {
        // The lookup result is ignored, so openCircuit keeps its old contents when the table has
        // no reference for this set-up.
        copyOCReference(range, frequency, openCircuit);
        requireInstrument(instrument.setAsaHardware(0, range, frequency, -1));
        // The hardware has already been programmed when this error is raised. The check and the
        // rise apply only to the Junction range.
        if (range == kRangeJunction && precharge > kMaxPrecharge)
            throw PrechargeTooHighError();
        const std::int16_t charge = range == kRangeJunction
            ? std::int16_t(precharge + kJunctionPrechargeRise)
            : precharge;
        // The instrument writes into a copy so that a failed capture leaves the curve as it was.
        SignatureCurve captured = curve;
        requireInstrument(instrument.getAsaChannelData(captured, 100, charge, -1));
        copySamples(captured, curve);
    }

    // Deviation of the current pair against the learnt pair, converted to the 16-bit field by
    // deviationAsField.
    std::int16_t deviation(SignatureInstrument& instrument, const ReferenceSignature& r)
    {
        return deviationAsField(instrument.calculateAsaDeviation(
            r.LearntOCCurve, r.LearntCurve, r.CurrentOCCurve, r.CurrentCurve));
    }

} // namespace

void TL_CaptureLearn(SignatureInstrument& instrument, std::int16_t range, std::int16_t frequency,
    SignatureCurve& openCircuit, SignatureCurve& curve, std::int16_t precharge)
{
    capture(instrument, range, frequency, openCircuit, curve, precharge);
}

void TL_CaptureTest(SignatureInstrument& instrument, std::int16_t range, std::int16_t frequency,
    SignatureCurve& openCircuit, SignatureCurve& curve, std::int16_t precharge)
{
    capture(instrument, range, frequency, openCircuit, curve, precharge);
}

void TL_LearnSetups(BoardModel& model, SignatureInstrument& instrument, std::int32_t testPoint,
    std::int16_t slot, bool& open)
{
    // testPoint indexes the table directly and slot is 1-based. at throws for either one out of
    // range.
    TestPointRecord& tp = model.TestPointTable.at(testPoint);
    SignatureSlot& s = tp.Slot.at(std::size_t(slot - 1));
    ReferenceSignature& r = s.Reference;
    TL_CaptureLearn(instrument, s.RangeBitmask, s.FrequencyBitmask, r.LearntOCCurve, r.LearntCurve,
        tp.Precharge);
    r.SetupState = kSetupLearnt;
    open = TL_IsOpenCircuit(r.LearntCurve, s.RangeBitmask, s.FrequencyBitmask);
    // Alternate 0 always mirrors the fresh learnt pair, and the matched index is reset to it.
    ASIG_StoreAlternate(model.TestPointTable, testPoint, 0, kPairLearnt, slot);
    tp.Alternates[std::size_t(slot - 1)].MatchedAlternate = 0;
}

void TL_TestSetups(BoardModel& model, SignatureInstrument& instrument, std::int32_t testPoint,
    std::int16_t slot, bool& open, bool& short_, bool& pass)
{
    auto& table = model.TestPointTable;
    TestPointRecord& tp = table.at(testPoint);
    const std::size_t k = std::size_t(slot - 1);
    SignatureSlot& s = tp.Slot.at(k);
    ReferenceSignature& r = s.Reference;
    TL_CaptureTest(instrument, s.RangeBitmask, s.FrequencyBitmask, r.CurrentOCCurve, r.CurrentCurve,
        tp.Precharge);

    std::int16_t matched = -1;
    // Alternates are tried in index order and the loop stops at the first match, so a lower index
    // wins a tie. Missing alternates are skipped.
    for (std::int16_t n = 0; n < std::int16_t(kAlternatesPerSlot) && matched < 0; ++n) {
        if (!ASIG_HasAlternate(table, testPoint, n, slot))
            continue;
        SignatureCurve oc {}, curve {};
        alternateCurves(tp.Alternates[k], n, oc, curve);
        const std::int16_t d = deviationAsField(
            instrument.calculateAsaDeviation(oc, curve, r.CurrentOCCurve, r.CurrentCurve));
        if (d <= tp.Tolerance)
            matched = n;
    }

    pass = matched >= 0;
    // If no alternate matched, alternate 0 is restored when it exists.
    const std::int16_t adopted = pass ? matched : 0;
    // An absent alternate 0 (removed after learning) would leave empty reference curves; the
    // learnt signature is kept instead.
    if (pass || ASIG_HasAlternate(table, testPoint, 0, slot))
        ASIG_RestoreAlternate(table, testPoint, adopted, kPairLearnt, slot);
    // Computed after the restore, so it measures the capture against the adopted reference.
    r.Deviation = deviation(instrument, r);
    r.SetupState = pass ? kSetupPass : kSetupFail;
    tp.Alternates[k].MatchedAlternate = adopted;

    open = TL_IsOpenCircuit(r.CurrentCurve, s.RangeBitmask, s.FrequencyBitmask);
    // A curve judged open is never also checked for a short.
    if (!open)
        short_ = TL_IsFlatSignature(r.CurrentCurve);
}

bool TL_IsOpenCircuit(const SignatureCurve& curve, std::int16_t range, std::int16_t frequency)
{
    SignatureCurve reference {};
    copyOCReference(range, frequency, reference);
    return isOpenCircuitAgainst(curve, reference);
}

bool isOpenCircuitAgainst(const SignatureCurve& curve, const SignatureCurve& reference)
{
    std::int32_t sum = 0;
    for (std::size_t j = 0; j < kSamples; ++j)
        sum += std::abs(int(reference[j]) - int(curve[j]));
    return sum < kOpenSumLimit;
}

bool TL_IsFlatSignature(const SignatureCurve& curve)
{
    // For example, with sample 0 at 100, a sample of 103 still counts as flat but 104 ends the
    // check with false.
    for (std::size_t j = 0; j < kSamples; ++j)
        if (std::abs(int(curve[j]) - int(curve[0])) > kFlatBand)
            return false;
    return true;
}

void TL_RetryOffset(std::int16_t attempt, std::int16_t& dX, std::int16_t& dY)
{
    // The attempts walk the probe around its spot. Any attempt outside 1 to 4 leaves dX and dY
    // exactly as the caller passed them.
    switch (attempt) {
    case 1:
        dX = 1, dY = 0;
        break;
    case 2:
        dX = 0, dY = -1;
        break;
    case 3:
        dX = -1, dY = 0;
        break;
    case 4:
        dX = 0, dY = 1;
        break;
    default:
        break;
    }
}

} // namespace ktv
