/*
 * Drives the two cameras of any CameraWindow and lays out its pictures and cross-hair by writing
 * ControlBox sizes and places, then calling controlsChanged so the window can show them. Camera
 * starts and stops happen only while gCameraSystemReady is −1. A camera's start is tried only
 * while its started flag is 0, and SC_DisconnectCameras clears both flags. The cross-hair switches
 * the laser through a replaceable hook, which by default calls PRB_SetLaserPointer.
 */
#include "prober/screen_cam.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

namespace ktv
{

namespace
{

    std::function<void(std::int32_t)>& laserHook()
    {
        // A function-local static is built on first use; setCrossHairLaser replaces it in place.
        static std::function<void(std::int32_t)> hook
            = [](std::int32_t on) { PRB_SetLaserPointer(on); };
        return hook;
    }

    void setLaser(std::int32_t on)
    {
        // An empty hook makes laser switching do nothing instead of throwing
        // std::bad_function_call.
        if (laserHook())
            laserHook()(on);
    }

    std::string errorLine(int number, const std::string& description)
    {
        return std::to_string(number) + " " + description;
    }

    // Writes the index and starts the camera. A camera that fails to start is tried once more
    // before the operator hears of it: a USB camera just plugged in or still released by another
    // window often refuses the first start.
    void connectCamera(
        camera::CameraControl& control, std::int16_t& started, std::int32_t index, const char* word)
    {
        if (gCameraSystemReady != -1 || started != 0)
            return;
        // The camera is marked as tried before any attempt, so a camera that failed both attempts
        // is not tried again, and its message is not shown again, until SC_DisconnectCameras
        // clears the flag.
        started = -1;
        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                control.setCamera(index);
                control.setStart(true);
                return;
            } catch (const camera::CameraError& e) {
                // Only the last attempt's failure reaches the message.
                failure = errorLine(e.number(), e.what());
            } catch (const std::exception& e) {
                // Errors that are not CameraError are reported under the camera-link error number.
                failure = errorLine(camera::kErrCameraLink, e.what());
            }
        }
        showMessage(std::string(word) + " Camera Error, Camera Index:" + std::to_string(index)
                + "\r\n\r\n" + failure,
            MsgButtons::OK, MsgIcon::Critical);
    }

    void setCrossHairVisible(CameraWindowControls& c, bool visible)
    {
        for (ControlBox* box : { &c.picCrossHairCentre, &c.picCrossHairLeft, &c.picCrossHairRight,
                 &c.picCrossHairTop, &c.picCrossHairBottom })
            box->visible = visible;
    }

} // namespace

void setCrossHairLaser(std::function<void(std::int32_t on)> laser)
{
    laserHook() = std::move(laser);
}

void SC_ConnectBackCamera(CameraWindow& window)
{
    connectCamera(window.backCamera(), gBackCameraStarted, gCfgBackCameraIndex, "Back");
}

void SC_ConnectFrontCamera(CameraWindow& window)
{
    connectCamera(window.frontCamera(), gFrontCameraStarted, gCfgFrontCameraIndex, "Front");
}

void SC_DisconnectCameras(CameraWindow& window)
{
    // The started flags are cleared before the stops are tried, so a later connect tries each
    // camera again even when a stop throws.
    if (gCameraSystemReady != -1)
        return;
    gBackCameraStarted = 0;
    gFrontCameraStarted = 0;
    try {
        for (camera::CameraControl* control : { &window.frontCamera(), &window.backCamera() })
            if (control->start())
                control->setStart(false);
    } catch (const camera::CameraError& e) {
        showMessage("Unable to disconnect camera\r\n\r\n" + errorLine(e.number(), e.what()),
            MsgButtons::OK, MsgIcon::Critical);
    } catch (const std::exception& e) {
        showMessage(
            "Unable to disconnect camera\r\n\r\n" + errorLine(camera::kErrCameraLink, e.what()),
            MsgButtons::OK, MsgIcon::Critical);
    }
}

