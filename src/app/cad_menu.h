// The "Read CAD Netlist" menu of the File menu: one item per CAD tool and file kind.  Each item
// runs the reader registered under its key (a reader procedure such as "IP_IPCD356_ReadNetlist",
// or the item's own handler where it shows a form first) and then fits the board view to the new
// data.  A reader that is not registered leaves its item disabled; adding a reader to the
// program is one registration under its key.
#pragma once

#include "app/command_tables.h"

#include <string_view>
#include <vector>

namespace ktv {

struct CadMenuRow {
    std::string_view submenu;         // object name of the "Read ..." submenu; empty: direct item
    std::string_view submenuCaption;
    std::string_view caption;
    std::string_view item;            // object name of the item
    std::string_view runs;            // command key
    bool fitsBoardView = true;        // then "BV_Display_Extents"
};

const std::vector<CadMenuRow>& cadMenuTable();

// The "Read CAD Netlist" menu node built from the table.
MenuNode readCadNetlistMenu();

}  // namespace ktv
