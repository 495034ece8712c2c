#include "app/external_instruments.h"

#include "app/alignment_commands.h"
#include "app/camera_command_keys.h"
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/signature_csv.h"
#include "app/touch_screen_view.h"
#include "app/window_status_panels.h"
#include "boardview/board_view_keys.h"
#include "database/board_model.h"
#include "database/board_query.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "database/snapshots.h"
#include "platform/camera/camera_control.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "prober/camera_view.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "prober/screen_cam.h"
#include "reports/ui/print_report_dialog.h"
#include "reports/ui/printers.h"
#include "reports/ui/report_commands.h"
#include "signature/instrument_error.h"
#include "testlist/component_status.h"
#include "testlist/run_state.h"
#include "testlist/test_list_keys.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

namespace ktv
{

using namespace automation;

namespace
{

    constexpr const char* kNoBarcodeReader = "NO BARCODEREADER MOUNTED";

    // Relay-matrix values: the external-instrument path, and the commons mask of all four.
    constexpr std::int32_t kExternalPath = 144;
    constexpr std::int32_t kAllCommons = 15;

    [[noreturn]] void fail(const std::string& what)
    {
        throw AutomationError(kErrFailed, what);
    }

    [[noreturn]] void invalid(const std::string& what)
    {
        throw AutomationError(kErrInvalidArgument, what);
    }

    [[noreturn]] void notAvailable(const std::string& what)
    {
        throw AutomationError(kErrNotAvailable, what);
    }

    // A file named by a client: an absolute path, its own choice of place.
    std::filesystem::path clientFile(const std::string& name, const char* method)
    {
        const std::filesystem::path path(name);
        if (name.empty() || !path.is_absolute() || !path.has_filename()
            || name.find('\0') != std::string::npos)
            invalid(std::string(method) + ": the file name must be an absolute path, not \"" + name
                + "\".");
        return path.lexically_normal();
    }

    // The signature pages of the chosen components (3 passed, 4 failed, 0 all) as a PDF file.
    void signaturesToPdf(const std::string& name, const char* method, std::int16_t choice)
    {
        const std::filesystem::path file = clientFile(name, method);
        try {
            printSignaturesToPdf(file.string(), choice);
        } catch (const PrintError& e) {
            fail(std::string(method) + ": " + std::to_string(e.number()) + " " + e.what());
        }
    }

    const MotionFunctions& library(const char* method)
    {
        const MotionFunctions* functions = motionLibrary();
        if (!functions)
            notAvailable(std::string(method) + ": the motion library is not available.");
        return *functions;
    }

    // Passes every message of a call to the operator and keeps its text: the text of the box a
    // failed wrapper showed is the reason the client gets. A call served inside another one (the
    // mode switch while a call waits for the operator) keeps its own messages.
    class ShownMessages : public OperatorMessages
    {
    public:
        ShownMessages()
            : previous_(&operatorMessages())
            , outer_(innermost())
        {
            innermost() = this;
            setOperatorMessages(this);
        }
        ~ShownMessages() override
        {
            innermost() = outer_;
            setOperatorMessages(previous_);
        }
        ShownMessages(const ShownMessages&) = delete;
        ShownMessages& operator=(const ShownMessages&) = delete;

        MsgResult show(const OperatorMessage& message) override
        {
            if (innermost() == this)
                texts_.push_back(message.text);
            return previous_->show(message);
        }

        // The texts shown so far by the innermost call, one after the other.
        static std::string textsOfCall()
        {
            std::string joined;
            if (const ShownMessages* call = innermost()) {
                for (const std::string& text : call->texts_)
                    joined += (joined.empty() ? "" : " / ") + text;
            }
            return joined;
        }

    private:
        static ShownMessages*& innermost()
        {
            static ShownMessages* current = nullptr;
            return current;
        }
        OperatorMessages* previous_;
        ShownMessages* outer_;
        std::vector<std::string> texts_;
    };

