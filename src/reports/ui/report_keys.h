// The command keys of printing and the reports, used by their registrations and the main window's
// tables.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view TL_Print = "TL_Print";
inline constexpr std::string_view frmKTV_PrintOption = "frmKTV_PrintOption";
inline constexpr std::string_view frmKTV_PrintReport = "frmKTV_PrintReport";

} // namespace ktv::keys
