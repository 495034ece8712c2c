// The C interface of the instrument driver library libhmx.so. The program binds these functions by
// name at run time; buffers are passed as the address of their first byte and every "flag" result
// is a 32-bit integer, zero for failure, after which TdxGetDllError gives the reason.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define TDX_EXPORT __attribute__((visibility("default")))
#else
#define TDX_EXPORT
#endif

// Filled by TdxGetHardwareInfo. The program reads the firmware version and the serial number.
struct InstrumentHardwareInfo {
    std::int32_t HardwareType;
    std::int32_t FirmwareMajor;
    std::int32_t FirmwareMinor;
    std::int32_t SerialNumber;
    std::int32_t ChannelCount;
    std::int32_t MaxSamples;
    std::int32_t BusTestFitted;
    std::int32_t Reserved1;
    std::int32_t Reserved2;
};
static_assert(sizeof(InstrumentHardwareInfo) == 36);

// Error codes of TdxGetDllError.
enum TdxError : std::int32_t {
    kTdxNoError = 0,
    kTdxTransmitTimeout = 1, // DLL_COM_TX_TIMEOUT
    kTdxReceiveTimeout = 2, // DLL_COM_RX_TIMEOUT
    kTdxInitFailure = 4, // DLL_COM_INIT_FAILURE
    kTdxBadArgument = 8, // an argument the instrument cannot take
    kTdxNotSupported = 16, // a function this instrument does not offer
};

extern "C" {

// Functions the program calls.
TDX_EXPORT std::int32_t TdxInitComms(std::int16_t port);
TDX_EXPORT std::int32_t TdxGetHardwarePresentFlag();
TDX_EXPORT std::int32_t TdxGetDllError();
TDX_EXPORT std::int32_t TdxSetAsaHardware(
    std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag);
TDX_EXPORT std::int32_t TdxGetAsaChannelData(
    std::uint8_t* buffer, std::int32_t count, std::int16_t precharge, std::int32_t flag);
TDX_EXPORT std::int32_t TdxGetAsaOCRefData(
    std::uint8_t* buffer, std::int32_t count, std::int16_t range, std::int16_t frequency);
TDX_EXPORT std::int32_t TdxCalculateAsaDeviation(const std::uint8_t* referenceOC,
    const std::uint8_t* reference, const std::uint8_t* currentOC, const std::uint8_t* current);
TDX_EXPORT std::int32_t TdxEnableBusTest(std::int32_t state);
TDX_EXPORT std::int32_t TdxGetSingleBusValue(std::uint8_t* value, std::uint8_t code);
TDX_EXPORT std::int32_t TdxGetMultipleValue(
    std::uint8_t* buffer, std::uint8_t count, std::uint8_t code, std::uint8_t settle);
TDX_EXPORT std::int32_t TdxGetHardwareInfo(InstrumentHardwareInfo* info);

// Functions the program declares and never calls; this instrument answers "not supported" except
// for the version text and the beep.
TDX_EXPORT std::int32_t TdxGetFullBusRamp(std::uint8_t* buffer);
TDX_EXPORT std::int32_t TdxIctChannelRead(std::int32_t channel, std::uint8_t* value);
TDX_EXPORT std::int32_t TdxIctChannelWrite(std::int32_t channel, std::uint8_t value);
TDX_EXPORT std::int32_t TdxIctHiZDrivers();
TDX_EXPORT std::int32_t TdxSetPulser(std::int32_t level, std::int32_t width);
TDX_EXPORT std::int32_t TdxIctPowerDown();
TDX_EXPORT std::int32_t TdxIctPowerUp();
TDX_EXPORT std::int32_t TdxAsaLoopCompensate(std::int32_t flag);
TDX_EXPORT std::int32_t TdxGetDllInfo(char* text, std::int32_t size);
TDX_EXPORT std::int32_t TdxHardwareBeep();

} // extern "C"

// Pointer types of the called functions, for binding by name.
using TdxInitCommsFn = decltype(&TdxInitComms);
using TdxGetHardwarePresentFlagFn = decltype(&TdxGetHardwarePresentFlag);
using TdxGetDllErrorFn = decltype(&TdxGetDllError);
using TdxSetAsaHardwareFn = decltype(&TdxSetAsaHardware);
using TdxGetAsaChannelDataFn = decltype(&TdxGetAsaChannelData);
using TdxGetAsaOCRefDataFn = decltype(&TdxGetAsaOCRefData);
using TdxCalculateAsaDeviationFn = decltype(&TdxCalculateAsaDeviation);
using TdxEnableBusTestFn = decltype(&TdxEnableBusTest);
using TdxGetSingleBusValueFn = decltype(&TdxGetSingleBusValue);
using TdxGetMultipleValueFn = decltype(&TdxGetMultipleValue);
using TdxGetHardwareInfoFn = decltype(&TdxGetHardwareInfo);
