// The steps the motion exports are built of: the needle stroke, the gate-touch switch, the axis
// handshakes (reset and homing), single-axis moves, the Z move workers and the XY moves. Each is a
// handshake with the PLC over the axis variables; each reports through the error record and,
// apart from the abort clean-up, does nothing while an error is latched.
#pragma once

#include "platform/ads/plc_symbols.h"

#include <cstdint>

namespace ktv::motion
{

namespace axis_state = ads::axis_state;
namespace var = ads::var;
using ads::AxisMember;

// Axis state access and the safety input, as every step uses them.
bool readAxisState(int32_t axis, uint16_t& state);
bool writeAxisState(int32_t axis, uint16_t state);
// The safety circuit input (an unread input counts as open).
bool safetyCircuitClosed();

// The fixed origin of the integer XY frame: PLC X = x - (adjustment X + kIntegerOriginX), likewise
// Y (27717 and 19373 Z steps).
inline constexpr double kIntegerOriginX = 440.00661278250004;
inline constexpr double kIntegerOriginY = 307.54584224250004;

// PLC Z target (millimetres) of a Z position in steps.
double zStepsToPlc(int32_t z);

void sleepMilliseconds(int ms);

// Lowers (down) or raises the needle and waits for the up sensor; `subCode` is the flag as the
// caller passed it. PROBE_ERROR when the sensor does not follow in time, LID_OR_STOP_ERROR when
// the safety circuit is off.
void needleMove(bool down, int32_t subCode);
// Switches gate touch and reads it back (ZTOUCH_PROBE_ERROR when that fails).
void gateTouch(bool on);
// Clean-up after a move under gate touch: switches it off even while an error is latched (the
// first error stays).
void gateTouchOff();

// The reset handshake of one axis (ProberAxis; 3 = rotary axis, polled back to back).
void axisReset(int32_t axis);
// X and Y homing: the homing handshake of both axes.
void homeXY();

// The single-axis move of `axis` to `position` (Z in steps, X and Y whole millimetres in the
// integer frame). INVALID_PARAMETER_ERROR for an axis above 2.
void singleAxisMove(int32_t position, int32_t axis);
// The cached position of an axis in the frame of the single-axis moves.
int32_t singleAxisPosition(int32_t axis);
// The absolute move: the single-axis move, skipped when the axis is there already.
void moveAbsolute(int32_t position, int32_t axis);
// The relative move: the single-axis move by `distance` from where the axis is.
void moveRelative(int32_t distance, int32_t axis);

// The Z move worker (z in steps) with one reset and retry after an axis error.
void zMove(int32_t z);
// The RF head's Z move; `limitText` is the text of the box shown on a second axis error.
void rfZMove(int32_t z, const char* limitText);

// The XY moves. Inputs: whether mapping and the probe offset apply and whether the park speed set
// is wanted. A target that is not a finite number (degenerate fiducials) fails with
// INVALID_PARAMETER_ERROR before anything is written.
void xyMoveDouble(double x, double y, bool mapping, bool probeOffset, bool parkWanted);
void xyMoveInteger(int32_t x, int32_t y, bool mapping, bool probeOffset, bool parkWanted);
// Turns the rotary axis to `angle` degrees unless the interlock refuses (then 0; else 1, whatever
// the error record got).
int32_t rotate(int32_t angle);

// The test speed set, written after a slow XY move.
void writeTestSpeedSet();

} // namespace ktv::motion
