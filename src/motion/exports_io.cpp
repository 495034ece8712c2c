// Exports: Configuration, inputs, lamps, serial-port switch, barcode reader and the calls of the
// older interface. Not available in this build yet: each refuses with TIMEOUT_ERROR latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberConfigure(void)
{
    return refuseUnavailable();
}

int32_t ProberGetInputs(void)
{
    return refuseUnavailable();
}

int32_t ProberGetLimits(void)
{
    return refuseUnavailable();
}

int32_t ProberResetSafetyCircuit(void)
{
    return refuseUnavailable();
}

int32_t ProberIsSaftyCircuitActive(void)
{
    return refuseUnavailable();
}

int32_t ProberShowTesting(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberSetErrorLight(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberReadTrafficLightState(ProberTrafficLight*)
{
    return refuseUnavailable();
}

int32_t ProberSetLaserPointer(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberGetLaserPointerState(void)
{
    return refuseUnavailable();
}

int32_t ProberSwitchLedRingOnOff(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberSetRelayMatrix(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberReadBarcode(char**)
{
    return refuseUnavailable();
}

int32_t ProberTuneBarcode(char**)
{
    return refuseUnavailable();
}

int32_t ProberFocusTuneBarcode(char**)
{
    return refuseUnavailable();
}

void ProberCamera(int32_t)
{
    refuseUnavailable();
}

int32_t ProberIsProberPresent(void)
{
    return refuseUnavailable();
}

int32_t ProberSendBlock(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberReceiveBlock(int32_t)
{
    return refuseUnavailable();
}

int32_t ProberSetPortBits(int32_t, int32_t)
{
    return refuseUnavailable();
}

int32_t ProberSetPortBit(int32_t, int32_t, int32_t)
{
    return refuseUnavailable();
}

} // extern "C"
