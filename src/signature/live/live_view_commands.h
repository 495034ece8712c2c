// The live views and the test-properties editors entered into the command registry: the live
// signature window ("frmBRLiveASA", opened by the signature view), the live instrument window
// ("MDI_LiveInstrument", "frmBRProberLiveInstrument"), the bus test window ("frmBRBusTest") and the
// two editors ("frmBRSetASAProperties", "frmBRSetASAPropertiesTolerance").
#pragma once

#include "platform/command_registry.h"
#include "signature/live/live_signature.h"

#include <functional>

class QDialog;
class QWidget;

namespace ktv
{

// `parent` gives the window the modal windows open over; `cameras` switch the camera view.
void installLiveViewCommands(
    CommandRegistry& registry, std::function<QWidget*()> parent, LiveCameras cameras);

// How the registered windows are run: exec() unless a test installed another runner; an empty
// function restores exec().
void setLiveViewModalRunner(std::function<void(QDialog&)> runner);
// Runs a modal window that way (the test list's editors run theirs through it too).
void runLiveViewModal(QDialog& dialog);

} // namespace ktv