    // A wrapper failed where the method's own result would report success: the call fails with
    // the text of the box the operator has closed, or with the library's text where none was
    // shown, or with `what`.
    [[noreturn]] void wrapperFailed(const std::string& method, const std::string& what)
    {
        std::string reason = ShownMessages::textsOfCall();
        if (reason.empty())
            reason = PRB_TakeLastErrorText();
        fail(method + ": " + (reason.empty() ? what : reason));
    }

    std::string millimetres(double x, double y)
    {
        return std::to_string(std::lround(x)) + " mm, " + std::to_string(std::lround(y)) + " mm";
    }

    // What of the operator's holds the job and the machine until the operator closes it, as the
    // client is told: a message box or any other modal window open on the station, or a window
    // whose jog panel drives the prober. The touch-screen panel alone holds nothing: what its
    // buttons start holds the station itself.
    std::optional<std::string> operatorWindowOpen()
    {
        if (messageBeingShown())
            return "a message box";
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isModal()
                && !qobject_cast<const TouchScreenView*>(window))
                return "the window \"" + window->windowTitle().toStdString() + "\"";
        }
        if (gBusyJoystick != 0)
            return "a window that jogs the prober";
        return std::nullopt;
    }

    // True while MDI_External_Instruments runs, whichever way it was started. The relay's wrapper
    // may show its box in the middle of a switch; a switch served from within that box would
    // leave the views locked with the mode off (or the other way round).
    bool& modeSwitchInProgress()
    {
        static bool inProgress = false;
        return inProgress;
    }

} // namespace

AutomationError automationErrorFrom(std::exception_ptr error)
{
    if (!error)
        return AutomationError(kErrFailed, "The command did not complete.");
    try {
        std::rethrow_exception(error);
    } catch (const AutomationError& e) {
        return e;
    } catch (const InstrumentError& e) {
        return AutomationError(InstrumentError::number,
            std::string(InstrumentError::source) + ": "
                + (e.description().empty() ? "the instrument failed" : e.description()));
    } catch (const ProberRunError&) {
        return AutomationError(
            ProberRunError::number, std::string(ProberRunError::source) + ": the prober failed.");
    } catch (const camera::CameraError& e) {
        return AutomationError(e.number(), e.what());
    } catch (const OverflowError& e) {
        return AutomationError(6, e.what());
    } catch (const SubscriptError& e) {
        return AutomationError(9, e.what());
    } catch (const std::exception& e) {
        return AutomationError(kErrRunTime, e.what());
    } catch (...) {
        return AutomationError(kErrRunTime, "Unknown error");
    }
}

void MDI_External_Instruments(MainWindow& window)
{
    // One switch at a time: a press of the button while another switch runs does nothing.
    if (modeSwitchInProgress())
        return;
    struct InProgress {
        InProgress() { modeSwitchInProgress() = true; }
        ~InProgress() { modeSwitchInProgress() = false; }
        InProgress(const InProgress&) = delete;
        InProgress& operator=(const InProgress&) = delete;
    } inProgress;
    // The relay's outcome is not waited for: its wrapper tells the operator, and the mode changes
    // all the same, so the station can always be unlocked.
    if (gExternalInstrumentsMode != 0) {
        gExternalInstrumentsMode = 0;
        PRB_SetRelayMatrix(0, kAllCommons);
        window.setExternalInstrumentsMode(false);
    } else {
        gExternalInstrumentsMode = -1;
        PRB_SetRelayMatrix(0, kExternalPath + kAllCommons);
        window.setExternalInstrumentsMode(true);
    }
    PRB_UpdateTestingLight();
}

ExternalInstruments::ExternalInstruments(MainWindow& window, CommandRegistry& registry)
    : window_(window)
    , registry_(registry)
{
}

bool ExternalInstruments::busy() const
{
    // A run, a homing or an alignment of the operator's keeps the machine as well, and a CAD
    // read the job.
    const TestListWindow* list = testListWindow();
    return inProgress_ > 0 || registry_.gated() || window_.testRunActive()
        || (list && list->runActive()) || gBusyTesting != 0 || gBusyAligning != 0
        || exclusiveRunActive(ExclusiveRunKind::CadRead);
}

