/*
 * Runs the pitch and pin-count tool as a three-step sequence. start records the first pin, and
 * setPitch derives the pitch from the fourth pin and optionally snaps it. Each status tick then
 * turns the distance from the first pin to the present position into a live pin count, and verify
 * walks the stage back along the row. Every action first turns joystick mode and both timers off
 * through actionBegins; showStep parks Z and turns them back on. Positions come from the prober
 * port in millimetres and are kept in machine steps.
 */
#include "manualprog/pitch_pin_count.h"

#include "database/settings.h"
#include "manualprog/prober_jog.h"
#include "platform/compat/numbers.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"

#include <cmath>

namespace ktv
{

// The table order decides ties in PPC_Snap_StandardPitch, and each entry's Unit chooses the unit
// setPitch shows the snapped pitch in (0 inches, otherwise millimetres).
const std::array<StandardPitch, 8>& standardPitches()
{
    static const std::array<StandardPitch, 8> table { {
        { 80, 0 },
        { 160, 0 },
        { 40, 0 },
        { 31.495, 1 },
        { 40.944, 1 },
        { 50.393, 1 },
        { 62.991, 1 },
        { 25.196, 1 },
    } };
    return table;
}

StandardPitch PPC_Snap_StandardPitch(double pitch)
{
    // Linear search for the smallest distance to |pitch|. The strict < keeps the earlier entry on
    // a tie, and the sign of the input never matters.
    double best = 999999;
    std::size_t bestIndex = 0;
    const auto& table = standardPitches();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double distance = std::abs(table[i].Value - std::abs(pitch));
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    return table[bestIndex];
}

PitchPinCount::PitchPinCount(PitchToolHost& host)
    : host_(host)
{
}

double PitchPinCount::toSteps(double mm)
{
    return mm / 25.4 * gGlobalSettings.StepsPerInch;
}

double PitchPinCount::toMillimetres(double steps)
{
    // A Steps Per Inch of zero or less gives 0 mm instead of dividing by it.
    return gGlobalSettings.StepsPerInch > 0 ? steps * 25.4 / gGlobalSettings.StepsPerInch : 0;
}

std::pair<double, double> PitchPinCount::position(ProberPosition* raw) const
{
    ProberPosition p {};
    proberPort().PRB_GetPosition(p);
    if (raw)
        *raw = p;
    return { toSteps(p.X), toSteps(p.Y) };
}

void PitchPinCount::load()
{
    step_ = 1;
    showStep();
}

void PitchPinCount::showStep()
{
    host_.switchCameraBack();
    switch (step_) {
    case 1:
        // Step 1, reached from load, zeroes the first pin, the current position and all pitches,
        // so no earlier row's values survive a fresh load.
        firstX_ = firstY_ = currentX_ = currentY_ = 0;
        pitchX_ = pitchY_ = pitchDiagonal_ = 0;
        instruction_ = "Move Crosshair to 1st Pin";
        break;
    case 2:
        instruction_ = "Move Crosshair to 4th Pin";
        break;
    case 3:
        instruction_ = "Move Crosshair to Last Pin";
        break;
    default:
        // Any other step returns after switching the camera back, leaving joystick mode and the
        // timers as they were.
        return;
    }
    ProberPort& prober = proberPort();
    // Z is parked before joystick mode and the timers are handed back to the operator.
    prober.PRB_ParkZ();
    gJoystickMode = 1;
    prober.PRB_SetJoystickMode(1);
    timersOn_ = true;
    host_.setTimers(true);
}

void PitchPinCount::actionBegins()
{
    // Undone by showStep or by the restart in jog. Every capture and move runs between the two.
    gJoystickMode = 0;
    proberPort().PRB_SetJoystickMode(0);
    timersOn_ = false;
    host_.setTimers(false);
}

void PitchPinCount::start()
{
    actionBegins();
    const auto [x, y] = position();
    firstX_ = x;
    firstY_ = y;
    step_ = 2;
    showStep();
}

void PitchPinCount::setPitch()
{
    actionBegins();
    const auto [x, y] = position();
    // The first and fourth pins are three spacings apart: a first pin at x 1000 and a fourth at
    // 1240 steps gives pitchX 80.
    pitchX_ = std::abs(x - firstX_) / 3;
    pitchY_ = std::abs(y - firstY_) / 3;
    if (snap_) {
        // Only the larger component is snapped; the smaller stays as measured. A measured 78 snaps
        // to the 80 entry, whose Unit 0 shows the pitch in inches.
        double& larger = std::abs(pitchY_) > std::abs(pitchX_) ? pitchY_ : pitchX_;
        const StandardPitch standard = PPC_Snap_StandardPitch(larger);
        larger = standard.Value;
        pitchUnit_ = standard.Unit == 0 ? PitchUnit::Inches : PitchUnit::Millimetres;
    }
    // The diagonal is what calcPinCount divides the first-to-current distance by.
    pitchDiagonal_ = std::sqrt(pitchY_ * pitchY_ + pitchX_ * pitchX_);
    displayPitch();
    step_ = 3;
    showStep();
}

void PitchPinCount::setPitchUnit(PitchUnit unit)
{
    pitchUnit_ = unit;
    displayPitch();
}

void PitchPinCount::displayPitch()
{
    // The larger component is shown. At 1600 steps per inch, 160 steps shows as 0.100 in inches or
    // 2.540 in millimetres.
    double v = std::abs(pitchY_) > std::abs(pitchX_) ? pitchY_ : pitchX_;
    // A Steps Per Inch of 0 or less has no pitch to show.
    if (gGlobalSettings.StepsPerInch <= 0) {
        pitchText_.clear();
        return;
    }
    v = pitchUnit_ == PitchUnit::Inches ? v / gGlobalSettings.StepsPerInch
                                        : v * 25.4 / gGlobalSettings.StepsPerInch;
    pitchText_ = formatFixed(std::abs(v), 3);
}

void PitchPinCount::calcPinCount()
{
    const double dx = firstX_ - currentX_;
    const double dy = firstY_ - currentY_;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > 0 && pitchDiagonal_ > 0) {
        // Pins are spacings plus one: 800 steps from the first pin at a diagonal pitch of 80 gives
        // 11.
        const double count = roundHalfEven(d / pitchDiagonal_) + 1;
        // Beyond a 16-bit count nothing sensible can be shown.
        pinsText_ = count < 32767 ? formatShortest(count) : std::string();
    } else {
        pinsText_.clear();
    }
}

