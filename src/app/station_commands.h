// Enters the procedures of the program's modules into the command registry, so that the main
// window's menus, toolbar and popups (and the touch panel and automation) reach them by key.
// Each module's procedures are registered here as its module joins the program.
#pragma once

#include "platform/command_registry.h"

namespace ktv
{

class MainWindow;

void registerStationCommands(MainWindow& window, CommandRegistry& registry = commands());

// The prober's commands, the status bar's traffic light, the cursor tracking of the board view,
// the error light of instrument messages, the prober's part of the board reset and the message
// pump of the motion library's waits.
void installProber(MainWindow& window, CommandRegistry& registry = commands());

// The "Read CAD Netlist" items of the readers built into the program, and the IPC-2581 hand-over.
void registerCadImportCommands(MainWindow& window, CommandRegistry& registry);

} // namespace ktv