bool ExternalInstruments::gateOpen(Gate gate) const
{
    const bool modeOn = gExternalInstrumentsMode != 0;
    switch (gate) {
    case Gate::Always:
        return true;
    case Gate::Mode:
        return modeOn;
    case Gate::ModeAndAutoAlign: {
        const TestListWindow* list = testListWindow();
        return modeOn && list && list->IsTestAllAutoAlignActive();
    }
    case Gate::ModeOff:
        return !modeOn;
    }
    return false;
}

void ExternalInstruments::refuseWhileBusy(const char* method, Kind kind) const
{
    // Inside a wait of the motion library only what reads (and the stop request) may run: the
    // library has no guard against being called again.
    if (motionWaitActive() && (kind == Kind::Acts || kind == Kind::ModeSwitch))
        throw AutomationError(kErrBusy,
            std::string(method)
                + ": the prober is in the middle of a move; only TL_StopTest and the reading calls "
                  "are served until it ends.");
    // A switch of the mode runs to its end before another one, or any other work, starts.
    if (modeSwitchInProgress() && (kind == Kind::Acts || kind == Kind::ModeSwitch))
        throw AutomationError(kErrBusy,
            std::string(method)
                + ": the station is switching the external instruments mode; only TL_StopTest and "
                  "the reading calls are served until the switch ends.");
    if (kind == Kind::Acts && busy())
        throw AutomationError(kErrBusy,
            std::string(method)
                + ": the station is busy with a test run, a homing, an alignment, a CAD read or "
                  "another call; only TL_StopTest, the reading calls and the mode switch are "
                  "served until it ends.");
    // An operator's window holds the job and the machine until it is closed. Looked at once, as
    // the call arrives: the windows the call opens itself do not count against it.
    if (kind == Kind::Acts) {
        if (const std::optional<std::string> window = operatorWindowOpen())
            throw AutomationError(kErrBusy,
                std::string(method) + ": the operator has " + *window
                    + " open on the station; only TL_StopTest, the reading calls and the mode "
                      "switch are served until it is closed.");
    }
}

template <class F>
auto ExternalInstruments::call(const char* method, Gate gate, Kind kind, F&& body)
{
    refuseWhileBusy(method, kind);
    if (!gateOpen(gate)) {
        if (gate == Gate::ModeOff)
            throw AutomationError(kErrExternalModeOn,
                std::string(method)
                    + ": served only while the external instruments mode is off; nothing was "
                      "done.");
        if (gExternalInstrumentsMode == 0)
            throw AutomationError(kErrNotInExternalMode,
                std::string(method)
                    + ": the station is not in the external instruments mode; nothing was done.");
        notAvailable(std::string(method) + ": auto-alignment is not available for this job.");
    }

    using R = std::invoke_result_t<F&>;
    if (kind == Kind::Reads) {
        // A reading call changes nothing: it runs as it comes, also inside a wait of the library.
        try {
            return body();
        } catch (...) {
            throw automationErrorFrom(std::current_exception());
        }
    }

    struct Progress {
        int& count;
        bool counts;
        Progress(int& c, bool on)
            : count(c)
            , counts(on)
        {
            if (counts)
                ++count;
        }
        ~Progress()
        {
            if (counts)
                --count;
        }
    } progress(inProgress_, kind == Kind::Acts);

    // A call that acts owns the station from its arrival to its return: what the operator starts
    // in a message loop it lets run does nothing, while its own steps and the windows it opens
    // for the operator work in full. The mode switch, served also while something else owns the
    // station, runs its own steps (the recompute of auto-alignment's availability) as a part of
    // whatever runs.
    std::optional<ExclusiveRun> ownsStation;
    std::optional<ExclusiveRun::OwnPart> servedInRun;
    if (kind == Kind::Acts)
        ownsStation.emplace(ExclusiveRunKind::AutomationCall);
    else if (kind == Kind::ModeSwitch)
        servedInRun.emplace();

    // The procedures run under the command handler: what they raise unexpectedly comes back to
    // the client instead of a message on the station, and the board model is put back as for a
    // command. A failure the method reports itself (its AutomationError) ends the call with the
    // state its work left, as far as it got. What the station says or asks meanwhile is shown to
    // the operator, and its text kept for the client's error.
    const ShownMessages shown;
    PRB_TakeLastErrorText();
    CommandErrorCapture capture;
    const RunKind runKind = kind == Kind::Stop ? RunKind::StopRequest : RunKind::Ordinary;
    const auto run = [&](auto&& proc) {
        std::optional<AutomationError> reported;
        const bool ran = runGuarded(
            [&] {
                try {
                    proc();
                } catch (const AutomationError& e) {
                    reported = e;
                }
            },
            NestedError::Report, runKind);
        // An unexpected error comes first: it is why the method got no further.
        if (!ran && capture.error())
            throw automationErrorFrom(capture.error());
        if (reported)
            throw *reported;
        if (!ran)
            throw automationErrorFrom(nullptr);
    };
    if constexpr (std::is_void_v<R>) {
        run(body);
    } else {
        std::optional<R> result;
        run([&] { result.emplace(body()); });
        return std::move(*result);
    }
}

