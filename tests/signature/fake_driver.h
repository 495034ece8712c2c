// A driver table of plain functions over one scripted state, for testing the instrument wrappers
// without the library.
#pragma once

#include "signature/instrument_driver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ktv::test
{

struct FakeInstrument {
    std::int32_t result = 1; // what every flag function returns
    std::int32_t dllError = 0; // what TdxGetDllError returns
    std::int32_t failOCRefAt = -1; // the OC reference call (0-based) that fails
    std::int32_t deviation = 0;
    std::function<std::uint8_t(std::uint8_t)> busValue
        = [](std::uint8_t code) { return static_cast<std::uint8_t>(255 - code); };
    std::vector<std::string> calls; // names with their arguments
    int ocRefCalls = 0;
};

FakeInstrument& fake();
// The table of fake functions, installed for one scope.
class ScopedFakeDriver
{
public:
    ScopedFakeDriver();
    ~ScopedFakeDriver();
    ScopedFakeDriver(const ScopedFakeDriver&) = delete;
    ScopedFakeDriver& operator=(const ScopedFakeDriver&) = delete;
};

} // namespace ktv::test