void SC_SizeCameraFrames(CameraWindow& window)
{
    CameraWindowControls& c = window.controls();
    // −1 picks 4830×3630 twips for both pictures; any other value picks 7245×5445.
    const bool small = gCameraViewSmall == -1;
    const std::int32_t width = small ? kCameraPictureSmallWidth : kCameraPictureLargeWidth;
    const std::int32_t height = small ? kCameraPictureSmallHeight : kCameraPictureLargeHeight;
    c.AFCCameraFront.width = width;
    c.AFCCameraFront.height = height;
    c.AFCCameraBack.width = width;
    c.AFCCameraBack.height = height;
    // The window and both frames take the picture size, so they always match it.
    c.window.width = c.AFCCameraFront.width;
    c.window.height = c.AFCCameraFront.height;
    c.fraCameraFront.width = c.AFCCameraFront.width;
    c.fraCameraFront.height = c.AFCCameraFront.height;
    c.fraCameraBack.width = c.AFCCameraBack.width;
    c.fraCameraBack.height = c.AFCCameraBack.height;
    window.controlsChanged();
}

void SC_ToggleCameraSize(CameraWindow& window)
{
    // The back camera is connected first (nothing happens if it was already tried). The size flag
    // then flips between −1 and 0, and the frames are resized before the cross-hair is placed on
    // the new centre.
    SC_ConnectBackCamera(window);
    gCameraViewSmall = gCameraViewSmall == -1 ? 0 : -1;
    SC_SizeCameraFrames(window);
    SC_ShowCrossHair(window);
}

void SC_ShowCrossHair(CameraWindow& window)
{
    setCrossHairVisible(window.controls(), true);
    SC_PlaceCrossHair(window);
    // The laser comes on only when gLaserPointerOn is −1, while SC_HideCrossHair always switches
    // it off.
    if (gLaserPointerOn == -1)
        setLaser(1);
}

void SC_HideCrossHair(CameraWindow& window)
{
    setCrossHairVisible(window.controls(), false);
    window.controlsChanged();
    setLaser(0);
}

void SC_PlaceCrossHair(CameraWindow& window)
{
    CameraWindowControls& c = window.controls();
    const double w = c.AFCCameraFront.width;
    const double h = c.AFCCameraFront.height;
    // Example, small picture with zero offsets: cx = 2415 and cy = 1815. The 40-twip centre mark
    // goes at left 2395, top 1795. The left bar ends 150 short at 2265, so its left is 2265 − 350
    // = 1915. The right bar starts at 2565. The top bar's top is 1815 − 150 − 350 = 1315, and the
    // bottom bar's top is 1965.
    const std::int32_t cx = toInt16(w / 2 + gCrosshairOffsetX);
    const std::int32_t cy = toInt16(h / 2 + gCrosshairOffsetY);
    ControlBox& centre = c.picCrossHairCentre;
    centre.left = cx - centre.width / 2;
    centre.top = cy - centre.height / 2;
    c.picCrossHairLeft.left = (cx - kCrossHairGap) - c.picCrossHairLeft.width;
    c.picCrossHairLeft.top = centre.top;
    c.picCrossHairRight.left = cx + kCrossHairGap;
    c.picCrossHairRight.top = centre.top;
    // The vertical bars are as wide as the centre mark, so they share its left edge.
    c.picCrossHairTop.left = centre.left;
    c.picCrossHairTop.top = (cy - kCrossHairGap) - c.picCrossHairTop.height;
    c.picCrossHairBottom.left = centre.left;
    c.picCrossHairBottom.top = cy + kCrossHairGap;
    window.controlsChanged();
}

std::int32_t SC_CountCameras(CameraWindow& window)
{
    // The count is read through the front camera's control alone.
    return window.frontCamera().getNumOfCameras();
}

void SC_SaveBackCameraImage(CameraWindow& window, const std::string& fileName)
{
    window.backCamera().saveImage(fileName, camera::kImageFormatBitmap);
}

} // namespace ktv