void ExternalInstruments::runOrFail(std::string_view key)
{
    if (!registry_.isAvailable(key))
        notAvailable(std::string(key) + " is not available on the station now.");
    registry_.run(key);
}

void ExternalInstruments::switchTrackingOff()
{
    gProberNoTracking = -1;
    gProberTrackCursor = 0;
    PRB_UpdateTestingLight();
}

// ------------------------------------------------------------------------------------ mode

bool ExternalInstruments::ExternalInstrumentsEnabled()
{
    return call("ExternalInstrumentsEnabled", Gate::Always, Kind::Reads,
        [] { return gExternalInstrumentsMode != 0; });
}

void ExternalInstruments::EnableDisableExternalInstruments()
{
    call("EnableDisableExternalInstruments", Gate::Always, Kind::ModeSwitch,
        [this] { MDI_External_Instruments(window_); });
}

// ------------------------------------------------------------------------------ board plane

void ExternalInstruments::MoveToXY(std::int32_t lngX, std::int32_t lngY)
{
    call("MoveToXY", Gate::Mode, Kind::Acts, [&] {
        switchTrackingOff();
        // Millimetres as they come, no conversion.
        if (!PRB_MoveXY(lngX, lngY))
            wrapperFailed(
                "MoveToXY", "the prober did not move to " + millimetres(lngX, lngY) + ".");
    });
}

bool ExternalInstruments::moveToRecord(std::string& component, std::string& pin, bool testPoint)
{
    switchTrackingOff();
    const LayerCode layer = gBoardViewContext.DisplayLayer;
    // The searches bring both names to their field width in place: the client gets them back so.
    const std::int32_t index = testPoint
        ? QRY_FindTestPointByComponentPinSide(gBoardModel, component, pin, layer)
        : QRY_FindPadByComponentPin(gBoardModel, component, pin, layer);
    if (index == kNotFound)
        return false;
    double x = 0;
    double y = 0;
    if (testPoint) {
        const TestPointRecord& tp = gTestPointTable[std::size_t(index)];
        x = tp.X;
        y = tp.Y;
    } else {
        const PadRecord& pad = gPadTable[std::size_t(index)];
        x = pad.X;
        y = pad.Y;
    }
    // The board-view cursor shows where the prober goes; tracking is off, so it does not move it.
    if (gBoardViewContext.Picture) {
        WindowStatusPanels panels(window_);
        GE_SetCursor(gBoardViewContext, x, y, panels);
        registry_.run(keys::BV_Display_BoardView);
    }
    const double mmX = PRB_MilsToMm(x);
    const double mmY = PRB_MilsToMm(y);
    if (!PRB_MoveXY(mmX, mmY))
        wrapperFailed(testPoint ? "MoveToTestPoint" : "MoveToPad",
            "the prober did not move to " + millimetres(mmX, mmY) + ".");
    return true;
}

