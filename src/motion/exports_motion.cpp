// Exports: Axis motion, probe needle, touch-down and rotation. Not available in this build yet:
// each refuses with TIMEOUT_ERROR latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberMoveXY(int32_t, int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberMoveXYDouble(double, double, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberMoveZ(int32_t, int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberMoveAbs(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberMoveRel(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberProbeDown(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberTouchZ(int32_t, int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberRFTouchZ(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberRFMoveZ(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberRotate(int32_t)
{
    return refuseUnavailable();
}

double ProberGetActualAngle(void)
{
    refuseUnavailable();
    return 0.0;
}

int32_t ProberLockXYAxis(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberSetAxisSpeeds(const ProberAxisSpeed*)
{
    return refuseUnavailable();
}

int32_t ProberGetAxisSpeeds(ProberAxisSpeed*)
{
    return refuseUnavailable();
}

} // extern "C"
