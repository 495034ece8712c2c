// The exported driver functions: thin calls into the one simulated instrument.
#include "platform/hmx/tdx_api.h"
#include "simulator/instrument/simulated_instrument.h"

#include <cstring>
#include <exception>

namespace ktv::hmx
{

// The single instrument that every export works on. It is built on the first call with the station
// node source and reused by every later call.
SimulatedInstrument& theInstrument()
{
    static SimulatedInstrument instrument(makeStationNodeSource());
    return instrument;
}

} // namespace ktv::hmx

using ktv::hmx::theInstrument;

namespace
{

// No exception may leave the library: a failure inside becomes a failed call.
template <typename F> std::int32_t guarded(F&& f)
{
    // Only std::exception is caught. It is recorded as a bad-argument error, and fail's result
    // becomes the returned flag.
    try {
        return f();
    } catch (const std::exception&) {
        return theInstrument().fail(kTdxBadArgument);
    }
}

constexpr const char* kDllInfo = "libhmx 1.0 simulated signature instrument";

} // namespace

extern "C" {

std::int32_t TdxInitComms(std::int16_t port)
{
    return guarded([&] { return theInstrument().initComms(port); });
}

std::int32_t TdxGetHardwarePresentFlag()
{
    return guarded([&] { return theInstrument().hardwarePresent(); });
}

std::int32_t TdxGetDllError()
{
    // Not guarded and changes nothing, so the error of the last failed call stays readable.
    return theInstrument().lastError();
}

std::int32_t TdxSetAsaHardware(
    std::int32_t, std::int16_t range, std::int16_t frequency, std::int32_t)
{
    // The unit and the trailing flag are ignored; only range and frequency reach the instrument.
    return guarded([&] { return theInstrument().setAsaHardware(range, frequency); });
}

std::int32_t TdxGetAsaChannelData(
    std::uint8_t* buffer, std::int32_t count, std::int16_t, std::int32_t)
{
    // The precharge and the flag are ignored.
    return guarded([&] { return theInstrument().channelData(buffer, count); });
}

std::int32_t TdxGetAsaOCRefData(
    std::uint8_t* buffer, std::int32_t count, std::int16_t range, std::int16_t frequency)
{
    return guarded(
        [&] { return theInstrument().openCircuitReference(buffer, count, range, frequency); });
}

std::int32_t TdxCalculateAsaDeviation(const std::uint8_t* referenceOC,
    const std::uint8_t* reference, const std::uint8_t* currentOC, const std::uint8_t* current)
{
    // A null buffer gives 0 without recording an error, because this call goes through neither
    // guarded nor fail.
    if (!referenceOC || !reference || !currentOC || !current)
        return 0;
    // Each buffer is read as kSignatureSamples bytes, so every buffer the caller passes must hold
    // at least that many.
    constexpr auto n = static_cast<std::size_t>(ktv::hmx::kSignatureSamples);
    return ktv::hmx::asaDeviation(
        { referenceOC, n }, { reference, n }, { currentOC, n }, { current, n });
}

std::int32_t TdxEnableBusTest(std::int32_t state)
{
    return guarded([&] { return theInstrument().enableBusTest(state); });
}

std::int32_t TdxGetSingleBusValue(std::uint8_t* value, std::uint8_t code)
{
    return guarded([&] { return theInstrument().singleBusValue(value, code); });
}

std::int32_t TdxGetMultipleValue(
    std::uint8_t* buffer, std::uint8_t count, std::uint8_t code, std::uint8_t)
{
    // The settle argument is ignored.
    return guarded([&] { return theInstrument().multipleValue(buffer, count, code); });
}

std::int32_t TdxGetHardwareInfo(InstrumentHardwareInfo* info)
{
    return guarded([&] { return theInstrument().hardwareInfo(info); });
}

std::int32_t TdxGetFullBusRamp(std::uint8_t*)
{
    // Each unsupported function records kTdxNotSupported and returns what fail gives.
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxIctChannelRead(std::int32_t, std::uint8_t*)
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxIctChannelWrite(std::int32_t, std::uint8_t)
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxIctHiZDrivers()
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxSetPulser(std::int32_t, std::int32_t)
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxIctPowerDown()
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxIctPowerUp()
{
    return theInstrument().fail(kTdxNotSupported);
}
std::int32_t TdxAsaLoopCompensate(std::int32_t)
{
    return theInstrument().fail(kTdxNotSupported);
}

std::int32_t TdxGetDllInfo(char* text, std::int32_t size)
{
    if (text == nullptr || size < 1)
        return theInstrument().fail(kTdxBadArgument);
    // At most size - 1 characters are copied and the last byte is always a terminator: size 6
    // gives "libhm", and size 1 gives an empty string.
    std::strncpy(text, kDllInfo, static_cast<std::size_t>(size) - 1);
    text[size - 1] = '\0';
    return 1;
}

std::int32_t TdxHardwareBeep()
{
    // Succeeds without touching the instrument.
    return 1;
}

} // extern "C"
