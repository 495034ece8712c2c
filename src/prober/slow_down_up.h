// The board view's "Move probe slow Down and Up at current position": the needle goes down onto
// the spot the back camera looks at and comes up again slowly, so the operator sees where it
// lands; the back camera then looks at the same spot again.
#pragma once

#include "prober/camera_switch.h"

#include <cstdint>

namespace ktv
{

// What the action keeps while it runs: the machine position it started from (thou) and whether
// the board mapping was on (−1) before it.
struct SlowDownUpState {
    double SlowProbeX = 0;
    double SlowProbeY = 0;
    std::int16_t SlowMappingWasOn = 0;
};

// Runs the whole action; true when the needle touched down and the prober came back. The mapping,
// the probe offset and the two slow-motion flags are as they were before, whatever failed; each
// failure has shown its own message. `state` receives what the action kept.
bool BV_Slow_DownUp(CameraSwitch& cameras, SlowDownUpState* state = nullptr);

} // namespace ktv
