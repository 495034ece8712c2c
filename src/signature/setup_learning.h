// Learning and testing one signature set-up of a test point while the probe rests on it: the
// capture, the open and flat judgements of a curve, the comparison with the stored alternates and
// the probe offsets of retry attempts. Slots are 1 .. 5; only samples 0 .. 99 of a curve are read
// or written.
//
// An instrument failure raises InstrumentError (error 5000), a value out of 16-bit range
// OverflowError, a precharge that cannot take the Junction range's rise PrechargeTooHighError;
// nothing here handles them (the component test does).
#pragma once

#include "database/board_model.h"
#include "signature/asa_types.h"
#include "signature/signature_instrument.h"

#include <cstdint>
#include <stdexcept>

namespace ktv
{

class PrechargeTooHighError : public std::runtime_error
{
public:
    PrechargeTooHighError()
        : std::runtime_error(kPrechargeTooHighText)
    {
    }
};

// Programs the set-up and captures 100 samples into `curve`; `openCircuit` receives the
// instrument's open-circuit reference of the set-up (unchanged when the table has none).
void TL_CaptureLearn(SignatureInstrument& instrument, std::int16_t range, std::int16_t frequency,
    SignatureCurve& openCircuit, SignatureCurve& curve, std::int16_t precharge);
void TL_CaptureTest(SignatureInstrument& instrument, std::int16_t range, std::int16_t frequency,
    SignatureCurve& openCircuit, SignatureCurve& curve, std::int16_t precharge);

// Learns the set-up: the capture becomes the learnt signature and alternate 0. `open` tells
// whether the learnt curve looks open.
void TL_LearnSetups(BoardModel& model, SignatureInstrument& instrument, std::int32_t testPoint,
    std::int16_t slot, bool& open);
// Tests the set-up against its alternates; the first within tolerance becomes the reference.
// `short_` is written only when the curve is not open.
void TL_TestSetups(BoardModel& model, SignatureInstrument& instrument, std::int32_t testPoint,
    std::int16_t slot, bool& open, bool& short_, bool& pass);

// The mean absolute difference from the set-up's open-circuit reference is below 5 (an all-zero
// reference when the table has none).
bool TL_IsOpenCircuit(const SignatureCurve& curve, std::int16_t range, std::int16_t frequency);
// The same against a given open-circuit reference (such as the one stored beside a capture).
bool isOpenCircuitAgainst(const SignatureCurve& curve, const SignatureCurve& reference);
// Every sample lies within ±3 of sample 0.
bool TL_IsFlatSignature(const SignatureCurve& curve);

// Probe offsets (thou) of open-retry attempt 1 .. 4: +X, -Y, -X, +Y; other attempts keep them.
void TL_RetryOffset(std::int16_t attempt, std::int16_t& dX, std::int16_t& dY);

} // namespace ktv
