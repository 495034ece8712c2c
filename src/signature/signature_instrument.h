// The instrument as the test run sees it: set-up selection, capture and deviation. The run talks
// to the instrument only through this interface, so tests can script one; the station's own
// implementation goes through the HMX_ wrappers.
#pragma once

#include "database/board_model.h"

#include <cstdint>

namespace ktv
{

class SignatureInstrument
{
public:
    virtual ~SignatureInstrument() = default;
    // True when the instrument accepted the set-up; a false result has been shown already.
    virtual bool setAsaHardware(
        std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag)
        = 0;
    // Fills samples 0 .. count - 1 of the curve; false as for setAsaHardware.
    virtual bool getAsaChannelData(
        SignatureCurve& curve, std::int32_t count, std::int16_t precharge, std::int32_t flag)
        = 0;
    // Deviation in percent of the current from the reference signature.
    virtual std::int32_t calculateAsaDeviation(const SignatureCurve& referenceOC,
        const SignatureCurve& reference, const SignatureCurve& currentOC,
        const SignatureCurve& current)
        = 0;
};

// The station's instrument, through the HMX_ wrappers.
class HmxInstrument : public SignatureInstrument
{
public:
    bool setAsaHardware(
        std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag) override;
    bool getAsaChannelData(SignatureCurve& curve, std::int32_t count, std::int16_t precharge,
        std::int32_t flag) override;
    std::int32_t calculateAsaDeviation(const SignatureCurve& referenceOC,
        const SignatureCurve& reference, const SignatureCurve& currentOC,
        const SignatureCurve& current) override;
};

// The instrument the test run uses: the station's unless a caller installed another.
SignatureInstrument& testInstrument();
// Installs an instrument (tests); nullptr goes back to the station's.
void setTestInstrument(SignatureInstrument* instrument);

} // namespace ktv
