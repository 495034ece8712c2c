/*
 * Implements the simulated instrument's driver calls. Each call takes the mutex, checks its
 * arguments and the link, then either stores the set-up or asks the NodeSource for the touched
 * node and builds readings from the signature model. Results go out through succeed and fail,
 * which set lastError_ and return 1 or 0; after a failed node() a call returns 0 directly, because
 * node() has already recorded the reason. initComms must succeed before any call that needs the
 * link, and channelData also needs a non-zero range from setAsaHardware.
 */
#include "simulator/instrument/simulated_instrument.h"

#include <algorithm>
#include <cstring>

namespace ktv::hmx
{

namespace
{
    // Two back-to-back 100-sample captures per channelData call; hardwareInfo reports the same
    // limit.
    constexpr std::int32_t kMaxSamples = 2 * kSignatureSamples;
    constexpr std::int32_t kSerialNumber = 7300001;
} // namespace

// A null source is kept as given; initComms then fails and node() reports a receive timeout.
SimulatedInstrument::SimulatedInstrument(std::unique_ptr<NodeSource> source)
    : source_(std::move(source))
{
}

std::int32_t SimulatedInstrument::succeed()
{
    lastError_ = kTdxNoError;
    return 1;
}

std::int32_t SimulatedInstrument::fail(std::int32_t code)
{
    lastError_ = code;
    return 0;
}

// A closed link gives a transmit timeout; a missing source or a station that does not answer gives
// a receive timeout.
bool SimulatedInstrument::node(NodeCircuit& out)
{
    if (!open_) {
        lastError_ = kTdxTransmitTimeout;
        return false;
    }
    if (!source_ || !source_->touchedNode(out)) {
        lastError_ = kTdxReceiveTimeout;
        return false;
    }
    return true;
}

std::int32_t SimulatedInstrument::initComms(std::int16_t port)
{
    std::lock_guard lock(mutex_);
    // The port is only range-checked, 1 to 255; a failed open also clears an earlier open link.
    if (port < 1 || port > 255 || !source_ || !source_->open()) {
        open_ = false;
        return fail(kTdxInitFailure);
    }
    open_ = true;
    return succeed();
}

std::int32_t SimulatedInstrument::hardwarePresent()
{
    std::lock_guard lock(mutex_);
    NodeCircuit n;
    // On failure node() has already set the last error, so no fail() call is needed here.
    return node(n) ? succeed() : 0;
}

std::int32_t SimulatedInstrument::lastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::int32_t SimulatedInstrument::setAsaHardware(std::int16_t range, std::int16_t frequency)
{
    std::lock_guard lock(mutex_);
    RangeSource source;
    double hz = 0;
    // A zero range or frequency switches the analyser off and skips both table lookups. Arguments
    // are checked before the link, so a bad range is reported even while closed.
    const bool off = range == 0 || frequency == 0;
    if (!off && (!rangeSource(range, source) || !testFrequencyHz(frequency, hz)))
        return fail(kTdxBadArgument);
    if (!open_)
        return fail(kTdxTransmitTimeout);
    range_ = off ? std::int16_t(0) : range;
    frequency_ = off ? std::int16_t(0) : frequency;
    return succeed();
}

std::int32_t SimulatedInstrument::channelData(std::uint8_t* buffer, std::int32_t count)
{
    std::lock_guard lock(mutex_);
    // range_ is 0 until setAsaHardware selects a set-up, and again after it switches off.
    if (buffer == nullptr || count < 1 || count > kMaxSamples || range_ == 0)
        return fail(kTdxBadArgument);
    NodeCircuit n;
    if (!node(n))
        return 0;
    // Counts above 100 take consecutive captures of 100 samples each.
    for (std::int32_t start = 0; start < count; start += kSignatureSamples) {
        // Example: count 150 gives a full capture of 100, then a second capture of which only the
        // first 50 samples are copied.
        const auto len = static_cast<std::size_t>(std::min(kSignatureSamples, count - start));
        std::uint8_t capture[kSignatureSamples];
        // The capture count rises for every capture, so each one gets a new seed. OR-ing in 1
        // makes the seed odd and never 0, so every capture carries reading noise.
        synthesiseSignature(n, range_, frequency_, capture, ++captures_ * 2654435761u | 1u);
        std::memcpy(buffer + start, capture, len);
    }
    return succeed();
}

std::int32_t SimulatedInstrument::openCircuitReference(
    std::uint8_t* buffer, std::int32_t count, std::int16_t range, std::int16_t frequency)
{
    std::lock_guard lock(mutex_);
    if (buffer == nullptr || count < 1 || count > kSignatureSamples)
        return fail(kTdxBadArgument);
    if (!open_)
        return fail(kTdxTransmitTimeout);
    std::uint8_t curve[kSignatureSamples];
    // An empty NodeCircuit is the probe touching nothing. The range and frequency come from the
    // arguments, not the selected set-up, and no touched node is needed.
    if (!synthesiseSignature(NodeCircuit {}, range, frequency, curve))
        return fail(kTdxBadArgument);
    std::memcpy(buffer, curve, static_cast<std::size_t>(count));
    return succeed();
}

std::int32_t SimulatedInstrument::enableBusTest(std::int32_t)
{
    std::lock_guard lock(mutex_);
    return open_ ? succeed() : fail(kTdxTransmitTimeout);
}

std::int32_t SimulatedInstrument::singleBusValue(std::uint8_t* value, std::uint8_t code)
{
    std::lock_guard lock(mutex_);
    if (value == nullptr)
        return fail(kTdxBadArgument);
    NodeCircuit n;
    if (!node(n))
        return 0;
    *value = busValue(n, code);
    return succeed();
}

std::int32_t SimulatedInstrument::multipleValue(
    std::uint8_t* buffer, std::uint8_t count, std::uint8_t code)
{
    std::lock_guard lock(mutex_);
    if (buffer == nullptr || count == 0)
        return fail(kTdxBadArgument);
    NodeCircuit n;
    if (!node(n))
        return 0;
    // One reading is taken and repeated count times.
    std::fill_n(buffer, count, busValue(n, code));
    return succeed();
}

std::int32_t SimulatedInstrument::hardwareInfo(InstrumentHardwareInfo* info)
{
    std::lock_guard lock(mutex_);
    if (info == nullptr)
        return fail(kTdxBadArgument);
    if (!open_)
        return fail(kTdxTransmitTimeout);
    *info = InstrumentHardwareInfo { 730, 2, 4, kSerialNumber, 1, kMaxSamples, 1, 0, 0 };
    return succeed();
}

} // namespace ktv::hmx