bool ExternalInstruments::MoveToPad(std::string& strComponent, std::string& strPin)
{
    return call("MoveToPad", Gate::Mode, Kind::Acts,
        [&] { return moveToRecord(strComponent, strPin, false); });
}

bool ExternalInstruments::MoveToTestPoint(std::string& strComponent, std::string& strPin)
{
    return call("MoveToTestPoint", Gate::Mode, Kind::Acts,
        [&] { return moveToRecord(strComponent, strPin, true); });
}

// ---------------------------------------------------------------- Z, needle, rotary, homing

void ExternalInstruments::MoveZ(std::int32_t lngZ)
{
    call("MoveZ", Gate::Mode, Kind::Acts, [&] {
        switchTrackingOff();
        if (!PRB_MoveZ(lngZ, -1))
            wrapperFailed("MoveZ", "the prober did not move Z to " + std::to_string(lngZ) + ".");
    });
}

void ExternalInstruments::TouchZ()
{
    call("TouchZ", Gate::Mode, Kind::Acts, [] {
        if (!PRB_TouchZ(-1, 0, 0))
            wrapperFailed("TouchZ", "the probe did not touch down.");
    });
}

void ExternalInstruments::ParkZ()
{
    call("ParkZ", Gate::Mode, Kind::Acts, [] {
        if (!PRB_ParkZ())
            wrapperFailed("ParkZ", "the Z axis did not park.");
    });
}

void ExternalInstruments::ProbeUpDown(std::int32_t lngProbePosition)
{
    call("ProbeUpDown", Gate::Mode, Kind::Acts, [&] {
        if (lngProbePosition != 0 && lngProbePosition != 1)
            invalid("ProbeUpDown: the position must be 0 (needle up) or 1 (needle down), not "
                + std::to_string(lngProbePosition) + ".");
        if (!PRB_ProbeDown(lngProbePosition, -1))
            wrapperFailed("ProbeUpDown", "the needle did not move.");
    });
}

void ExternalInstruments::ProbeOffset(std::int32_t lngProbeOrCrosshair)
{
    call("ProbeOffset", Gate::Mode, Kind::Acts, [&] {
        if (lngProbeOrCrosshair != 0 && lngProbeOrCrosshair != 1)
            invalid("ProbeOffset: the value must be 1 (probe needle) or 0 (camera cross-hair), "
                    "not "
                + std::to_string(lngProbeOrCrosshair) + ".");
        if (!PRB_EnableProbeOffset(lngProbeOrCrosshair))
            fail("ProbeOffset: the probe offset could not be set.");
    });
}

void ExternalInstruments::RFTouchZ()
{
    call("RFTouchZ", Gate::Mode, Kind::Acts, [] {
        if (!PRB_RFTouchZ(0))
            wrapperFailed("RFTouchZ", "the RF head did not touch down.");
    });
}

void ExternalInstruments::RFParkZ()
{
    // The library's answer is not looked at, and nothing is reported.
    call("RFParkZ", Gate::Mode, Kind::Acts, [] { library("RFParkZ").ProberRFParkZ(); });
}

void ExternalInstruments::RFMoveZ(std::int32_t lngZ)
{
    call("RFMoveZ", Gate::Mode, Kind::Acts, [&] {
        switchTrackingOff();
        // The library's answer is not looked at, and nothing is reported.
        library("RFMoveZ").ProberRFMoveZ(lngZ);
    });
}

std::int32_t ExternalInstruments::ProbeRotate(std::int32_t lngAngle)
{
    // The library's answer: 1 when the rotation started, 0 when the needle interlock refused it.
    return call("ProbeRotate", Gate::Mode, Kind::Acts,
        [&] { return library("ProbeRotate").ProberRotate(lngAngle); });
}

double ExternalInstruments::GetActualAngle()
{
    // -361.0 when the library could not read the angle.
    return call("GetActualAngle", Gate::Mode, Kind::Reads,
        [] { return library("GetActualAngle").ProberGetActualAngle(); });
}

