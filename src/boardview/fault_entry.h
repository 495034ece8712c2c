// Fault entry without its window: which of the three entry forms the "FE Selection" setting
// chooses, the pad that a fault's typed boxes name, and the text of the board view's fault label
// afterwards. Texts are the model's Windows-1252 bytes; nothing here touches a widget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/board_model.h"

namespace ktv
{

// The three fault-entry dialogs, by their "FE Selection" value.
enum class FaultEntryForm : std::int16_t { NetName = 1, NetNumber = 2, ComponentPin = 3 };

// The form of a "FE Selection" value; nothing for any other value.
std::optional<FaultEntryForm> faultEntryForm(std::int16_t feSelection);

// What the operator typed for one fault: the net box of the net-name and net-number forms, or
// the component and pin boxes of the component-and-pin form.
struct TypedFault {
    std::string net;
    std::string component;
    std::string pin;
};

// The net number a typed text means: its leading number rounded half to even, 0 when the text
// does not begin with a number; nothing when the number does not fit 32 bits.
std::optional<std::int32_t> typedNetNumber(std::string_view text);

// The first pad that the typed fault names (net name or net number anywhere; component and pin
// on the displayed layer or through), kNotFound (-1) when none.
std::int32_t findFaultPad(
    const BoardModel& model, FaultEntryForm form, const TypedFault& typed, LayerCode displayLayer);

// The board view's label of fault 1 or 2 after an entry that found a pad: "Fault n  " and the
// record's net name (net-name form), its net number (net-number form) or the typed component, a
// dot and the typed pin (component-and-pin form).
std::string faultEntryLabel(
    int fault, FaultEntryForm form, const NetHighlight& record, const TypedFault& typed);

// "Fault 1  " or "Fault 2  ", the label of an empty fault.
std::string emptyFaultLabel(int fault);

} // namespace ktv