void PitchPinCount::statusTick(const JogKeys& keys)
{
    ProberPosition raw {};
    const auto [x, y] = position(&raw);
    // The read-out uses the raw millimetres in the chosen unit, while the step position feeds the
    // pin count before any held key jogs.
    readout_ = jogReadout(readoutUnit_, raw.X, raw.Y);
    currentX_ = x;
    currentY_ = y;
    calcPinCount();
    for (const int code : jogKeyCodes(keys))
        jog(code);
}

void PitchPinCount::jog(int keyCode)
{
    // Unlike showStep, the restart after a jog neither parks Z nor changes the instruction.
    jogOneMil(
        keyCode, [this] { actionBegins(); },
        [this] {
            gJoystickMode = 1;
            proberPort().PRB_SetJoystickMode(1);
            timersOn_ = true;
            host_.setTimers(true);
        });
}

void PitchPinCount::joystickTick()
{
    ProberJoystickStatus status {};
    // A failed joystick service closes the window rather than acting on any button.
    if (!proberPort().PRB_ServiceJoystick(status)) {
        host_.closeWindow();
        return;
    }
    switch (status.Buttons) {
    case 8:
        start();
        break;
    case 4:
        setPitch();
        break;
    case 2:
        verify();
        break;
    default:
        break;
    }
}

void PitchPinCount::verify()
{
    actionBegins();
    // One move per spacing. With 11 pins shown, current x 1800, first x 1000 and pitchX 80, ten
    // moves end at 1000.
    const double n = roundHalfEven(Val(pinsText_) - 1);
    double x = currentX_;
    double y = currentY_;
    ProberPort& prober = proberPort();
    // The walk starts from the rounded present position.
    prober.PRB_MoveXY(toMillimetres(roundHalfEven(x)), toMillimetres(roundHalfEven(y)));
    for (double k = n; k >= 1; --k) {
        // Each axis steps toward the first pin; when first and current are equal on an axis, the
        // step goes in the minus direction.
        x = firstX_ > currentX_ ? x + pitchX_ : x - pitchX_;
        y = firstY_ > currentY_ ? y + pitchY_ : y - pitchY_;
        // A refused or failed move has shown its message; the walk goes on.
        prober.PRB_MoveXY(toMillimetres(roundHalfEven(x)), toMillimetres(roundHalfEven(y)));
        // The pin text counts down with each move, reaching 1 at the last one.
        pinsText_ = formatShortest(k);
        host_.repaintAndWait(250);
    }
    // Back to step 3, so joystick mode and the timers resume and Verify can be run again.
    step_ = 3;
    showStep();
}

void PitchPinCount::unload()
{
    actionBegins();
}

} // namespace ktv
