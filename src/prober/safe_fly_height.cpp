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
    : session_(cameras, std::move(setTimers))
    , model_(model)
{
}

void SafeFlyHeight::Form_Load()
{
    session_.load();
    SFH_ShowLowProfile();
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
    session_.operatorCentresCamera();
}

void SafeFlyHeight::Form_Unload()
{
    session_.unload();
}

void SafeFlyHeight::cmdJoystickSave_Click()
{
    SFH_Save();
}

void SafeFlyHeight::cmdCancel_Click()
{
    session_.close();
}

void SafeFlyHeight::SFH_Save()
{
    session_.jogPanel().stop();
    if (step() != 1)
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
    // The camera is centred over the tallest component; the needle goes to within half a
    // millimetre of where the camera was.
    const CameraPoint camera = session_.needleToCamera();
    const double mx = roundHalfEven(PRB_MilsToMm(camera.x));
    const double my = roundHalfEven(PRB_MilsToMm(camera.y));
    // A move that went elsewhere, or a touch that failed, measures nothing: the job keeps the
    // height it had. Each failure has shown its own message.
    if (PRB_MoveXY(mx, my) && PRB_TouchZ(-1, 0, 0)) {
        ProberPosition touched {};
        PRB_GetPosition(touched);
        model_.ProberSafeFlyHeight = toInt32(touched.Z);
    }
    PRB_ParkZ();
    session_.cameraBack();
    PRB_MoveXY(mx, my);
}

void MDI_Prober_SafeFlyHeight(const std::function<void()>& showDialog)
{
    openWhenSafetyCircuitReady(false, showDialog);
}

} // namespace ktv
