/*
 * Keeps the state a jog dialog shares between opening and closing. Load can switch the fiducial
 * offsets off, unload stops the jog panel and restores the offsets, and close runs the listener
 * before unloading. The loaded_ and closed_ flags make unload and close act once for each load.
 */
#include "prober/jog_dialog_session.h"

#include "prober/prober.h"

namespace ktv
{

JogDialogSession::JogDialogSession(CameraSwitch& cameras, std::function<void(bool)> setTimers)
    : cameras_(cameras)
    , jog_(std::move(setTimers))
{
}

void JogDialogSession::load(MappingWhileOpen mapping)
{
    loaded_ = true;
    closed_ = false;
    restoreMapping_ = mapping == MappingWhileOpen::Off;
    if (restoreMapping_) {
        // This is recorded before the offsets are switched off, so unload puts back the setting
        // the dialog found.
        mappingWasOn_ = PRB_FiducialOffsetsEnabled();
        PRB_EnableFiducialOffsets(0);
    }
    step_ = 1;
}

void JogDialogSession::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    jog_.stop();
    step_ = 0;
    if (restoreMapping_)
        PRB_EnableFiducialOffsets(mappingWasOn_ ? 1 : 0);
}

void JogDialogSession::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (close_)
        close_();
    unload();
}

void JogDialogSession::operatorCentresCamera()
{
    cameras_.switchCameraBack();
    jog_.start();
}

CameraPoint JogDialogSession::needleToCamera()
{
    cameras_.switchCameraFront();
    ProberPosition position {};
    PRB_GetPosition(position);
    // The position is read before the probe offset goes on, so it is where the camera stood.
    const CameraPoint camera { PRB_MmToMils(position.X), PRB_MmToMils(position.Y) };
    PRB_EnableProbeOffset(1);
    return camera;
}

void JogDialogSession::cameraBack()
{
    PRB_EnableProbeOffset(0);
    cameras_.switchCameraBack();
}

void openWhenSafetyCircuitReady(bool homeFirst, const std::function<void()>& showDialog)
{
    if (!PRB_CheckSafetyCircuit())
        return;
    if (homeFirst)
        PRB_Home();
    if (showDialog)
        showDialog();
}

} // namespace ktv
