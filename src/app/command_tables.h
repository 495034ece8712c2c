// The main window's command surface as data: the menu bar, the hidden popup menus and the main
// toolbar's command rows.  Every item names the command key it runs, as the owning module's key
// constant or, while no module builds it yet, marked planned; the window builds its controls from
// these tables and runs the keys through the command registry.
#pragma once

#include "platform/command_row.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ktv
{

struct CadMenuEntry;

// A test-run flag set before an item's command (and, where `resetAfter`, set again after it).
struct MenuFlag {
    std::string_view name;
    int16_t before = 0;
    bool resetAfter = false;
    int16_t after = 0;
};

struct MenuNode {
    enum class Kind { Item, Separator, Menu, WindowList };
    Kind kind = Kind::Item;
    std::string_view name; // object name
    std::string_view caption;
    std::string_view key; // the command it runs (for a menu: run when it is opened)
    std::string_view thenKey; // run after `key`, when available
    bool planned = false; // `key` is not built yet
    bool thenPlanned = false; // `thenKey` is not built yet
    std::optional<MenuFlag> flag;
    bool direct = false; // popup item that runs its command at once instead of storing it
    bool checkable = false;
    std::vector<MenuNode> children;
};

// The twelve top-level menus of the menu bar, left to right.
const std::vector<MenuNode>& menuBarTable();
// The three popup menus ("PopUp_BoardView", "PopUp_TestList", "PopUp_SignatureView").
const std::vector<MenuNode>& popupMenuTable();
// The keys that MDI_ProcessPopupMenuSelection runs.
const std::vector<std::string_view>& popupDispatchKeys();

// One place of a toolbar: a button with its command row, a separator, or the placeholder that
// fills the toolbar up to its last button (a placeholder has only its key).
struct ToolbarItem {
    enum class Kind { Button, Separator, Placeholder };
    Kind kind = Kind::Button;
    CommandRow command;
};
// tlbMain, left to right.
const std::vector<ToolbarItem>& mainToolbarTable();
// Every command row of the main toolbar: its buttons and the camera button's second state
// ("MDI_Camera_Off"), which the camera button takes in turn.
const std::vector<const CommandRow*>& mainToolbarCommands();
// The command a toolbar key runs, or nothing for a key that no row holds.
std::optional<std::string_view> toolbarTarget(std::string_view key);

// The command key of a "Read CAD Netlist" item: its reader's procedure, its reader's form, or the
// IPC-2581 hand-over's handler "mnuMDI_Ipc2581File_Click".
std::string_view cadMenuKey(const CadMenuEntry& entry);

// Every item of a menu tree, depth first (menus included).
void forEachMenuNode(
    const std::vector<MenuNode>& nodes, const std::function<void(const MenuNode&)>& visit);

} // namespace ktv
