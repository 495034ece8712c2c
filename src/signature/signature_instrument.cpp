/*
 * Forwards HmxInstrument's three calls to the matching HMX_ functions. It also keeps a
 * process-wide slot that lets another SignatureInstrument replace the station's.
 */
#include "signature/signature_instrument.h"

#include "signature/hmx.h"

namespace ktv
{

bool HmxInstrument::setAsaHardware(
    std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag)
{
    return HMX_SetAsaHardware(unit, range, frequency, flag);
}

bool HmxInstrument::getAsaChannelData(
    SignatureCurve& curve, std::int32_t count, std::int16_t precharge, std::int32_t flag)
{
    return HMX_GetAsaChannelData(curve, count, precharge, flag);
}

std::int32_t HmxInstrument::calculateAsaDeviation(const SignatureCurve& referenceOC,
    const SignatureCurve& reference, const SignatureCurve& currentOC, const SignatureCurve& current)
{
    return HMX_CalculateAsaDeviation(referenceOC, reference, currentOC, current);
}

namespace
{
    SignatureInstrument* installedInstrument = nullptr;
}

SignatureInstrument& testInstrument()
{
    // The station instance is constructed on first use and is returned whenever nothing is
    // installed.
    static HmxInstrument station;
    return installedInstrument != nullptr ? *installedInstrument : station;
}

void setTestInstrument(SignatureInstrument* instrument)
{
    // The pointer is only stored, so the installed instrument must outlive its use.
    installedInstrument = instrument;
}

} // namespace ktv
