// The "Read CAD Netlist" menu as data: one row per item, in menu order, naming the reader it
// runs. Readers are found by their procedure name in a registry that each reader library fills
// (registerNeutralReaders, ...), so adding a reader is one row and one registration.
#pragma once

#include "cadimport/common/import_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// A reader started by a menu item: asks for its file, reads it and replaces the board's CAD data
// when the read succeeded. It reports its own failures and returns whether the board was replaced.
using CadReader = bool (*)(ImportContext& context);

enum class CadMenuAction {
    Reader, // runs the reader named in the row
    ReaderForm, // shows the reader's own dialog form first (Cadence, Gerber)
    Ipc2581, // hands the file to the outside converter
};

struct CadMenuEntry {
    const char* submenuCaption; // "" when the item sits directly in "Read CAD Netlist"
    const char* submenuControl;
    const char* caption;
    const char* control;
    CadMenuAction action;
    const char* reader; // procedure or form name
    bool planned = false; // the reader (or its form) is not built yet
};

inline constexpr const char* kReadCadNetlistCaption = "Read CAD Netlist";
inline constexpr const char* kReadCadNetlistControl = "mnuMDI_ReadCADNetlist";
// The item of the main window's "Import" menu.
inline constexpr const char* kOpenMorlixDatabaseCaption = "Open Morlix Database";
inline constexpr const char* kOpenMorlixDatabaseControl = "mnuMDI_OpenMorlixDatabase";

// Every item of "Read CAD Netlist", in menu order.
const std::vector<CadMenuEntry>& cadNetlistMenu();
// The row of an item control, or nullptr.
const CadMenuEntry* findCadMenuEntry(std::string_view control);

// Readers by procedure name (user-interface thread only).
void registerCadReader(std::string_view name, CadReader reader);
// nullptr when no reader of that name is built into the program.
CadReader findCadReader(std::string_view name);

} // namespace ktv
