#include "prober/safe_fly_height.h"

#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"

namespace ktv
{

std::int32_t safeFlyZ(std::int32_t safeFlyHeight)
{
    return safeFlyHeight == kLowProfileFlight ? 0 : safeFlyHeight;
}

SafeFlyHeight::SafeFlyHeight(
    CameraSwitch& cameras, BoardModel& model, std::function<void(bool)> setTimers)
    : cameras_(cameras)
    , model_(model)
    , jog_(std::move(setTimers))
{
}

void SafeFlyHeight::Form_Load()
{
    loaded_ = true;
    closed_ = false;
    SFH_ShowLowProfile();
    step_ = 1;
    SFH_Start();
}

void SafeFlyHeight::SFH_ShowLowProfile()
{
    if (model_.ProberSafeFlyHeight == kLowProfileFlight)
        lowProfileFlight_ = true;
}

void SafeFlyHeight::SFH_Start()
{
    instruction_ = kMsgSafeFlyHeightInstruction;
    cameras_.switchCameraBack();
    jog_.start();
}

void SafeFlyHeight::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    jog_.stop();
    step_ = 0;
}

void SafeFlyHeight::cmdJoystickSave_Click()
{
    SFH_Save();
}

void SafeFlyHeight::cmdCancel_Click()
{
    if (closed_)
        return;
    closed_ = true;
    if (close_)
        close_();
    Form_Unload();
}

void SafeFlyHeight::SFH_Save()
{
    jog_.stop();
    if (step_ != 1)
        return;
    if (lowProfileFlight_) {
        const MsgResult answer
            = showMessage(kMsgConfirmLowProfileFlight, MsgButtons::YesNo, MsgIcon::Question, {}, 2);
        model_.ProberSafeFlyHeight = answer == MsgResult::Yes ? kLowProfileFlight : 0;
    } else {
        measure();
    }
    cmdCancel_Click();
}

void SafeFlyHeight::measure()
{
    // The camera is centred over the tallest component.
    cameras_.switchCameraFront();
    ProberPosition position {};
    PRB_GetPosition(position);
    const double x = PRB_MmToMils(position.X);
    const double y = PRB_MmToMils(position.Y);
    // The needle goes to within half a millimetre of where the camera was.
    PRB_EnableProbeOffset(1);
    const double mx = roundHalfEven(PRB_MilsToMm(x));
    const double my = roundHalfEven(PRB_MilsToMm(y));
    // A move that went elsewhere, or a touch that failed, measures nothing: the job keeps the
    // height it had. Each failure has shown its own message.
    if (PRB_MoveXY(mx, my) && PRB_TouchZ(-1, 0, 0)) {
        ProberPosition touched {};
        PRB_GetPosition(touched);
        model_.ProberSafeFlyHeight = toInt32(touched.Z);
    }
    PRB_ParkZ();
    PRB_EnableProbeOffset(0);
    cameras_.switchCameraBack();
    PRB_MoveXY(mx, my);
}

void MDI_Prober_SafeFlyHeight(const std::function<void()>& showDialog)
{
    if (PRB_CheckSafetyCircuit() && showDialog)
        showDialog();
}

} // namespace ktv