void ExternalInstruments::GetXYZ(std::int32_t& lngX, std::int32_t& lngY, std::int32_t& lngZ)
{
    call("GetXYZ", Gate::Mode, Kind::Reads, [&] {
        ProberPosition position {};
        if (!PRB_GetPosition(position))
            fail("GetXYZ: the prober's position could not be read.");
        // Rounded half to even; a value beyond 32 bits is an overflow error.
        const std::int32_t x = toInt32(position.X);
        const std::int32_t y = toInt32(position.Y);
        const std::int32_t z = toInt32(position.Z);
        lngX = x;
        lngY = y;
        lngZ = z;
    });
}

void ExternalInstruments::Home()
{
    call("Home", Gate::Mode, Kind::Acts, [] {
        if (!MDI_Prober_Home())
            wrapperFailed("Home", "the prober did not home.");
    });
}

void ExternalInstruments::Prober_FastHome()
{
    call("Prober_FastHome", Gate::Mode, Kind::Acts, [] {
        if (!MDI_Prober_FastHome())
            wrapperFailed("Prober_FastHome", "the prober did not park and fast-home.");
    });
}

void ExternalInstruments::Prober_ParkPosition()
{
    call("Prober_ParkPosition", Gate::Mode, Kind::Acts, [] {
        if (!MDI_Prober_FastHome())
            wrapperFailed("Prober_ParkPosition", "the prober did not park and fast-home.");
    });
}

void ExternalInstruments::Align()
{
    call("Align", Gate::Mode, Kind::Acts, [this] {
        // The operator aligns the board in the dialog on the station (or reads why there is
        // nothing to align); the call returns when it is closed.
        runOrFail(keys::MDI_Prober_Align);
        if (gBoardNotAligned != 0) {
            const std::string shown = ShownMessages::textsOfCall();
            fail("Align: the board is not aligned." + (shown.empty() ? "" : " " + shown));
        }
    });
}

bool ExternalInstruments::ProberAutoAlign()
{
    // A closed gate answers false: nothing was aligned.
    if (!gateOpen(Gate::ModeAndAutoAlign))
        return false;
    return call("ProberAutoAlign", Gate::ModeAndAutoAlign, Kind::Acts, [this] {
        StationAlignmentServices services(window_, registry_);
        return MDI_Prober_Auto_Align_SelectOpenManualAlign(services, false);
    });
}

// --------------------------------------------------------------- cameras and peripherals

void ExternalInstruments::SwitchCamera(std::int32_t lngCameraPosition)
{
    call("SwitchCamera", Gate::Mode, Kind::Acts, [&] {
        if (lngCameraPosition == 0)
            runOrFail(keys::CAM_Switch_Front);
        else if (lngCameraPosition == 1)
            runOrFail(keys::CAM_Switch_Back);
        else
            invalid("SwitchCamera: the camera must be 0 (front) or 1 (back), not "
                + std::to_string(lngCameraPosition) + ".");
    });
}

void ExternalInstruments::TakeCameraSnapshot(const std::string& strSnapShotFilename)
{
    call("TakeCameraSnapshot", Gate::Mode, Kind::Acts, [&] {
        const std::filesystem::path file = clientFile(strSnapShotFilename, "TakeCameraSnapshot");
        if (const std::optional<std::string> refusal = paths::outputFileRefusal(file))
            invalid("TakeCameraSnapshot: " + *refusal);
        CameraView* view = cameraView();
        if (!view)
            notAvailable("TakeCameraSnapshot: the camera view is not open.");
        // The camera writes the picture through a temporary file beside the target, renamed over
        // it only when complete.
        SC_SaveBackCameraImage(*view, file.string());
    });
}

void ExternalInstruments::SetSwitchableCommons(std::int16_t intSwitchableCommonsValue)
{
    call("SetSwitchableCommons", Gate::Mode, Kind::Acts, [&] {
        if (intSwitchableCommonsValue < 1 || intSwitchableCommonsValue > 15)
            invalid("SetSwitchableCommons: the commons mask must be 1 to 15, not "
                + std::to_string(intSwitchableCommonsValue) + ".");
        if (!PRB_SetRelayMatrix(0, kExternalPath + intSwitchableCommonsValue))
            wrapperFailed("SetSwitchableCommons", "the relay matrix was not switched.");
    });
}

