/*
 * Turns the library's millimetre position into read-outs, held arrows into one-mil steps and
 * joystick button words into actions. JogPanel ties these to the prober: start and stop set
 * gJoystickMode and the library's joystick mode and switch the dialog's timers through setTimers_.
 * Each key step stops the panel around its move.
 */
#include "prober/jog_panel.h"

#include "platform/interface_numbers.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

namespace ktv
{

JogReadout jogReadout(JogUnit unit, double xMm, double yMm)
{
    // The ordinary conversion of a double to text, in the interface's form: the shortest general
    // form, up to 15 significant digits, no fixed number of decimals.
    auto text = [](double v) { return interfaceGeneralNumber(v).toStdString(); };
    switch (unit) {
    case JogUnit::Machine:
        return { text(xMm), text(yMm), "mach" };
    case JogUnit::Millimetres:
        // The millimetres come from mils times 0.0254, not from the raw value; for example, a
        // position of 100 mils reads 2.54.
        return { text(PRB_MmToMils(xMm) * 0.0254), text(PRB_MmToMils(yMm) * 0.0254), "mm" };
    case JogUnit::Inches:
        return { text(PRB_MmToMils(xMm) * 0.001), text(PRB_MmToMils(yMm) * 0.001), "inch" };
    case JogUnit::Mils:
        // Mils falls through to the return after the switch, which also catches any value outside
        // the enum.
        break;
    }
    return { text(PRB_MmToMils(xMm)), text(PRB_MmToMils(yMm)), "mils" };
}

std::vector<int> jogKeyCodes(const JogKeys& keys)
{
    std::vector<int> codes;
    // Without Ctrl no step is produced, even when arrows are held.
    if (!keys.ctrl)
        return codes;
    if (keys.up)
        codes.push_back(kJogUp);
    if (keys.down)
        codes.push_back(kJogDown);
    if (keys.left)
        codes.push_back(kJogLeft);
    if (keys.right)
        codes.push_back(kJogRight);
    return codes;
}

std::pair<int, int> jogDelta(int keyCode)
{
    switch (keyCode) {
    case kJogLeft:
        return { -1, 0 };
    case kJogRight:
        return { 1, 0 };
    case kJogUp:
        // Up adds one mil to y and Down takes one away, so y grows upward.
        return { 0, 1 };
    case kJogDown:
        return { 0, -1 };
    default:
        return { 0, 0 };
    }
}

JoystickAction joystickAction(std::int32_t buttons)
{
    if (buttons == 4)
        return JoystickAction::Save;
    if (buttons == 8)
        return JoystickAction::Back;
    return JoystickAction::None;
}

JogPanel::JogPanel(std::function<void(bool)> setTimers, JogMapping mapping)
    : setTimers_(std::move(setTimers))
    , mapping_(mapping)
{
}

void JogPanel::start()
{
    gJoystickMode = 1;
    PRB_SetJoystickMode(1);
    running_ = true;
    if (setTimers_)
        setTimers_(true);
}

void JogPanel::stop()
{
    gJoystickMode = 0;
    PRB_SetJoystickMode(0);
    running_ = false;
    if (setTimers_)
        setTimers_(false);
}

std::optional<JoystickAction> JogPanel::joystickTick()
{
    ProberJoystickStatus status {};
    if (!PRB_ServiceJoystick(status))
        return std::nullopt;
    return joystickAction(status.Buttons);
}

JogReadout JogPanel::readout(JogUnit unit) const
{
    ProberPosition position {};
    PRB_GetPosition(position);
    return jogReadout(unit, position.X, position.Y);
}

void JogPanel::pollJogKeys(const JogKeys& keys)
{
    for (const int code : jogKeyCodes(keys))
        jogStep(code);
}

void JogPanel::jogStep(int keyCode)
{
    // The offsets are off for the read and the move, so the step is in the machine frame; for
    // example, Right at x = 500 mils moves to 501 mils.
    const bool mappingWasOn = PRB_FiducialOffsetsEnabled();
    PRB_EnableFiducialOffsets(0);
    ProberPosition position {};
    PRB_GetPosition(position);
    double x = PRB_MmToMils(position.X);
    double y = PRB_MmToMils(position.Y);
    // Joystick mode and the timers are off during the move, so no tick or joystick jog runs in
    // between.
    stop();
    const auto [dx, dy] = jogDelta(keyCode);
    x += dx;
    y += dy;
    // A refused or failed move has shown its own message.
    PRB_MoveXY(PRB_MilsToMm(x), PRB_MilsToMm(y));
    start();
    PRB_EnableFiducialOffsets(mappingWasOn && mapping_ == JogMapping::Restore ? 1 : 0);
}

} // namespace ktv
