// The command keys of the Help menu's commands and the touch-screen panel, used by the main
// window's tables and the registrations of help_commands.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view ShowAboutBox = "ShowAboutBox";
inline constexpr std::string_view ShowHelpContents = "ShowHelpContents";
inline constexpr std::string_view frmKTV_AboutLegal = "frmKTV_AboutLegal";
inline constexpr std::string_view VisitWebsite = "VisitWebsite";
inline constexpr std::string_view MDI_TouchScreen_View = "MDI_TouchScreen_View";

} // namespace ktv::keys
