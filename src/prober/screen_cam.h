// ScreenCam: starting, stopping, sizing and saving the cameras of a camera window, and placing
// its cross-hair. Every camera window (the camera view, the visual compare) holds the same
// controls under the same names; these procedures work on whichever window they are given,
// through its controls' sizes and places in twips, so they run without a screen.
#pragma once

#include "platform/camera/camera_control.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ktv
{

// Process-wide camera flags (16-bit, −1 on). They describe the two cameras, not one window.
inline std::int16_t gCameraSystemReady = 0; // exactly two cameras were reported at start-up
inline std::int16_t gBackCameraStarted = 0; // a start of the back camera was tried
inline std::int16_t gFrontCameraStarted = 0;
inline std::int16_t gCameraViewSmall = -1; // small pictures (else large)
// Offsets of the cross-hair centre from the picture centre (twips).
inline std::int32_t gCrosshairOffsetX = 0;
inline std::int32_t gCrosshairOffsetY = 0;

// Picture sizes of both cameras (twips).
inline constexpr std::int32_t kCameraPictureSmallWidth = 4830;
inline constexpr std::int32_t kCameraPictureSmallHeight = 3630;
inline constexpr std::int32_t kCameraPictureLargeWidth = 7245;
inline constexpr std::int32_t kCameraPictureLargeHeight = 5445;
// The cross-hair's centre mark and bar thickness, and the gap between the centre and each bar.
inline constexpr std::int32_t kCrossHairThickness = 40;
inline constexpr std::int32_t kCrossHairGap = 150;

// Size, place (twips, in the control's container) and visibility of one control.
struct ControlBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool visible = true;
};

// The controls of a camera window that the procedures size, place, show and hide.
struct CameraWindowControls {
    ControlBox window; // the window itself (width and height)
    ControlBox fraCameraBack;
    ControlBox fraCameraFront;
    ControlBox AFCCameraBack;
    ControlBox AFCCameraFront;
    ControlBox picCrossHairCentre { 0, 0, kCrossHairThickness, kCrossHairThickness, false };
    ControlBox picCrossHairLeft { 0, 0, 350, kCrossHairThickness, false };
    ControlBox picCrossHairRight { 0, 0, 350, kCrossHairThickness, false };
    ControlBox picCrossHairTop { 0, 0, kCrossHairThickness, 350, false };
    ControlBox picCrossHairBottom { 0, 0, kCrossHairThickness, 350, false };
};

// A window that holds the camera controls.
class CameraWindow
{
public:
    virtual ~CameraWindow() = default;
    virtual camera::CameraControl& backCamera() = 0;
    virtual camera::CameraControl& frontCamera() = 0;
    virtual CameraWindowControls& controls() = 0;
    // Shows what changed in controls() (sizes, places, visibility).
    virtual void controlsChanged() = 0;
};

// The laser pointer the cross-hair switches (the prober wrapper by default; tests replace it).
void setCrossHairLaser(std::function<void(std::int32_t on)> laser);

void SC_ConnectBackCamera(CameraWindow& window);
void SC_ConnectFrontCamera(CameraWindow& window);
void SC_DisconnectCameras(CameraWindow& window);
void SC_SizeCameraFrames(CameraWindow& window);
void SC_ToggleCameraSize(CameraWindow& window);
void SC_ShowCrossHair(CameraWindow& window);
void SC_HideCrossHair(CameraWindow& window);
void SC_PlaceCrossHair(CameraWindow& window);
std::int32_t SC_CountCameras(CameraWindow& window);
// Saves the back camera's present picture as a bitmap; a failure is thrown to the caller
// (camera::CameraError).
void SC_SaveBackCameraImage(CameraWindow& window, const std::string& fileName);

} // namespace ktv
