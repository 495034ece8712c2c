// Operator control of the machine itself: the lid, the rotary interlock, the board height and
// injected axis faults, for trying the failure paths by hand.
//   lid open|closed
//   interlock on|off           the rotary axis interlock
//   board Z|none               the board surface height (mm), or no board on the bed
//   fault X|Y|Z|R errors N     the next N moves of the axis fail (-1: every move, 0: none)
//   fault X|Y|Z|R stall on|off a stalled axis accepts moves and never gets anywhere
#pragma once

#include "simulator/station_simulator.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktv::sim
{

inline constexpr const char* kMachineCommandsHelp
    = "lid open|closed | interlock on|off | board Z|none | fault X|Y|Z|R errors N | "
      "fault X|Y|Z|R stall on|off";

// Runs the command given as its words; nothing when the first word is not a machine command.
std::optional<std::string> runMachineCommand(
    StationSimulator& sim, const std::vector<std::string_view>& words);

} // namespace ktv::sim
