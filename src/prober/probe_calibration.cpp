#include "prober/probe_calibration.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"

#include <cmath>

namespace ktv
{
namespace
{

    constexpr double kCalibrationLimit = 1500;
    constexpr double kCalibrationCentreY = 1060;

} // namespace

bool calibrationPlausible(double x, double y)
{
    return std::abs(x) <= kCalibrationLimit
        && std::abs(y - kCalibrationCentreY) <= kCalibrationLimit;
}

ProbeCalibration::ProbeCalibration(CameraSwitch& cameras, std::function<void(bool)> setTimers)
    : session_(cameras, std::move(setTimers))
{
}

void ProbeCalibration::setViewListener(std::function<void()> changed, std::function<void()> close)
{
    changed_ = std::move(changed);
    session_.setCloseListener(std::move(close));
}

void ProbeCalibration::Form_Load()
{
    // The mapping is put back as it was found when the dialog closes.
    session_.load(MappingWhileOpen::Off);
    CAL_ShowStep();
}

void ProbeCalibration::Form_Unload()
{
    session_.unload();
}

void ProbeCalibration::CAL_ShowStep()
{
    instruction_ = step() == 1 ? kMsgCentreOnCalBlock : kMsgZeroOnIndent;
    if (changed_)
        changed_();
    session_.operatorCentresCamera();
}

void ProbeCalibration::cmdJoystickSave_Click()
{
    CAL_CalibrateStep();
}

void ProbeCalibration::cmdCancel_Click()
{
    session_.close();
}

void ProbeCalibration::CAL_CalibrateStep()
{
    session_.jogPanel().stop();
    if (step() == 1)
        centredOnBlock();
    else if (step() == 2)
        centredOnIndent();
}

void ProbeCalibration::centredOnBlock()
{
    const CameraPoint camera = session_.needleToCamera();
    p1X_ = camera.x;
    p1Y_ = camera.y;
    // The needle over the block's centre, as far as the present offset is right.
    if (!PRB_MoveXY(PRB_MilsToMm(p1X_), PRB_MilsToMm(p1Y_))) {
        // Later moves must not keep the needle's offset, and the operator gets the camera back.
        session_.cameraBack();
        session_.close();
        return;
    }
    if (gCfgRfHeadMounted != 0) {
        PRB_RFTouchZ(0);
        PRB_RFParkZ();
    } else {
        PRB_TouchZ(-1, 0, 0);
        PRB_ParkZ();
    }
    session_.cameraBack();
    // The camera over the block again, where the indent should be.
    PRB_MoveXY(PRB_MilsToMm(p1X_), PRB_MilsToMm(p1Y_));
    session_.setStep(2);
    CAL_ShowStep();
}

void ProbeCalibration::centredOnIndent()
{
    ProberPosition position {};
    PRB_GetPosition(position);
    const std::int32_t p2X = toInt32(PRB_MmToMils(position.X));
    const std::int32_t p2Y = toInt32(PRB_MmToMils(position.Y));
    const double dx = p2X - p1X_;
    const double dy = p2Y - p1Y_;
    if (calibrationPlausible(gCfgCalibrationX + dx, gCfgCalibrationY + dy)) {
        gCfgCalibrationX += dx;
        gCfgCalibrationY += dy;
        // A failed write has told the operator; the library still gets the measured offset.
        CFG_SaveGlobalSettings();
        ProberOffset offset {};
        offset.X = PRB_MilsToMm(gCfgCalibrationX);
        offset.Y = PRB_MilsToMm(gCfgCalibrationY);
        PRB_SetProbeOffset(offset);
    } else {
        showMessage(kMsgCalibrationImplausible, MsgButtons::OK, MsgIcon::Exclamation);
    }
    session_.setStep(0);
    session_.close();
}

void MDI_Prober_Calibrate(const std::function<void()>& showDialog)
{
    openWhenSafetyCircuitReady(true, showDialog);
}

} // namespace ktv
