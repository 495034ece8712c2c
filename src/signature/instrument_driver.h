// Binding of the instrument driver library: libhmx.so is loaded from the program's library folder
// by absolute path and its functions are bound by name when the first of them is called.
#pragma once

#include "platform/hmx/tdx_api.h"

#include <filesystem>
#include <string>

namespace ktv
{

// The driver functions the program calls.
struct TdxFunctions {
    TdxInitCommsFn InitComms = nullptr;
    TdxGetHardwarePresentFlagFn GetHardwarePresentFlag = nullptr;
    TdxGetDllErrorFn GetDllError = nullptr;
    TdxSetAsaHardwareFn SetAsaHardware = nullptr;
    TdxGetAsaChannelDataFn GetAsaChannelData = nullptr;
    TdxGetAsaOCRefDataFn GetAsaOCRefData = nullptr;
    TdxCalculateAsaDeviationFn CalculateAsaDeviation = nullptr;
    TdxEnableBusTestFn EnableBusTest = nullptr;
    TdxGetSingleBusValueFn GetSingleBusValue = nullptr;
    TdxGetMultipleValueFn GetMultipleValue = nullptr;
    TdxGetHardwareInfoFn GetHardwareInfo = nullptr;
};

// Where the driver library is: the program's library folder (the folder of the executable).
std::filesystem::path instrumentDriverPath();

// The bound driver, loading and binding it on the first call. While the library or one of its
// functions cannot be found, each call tells the operator so and returns nullptr.
const TdxFunctions* instrumentDriver();

// Replaces the driver by a table of functions of the caller (tests); nullptr goes back to the
// library.
void setInstrumentDriver(const TdxFunctions* functions);

} // namespace ktv
