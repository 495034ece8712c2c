// The simulator's small operator control: text commands (one a line, typed on the simulator's
// standard input) that move the hand joystick, press its buttons, set the barcode reader's code,
// show the lamps and save the camera image.
//   joystick X Y      stick deflection, 0..65535 per axis (32768 = centre)
//   buttons B         button byte, bits 0-3 = buttons 1-4
//   barcode [CODE]    the reader answers CODE; without one it stays silent
//   lamps             the lamps, lights and serial-port switch
//   camera FILE       saves the camera image at the current position as a bitmap
//   faults            the bench's faults, numbered, each on or off
//   fault N on|off    switches fault N on or off
//   board [X Y DEG]   lays the board down with its origin at X, Y mm turned by DEG degrees; alone,
//                     where it lies
//   help
// and the machine commands of machine_commands.h (lid, interlock, board height, axis faults).
#pragma once

#include "simulator/station_simulator.h"

#include <string>
#include <string_view>

namespace ktv::sim
{

class Bench;

// Runs one command line; returns the reply to show (an error text starting "error:" when the
// command is not understood).
std::string runControlCommand(StationSimulator& sim, std::string_view line, Bench* bench = nullptr);

} // namespace ktv::sim
