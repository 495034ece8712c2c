// The board view's manual-programming commands in the command registry: each sets the device type
// (or the copy flag) and shows the manual programming window modally.
#pragma once

#include "platform/command_registry.h"

#include <functional>

class QWidget;

namespace ktv
{

// Registers BV_Manual_Program, the commands of the device types and of Copy Component, and the
// pitch and pin-count tool.
// `dialogParent` gives the window the dialogs are shown over.
void installManualProgrammingCommands(
    CommandRegistry& registry, std::function<QWidget*()> dialogParent);

} // namespace ktv
