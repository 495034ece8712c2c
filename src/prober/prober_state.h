// Process-wide values of the prober's side of the program: the busy flags that light the machine's
// testing lamp, the slow-motion switches the wrappers pass on, and the last lamp state read.
// Flags are 16-bit, −1 = on, unless noted.
#pragma once

#include "motion/kinetrax.h"

#include <cstdint>

namespace ktv
{

// Sources of the testing (operate) lamp, "BUSY"; besides these, cursor tracking and the external
// instruments mode light it for as long as they are on.
inline std::int16_t gBusyJoystick = 0; // joystick mode on
inline std::int16_t gBusyTesting = 0; // a test run, homing, parking or live instrument
inline std::int16_t gBusyAligning = 0; // board alignment
inline std::int16_t gBusyVisualCompare = 0; // visual compare
inline std::int16_t gBusyInspection = 0; // the test list's inspection window is open

// 1 while every XY move runs at the slow speed (the settings dialog's "Slow Motion Mode").
inline std::int16_t gSlowMotionMode = 0;
// 1 while every Z move runs slowly (the test list's slow-motion test).
inline std::int16_t gSlowMotionTest = 0;

// The last flag given to PRB_EnableProbeOffset; XY moves then have the probe's calibration
// offset taken off before the table-area check.
inline std::int32_t gProbeOffsetEnabled = 0;

// The machine's lamps as the traffic-light tick read them last.
inline ProberTrafficLight gTrafficLight {};

// Joystick mode and needle state as the program commanded them (32-bit, 0 at start-up).
inline std::int32_t gJoystickMode = 0;
inline std::int32_t gProbeDown = 0;

// 1 once the alignment measured the board height for the current job; opening a job or starting a
// new board from the menu sets it back to 0.
inline std::int16_t gZHeightLearned = 0;

// The height of the board surface the alignment measured last (library Z units); 0 at start-up,
// kept in memory only.
inline std::int32_t gBoardZ = 0;

// The operator's choice of the laser-pointer button.
inline std::int16_t gLaserPointerOn = 0;

} // namespace ktv
