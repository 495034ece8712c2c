/*
 * Implements the diagnostics panel's logic without widgets. MDI_Prober_Diagnostics asks for a
 * warning confirmation and a case-insensitive service code, then shows the panel with the
 * library's message pump in mode 1. It restores the previous mode afterwards, even when the panel
 * throws, and homes only after a normal return. ProberDiagnostics turns the panel's clicks into
 * wrapper calls, most of them inside suspended() so joystick mode is off while the library acts,
 * and serves the two timer ticks that read the joystick, the limit and input words and the
 * position. The buttons and getters share the globals gJoystickMode and gProbeDown. The free
 * functions are the pure arithmetic behind the indicators, the button boxes, the distance box and
 * the jog targets.
 */
#include "prober/prober_diagnostics.h"

#include "database/board_model.h"
#include "database/model_keeper.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/interface_numbers.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <algorithm>
#include <cctype>

namespace ktv
{
namespace
{

    std::string upperCase(std::string text)
    {
        // Each byte goes through unsigned char before std::toupper, because passing a negative
        // char (a byte above 127) to it is undefined.
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }

    // An optional sign, digits with at most one point, and at least one digit.
    bool isNumber(const std::string& text)
    {
        std::size_t i = 0;
        // Only one leading sign is skipped; "+-1" then fails on the '-' in the loop.
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        bool digits = false;
        bool point = false;
        // Examples: "-1.5" passes; "1.2.3" fails at the second point; "1e3" fails at 'e'.
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else
                return false;
        }
        // Requiring a digit rejects "", "+", "-" and "." even though their characters are all
        // allowed.
        return digits;
    }

    // Stays set for the whole time the panel is shown, so a second start of the command while it
    // is open returns at once.
    bool gDiagnosticsRunning = false;

} // namespace

bool serviceCodeAccepted(const std::string& entered, const std::string& configured)
{
    // The emptiness check keeps an empty entry from matching an empty configured code. Example:
    // "abc" matches "ABC", but " abc" does not, because nothing is trimmed.
    return !configured.empty() && upperCase(entered) == upperCase(configured);
}

DiagnosticIndicators diagnosticIndicators(std::int32_t limits, std::int32_t inputs)
{
    // A limit switch, the 40V power, probe-up and the touch sensor show checked when their bit is
    // clear. Home, interlock override and the fine inputs show checked when their bit is set. Bits
    // not listed here are ignored.
    const auto set = [](std::int32_t word, int bit) { return PRB_IsBitSet(word, bit); };
    DiagnosticIndicators d;
    d.yLimitPlus = !set(limits, 0);
    d.yLimitNeg = !set(limits, 1);
    d.xLimitPlus = !set(limits, 2);
    d.xLimitNeg = !set(limits, 3);
    d.zLimitPlus = !set(limits, 4);
    d.zLimitNeg = !set(limits, 5);
    d.yHome = set(limits, 8);
    d.xHome = set(limits, 9);
    d.zHome = set(limits, 10);
    d.motorPower40V = !set(inputs, 11);
    d.probeUp = !set(inputs, 3);
    d.interlockOverride = set(inputs, 10);
    d.zTouchSensor = !set(inputs, 12);
    d.yFine = set(inputs, 0);
    d.xFine = set(inputs, 1);
    return d;
}

JoystickButtonBoxes joystickButtonBoxes(std::int32_t buttons)
{
    // The comparison is exact, so buttons 12 (8 and 4 pressed together) checks no box, and buttons
    // 8 checks only left.
    return { buttons == 8, buttons == 4, buttons == 2, buttons == 1 };
}

std::optional<std::string> normalisedDistanceText(const std::string& text)
{
    std::string points = text;
    std::replace(points.begin(), points.end(), ',', '.');
    // Cases: "1,5" gives "1.5"; "abc" and "1,2,3" (which becomes "1.2.3") give ""; an empty box
    // gives nothing, so it is not rewritten again.
    if (!isNumber(points))
        return text.empty() ? std::nullopt : std::optional<std::string>(std::string());
    // An already valid number such as "1.5" needs no rewrite.
    if (points == text)
        return std::nullopt;
    return points;
}

double typedDistance(const std::string& text)
{
    return Val(text);
}