void ExternalInstruments::SetLaserPointer(bool bIsEnabled)
{
    // A failure is the wrapper's to show.
    call("SetLaserPointer", Gate::Always, Kind::Acts,
        [&] { PRB_SetLaserPointer(bIsEnabled ? 1 : 0); });
}

std::int32_t ExternalInstruments::SwitchLedRingsOnOff(std::int32_t nLedRing, std::int32_t bSwitchOn)
{
    // The library's answer as it is: 1 when the ring light was switched, 0 when not.
    return call("SwitchLedRingsOnOff", Gate::Always, Kind::Acts,
        [&] { return PRB_SwitchLedRingOnOff(nLedRing, bSwitchOn); });
}

namespace
{

    // The reader's answer to the command, whatever the wrapper's success flag says.
    std::string barcodeAnswer(bool (*command)(std::string&))
    {
        if (gCfgBarcodeReaderMounted == 0)
            return kNoBarcodeReader;
        std::string text;
        command(text);
        return text;
    }

} // namespace

std::string ExternalInstruments::ReadBarcode()
{
    return call(
        "ReadBarcode", Gate::Always, Kind::Acts, [] { return barcodeAnswer(&PRB_ReadBarcode); });
}

std::string ExternalInstruments::TuneBarcode()
{
    return call(
        "TuneBarcode", Gate::Always, Kind::Acts, [] { return barcodeAnswer(&PRB_TuneBarcode); });
}

std::string ExternalInstruments::FocusTuneBarcode()
{
    return call("FocusTuneBarcode", Gate::Always, Kind::Acts,
        [] { return barcodeAnswer(&PRB_FocusTuneBarcode); });
}

// ------------------------------------------------------------------------------ job database

void ExternalInstruments::Open_KTVDatabase(const std::string& strfilename)
{
    call("Open_KTVDatabase", Gate::ModeOff, Kind::Acts, [&] {
        const std::filesystem::path file = clientFile(strfilename, "Open_KTVDatabase");
        JobCommands* jobs = installedJobCommands();
        if (!jobs)
            notAvailable("Open_KTVDatabase: the job commands are not installed.");
        if (!jobs->Open_KTVDatabaseExternalMode(file.string()))
            fail("Open_KTVDatabase: the job database " + file.string() + " was not opened.");
    });
}

std::string ExternalInstruments::Save_Snapshot(const std::string& strfilename)
{
    return call("Save_Snapshot", Gate::Mode, Kind::Acts, [&] {
        // A name as the operator would type it: the snapshot goes to the job's snapshot folder
        // and nowhere else. Without a name the operator names it in the snapshot dialog on the
        // station.
        if (!strfilename.empty() && checkSnapshotName(strfilename).fault != SnapshotNameFault::None)
            invalid("Save_Snapshot: \"" + strfilename
                + "\" is not a snapshot name (a name before its first dot, without separators "
                  "or special characters).");
        JobCommands* jobs = installedJobCommands();
        if (!jobs)
            notAvailable("Save_Snapshot: the job commands are not installed.");
        // The full path of the snapshot written; empty when the operator chose not to write one
        // (No to the overwrite question, the dialog cancelled).
        std::string name = strfilename;
        if (!jobs->saveSnapshotNamed(name) && !name.empty()) {
            const std::string shown = ShownMessages::textsOfCall();
            fail("Save_Snapshot: the snapshot was not saved." + (shown.empty() ? "" : " " + shown));
        }
        return name;
    });
}

void ExternalInstruments::ImportCriticalNets(const std::string& strfilename)
{
    call("ImportCriticalNets", Gate::Mode, Kind::Acts, [&] {
        std::string file = clientFile(strfilename, "ImportCriticalNets").string();
        TestListWindow* list = testListWindow();
        if (!list)
            notAvailable("ImportCriticalNets: the test list is not open.");
        if (!list->TL_ImportCnt(file))
            fail("ImportCriticalNets: the critical-net file " + file + " was not read.");
    });
}

