// The opening and closing that the probe calibration and the safe fly height share: the dialog
// shown only once the safety circuit is ready, the operator centring the back camera with the jog
// panel, the needle brought where the camera was (front camera, probe offset on) and the camera
// back afterwards (probe offset off, back camera), and one close that stops the jog panel.
#pragma once

#include "prober/camera_switch.h"
#include "prober/jog_panel.h"

#include <functional>

namespace ktv
{

// Where the camera stood when the operator saved, in thou (not rounded).
struct CameraPoint {
    double x = 0;
    double y = 0;
};

// Whether the board mapping is off while the dialog is open (put back as found when it closes).
enum class MappingWhileOpen { AsFound, Off };

class JogDialogSession
{
public:
    // `setTimers` runs the dialog's jog-panel timers (nothing without a window).
    JogDialogSession(CameraSwitch& cameras, std::function<void(bool)> setTimers);

    // Loading: not closed, at step 1; the mapping switched off when `mapping` says so.
    void load(MappingWhileOpen mapping = MappingWhileOpen::AsFound);
    // Unloading, once after each load: the jog panel stopped, the step 0 and the mapping as it was
    // found.
    void unload();
    // Closing, once: the close listener (the window closes), then unloading.
    void close();
    bool closed() const { return closed_; }
    void setCloseListener(std::function<void()> close) { close_ = std::move(close); }

    // 0 none, else the step of the dialog.
    int step() const { return step_; }
    void setStep(int step) { step_ = step; }

    JogPanel& jogPanel() { return jog_; }

    // The operator's turn: the back camera shows and the jog panel runs.
    void operatorCentresCamera();
    // The front camera, the camera's position read and the probe offset on: a move to that
    // position now takes the needle there.
    CameraPoint needleToCamera();
    // The probe offset off and the back camera again.
    void cameraBack();

private:
    CameraSwitch& cameras_;
    JogPanel jog_;
    int step_ = 0;
    bool loaded_ = false;
    bool closed_ = false;
    bool restoreMapping_ = false;
    bool mappingWasOn_ = false;
    std::function<void()> close_;
};

// The main window's opening of such a dialog: once the safety circuit is ready, the prober homed
// first when `homeFirst` says so, then `showDialog`; nothing more when it is not (its messages
// have been shown).
void openWhenSafetyCircuitReady(bool homeFirst, const std::function<void()>& showDialog);

} // namespace ktv
