// The program's only way to the signature instrument: wrappers of the driver functions that
// report a failure to the operator themselves, the open-circuit reference table, the capture
// recipe and idle set-up, the range and frequency names, the bus threshold search and the
// instrument's start-up.
//
// A wrapper returns true on success. With "RF Head Mounted" set, every wrapper except
// HMX_CalculateAsaDeviation returns true at once without calling the driver. A false result means
// the failure has already been shown; the caller raises InstrumentError (error 5000) if it must
// stop.
#pragma once

#include "platform/hmx/tdx_api.h"
#include "signature/asa_types.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ktv
{

bool HMX_InitComms(std::int16_t port);
bool HMX_GetHardwarePresentFlag();
bool HMX_SetAsaHardware(
    std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag);
// `count` samples into `curve` (SubscriptError when it holds fewer).
bool HMX_GetAsaOCRefData(
    std::span<std::uint8_t> curve, std::int32_t count, std::int16_t range, std::int16_t frequency);
bool HMX_GetAsaChannelData(
    std::span<std::uint8_t> curve, std::int32_t count, std::int16_t precharge, std::int32_t flag);
// Switches the bus test and then reads the bus value at code 128 five times, discarding them.
bool HMX_EnableBusTest(std::int32_t state);
bool HMX_GetSingleBusValue(std::uint8_t& value, std::uint8_t code);
bool HMX_GetMultipleValue(
    std::span<std::uint8_t> buffer, std::uint8_t count, std::uint8_t code, std::uint8_t steps);
bool HMX_GetHardwareInfo(InstrumentHardwareInfo& info);

// The driver's deviation of the current from the reference signature, in percent, unchanged; no
// failure check and no "RF Head Mounted" test. Raises InstrumentError when no driver is loaded.
std::int32_t HMX_CalculateAsaDeviation(std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current);
// A deviation as the 16-bit field of a reference signature keeps it: beyond 16 bits it is
// clamped instead of overflowing.
std::int16_t deviationAsField(std::int32_t deviation);

// Shows the driver's last error (codes 1, 2 and 4 have a message) with the error light on while
// it is shown. True when the driver reports no error.
bool HMX_ReportDllError();

// Fills gOCReferenceTable from the instrument. False when a set-up could not be loaded (the
// failure has been shown); the rest of the table then holds zero curves and must not be used.
bool HMX_LoadOCReferenceData();

// Opens the instrument's port, waits one second, checks that it is present and loads the
// open-circuit references. False when the port could not be opened or the references not loaded.
bool MDI_HMXTdx_Initialise();

// One capture of a set-up for the test run: select the set-up, then read 100 samples with the
// test point's precharge (plus 100 on the Junction range).
bool HMX_CaptureSignature(
    SignatureCurve& curve, std::int16_t range, std::int16_t frequency, std::int16_t precharge);
// The set-up the instrument rests in between probings: the idle range at frequency Medium.
bool HMX_SetIdleSetup();

// Display names of ranges and frequencies and back.
std::string HMX_RangeBitmaskToName(std::int16_t range);
std::string HMX_FreqBitmaskToName(std::int16_t frequency);
std::int16_t HMX_RangeNameToBitmask(std::string_view name);
std::int16_t HMX_FreqNameToBitmask(std::string_view name);

// The drive codes at which the bus value crosses 191 (upper) and 64 (lower), and the settled
// values measured there. The upper pair keeps its incoming values when the upper search does not
// apply; the lower pair starts from 0.
void HMX_FindBusThresholds(std::uint8_t& upperCode, std::uint8_t& upperValue,
    std::uint8_t& lowerCode, std::uint8_t& lowerValue);

// The machine's error light, switched while a driver error is shown. Does nothing until the
// prober module installs its switch; an empty function uninstalls it.
void setInstrumentErrorLight(std::function<void(bool)> errorLight);

// The start-up's one-second pause; tests replace it. An empty function restores the real wait.
void setInstrumentStartupWait(std::function<void(std::chrono::milliseconds)> wait);

} // namespace ktv