// -------------------------------------------------------------------------------- test runs

void ExternalInstruments::testRun(std::string_view key, bool* passedAll)
{
    TestListWindow* list = testListWindow();
    if (!list || !registry_.isAvailable(key))
        notAvailable(std::string(key) + ": the test list is not open.");
    const int serial = list->lastRunOutcome().serial;
    registry_.run(key);
    const TestListWindow::RunOutcome& outcome = list->lastRunOutcome();
    if (outcome.serial == serial || outcome.passes == 0)
        fail(std::string(key) + ": the test run did not start.");
    if (!outcome.error.empty())
        fail(std::string(key) + ": the test run ended with an error: " + outcome.error);
    if (!passedAll)
        return;
    const bool stopped = gStopTest == -1 || frmBRTestList.StopRequested == -1;
    bool failed = false;
    const FlexGridModel& grid = list->grid();
    const QString failStatus = QString::number(kComponentFail + 1);
    for (int row = 1; row < grid.rows() && !failed; ++row)
        failed = grid.text(row, kColStatus) == failStatus;
    *passedAll = !stopped && !failed;
}

bool ExternalInstruments::TL_TestAll()
{
    return call("TL_TestAll", Gate::Always, Kind::Acts, [this] {
        bool passed = false;
        testRun(keys::TL_TestAll, &passed);
        return passed;
    });
}

void ExternalInstruments::TestAll_AutoAlign()
{
    call("TestAll_AutoAlign", Gate::ModeAndAutoAlign, Kind::Acts,
        [this] { testRun(keys::TL_TestAll_AutoAlgin, nullptr); });
}

void ExternalInstruments::TestCnt()
{
    call("TestCnt", Gate::Mode, Kind::Acts, [this] { testRun(keys::TL_TestAll_CNT, nullptr); });
}

void ExternalInstruments::RetestOnFail()
{
    call("RetestOnFail", Gate::Mode, Kind::Acts, [this] {
        gRepeatOnFail = -1;
        try {
            testRun(keys::TL_Test, nullptr);
        } catch (...) {
            // A run that did not happen leaves no repeat request behind.
            gRepeatOnFail = 0;
            throw;
        }
    });
}

void ExternalInstruments::TL_StopTest()
{
    call("TL_StopTest", Gate::Always, Kind::Stop, [] { gStopTest = -1; });
}

// ------------------------------------------------------------------------------------ printing

void ExternalInstruments::PrintReport()
{
    call("PrintReport", Gate::Mode, Kind::Acts, [] { printReportForAutomation(); });
}

void ExternalInstruments::PrintSignatures(const std::string& strfilename)
{
    call("PrintSignatures", Gate::Always, Kind::Acts, [&] {
        // No name, no file.
        if (strfilename.empty())
            return;
        const std::filesystem::path file = clientFile(strfilename, "PrintSignatures");
        std::string error;
        if (!WriteSignatureCsv(file, signatureCsvRows(gTestPointTable), error))
            throw AutomationError(
                kErrFileAccess, "PrintSignatures: " + file.string() + " was not written: " + error);
    });
}

void ExternalInstruments::PrintSignaturesPassedToPdf(const std::string& FileName)
{
    call("PrintSignaturesPassedToPdf", Gate::Always, Kind::Acts,
        [&] { signaturesToPdf(FileName, "PrintSignaturesPassedToPdf", 3); });
}

void ExternalInstruments::PrintSignaturesFailedToPdf(const std::string& FileName)
{
    call("PrintSignaturesFailedToPdf", Gate::Always, Kind::Acts,
        [&] { signaturesToPdf(FileName, "PrintSignaturesFailedToPdf", 4); });
}

void ExternalInstruments::PrintSignaturesAllToPdf(const std::string& FileName)
{
    call("PrintSignaturesAllToPdf", Gate::Always, Kind::Acts,
        [&] { signaturesToPdf(FileName, "PrintSignaturesAllToPdf", 0); });
}

} // namespace ktv
