/*
 * Wraps each driver function in callDriver, which skips the driver while the RF head is mounted
 * and turns a zero driver result into the operator message of HMX_ReportDllError. Wrappers that
 * fill a buffer first check with requireRoom that the span holds the requested count, so a short
 * buffer raises SubscriptError before the driver is touched. The open-circuit table, the capture
 * recipe, the start-up and the bus threshold search are built on these wrappers. The error light
 * and the start-up pause are process-wide function hooks kept in function-local statics and stay
 * empty until installed.
 */
#include "signature/hmx.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "signature/instrument_driver.h"
#include "signature/instrument_error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <thread>

namespace ktv
{
namespace
{

    // Samples per signature curve; each of the four spans given to the deviation calculation must
    // hold at least this many.
    constexpr std::size_t kCapturePoints = 100;

    std::function<void(bool)>& errorLight()
    {
        static std::function<void(bool)> light;
        return light;
    }

    void switchErrorLight(bool on)
    {
        if (errorLight())
            errorLight()(on);
    }

    std::function<void(std::chrono::milliseconds)>& startupWait()
    {
        static std::function<void(std::chrono::milliseconds)> wait;
        return wait;
    }

    // The wrapper contract: skipped with the RF head mounted, true on a non-zero driver result,
    // otherwise whatever the error report gives.
    template <typename Call> bool callDriver(Call&& call)
    {
        // Checked before the driver is looked up, so a mounted RF head never triggers the library
        // load or its message.
        if (gCfgRfHeadMounted != 0)
            return true;
        const TdxFunctions* driver = instrumentDriver();
        // instrumentDriver has already told the operator why there is no driver.
        if (driver == nullptr)
            return false;
        if (call(*driver) != 0)
            return true;
        // On a zero result the outcome rests on the driver's error code, so a code of 0 still
        // counts as success.
        return HMX_ReportDllError();
    }

    // Rejects a negative count as well as one larger than the buffer; for example, a count of 100
    // into 50 samples throws SubscriptError.
    void requireRoom(std::size_t have, std::int64_t wanted)
    {
        if (wanted < 0 || static_cast<std::uint64_t>(wanted) > have)
            throw SubscriptError();
    }

