/*
 * Turns a typed fault into a pad and a label. faultEntryForm maps fault-entry selection 1, 2 or 3
 * to the net-name, net-number or component-pin form. findFaultPad runs the board query for that
 * form, and faultEntryLabel builds the fault's text from the found net record or from the typed
 * component and pin.
 */
#include "boardview/fault_entry.h"

#include <cmath>
#include <limits>

#include "database/board_query.h"
#include "platform/compat/numbers.h"

namespace ktv
{

std::optional<FaultEntryForm> faultEntryForm(std::int16_t feSelection)
{
    switch (feSelection) {
    case 1:
        return FaultEntryForm::NetName;
    case 2:
        return FaultEntryForm::NetNumber;
    case 3:
        return FaultEntryForm::ComponentPin;
    // Any other selection has no form, and callers get nullopt.
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> typedNetNumber(std::string_view text)
{
    // The value is rounded half to even and rejected when not finite or outside the int32 range,
    // so the cast cannot overflow. Example: 12.5 becomes 12 and 13.5 becomes 14.
    const double rounded = roundHalfEven(Val(text));
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min()
        || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::int32_t findFaultPad(
    const BoardModel& model, FaultEntryForm form, const TypedFault& typed, LayerCode displayLayer)
{
    switch (form) {
    case FaultEntryForm::NetName:
        return QRY_FindPadByNetName(model, std::string_view(typed.net));
    case FaultEntryForm::NetNumber: {
        const std::optional<std::int32_t> net = typedNetNumber(typed.net);
        // An unusable number gives kNotFound without running a query.
        return net ? QRY_FindPadByNetNo(model, *net) : kNotFound;
    }
    case FaultEntryForm::ComponentPin:
        return QRY_FindPadByComponentPin(
            model, std::string_view(typed.component), std::string_view(typed.pin), displayLayer);
    }
    return kNotFound;
}

std::string emptyFaultLabel(int fault)
{
    // Example: fault 3 gives "Fault 3  " with two trailing blanks, which every other label
    // extends.
    return "Fault " + std::to_string(fault) + "  ";
}

std::string faultEntryLabel(
    int fault, FaultEntryForm form, const NetHighlight& record, const TypedFault& typed)
{
    switch (form) {
    case FaultEntryForm::NetName:
        return emptyFaultLabel(fault) + record.NetName;
    case FaultEntryForm::NetNumber:
        return emptyFaultLabel(fault) + std::to_string(record.NetNumber);
    case FaultEntryForm::ComponentPin:
        return emptyFaultLabel(fault) + typed.component + "." + typed.pin;
    }
    return emptyFaultLabel(fault);
}

} // namespace ktv
