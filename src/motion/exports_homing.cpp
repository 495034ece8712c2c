// Exports: Homing and parking. Not available in this build yet: each refuses with TIMEOUT_ERROR
// latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberHome(void)
{
    return refuseUnavailable();
}

int32_t ProberFastHome(void)
{
    return refuseUnavailable();
}

int32_t ProberParkXY(void)
{
    return refuseUnavailable();
}

int32_t ProberParkZ(void)
{
    return refuseUnavailable();
}

int32_t ProberRFParkZ(void)
{
    return refuseUnavailable();
}

} // extern "C"
