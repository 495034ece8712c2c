// The program's only way to the motion library: one wrapper per library function, the unit
// conversion between thou and millimetres, the table-area check of XY moves, the safety-circuit
// check, the testing and error lamps and the report of the library's latched error.
//
// A wrapper returns true when the library call succeeded. A false result means the failure has
// already been shown to the operator (with the error lamp on while it is shown, when status lights
// are fitted) and the library's error record has been cleared. While the motion library is not
// available every wrapper returns false (or 0) quietly; the reason was shown once.
#pragma once

#include "motion/kinetrax.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ktv
{

inline constexpr double kMillimetresPerThou = 0.025399956;

double PRB_MilsToMm(double mils);
double PRB_MmToMils(double mm);

// Start-up, configuration, homing and parking.
bool PRB_LoadOperatingSystem(std::int32_t a, const std::string& text, std::int32_t b);
bool PRB_Configure();
// Home, park XY and fast home light the testing lamp while they run (gBusyTesting).
bool PRB_Home();
bool PRB_ParkXY();
bool PRB_FastHome();
bool PRB_ParkZ();
bool PRB_RFParkZ();

// Motion. x and y in millimetres; z in machine steps.
bool PRB_MoveXY(double x, double y); // refused outside the table area
bool PRB_MoveXYUnchecked(double x, double y); // no table-area check
bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch);
bool PRB_ProbeDown(std::int32_t down, std::int32_t b);
bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c);
bool PRB_RFTouchZ(std::int32_t lift);
bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t b);

// Joystick.
bool PRB_SetJoystickMode(std::int32_t on);
bool PRB_ServiceJoystick(ProberJoystickStatus& status);
bool PRB_ReadJoystick(ProberJoystickReading& reading);

// Mapping and offsets.
bool PRB_FiducialOffsetsEnabled();
bool PRB_ClearFiducialOffsets();
bool PRB_EnableFiducialOffsets(std::int32_t flag);
bool PRB_SetFiducialOffsets(const ProberFiducialSet& set);
bool PRB_SetProbeOffset(const ProberOffset& offset);
bool PRB_SetAdjustmentOffset(const ProberOffset& offset);
bool PRB_EnableProbeOffset(std::int32_t flag);
bool PRB_GetPosition(ProberPosition& position);
std::int32_t PRB_GetOffset(std::int32_t which);
double PRB_GetSkew(std::int32_t radians);
double PRB_GetStretch();

// Inputs, lamps and peripherals.
std::int32_t PRB_GetInputs();
std::int32_t PRB_GetLimits();
bool PRB_ResetSafetyCircuit(); // no message on failure
bool PRB_Camera(std::int32_t n);
bool PRB_ReadTrafficLightState(); // into gTrafficLight
std::int32_t PRB_SetMessagePump(std::int32_t mode); // the previous mode
std::int32_t PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on);
bool PRB_SetLaserPointer(std::int32_t on); // always false
bool PRB_GetLaserPointerState();
// The reader's answer (Windows-1252 bytes) in `text`; true when the library reported success. No
// message on failure.
bool PRB_ReadBarcode(std::string& text);
bool PRB_TuneBarcode(std::string& text);
bool PRB_FocusTuneBarcode(std::string& text);
bool PRB_IsHoodClosed(); // always false

// Bits and flags.
bool PRB_IsBitSet(std::int32_t value, std::int32_t bit);
// 8, 4, 2 and 1 for each flag that is exactly 1.
void PRB_EncodeFlags4(
    std::int16_t& result, std::int16_t f1, std::int16_t f2, std::int16_t f3, std::int16_t f4);
// Sets o1..o4 to 1 for the bits 8, 4, 2, 1 of `value` (0 to 15); the others keep their values.
void PRB_DecodeFlags4(
    std::int16_t value, std::int16_t& o1, std::int16_t& o2, std::int16_t& o3, std::int16_t& o4);

// Lamps.
void PRB_UpdateTestingLight();
void PRB_SetErrorLight(bool on);

// Collects the library's latched error, shows its message with the error lamp on, and calls
// ProberConfigure when the library asks for it.
void PRB_ReportLastError();

// The message of a library error code; nothing for the codes that have none.
struct ProberErrorMessage {
    std::string text;
    bool exclamation = false;
};
std::optional<ProberErrorMessage> proberErrorMessage(std::int32_t code);
// The text of the library error a wrapper read last ("Prober Error " and the error's name), also
// for an error whose failure shows no message; empty when none was read since the last call.
std::string PRB_TakeLastErrorText();

// Before a cursor-following move and in the prober dialogs: true when the lid and stop safety
// circuit is closed or could be reset.
bool PRB_CheckSafetyCircuit();

// Parks Z and moves the prober over the board-view cursor (thou).
void PRB_FollowCursor(double cursorX, double cursorY);

} // namespace ktv
