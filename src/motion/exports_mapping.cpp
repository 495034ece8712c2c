// Exports: Board-to-machine mapping, offsets and the position cache. Not available in this build
// yet: each refuses with TIMEOUT_ERROR latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberSetFiducialOffsets(const ProberFiducialSet*)
{
    return refuseUnavailable();
}

int32_t ProberSetFiducialZOffset(int32_t, int32_t)
{
    return refuseUnavailable();
}

void ProberClearFiducialOffsets(void)
{
    refuseUnavailable();
}

int32_t ProberEnableFiducialOffsets(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberFiducialOffsetsEnabled(void)
{
    return refuseUnavailable();
}

int32_t ProberGetOffset(int32_t)
{
    return refuseUnavailable();
}

double ProberGetSkew(int32_t)
{
    refuseUnavailable();
    return 0.0;
}

double ProberGetStretch(void)
{
    refuseUnavailable();
    return 0.0;
}

void ProberBuildMappingStruct(const ProberFiducialSet*, ProberMapping*)
{
    refuseUnavailable();
}

int32_t ProberMapCoords(int32_t*, int32_t*, const ProberMapping*)
{
    return refuseUnavailable();
}

int32_t ProberUnMapCoords(double*, double*, const ProberMapping*)
{
    return refuseUnavailable();
}

double ProberDegToRad(double)
{
    refuseUnavailable();
    return 0.0;
}

double ProberRadToDeg(double)
{
    refuseUnavailable();
    return 0.0;
}

void ProberSetProbeOffset(const ProberOffset*)
{
    refuseUnavailable();
}

void ProberGetProbeOffset(ProberOffset*)
{
    refuseUnavailable();
}

int32_t ProberEnableProbeOffset(int32_t)
{
    return refuseUnavailable();
}

void ProberSetAdjustmentOffset(const ProberOffset*)
{
    refuseUnavailable();
}

void ProberGetAdjustmentOffset(ProberOffset*)
{
    refuseUnavailable();
}

int32_t ProberGetMachineCoordXY(int32_t, int32_t, int32_t)
{
    return refuseUnavailable();
}

void ProberGetPosition(ProberPosition*)
{
    refuseUnavailable();
}

int32_t ReadActualPosition(double (*)[3])
{
    return refuseUnavailable();
}

double ProberGetPositionCorrectionX(void)
{
    refuseUnavailable();
    return 0.0;
}

double ProberGetPositionCorrectionY(void)
{
    refuseUnavailable();
    return 0.0;
}

} // extern "C"
