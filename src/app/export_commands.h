// The commands of the main window's Export, PCB Manufacturing Formats menu.
#pragma once

#include "platform/command_registry.h"

namespace ktv
{

class MainWindow;

// Registers EXP_Write_IPCD356 and MDI_VorloNOXT.
void registerExportCommands(MainWindow& window, CommandRegistry& registry = commands());

} // namespace ktv
