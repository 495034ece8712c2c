// The command keys of manual programming: the board view's commands that open the manual
// programming window for a device type, for a copy, or the pitch and pin-count window.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view BV_Manual_Program = "BV_Manual_Program";
inline constexpr std::string_view BV_Manual_Program_Align = "BV_Manual_Program_Align";
inline constexpr std::string_view BV_Manual_Program_SP = "BV_Manual_Program_SP";
inline constexpr std::string_view BV_Manual_Program_SIL = "BV_Manual_Program_SIL";
inline constexpr std::string_view BV_Manual_Program_SOIC = "BV_Manual_Program_SOIC";
inline constexpr std::string_view BV_Manual_Program_DIL = "BV_Manual_Program_DIL";
inline constexpr std::string_view BV_Manual_Program_QFP = "BV_Manual_Program_QFP";
inline constexpr std::string_view BV_Manual_Program_Custom = "BV_Manual_Program_Custom";
inline constexpr std::string_view BV_Manual_Program_BarcodePoint = "BV_Manual_Program_BarcodePoint";
inline constexpr std::string_view BV_Manual_Program_Copy_Component
    = "BV_Manual_Program_Copy_Component";
inline constexpr std::string_view BV_Manual_Program_Pitch_Pins_Count
    = "BV_Manual_Program_Pitch_Pins_Count";

} // namespace ktv::keys
