// The command keys of the test list's procedures, used by its registrations and the main window's
// tables.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view TL_Test = "TL_Test";
inline constexpr std::string_view TL_TestAll = "TL_TestAll";
inline constexpr std::string_view TL_TestAll_AutoAlgin = "TL_TestAll_AutoAlgin";
inline constexpr std::string_view TL_TestAll_CNT = "TL_TestAll_CNT";
inline constexpr std::string_view TL_Test_CNT = "TL_Test_CNT";
inline constexpr std::string_view TL_StopTest = "TL_StopTest";
inline constexpr std::string_view TL_ImportCnt = "TL_ImportCnt";
inline constexpr std::string_view TL_Update_Critical_Nets = "TL_Update_Critical_Nets";
inline constexpr std::string_view TL_Display_AllViews = "TL_Display_AllViews";
inline constexpr std::string_view TL_SelectAllComponents = "TL_SelectAllComponents";
inline constexpr std::string_view TL_SortByComponent = "TL_SortByComponent";
inline constexpr std::string_view TL_SortByResult = "TL_SortByResult";
inline constexpr std::string_view TL_AsaView = "TL_AsaView";

// The flag-like procedure that sets the Enabled state of the "TL_Test_All_Al" button.
inline constexpr std::string_view TL_DisableOrEnableTestAllAutoAlignToolBarButton
    = "TL_DisableOrEnableTestAllAutoAlignToolBarButton";

} // namespace ktv::keys