    // Each char is converted through unsigned char, so bytes above 127 are valid arguments to
    // toupper.
    std::string upperCase(std::string_view text)
    {
        std::string s(text);
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    // One binary search of the bus threshold search: the code at which the value falls through
    // `level` between `lo` and `hi`.
    std::uint8_t searchThreshold(double lo, double hi, int level)
    {
        double mid = 0;
        // Eight halvings of a 128-code span narrow it below one code. For example, with lo 0 and
        // hi 128 the first mid is 64; if the bus reads above 191 there, the span becomes 64..128
        // and the next mid is 96. The last midpoint is returned, not lo or hi.
        for (int step = 0; step < 8; ++step) {
            mid = roundHalfEven((hi - lo) / 2 + lo);
            std::uint8_t value = 0;
            HMX_GetSingleBusValue(value, static_cast<std::uint8_t>(mid));
            // A value above the level moves the lower bound up, so the search relies on the value
            // falling as the code rises, which the range checks in HMX_FindBusThresholds
            // establish.
            if (value > level)
                lo = mid;
            else
                hi = mid;
        }
        return static_cast<std::uint8_t>(mid);
    }

    // The last of 201 readings at `code`, taken as the settled value.
    std::uint8_t settledValue(std::uint8_t code)
    {
        // Only the reading at index 200 is used; the earlier 200 readings are discarded.
        std::array<std::uint8_t, 201> buffer {};
        HMX_GetMultipleValue(buffer, 201, code, 10);
        return buffer[200];
    }

} // namespace

bool HMX_InitComms(std::int16_t port)
{
    return callDriver([&](const TdxFunctions& d) { return d.InitComms(port); });
}

bool HMX_GetHardwarePresentFlag()
{
    return callDriver([&](const TdxFunctions& d) { return d.GetHardwarePresentFlag(); });
}

bool HMX_SetAsaHardware(
    std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag)
{
    return callDriver(
        [&](const TdxFunctions& d) { return d.SetAsaHardware(unit, range, frequency, flag); });
}

bool HMX_GetAsaOCRefData(
    std::span<std::uint8_t> curve, std::int32_t count, std::int16_t range, std::int16_t frequency)
{
    // Runs outside callDriver, so the size check applies even with the RF head mounted.
    requireRoom(curve.size(), count);
    return callDriver([&](const TdxFunctions& d) {
        return d.GetAsaOCRefData(curve.data(), count, range, frequency);
    });
}

bool HMX_GetAsaChannelData(
    std::span<std::uint8_t> curve, std::int32_t count, std::int16_t precharge, std::int32_t flag)
{
    requireRoom(curve.size(), count);
    return callDriver([&](const TdxFunctions& d) {
        return d.GetAsaChannelData(curve.data(), count, precharge, flag);
    });
}

bool HMX_EnableBusTest(std::int32_t state)
{
    // Tested here as well so that the five discard reads are also skipped with the RF head
    // mounted.
    if (gCfgRfHeadMounted != 0)
        return true;
    const bool ok = callDriver([&](const TdxFunctions& d) { return d.EnableBusTest(state); });
    // Each read is a wrapper call with its own error report; its result does not change the
    // returned value.
    for (int i = 0; i < 5; ++i) {
        std::uint8_t value = 0;
        HMX_GetSingleBusValue(value, 128);
    }
    return ok;
}

bool HMX_GetSingleBusValue(std::uint8_t& value, std::uint8_t code)
{
    return callDriver([&](const TdxFunctions& d) { return d.GetSingleBusValue(&value, code); });
}

bool HMX_GetMultipleValue(
    std::span<std::uint8_t> buffer, std::uint8_t count, std::uint8_t code, std::uint8_t steps)
{
    requireRoom(buffer.size(), count);
    return callDriver([&](const TdxFunctions& d) {
        return d.GetMultipleValue(buffer.data(), count, code, steps);
    });
}

bool HMX_GetHardwareInfo(InstrumentHardwareInfo& info)
{
    return callDriver([&](const TdxFunctions& d) { return d.GetHardwareInfo(&info); });
}

std::int32_t HMX_CalculateAsaDeviation(std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current)
{
    // All four curves must hold 100 samples before the driver is reached.
    for (const auto& curve : { referenceOC, reference, currentOC, current })
        requireRoom(curve.size(), kCapturePoints);
    const TdxFunctions* driver = instrumentDriver();
    // Unlike the wrappers, this raises instead of returning false, and the driver's result is
    // passed back with no error check.
    if (driver == nullptr)
        throw InstrumentError();
    return driver->CalculateAsaDeviation(
        referenceOC.data(), reference.data(), currentOC.data(), current.data());
}

std::int16_t deviationAsField(std::int32_t deviation)
{
    // For example, 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(deviation, INT16_MIN, INT16_MAX));
}

bool HMX_ReportDllError()
{
    const TdxFunctions* driver = instrumentDriver();
    if (driver == nullptr)
        return false;
    // Only the low 16 bits are kept as the error code.
    const std::int32_t code = driver->GetDllError() & 0xFFFF;
    bool ok = false;
    // The light goes on for any non-zero code and is switched off after the message closes; code 0
    // only switches it off.
    if (code != 0)
        switchErrorLight(true);
    if (code == 0) {
        ok = true;
    } else if (code == 1 || code == 2 || code == 4) {
        const char* name = code == 1 ? "DLL_COM_TX_TIMEOUT"
            : code == 2              ? "DLL_COM_RX_TIMEOUT"
                                     : "DLL_COM_INIT_FAILURE";
        showMessage(std::string("Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error ")
                + name + "]",
            MsgButtons::OK, MsgIcon::Exclamation);
    }
    switchErrorLight(false);
    return ok;
}

bool HMX_LoadOCReferenceData()
{
    // Reset first, so a failed load leaves zero curves, not curves from an earlier load, in the
    // set-ups it did not reach.
    gOCReferenceTable = OCReferenceTable {};
    for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
        // Frequency-major order: i = 7 gives frequency index 7 / 5 = 1 (Medium) and range index 7
        // % 5 = 2 (Low). Index 15 keeps its zero entry.
        gOCReferenceTable[i].Frequency = kAsaFrequencies[i / kAsaRanges.size()];
        gOCReferenceTable[i].Range = kAsaRanges[i % kAsaRanges.size()];
    }
    try {
        for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
            OCReferenceEntry& e = gOCReferenceTable[i];
            // Stops at the first failing set-up; later entries keep their range and frequency but
            // have a zero curve.
            if (!HMX_GetAsaOCRefData(e.Curve, 100, e.Range, e.Frequency))
                return false; // the wrapper has shown why
        }
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception, such as a failed size check, are shown here. A
        // wrapper's own failure returns above without this message.
        showMessage(std::string("The open-circuit references of the instrument could not be "
                                "loaded.\r")
                + e.what(),
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

bool MDI_HMXTdx_Initialise()
{
    if (!HMX_InitComms(gCfgComPort))
        return false;
    const auto pause = std::chrono::milliseconds(1000);
    // An installed wait replaces the real sleep, so tests need not block for a second.
    if (startupWait())
        startupWait()(pause);
    else
        std::this_thread::sleep_for(pause);
    // Its result does not decide the return value; a failure is shown by the wrapper and start-up
    // goes on.
    HMX_GetHardwarePresentFlag();
    return HMX_LoadOCReferenceData();
}

bool HMX_CaptureSignature(
    SignatureCurve& curve, std::int16_t range, std::int16_t frequency, std::int16_t precharge)
{
    // The set-up is selected before the read; if selecting it fails, nothing is read.
    if (!HMX_SetAsaHardware(0, range, frequency, -1))
        return false;
    // For example, a precharge of 500 becomes 600 on Junction, while other ranges use 500 as is.
    // kMaxPrecharge keeps the sum within 16 bits.
    const std::int16_t charge
        = range == kRangeJunction ? toInt16(double(precharge) + 100.0) : precharge;
    return HMX_GetAsaChannelData(curve, 100, charge, -1);
}

bool HMX_SetIdleSetup()
{
    // gCfgIdleMode is passed as the range value.
    return HMX_SetAsaHardware(0, gCfgIdleMode, kFrequencyMedium, -1);
}

std::string HMX_RangeBitmaskToName(std::int16_t range)
{
    switch (range) {
    case kRangeJunction:
        return "Junction";
    case kRangeLogic:
        return "Logic";
    case kRangeLow:
        return "Low";
    case kRangeMedium:
        return "Medium";
    case kRangeHigh:
        return "High";
    default:
        // Any value that is not exactly one range bit, including 0 and combinations such as 3,
        // maps to None.
        return "None";
    }
}

std::string HMX_FreqBitmaskToName(std::int16_t frequency)
{
    switch (frequency) {
    case kFrequencyLow:
        return "Low";
    case kFrequencyMedium:
        return "Medium";
    case kFrequencyHigh:
        return "High";
    default:
        return "None";
    }
}

std::int16_t HMX_RangeNameToBitmask(std::string_view name)
{
    // Compares without regard to case against each display name, so "junction" gives 1. An unknown
    // name, and "None" itself, give kRangeNone.
    const std::string n = upperCase(name);
    for (std::int16_t r : kAsaRanges)
        if (n == upperCase(HMX_RangeBitmaskToName(r)))
            return r;
    return kRangeNone;
}

std::int16_t HMX_FreqNameToBitmask(std::string_view name)
{
    const std::string n = upperCase(name);
    for (std::int16_t f : kAsaFrequencies)
        if (n == upperCase(HMX_FreqBitmaskToName(f)))
            return f;
    return kFrequencyNone;
}

void HMX_FindBusThresholds(std::uint8_t& upperCode, std::uint8_t& upperValue,
    std::uint8_t& lowerCode, std::uint8_t& lowerValue)
{
    std::uint8_t r0 = 0, r255 = 0, r128 = 0;
    HMX_GetSingleBusValue(r0, 0);
    HMX_GetSingleBusValue(r255, 255);
    HMX_GetSingleBusValue(r128, 128);
    // The upper search runs only when the value at code 128 is at most 191 and the value at code 0
    // is at least 191, that is, when the value crosses 191 between codes 0 and 128. Otherwise
    // upperCode keeps its incoming value.
    if (r128 <= 191 && 191 <= r0)
        upperCode = searchThreshold(0, 128, 191);
    // The lower pair is reset here, unlike the upper one.
    lowerCode = 0;
    lowerValue = 0;
    if (r255 <= 64 && 64 <= r128)
        lowerCode = searchThreshold(128, 255, 64);
    // A code of 0 stands for no threshold, so no settled value is read for it.
    if (upperCode != 0)
        upperValue = settledValue(upperCode);
    if (lowerCode != 0)
        lowerValue = settledValue(lowerCode);
}

void setInstrumentErrorLight(std::function<void(bool)> light)
{
    // Replaces any earlier switch; the next error report uses the new one.
    errorLight() = std::move(light);
}

void setInstrumentStartupWait(std::function<void(std::chrono::milliseconds)> wait)
{
    startupWait() = std::move(wait);
}

} // namespace ktv
