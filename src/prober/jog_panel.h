// The jog panel of the prober dialogs (alignment, calibration, safe fly height, live instrument):
// the position read-out in four units, the joystick serviced on a tick with its two buttons, and
// Ctrl and the arrow keys moving the prober one mil at a time in the machine frame. JogPanel is
// the panel without its widgets; JogPanelWidget (jog_panel_widget.h) shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ktv
{

// The read-out's units, as the option buttons offer them.
enum class JogUnit { Machine, Millimetres, Inches, Mils };

struct JogReadout {
    std::string x;
    std::string y;
    std::string unit;
    bool operator==(const JogReadout&) const = default;
};
// The read-out of a position reported by the library (millimetres), each value in its shortest
// general form with up to 15 significant digits, in the interface's number form. The millimetre
// read-out goes through mils and 0.0254, so it differs from the machine read-out by
// 0.0254 / 0.025399956.
JogReadout jogReadout(JogUnit unit, double xMm, double yMm);
// The widest read-out a box must show in full: fifteen significant digits with a sign and the
// exponent a value next to zero takes ("-1234.56789012345" is four characters narrower).
inline constexpr const char* kLongestJogReadout = "-2.27373675443232E-13";
// The unit captions the read-out shows in turn.
inline constexpr const char* kJogUnitCaptions[] = { "mach", "mm", "inch", "mils" };

// The keys held down now.
struct JogKeys {
    bool ctrl = false;
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

// Key codes of the arrow keys, as the jog step takes them.
inline constexpr int kJogLeft = 37;
inline constexpr int kJogUp = 38;
inline constexpr int kJogRight = 39;
inline constexpr int kJogDown = 40;

// The steps of one read-out tick: one key code for each arrow held, in the order Up, Down, Left,
// Right; none without Ctrl.
std::vector<int> jogKeyCodes(const JogKeys& keys);
// The change in mils (dx, dy) of one step.
std::pair<int, int> jogDelta(int keyCode);

// What a joystick-button word asks for. Whole values count, not bits: both buttons at once (12)
// ask for nothing.
enum class JoystickAction { None, Save, Back };
JoystickAction joystickAction(std::int32_t buttons);

// Whether a jog step puts the board mapping back as it found it, or leaves it off (the live
// instrument's copy).
enum class JogMapping { Restore, LeaveOff };

class JogPanel
{
public:
    // `setTimers` switches the dialog's two timers on (status, then joystick) or off; a panel
    // without a window passes nothing.
    explicit JogPanel(
        std::function<void(bool on)> setTimers = {}, JogMapping mapping = JogMapping::Restore);

    // Joystick mode on and the timers running; and the reverse.
    void start();
    void stop();
    bool running() const { return running_; }

    // One joystick tick: services the joystick. Nothing when the service failed (its message has
    // been shown; the dialog unloads), else the action the buttons ask for.
    std::optional<JoystickAction> joystickTick();
    // The read-out of the present position in `unit` (the first half of a status tick).
    JogReadout readout(JogUnit unit) const;
    // The jog keys of a status tick (its second half): one step for each held arrow.
    void pollJogKeys(const JogKeys& keys);
    // One step of one mil in the machine frame for an arrow key code, with the panel stopped
    // around the move and the mapping put back afterwards.
    void jogStep(int keyCode);

private:
    std::function<void(bool)> setTimers_;
    JogMapping mapping_;
    bool running_ = false;
};

} // namespace ktv
