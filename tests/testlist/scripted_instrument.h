// A scripted signature instrument for the test-list tests: captures come from a script, the
// deviation is the difference of the first samples of reference and current curve, and every
// call is written to a trace.
#pragma once

#include "signature/signature_instrument.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ktv::test
{

// A curve whose samples are all `value`.
inline SignatureCurve flatCurve(std::uint8_t value)
{
    SignatureCurve c {};
    std::fill_n(c.begin(), 100, value);
    return c;
}

// A curve rising from `start` by one per sample (never flat).
inline SignatureCurve risingCurve(std::uint8_t start)
{
    SignatureCurve c {};
    for (std::size_t j = 0; j < 100; ++j)
        c[j] = std::uint8_t(start + j);
    return c;
}

class ScriptedInstrument : public SignatureInstrument
{
public:
    // Writes its calls into `log` when given (to interleave them with other devices' calls).
    explicit ScriptedInstrument(std::vector<std::string>* log = nullptr)
        : trace(log != nullptr ? *log : ownTrace)
    {
    }

    // The next capture; when empty the captures return `fallback`.
    std::deque<SignatureCurve> captures;
    SignatureCurve fallback = risingCurve(100);
    // Set-up calls (counted from 1) that fail; 0 = none.
    int failSetupCall = 0;
    bool failCaptures = false;
    std::vector<std::string> ownTrace;
    std::vector<std::string>& trace;
    std::vector<std::int16_t> precharges;

    bool setAsaHardware(
        std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag) override
    {
        trace.push_back("HMX_SetAsaHardware(" + std::to_string(unit) + "," + std::to_string(range)
            + "," + std::to_string(frequency) + "," + std::to_string(flag) + ")");
        return ++setupCalls != failSetupCall;
    }
    bool getAsaChannelData(
        SignatureCurve& curve, std::int32_t count, std::int16_t precharge, std::int32_t) override
    {
        trace.push_back("HMX_GetAsaChannelData(" + std::to_string(count) + ","
            + std::to_string(precharge) + ")");
        precharges.push_back(precharge);
        if (failCaptures)
            return false;
        SignatureCurve next = fallback;
        if (!captures.empty()) {
            next = captures.front();
            captures.pop_front();
        }
        std::copy_n(next.begin(), count, curve.begin());
        return true;
    }
    std::int32_t calculateAsaDeviation(const SignatureCurve&, const SignatureCurve& reference,
        const SignatureCurve&, const SignatureCurve& current) override
    {
        return std::abs(int(reference[0]) - int(current[0])) * deviationScale;
    }

    // Multiplies the scripted deviation, to reach values beyond 16 bits.
    std::int32_t deviationScale = 1;

private:
    int setupCalls = 0;
};

} // namespace ktv::test
