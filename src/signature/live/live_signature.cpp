/*
 * Works on one signature slot of one test point of a board model through a working copy.
 * LASA_LoadSlot() copies the stored slot into the copy, LASA_Capture() refreshes its current
 * curves and deviation from the instrument, and LASA_ReplaceStoredSignature() writes the captured
 * curves back as the learnt signature. The move and park methods bring the needle down on the test
 * point and lift it again, switching relays and cameras to match. Every step that touches the
 * model first checks that the test point and slot exist.
 */
#include "signature/live/live_signature.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "signature/alternate_signatures.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"
#include "signature/setup_learning.h"
#include "signature/signature_instrument.h"

#include <algorithm>
#include <limits>

namespace ktv
{

namespace
{
    // Only the first 100 samples of each curve are copied.
    constexpr std::size_t kSamples = 100;

    void copySamples(const SignatureCurve& from, SignatureCurve& to)
    {
        std::copy_n(from.begin(), kSamples, to.begin());
    }
} // namespace

LiveSignature::LiveSignature(BoardModel& model, std::int32_t testPoint, std::int16_t slot)
    : model_(model)
    , testPoint_(testPoint)
    , slot_(slot)
{
}

bool LiveSignature::valid() const
{
    // Slots are numbered from 1, so slot_ 1 is Slot[0].
    return slot_ >= 1 && slot_ <= std::int16_t(kSlotsPerTestPoint) && testPoint_ >= 0
        && testPoint_ < model_.TestPointTable.count();
}

TestPointRecord& LiveSignature::point()
{
    return model_.TestPointTable.at(testPoint_);
}

void LiveSignature::LASA_LoadSlot()
{
    if (!valid())
        return;
    const SignatureSlot& s = point().Slot[std::size_t(slot_ - 1)];
    working_.RangeBitmask = s.RangeBitmask;
    working_.FrequencyBitmask = s.FrequencyBitmask;
    ReferenceSignature& w = working_.Reference;
    const ReferenceSignature& r = s.Reference;
    copySamples(r.LearntOCCurve, w.LearntOCCurve);
    copySamples(r.LearntCurve, w.LearntCurve);
    copySamples(r.CurrentOCCurve, w.CurrentOCCurve);
    copySamples(r.CurrentCurve, w.CurrentCurve);
    w.Deviation = r.Deviation;
    w.SetupState = r.SetupState;
}

bool LiveSignature::LASA_Capture(SignatureInstrument& instrument)
{
    // Without a valid point the capture runs with precharge 0.
    const std::int16_t precharge = valid() ? point().Precharge : std::int16_t(0);
    ReferenceSignature& w = working_.Reference;
    try {
        // Captured into copies so that a failed capture leaves the picture as it was.
        SignatureCurve openCircuit = w.CurrentOCCurve;
        SignatureCurve curve = w.CurrentCurve;
        TL_CaptureTest(instrument, working_.RangeBitmask, working_.FrequencyBitmask, openCircuit,
            curve, precharge);
        // The deviation is measured against the learnt pair, not the previous capture.
        const std::int32_t d
            = instrument.calculateAsaDeviation(w.LearntOCCurve, w.LearntCurve, openCircuit, curve);
        // The current curves are kept even when the deviation below is out of range and the call
        // returns false.
        copySamples(openCircuit, w.CurrentOCCurve);
        copySamples(curve, w.CurrentCurve);
        if (d < std::numeric_limits<std::int16_t>::min()
            || d > std::numeric_limits<std::int16_t>::max())
            return false;
        w.Deviation = std::int16_t(d);
        return true;
    } catch (const std::exception&) {
        // Error 5000 (already reported by the wrapper), a precharge that cannot take the Junction
        // range's rise, or anything else: the live updates stop without a second message.
        return false;
    }
}

void LiveSignature::LASA_MoveToTestPoint(ProberPort& prober, const LiveCameras& cameras)
{
    if (cameras.front)
        cameras.front();
    // The probe offset goes on before the validity check, so it is on even when nothing else
    // happens.
    prober.PRB_EnableProbeOffset(1);
    if (!valid())
        return;
    const TestPointRecord& tp = point();
    // Each wrapper reports its own failure and the window opens all the same; but the needle goes
    // down only where the prober has arrived over the point.
    if (!prober.PRB_MoveXY(PRB_MilsToMm(tp.X), PRB_MilsToMm(tp.Y)))
        return;
    // A learnt height of 0 means none was learnt, so the needle touches down to find the surface
    // instead.
    if (tp.LearnedZ != 0) {
        // Learnt height plus the configured compression, clamped into int32 before conversion so a
        // large sum cannot overflow.
        const double z = double(tp.LearnedZ) + double(gCfgZCompression);
        prober.PRB_MoveZ(toInt32(std::clamp(z, double(std::numeric_limits<std::int32_t>::min()),
                             double(std::numeric_limits<std::int32_t>::max()))),
            -1);
        gProbeDown = 1;
        prober.PRB_ProbeDown(1, -1);
    } else {
        // The height found is not kept.
        prober.PRB_TouchZ(-1, 0, 0);
    }
    // Set once the needle was sent down, by either branch, without checking the Z calls.
    probeDown_ = true;
    // Only the point's switchable commons are connected while probing; parking restores all of
    // them.
    prober.PRB_SetRelayMatrix(0, tp.SwitchableCommons);
}

void LiveSignature::LASA_ProbeUpAndPark(ProberPort& prober, const LiveCameras& cameras)
{
    // Park Z takes the needle up with it.
    if (prober.PRB_ParkZ())
        gProbeDown = 0;
    probeDown_ = false;
    if (cameras.back)
        cameras.back();
    prober.PRB_EnableProbeOffset(0);
    if (valid()) {
        const TestPointRecord& tp = point();
        // With the probe offset off, this brings the camera back over the point.
        prober.PRB_MoveXY(PRB_MilsToMm(tp.X), PRB_MilsToMm(tp.Y));
    }
    prober.PRB_SetRelayMatrix(0, kAllSwitchableCommons);
}

void LiveSignature::LASA_ReplaceStoredSignature(SignatureInstrument& instrument)
{
    if (!valid())
        return;
    TestPointRecord& tp = point();
    const std::size_t k = std::size_t(slot_ - 1);
    ReferenceSignature& r = tp.Slot[k].Reference;
    const ReferenceSignature& w = working_.Reference;
    // The captured curves become both the learnt and the current pair, so the deviation computed
    // below compares a curve with itself.
    copySamples(w.CurrentOCCurve, r.LearntOCCurve);
    copySamples(w.CurrentOCCurve, r.CurrentOCCurve);
    copySamples(w.CurrentCurve, r.LearntCurve);
    copySamples(w.CurrentCurve, r.CurrentCurve);
    r.Deviation = deviationAsField(instrument.calculateAsaDeviation(
        r.LearntOCCurve, r.LearntCurve, r.CurrentOCCurve, r.CurrentCurve));
    // Pass when the deviation is within the point's tolerance, fail when above it.
    r.SetupState = r.Deviation > tp.Tolerance ? kSetupFail : kSetupPass;
    const std::int16_t matched = tp.Alternates[k].MatchedAlternate;
    // Only a matched alternate index inside the slot's range is stored; a negative index stores
    // nothing.
    if (matched >= 0 && matched < std::int16_t(kAlternatesPerSlot))
        ASIG_StoreAlternate(model_.TestPointTable, testPoint_, matched, kPairLearnt, slot_);
    // Reloads the working copy from the slot just written, so it matches what is stored.
    LASA_LoadSlot();
}

} // namespace ktv
