// The command keys of the prober's procedures, used by the main window's tables and the prober's
// registrations.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view MDI_Prober_Home = "MDI_Prober_Home";
inline constexpr std::string_view MDI_Prober_FastHome = "MDI_Prober_FastHome";
inline constexpr std::string_view MDI_ToggleLaserPointer = "MDI_ToggleLaserPointer";
inline constexpr std::string_view MDI_Prober_Options = "MDI_Prober_Options";
inline constexpr std::string_view MDI_Prober_Align = "MDI_Prober_Align";
inline constexpr std::string_view MDI_Prober_Auto_Align = "MDI_Prober_Auto_Align";
inline constexpr std::string_view MDI_Prober_SafeFlyHeight = "MDI_Prober_SafeFlyHeight";
inline constexpr std::string_view MDI_Prober_Calibrate = "MDI_Prober_Calibrate";
inline constexpr std::string_view MDI_Prober_Diagnostics = "MDI_Prober_Diagnostics";
inline constexpr std::string_view MDI_Visual_Compare = "MDI_Visual_Compare";
inline constexpr std::string_view MDI_DisableOrEnableAutoAlign = "MDI_DisableOrEnableAutoAlign";
// The automatic alignment from the stored images without the dialog and without the manual
// alignment after a failure (Test All with Auto Align).
inline constexpr std::string_view AL_AutoAlignProber = "AL_AutoAlignProber";

} // namespace ktv::keys
