// The command keys of the signature view's procedures, used by its registrations and the main
// window's popup menu.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view SV_DisplaySignatures = "SV_DisplaySignatures";
inline constexpr std::string_view SV_HighlightPinSignatures = "SV_HighlightPinSignatures";
inline constexpr std::string_view SV_HighlightNet = "SV_HighlightNet";
inline constexpr std::string_view SV_SortByPins = "SV_SortByPins";
inline constexpr std::string_view SV_SortByDeviation = "SV_SortByDeviation";
inline constexpr std::string_view SV_SortByJunctionRange = "SV_SortByJunctionRange";
inline constexpr std::string_view SV_SortByLogicRange = "SV_SortByLogicRange";
inline constexpr std::string_view SV_SortByLowRange = "SV_SortByLowRange";
inline constexpr std::string_view SV_SortByMediumRange = "SV_SortByMediumRange";
inline constexpr std::string_view SV_SortByHighRange = "SV_SortByHighRange";
inline constexpr std::string_view SV_GoToSelectedPin = "SV_GoToSelectedPin";
inline constexpr std::string_view SV_ViewAlternateSignatures = "SV_ViewAlternateSignatures";

// The live signature window, shown modally on gLiveTestPoint and gLiveSignatureSlot.
inline constexpr std::string_view frmBRLiveASA = "frmBRLiveASA";

} // namespace ktv::keys
