// The command keys of the schematic viewer: the File menu's link item, the opening that the job
// commands call after a job was read, and the board view's two look-ups.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view MDI_LinkAndOpenSchematic = "MDI_LinkAndOpenSchematic";
inline constexpr std::string_view MDI_OpenKTV_Schematic = "MDI_OpenKTV_Schematic";
inline constexpr std::string_view BV_FindComponentOnSchematic = "BV_FindComponentOnSchematic";
inline constexpr std::string_view BV_FindNetNameOnSchematic = "BV_FindNetNameOnSchematic";

} // namespace ktv::keys
