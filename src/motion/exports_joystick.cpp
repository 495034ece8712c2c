// Exports: Joystick. Not available in this build yet: each refuses with TIMEOUT_ERROR
// latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberSetJoystickMode(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberServiceJoystick(ProberJoystickStatus*)
{
    return refuseUnavailable();
}

int32_t ProberReadJoystick(ProberJoystickReading*)
{
    return refuseUnavailable();
}

} // extern "C"