DiagnosticJog diagnosticJogTarget(
    DiagnosticAxis axis, bool plus, const ProberPosition& position, double distance)
{
    // The position goes through thou and back, as the read-out shows it.
    DiagnosticJog jog;
    jog.x = PRB_MilsToMm(PRB_MmToMils(position.X));
    jog.y = PRB_MilsToMm(PRB_MmToMils(position.Y));
    // "Go -" negates the distance before it is applied to any axis.
    const double d = plus ? distance : -distance;
    switch (axis) {
    case DiagnosticAxis::X:
        // "Go +" drives X towards the home side.
        jog.x -= d;
        break;
    case DiagnosticAxis::Y:
        jog.y += d;
        break;
    case DiagnosticAxis::Z:
        jog.zMove = true;
        // Z is in library units, so the typed distance counts in those units. Example: Z 100 with
        // "Go -" and distance 1 targets 99.
        jog.z = toInt32(position.Z + d);
        break;
    // Both axes move by +d, so the path is diagonal, with X opposite in sense to the X case.
    // Example: from (10, 20) with "Go +" and 1 the target is (11, 21), while X alone would go to
    // 9.
    case DiagnosticAxis::XYPath:
        jog.x += d;
        jog.y += d;
        break;
    }
    return jog;
}

void MDI_Prober_Diagnostics(DiagnosticsServices& services)
{
    if (gDiagnosticsRunning)
        return;
    // The panel opens only when Yes is pressed; any other answer leaves quietly.
    if (showMessage(kMsgDiagnosticsWarning, MsgButtons::YesNo, MsgIcon::Exclamation)
        != MsgResult::Yes)
        return;
    // Every attempt starts from an empty entry, and the entry is forgotten after the check.
    std::optional<std::string> entered = services.askServiceCode();
    const bool accepted = entered && serviceCodeAccepted(*entered, gCfgServiceCode);
    // The typed characters are overwritten before the string is destroyed, whether or not the code
    // was accepted.
    if (entered)
        std::fill(entered->begin(), entered->end(), '\0');
    if (!accepted)
        return;
    gDiagnosticsRunning = true;
    // The mode in force before is kept so it can be put back afterwards, whatever it was.
    const std::int32_t previous = PRB_SetMessagePump(1);
    try {
        services.showPanel();
    } catch (...) {
        // On an exception the mode and the running flag are restored before rethrowing; otherwise
        // diagnostics could never be opened again. Homing is skipped on this path.
        PRB_SetMessagePump(previous);
        gDiagnosticsRunning = false;
        throw;
    }
    PRB_SetMessagePump(previous);
    gDiagnosticsRunning = false;
    // Homing runs only after the panel has closed and the flag is cleared.
    services.homeProber();
}

ProberDiagnostics::ProberDiagnostics(CameraSwitch& cameras, std::function<void(bool)> setTimers)
    : cameras_(cameras)
    , setTimers_(std::move(setTimers))
{
}

void ProberDiagnostics::Form_Load()
{
    // Marks the panel loaded, so Form_Unload does its work once even though it is called from both
    // done() and the dialog's destructor.
    loaded_ = true;
    // Everything shown or moved to here is in the machine frame.
    PRB_EnableFiducialOffsets(0);
    // The board is flagged as not aligned while fiducial offsets are off, and the change is passed
    // to keepAlignmentChanges.
    gBoardNotAligned = -1;
    keepAlignmentChanges(AlignmentChange::NotAlignedFlag);
    if (setTimers_)
        setTimers_(true);
    // Both flags start at off/up, which matches the captions the dialog's buttons are built with.
    gJoystickMode = 0;
    gProbeDown = 0;
}

void ProberDiagnostics::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    gJoystickMode = 0;
    // The library's joystick mode is switched off even when the operator left it off.
    PRB_SetJoystickMode(0);
    if (setTimers_)
        setTimers_(false);
}

bool ProberDiagnostics::probeDown() const
{
    return gProbeDown == 1;
}

bool ProberDiagnostics::joystickOn() const
{
    return gJoystickMode == 1;
}

template <typename Fn> void ProberDiagnostics::suspended(Fn action)
{
    // gJoystickMode is read again after the action, and the mode is restored only if it is still 1
    // then.
    if (gJoystickMode == 1)
        PRB_SetJoystickMode(0);
    action();
    if (gJoystickMode == 1)
        PRB_SetJoystickMode(1);
}

void ProberDiagnostics::cmdHome_Click()
{
    suspended([] { PRB_Home(); });
}

