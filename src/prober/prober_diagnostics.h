// The prober diagnostics: a service panel reached behind a warning and a service code, which
// drives the machine directly (homing, power cycle, Z and needle, joystick mode, cameras, barcode
// reader, jogs by a typed distance) and shows the joystick, the limit switches, the inputs and the
// position. ProberDiagnostics is the panel frmBRProberDiagnostics without its window
// (prober_diagnostics_dialog.h shows it); the functions here are its arithmetic.
#pragma once

#include "motion/kinetrax.h"
#include "prober/camera_switch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ktv
{

inline constexpr const char* kMsgDiagnosticsWarning
    = "The KTV730 Prober Diagnostic tool is designed for use by Vorlo approved service personnel "
      "only.\r\rImproper use is likely to cause damage to the Prober hardware and will invalidate "
      "the Vorlo warranty of the KTV730.\r\rA service code password will be required.\r\rDo you "
      "wish to continue?";

// Whether a typed service code opens the panel: the entry upper-cased equals the configured code
// (upper-cased as well), whole and untrimmed; an empty code opens nothing.
bool serviceCodeAccepted(const std::string& entered, const std::string& configured);

// The status indicators of one status tick, from the limit and input words.
struct DiagnosticIndicators {
    bool yLimitPlus = false;
    bool yLimitNeg = false;
    bool xLimitPlus = false;
    bool xLimitNeg = false;
    bool zLimitPlus = false;
    bool zLimitNeg = false;
    bool yHome = false;
    bool xHome = false;
    bool zHome = false;
    bool motorPower40V = false;
    bool probeUp = false;
    bool interlockOverride = false;
    bool zTouchSensor = false;
    bool yFine = false;
    bool xFine = false;
    bool operator==(const DiagnosticIndicators&) const = default;
};
DiagnosticIndicators diagnosticIndicators(std::int32_t limits, std::int32_t inputs);

// The four joystick-button boxes; only whole values check a box (two buttons at once check none).
struct JoystickButtonBoxes {
    bool left = false;
    bool middle = false;
    bool right = false;
    bool fine = false;
    bool operator==(const JoystickButtonBoxes&) const = default;
};
JoystickButtonBoxes joystickButtonBoxes(std::int32_t buttons);

// The distance box after an edit: commas become points in a number, anything that is not a number
// empties the box; nothing when the text stays as it is.
std::optional<std::string> normalisedDistanceText(const std::string& text);
// The distance a jog moves: the leading number of the text, 0 for none.
double typedDistance(const std::string& text);

enum class DiagnosticAxis { X, Y, Z, XYPath };
// Where a jog by `distance` goes from `position` (X and Y millimetres, Z library units).
struct DiagnosticJog {
    bool zMove = false;
    double x = 0;
    double y = 0;
    std::int32_t z = 0;
};
DiagnosticJog diagnosticJogTarget(
    DiagnosticAxis axis, bool plus, const ProberPosition& position, double distance);

// What the panel asks of the other windows.
class DiagnosticsServices : public CameraSwitch
{
public:
    // Shows the panel modally and returns when it has closed.
    virtual void showPanel() = 0;
    // The service-code entry: the text typed when OK was pressed, nothing on Cancel.
    virtual std::optional<std::string> askServiceCode() = 0;
    // The main window's MDI_Prober_Home.
    virtual void homeProber() = 0;
};

// The main window's "Prober Diagnostics": warning, service code, the panel with the library's
// message pump let through only paint messages, then homing.
void MDI_Prober_Diagnostics(DiagnosticsServices& services);

class ProberDiagnostics
{
public:
    // `setTimers` runs the panel's two timers.
    ProberDiagnostics(CameraSwitch& cameras, std::function<void(bool)> setTimers = {});

    void Form_Load();
    void Form_Unload();

    void cmdHome_Click();
    void cmdFastHome_Click();
    void cmdConfigure_Click();
    void cmdCyclePower_Click();
    void cmdZUp_Click();
    void cmdTouchZ_Click();
    void cmdProberUp_Click();
    void cmdJoystickMode_Click();
    void cmdFrontCamera_Click();
    void cmdBackCamera_Click();
    void cmdGo(bool plus);
    std::string cmdReadBarcode_Click();
    std::string cmdTune_Click();
    std::string cmdFocusTune_Click();

    // One joystick tick: false when servicing the joystick failed (the panel closes).
    bool joystickTick(ProberJoystickReading& reading);
    // One status tick: the indicators and the position read-outs (X, Y, Z).
    DiagnosticIndicators statusTick(std::string& x, std::string& y, std::string& z);

    DiagnosticAxis axis = DiagnosticAxis::X;
    std::string distanceText = "1.0";

    bool probeDown() const;
    bool joystickOn() const;

private:
    // Joystick mode off around an action, back on afterwards, when the operator has it on.
    template <typename Fn> void suspended(Fn action);

    CameraSwitch& cameras_;
    std::function<void(bool)> setTimers_;
    bool loaded_ = false;
};

} // namespace ktv
