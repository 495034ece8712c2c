// The device a manual programming window describes, and the check its settings pass before the
// operator captures any point: every fault of the panel gathered into one bit mask and one
// message.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ktv
{

// The panel's device description, as MP_Read_DeviceFields copies it from the controls.
struct DeviceSettings {
    std::string DeviceType; // "Align", "SP", "SIL", "SOIC", "DIL", "QFP", "Custom" or "Copy"
    std::string ComponentName;
    std::int16_t PinCount = 0;
    std::string PackageDescription;
    std::int16_t QFPPin1SideCount = 0;
    std::int16_t QFPAdjSideCount = 0;
    std::string Layer;
    std::string PadShape;
    std::int16_t QFPPin1Position = 0; // 2 pin 1 at a corner, 1 in the middle of a side
};

inline constexpr std::string_view kNewComponentName = "<NEW_COMPONENT>";
inline constexpr int kMaxDevicePins = 320;

// The whole-number value of a field's text: the leading number rounded half to even, held to
// the 16-bit range (a larger number counts as the largest, so it stays above every limit).
std::int16_t fieldValue16(std::string_view text);

// The shape code of a pad-shape text: "Round" 1, "Square" 2, "Rectangle" 6, anything else 0.
std::int16_t MP_PadShape_Code(std::string_view padShape);

// The texts of the panel's fields as the Apply check reads them for emptiness.
struct DeviceFieldTexts {
    std::string component;
    std::string packageDescription;
    std::string pinCount;
    std::string qfpPin1Side;
    std::string qfpAdjSide;
};

// The faults, one bit each.
enum DeviceFault : std::int32_t {
    kFaultType = 1,
    kFaultNameMissing = 2,
    kFaultNameExists = 4,
    kFaultPackageMissing = 8,
    kFaultLayer = 16,
    kFaultPadShape = 32,
    kFaultPinCountMissing = 64,
    kFaultTooManyPins = 128,
    kFaultTooFewPins = 256,
    kFaultDilOdd = 512,
    kFaultQfpPin1Missing = 1024,
    kFaultQfpPin1TooFew = 2048,
    kFaultQfpMiddleEven = 4096,
    kFaultQfpAdjMissing = 8192,
    kFaultQfpAdjTooFew = 16384,
    kFaultPlaceholderName = 32768,
};

// DeviceErrorMask of the Apply check; `pads` is searched for the name.
std::int32_t deviceErrorMask(const DeviceSettings& settings, const DeviceFieldTexts& texts,
    const GrowableTable<PadRecord>& pads);

// The message of a non-zero mask: a heading and one line per fault, the highest bit first.
std::string deviceErrorMessage(std::int32_t mask);

// The object names of the field labels a mask paints red.
std::vector<std::string_view> faultyFieldLabels(std::int32_t mask);

} // namespace ktv
