// The click handler of the "Read CAD Netlist" items.
#pragma once

#include "cadimport/common/cad_menu.h"

#include <string_view>

namespace ktv
{

// Runs the item's reader (kind Reader), the reader's form and then the reader (kind ReaderForm) or
// the hand-over to the IPC-2581 converter (kind Ipc2581).
// Returns false when the item has no reader in this program (the caller may then leave the item
// disabled) or when the board was not replaced. The caller zooms the board view afterwards in
// every case.
bool runCadMenuItem(std::string_view control, ImportContext& context);

} // namespace ktv
