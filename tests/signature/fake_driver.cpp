#include "fake_driver.h"

#include <cstring>

namespace ktv::test
{
namespace
{

    // The lambdas capture nothing, so this single object is how they all reach the scripted state.
    FakeInstrument gFake;

    // Formats a log entry as the tests expect it, e.g. join("InitComms", { 3 }) gives
    // "InitComms(3)", and an empty list gives "Name()".
    std::string join(const char* name, std::initializer_list<long long> args)
    {
        std::string s = name;
        s += '(';
        bool first = true;
        for (long long a : args) {
            s += (first ? "" : ",") + std::to_string(a);
            first = false;
        }
        return s + ')';
    }

    // The braces set TdxFunctions's members in their declared order, so the position of each
    // lambda decides which driver function it replaces.
    const TdxFunctions kFunctions {
        [](std::int16_t port) {
            gFake.calls.push_back(join("InitComms", { port }));
            return gFake.result;
        },
        [] {
            gFake.calls.push_back("GetHardwarePresentFlag()");
            return gFake.result;
        },
        [] { return gFake.dllError; },
        [](std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag) {
            gFake.calls.push_back(join("SetAsaHardware", { unit, range, frequency, flag }));
            return gFake.result;
        },
        [](std::uint8_t* buffer, std::int32_t count, std::int16_t precharge, std::int32_t flag) {
            gFake.calls.push_back(join("GetAsaChannelData", { count, precharge, flag }));
            // Every captured point reads 77, which is the value the capture tests look for.
            std::memset(buffer, 77, static_cast<std::size_t>(count));
            return gFake.result;
        },
        [](std::uint8_t* buffer, std::int32_t count, std::int16_t range, std::int16_t frequency) {
            gFake.calls.push_back(join("GetAsaOCRefData", { count, range, frequency }));
            // Every OC call is counted, including the one that fails. The call whose 0-based
            // number equals failOCRefAt returns 0 and leaves its buffer unfilled, and the default
            // of -1 never matches.
            if (gFake.ocRefCalls++ == gFake.failOCRefAt)
                return 0;
            // Filling with range plus frequency makes each table entry recognisable, e.g. range 8
            // and frequency 4 give 12.
            std::memset(buffer, range + frequency, static_cast<std::size_t>(count));
            return gFake.result;
        },
        [](const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) {
            gFake.calls.push_back("CalculateAsaDeviation");
            // The curves are ignored and the scripted deviation is returned as it is.
            return gFake.deviation;
        },
        [](std::int32_t state) {
            gFake.calls.push_back(join("EnableBusTest", { state }));
            return gFake.result;
        },
        [](std::uint8_t* value, std::uint8_t code) {
            gFake.calls.push_back(join("GetSingleBusValue", { code }));
            *value = gFake.busValue(code);
            return gFake.result;
        },
        [](std::uint8_t* buffer, std::uint8_t count, std::uint8_t code, std::uint8_t settle) {
            gFake.calls.push_back(join("GetMultipleValue", { count, code, settle }));
            std::memset(buffer, gFake.busValue(code), count);
            return gFake.result;
        },
        [](InstrumentHardwareInfo* info) {
            gFake.calls.push_back("GetHardwareInfo");
            *info = InstrumentHardwareInfo { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
            return gFake.result;
        },
    };

} // namespace

FakeInstrument& fake()
{
    return gFake;
}

ScopedFakeDriver::ScopedFakeDriver()
{
    // Each scope starts from the defaults: result 1, no failing OC call, an empty log and no OC
    // calls counted.
    gFake = FakeInstrument {};
    setInstrumentDriver(&kFunctions);
}

ScopedFakeDriver::~ScopedFakeDriver()
{
    // A null table uninstalls the fake, so no later code can reach these functions through the
    // driver.
    setInstrumentDriver(nullptr);
}

} // namespace ktv::test