void ProberDiagnostics::cmdFastHome_Click()
{
    suspended([] {
        PRB_ParkZ();
        PRB_ParkXY();
        PRB_FastHome();
    });
}

void ProberDiagnostics::cmdConfigure_Click()
{
    // The library's own joystick switch, without the wrapper's lamp and report.
    const MotionFunctions* lib = motionLibrary();
    // motionLibrary() may be null; then only PRB_Configure runs, and it returns false quietly
    // while the library is unavailable.
    if (lib && gJoystickMode == 1)
        lib->ProberSetJoystickMode(0);
    PRB_Configure();
    if (lib && gJoystickMode == 1)
        lib->ProberSetJoystickMode(1);
}

void ProberDiagnostics::cmdCyclePower_Click()
{
    suspended([] { PRB_ResetSafetyCircuit(); });
}

void ProberDiagnostics::cmdZUp_Click()
{
    suspended([] { PRB_MoveZ(0, -1); });
}

void ProberDiagnostics::cmdTouchZ_Click()
{
    // After the touch, the probe is toggled just as the Prober Up button would do it, in a second
    // suspended span.
    suspended([] { PRB_TouchZ(-1, 0, 0); });
    cmdProberUp_Click();
}

void ProberDiagnostics::cmdProberUp_Click()
{
    suspended([] {
        // gProbeDown flips before the call and keeps its new value even when PRB_ProbeDown fails.
        if (gProbeDown == 0) {
            gProbeDown = 1;
            PRB_ProbeDown(1, -1);
        } else {
            gProbeDown = 0;
            PRB_ProbeDown(0, -1);
        }
    });
}

void ProberDiagnostics::cmdJoystickMode_Click()
{
    // Not suspended: this is the switch itself. Any value other than 0 becomes 0.
    gJoystickMode = gJoystickMode == 0 ? 1 : 0;
    PRB_SetJoystickMode(gJoystickMode);
}

void ProberDiagnostics::cmdFrontCamera_Click()
{
    suspended([this] { cameras_.switchCameraFront(); });
}

void ProberDiagnostics::cmdBackCamera_Click()
{
    suspended([this] { cameras_.switchCameraBack(); });
}

void ProberDiagnostics::cmdGo(bool plus)
{
    suspended([this, plus] {
        ProberPosition position {};
        // If the read fails, position keeps its zeroed value and the target is computed from it.
        PRB_GetPosition(position);
        const DiagnosticJog jog
            = diagnosticJogTarget(axis, plus, position, typedDistance(distanceText));
        if (jog.zMove)
            PRB_MoveZ(jog.z, -1);
        else
            PRB_MoveXYUnchecked(jog.x, jog.y);
    });
}

std::string ProberDiagnostics::cmdReadBarcode_Click()
{
    std::string text;
    // The success flag is ignored; whatever the reader left in text is shown, possibly empty.
    PRB_ReadBarcode(text);
    return text;
}

std::string ProberDiagnostics::cmdTune_Click()
{
    std::string text;
    PRB_TuneBarcode(text);
    return text;
}

std::string ProberDiagnostics::cmdFocusTune_Click()
{
    std::string text;
    PRB_FocusTuneBarcode(text);
    return text;
}

bool ProberDiagnostics::joystickTick(ProberJoystickReading& reading)
{
    // The joystick is serviced only in joystick mode. A failure skips the read, and the caller
    // closes the panel.
    if (gJoystickMode == 1) {
        ProberJoystickStatus status {};
        if (!PRB_ServiceJoystick(status))
            return false;
    }
    // Reset first so that a failed read shows zeros rather than the last tick's values.
    reading = ProberJoystickReading {};
    PRB_ReadJoystick(reading);
    return true;
}

DiagnosticIndicators ProberDiagnostics::statusTick(std::string& x, std::string& y, std::string& z)
{
    const DiagnosticIndicators indicators = diagnosticIndicators(PRB_GetLimits(), PRB_GetInputs());
    ProberPosition position {};
    PRB_GetPosition(position);
    // Millimetres to the micrometre, as the jog panel shows them.
    x = interfaceNumberText(PRB_MilsToMm(PRB_MmToMils(position.X)), 3);
    y = interfaceNumberText(PRB_MilsToMm(PRB_MmToMils(position.Y)), 3);
    // Z has no thou round trip: 1000 steps give 25.399956 before formatting to three decimals.
    z = interfaceNumberText(position.Z * kMillimetresPerThou, 3);
    return indicators;
}

} // namespace ktv
