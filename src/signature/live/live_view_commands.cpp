/*
 * Registers the commands of the live views and the test-properties editors. Each command builds
 * its window on the stack from the globals of that moment and runs it modally through one
 * replaceable runner. The runner is a function-local static, shared by every command; while it is
 * empty, each command falls back to exec().
 */
#include "signature/live/live_view_commands.h"

#include "database/board_model.h"
#include "prober/prober_port.h"
#include "signature/live/bus_test_window.h"
#include "signature/live/live_instrument_window.h"
#include "signature/live/live_signature_window.h"
#include "signature/live/live_view_keys.h"
#include "signature/live/test_properties_dialogs.h"
#include "signature/live_signature_selection.h"
#include "signature/signature_instrument.h"

#include <QDialog>

namespace ktv
{

namespace
{
    std::function<void(QDialog&)>& modalRunner()
    {
        // As a function-local static it is created on first use, so a runner can be set before or
        // after the commands are installed.
        static std::function<void(QDialog&)> runner;
        return runner;
    }

} // namespace

void runLiveViewModal(QDialog& dialog)
{
    if (modalRunner())
        modalRunner()(dialog);
    else
        dialog.exec();
}

void setLiveViewModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner() = std::move(runner);
}

void installLiveViewCommands(
    CommandRegistry& registry, std::function<QWidget*()> parent, LiveCameras cameras)
{
    // The globals are read when the command runs, not when it is registered. The window is
    // destroyed when the runner returns, and its destructor parks the probe if it is still down.
    registry.add(keys::frmBRLiveASA, [parent, cameras] {
        LiveSignatureWindow window(gBoardModel, gLiveTestPoint, gLiveSignatureSlot,
            testInstrument(), proberPort(), cameras, parent());
        runLiveViewModal(window);
    });
    // One handler serves both live instrument keys.
    const auto liveInstrument = [parent, cameras] {
        LiveInstrumentWindow window(proberPort(), cameras, parent());
        runLiveViewModal(window);
    };
    registry.add(keys::MDI_LiveInstrument, liveInstrument);
    registry.add(keys::frmBRProberLiveInstrument, liveInstrument);
    registry.add(keys::frmBRBusTest, [parent] {
        BusTestWindow window(busTestFolder(gJobPath), parent());
        runLiveViewModal(window);
    });
    registry.add(keys::frmBRSetASAProperties, [parent] {
        TestPropertiesDialog dialog(gTestPropertiesExchange, parent());
        runLiveViewModal(dialog);
    });
    registry.add(keys::frmBRSetASAPropertiesTolerance, [parent] {
        TestToleranceDialog dialog(gTestPropertiesExchange, parent());
        runLiveViewModal(dialog);
    });
}

} // namespace ktv
