// Binding of the motion library: libkinetrax.so is loaded from the program's library folder by
// absolute path and the functions the program calls are bound by name when the first of them is
// needed. When the library or one of its functions cannot be found the operator is told once and
// the prober stays disabled for the rest of the session.
#pragma once

#include "motion/kinetrax.h"

#include <filesystem>
#include <string>

namespace ktv
{

// The library functions the program calls, by their export names.
#define KTV_MOTION_FUNCTIONS(X)                                                                    \
    X(KinetraxSetMessagePumpCallback)                                                              \
    X(KinetraxSetMessageBoxCallback)                                                               \
    X(ProberLoadOperatingSystem)                                                                   \
    X(ProberUnloadOperatingSystem)                                                                 \
    X(ProberConfigure)                                                                             \
    X(ProberGetLastError)                                                                          \
    X(SetMessagePump)                                                                              \
    X(ProberHome)                                                                                  \
    X(ProberFastHome)                                                                              \
    X(ProberParkXY)                                                                                \
    X(ProberParkZ)                                                                                 \
    X(ProberRFParkZ)                                                                               \
    X(ProberMoveXYDouble)                                                                          \
    X(ProberMoveZ)                                                                                 \
    X(ProberProbeDown)                                                                             \
    X(ProberTouchZ)                                                                                \
    X(ProberRFTouchZ)                                                                              \
    X(ProberRFMoveZ)                                                                               \
    X(ProberRotate)                                                                                \
    X(ProberGetActualAngle)                                                                        \
    X(ProberSetFiducialOffsets)                                                                    \
    X(ProberClearFiducialOffsets)                                                                  \
    X(ProberEnableFiducialOffsets)                                                                 \
    X(ProberFiducialOffsetsEnabled)                                                                \
    X(ProberGetOffset)                                                                             \
    X(ProberGetSkew)                                                                               \
    X(ProberGetStretch)                                                                            \
    X(ProberSetProbeOffset)                                                                        \
    X(ProberEnableProbeOffset)                                                                     \
    X(ProberSetAdjustmentOffset)                                                                   \
    X(ProberGetPosition)                                                                           \
    X(ProberSetJoystickMode)                                                                       \
    X(ProberServiceJoystick)                                                                       \
    X(ProberReadJoystick)                                                                          \
    X(ProberGetInputs)                                                                             \
    X(ProberGetLimits)                                                                             \
    X(ProberResetSafetyCircuit)                                                                    \
    X(ProberShowTesting)                                                                           \
    X(ProberSetErrorLight)                                                                         \
    X(ProberReadTrafficLightState)                                                                 \
    X(ProberSetLaserPointer)                                                                       \
    X(ProberGetLaserPointerState)                                                                  \
    X(ProberSwitchLedRingOnOff)                                                                    \
    X(ProberSetRelayMatrix)                                                                        \
    X(ProberReadBarcode)                                                                           \
    X(ProberTuneBarcode)                                                                           \
    X(ProberFocusTuneBarcode)                                                                      \
    X(ProberCamera)                                                                                \
    X(ProberAutoAlign)

struct MotionFunctions {
#define KTV_MOTION_FIELD(name) decltype(&::name) name = nullptr;
    KTV_MOTION_FUNCTIONS(KTV_MOTION_FIELD)
#undef KTV_MOTION_FIELD
};

// Where the library is: the program's library folder (the folder of the executable).
std::filesystem::path motionLibraryPath();

// The bound library, loading and binding it on the first call; nullptr while the prober is
// disabled (the reason has then been shown once).
const MotionFunctions* motionLibrary();

// The library when it is already bound, without binding it.
const MotionFunctions* boundMotionLibrary();

// True once the library could not be used; every wrapper then fails quietly.
bool motionLibraryDisabled();

// Replaces the library by a table of functions of the caller (tests); nullptr goes back to the
// library file.
void setMotionLibrary(const MotionFunctions* functions);

// Forgets the binding and its failure so that the next call binds `path` afresh (tests).
void rebindMotionLibrary(const std::filesystem::path& path);

// The program's message pump, run by the library between two PLC polls with the library's pump
// mode. Passed on at binding; set it before the first prober call.
void setMotionMessagePump(KinetraxMessagePumpFn pump);

} // namespace ktv
