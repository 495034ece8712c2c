// The command keys of Export, PCB Manufacturing Formats, used by the main window's tables and the
// exports' registrations.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view EXP_Write_IPCD356 = "EXP_Write_IPCD356";
inline constexpr std::string_view MDI_VorloNOXT = "MDI_VorloNOXT";

} // namespace ktv::keys
