// The command keys of the camera view's procedures, used by the main window and the camera
// view's registrations.
#pragma once

#include <array>
#include <string_view>

namespace ktv::keys
{

// Each key's text equals its constant's name. Code that registers or runs a key by literal text
// therefore reaches the same entry as code that uses the constant.
inline constexpr std::string_view CAM_Switch_Front = "CAM_Switch_Front";
inline constexpr std::string_view CAM_Switch_Back = "CAM_Switch_Back";
inline constexpr std::string_view CAM_ChangeCrossHairSize = "CAM_ChangeCrossHairSize";
inline constexpr std::string_view CAM_Camera_Initialise = "CAM_Camera_Initialise";
inline constexpr std::string_view SC_ConnectBackCamera = "SC_ConnectBackCamera";
inline constexpr std::string_view SC_ConnectFrontCamera = "SC_ConnectFrontCamera";
inline constexpr std::string_view SC_DisconnectCameras = "SC_DisconnectCameras";
inline constexpr std::string_view SC_SizeCameraFrames = "SC_SizeCameraFrames";
// SC_ToggleCameraSize and SC_ShowBackCamera are two keys for one procedure; the camera view
// registers both to the same size toggle.
inline constexpr std::string_view SC_ToggleCameraSize = "SC_ToggleCameraSize";
inline constexpr std::string_view SC_ShowBackCamera = "SC_ShowBackCamera";
inline constexpr std::string_view SC_ShowCrossHair = "SC_ShowCrossHair";
inline constexpr std::string_view SC_HideCrossHair = "SC_HideCrossHair";
inline constexpr std::string_view SC_PlaceCrossHair = "SC_PlaceCrossHair";

} // namespace ktv::keys
