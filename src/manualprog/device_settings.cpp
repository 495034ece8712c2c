/*
 * Checks the device settings of the manual-programming panel and collects the faults as a bit
 * mask, then turns that mask into a message text and the labels of the faulty fields.
 * deviceErrorMask sets bits from both the stored settings and the raw panel texts.
 * deviceErrorMessage and faultyFieldLabels both walk kFaults, so the table's order sets the order
 * of the lines and the labels. fieldValue16 and MP_PadShape_Code turn panel text into the int16
 * values used elsewhere.
 */
#include "manualprog/device_settings.h"

#include "platform/compat/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ktv
{

namespace
{

    // Ties one fault bit to its message line and to the label of the field it concerns; several
    // bits share a label.
    struct FaultRow {
        DeviceFault bit;
        std::string_view line;
        std::string_view label;
    };

    // Highest bit first, as the message lists them.
    constexpr std::array<FaultRow, 16> kFaults { {
        { kFaultPlaceholderName, "A suitable Component name must be entered.", "lblComponent" },
        { kFaultQfpAdjTooFew, "QFP Adjacent-side has less than minimum pin count",
            "lblQFPAdjSide" },
        { kFaultQfpAdjMissing, "QFP Adjacent-side pin count is required", "lblQFPAdjSide" },
        { kFaultQfpMiddleEven, "QFP Middle Pin-1 side must have an odd-numbered pin count",
            "lblQFPPin1Side" },
        { kFaultQfpPin1TooFew, "QFP Pin-1 side has less than minimum pin count", "lblQFPPin1Side" },
        { kFaultQfpPin1Missing, "QFP Pin-1 side pin count is required", "lblQFPPin1Side" },
        { kFaultDilOdd, "DIL must have an even-numbered pin count", "lblPinCount" },
        { kFaultTooFewPins, "Device has less than minimum pin count allowable", "lblPinCount" },
        { kFaultTooManyPins, "Device has more than maximum pin count allowable", "lblPinCount" },
        { kFaultPinCountMissing, "Pin count is required", "lblPinCount" },
        { kFaultPadShape, "User-Defined Pad-Shape cannot be used", "lblPadShape" },
        { kFaultLayer, "User-defined Layer cannot be used", "lblLayer" },
        { kFaultPackageMissing, "Packaged Description field is required", "lblPackageDescription" },
        { kFaultNameExists, "Component Name already exists on the board", "lblComponent" },
        { kFaultNameMissing, "Component Name field is required", "lblComponent" },
        { kFaultType, "User-defined Device Type cannot be used", "lblType" },
    } };

    // Matches exactly, so case and blanks count.
    bool isOneOf(std::string_view text, std::initializer_list<std::string_view> values)
    {
        for (std::string_view v : values)
            if (text == v)
                return true;
        return false;
    }

} // namespace

// NaN reads as 0, and values outside the range clamp to the nearest int16 limit, so -40000 gives
// -32768 rather than 0.
std::int16_t fieldValue16(std::string_view text)
{
    const double v = roundHalfEven(Val(text));
    if (std::isnan(v))
        return 0;
    if (v > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (v < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(v);
}

// Only the three named shapes have codes; "Copy" and any other text give 0.
std::int16_t MP_PadShape_Code(std::string_view padShape)
{
    if (padShape == "Round")
        return 1;
    if (padShape == "Square")
        return 2;
    if (padShape == "Rectangle")
        return 6;
    return 0;
}

std::int32_t deviceErrorMask(
    const DeviceSettings& s, const DeviceFieldTexts& texts, const GrowableTable<PadRecord>& pads)
{
    std::int32_t mask = 0;
    const std::string_view type = s.DeviceType;
    if (!isOneOf(type, { "SIL", "Align", "DIL", "QFP", "Copy", "SP", "SOIC", "Custom" }))
        mask |= kFaultType;
    // Emptiness is judged on the raw panel text. The duplicate check compares the trimmed settings
    // name with each pad's trimmed component, and the first match is enough.
    if (texts.component.empty()) {
        mask |= kFaultNameMissing;
    } else {
        const std::string_view name = trimBlanks(s.ComponentName);
        for (const PadRecord& pad : pads) {
            if (trimBlanks(pad.Component.view()) == name) {
                mask |= kFaultNameExists;
                break;
            }
        }
    }
    if (texts.packageDescription.empty())
        mask |= kFaultPackageMissing;
    if (!isOneOf(s.Layer, { "1", "0 - PTH", "2" }))
        mask |= kFaultLayer;
    if (!isOneOf(s.PadShape, { "Copy", "Square", "Round", "Rectangle" }))
        mask |= kFaultPadShape;
    // The per-type checks run only when the text is present and the count is within
    // kMaxDevicePins. SP must be exactly 1, so an SP count of 2 also sets the too-few bit.
    if (texts.pinCount.empty()) {
        mask |= kFaultPinCountMissing;
    } else if (s.PinCount > kMaxDevicePins) {
        mask |= kFaultTooManyPins;
    } else {
        if ((type == "SP" && s.PinCount != 1) || (type == "SIL" && s.PinCount < 2)
            || (type == "DIL" && s.PinCount < 4))
            mask |= kFaultTooFewPins;
        if (type == "DIL" && s.PinCount % 2 != 0)
            mask |= kFaultDilOdd;
    }
    if (type == "QFP") {
        // With pin 1 in the middle, that side needs at least 5 pins and an odd count; a corner
        // needs 4. The adjacent side needs at least 4 in either case.
        const bool middle = s.QFPPin1Position == 1;
        if (texts.qfpPin1Side.empty()) {
            mask |= kFaultQfpPin1Missing;
        } else {
            if (s.QFPPin1SideCount < (middle ? 5 : 4))
                mask |= kFaultQfpPin1TooFew;
            if (middle && s.QFPPin1SideCount % 2 == 0)
                mask |= kFaultQfpMiddleEven;
        }
        if (texts.qfpAdjSide.empty())
            mask |= kFaultQfpAdjMissing;
        else if (s.QFPAdjSideCount < 4)
            mask |= kFaultQfpAdjTooFew;
    }
    if (texts.component == kNewComponentName)
        mask |= kFaultPlaceholderName;
    return mask;
}

std::string deviceErrorMessage(std::int32_t mask)
{
    // Lines are broken by two carriage returns.
    std::string text = "The Following Errors have occured: \r\r";
    // Lines follow table order, highest bit first, each one bulleted.
    for (const FaultRow& row : kFaults) {
        if ((mask & row.bit) == 0)
            continue;
        text += "     * ";
        text += row.line;
        text += "\r\r";
    }
    return text;
}

std::vector<std::string_view> faultyFieldLabels(std::int32_t mask)
{
    std::vector<std::string_view> labels;
    // Each label is listed once, in the order of its first faulty row; for example, NameMissing
    // together with PlaceholderName gives lblComponent alone.
    for (const FaultRow& row : kFaults)
        if ((mask & row.bit) != 0
            && std::find(labels.begin(), labels.end(), row.label) == labels.end())
            labels.push_back(row.label);
    return labels;
}

} // namespace ktv
