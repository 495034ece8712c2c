// The motion library's process-wide state, its error latch and the wait step every polling loop
// runs between two PLC polls.
#pragma once

#include "motion/fiducial_mapping.h"
#include "motion/kinetrax.h"
#include "motion/motion_deadlines.h"
#include "motion/motor_speed.h"
#include "motion/twincat_interface.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace ktv::motion
{

// The interface records are packed; members of those types are aligned here so their fields can
// be used by reference.
struct LibraryState {
    alignas(4) ProberError error {};
    int32_t messagePumpMode = 0;
    CTwincatInterface link;
    MotorSpeedSettings speeds;

    // Position cache (X, Y set positions, Z in steps), mapping record, offsets, their switches.
    double cachedX = 27657.0;
    double cachedY = 19313.0;
    int32_t cachedZ = 0;
    // False for an axis (ProberAxis Y, X, Z) whose entry may not be where the axis stands: after
    // an aborted move whose position could not be read back. Such an axis is always commanded.
    std::array<bool, 3> cacheKnown { true, true, true };
    double correctionX = 0; // the last squareness corrections written
    double correctionY = 0;
    alignas(8) ProberMapping mapping {};
    FiducialCoefficients fiducial;
    int32_t fiducialZOffset = 0;
    int32_t mappingOn = 0; // the values last given: on when not 0
    int32_t probeOffsetOn = 0;
    alignas(8) ProberOffset probeOffset {};
    alignas(8) ProberOffset adjustmentOffset {};

    bool joystickMode = false;
    uint8_t previousJoystickButtons = 0;

    double testSpeedSelector = 0;
    int32_t slowFlag = 0;
    // The velocity and acceleration of the speed set last written for X and Y.
    SetMotion xyMotion { 170, 1179 };

    struct ResetTried {
        bool x = false, y = false, z = false, rf = false, rotate = false;
    } resetTried;
    bool xyVelocitiesWritten = false;

    int32_t xyLockValue = 0;
    alignas(4) std::array<ProberAxisSpeed, 4> axisSpeeds {};
    bool speedsChanged = false;

    alignas(4) ProberTrafficLight lastTrafficLight {};
    // Exports running: more than one while the host calls the library from its handlers inside a
    // wait step.
    int exportDepth = 0;
    MotionDeadlines deadlines;
    // How long a barcode exchange waits for the reader's answer.
    std::chrono::milliseconds barcodeWait { 5000 };

    // The start-up steps run when the library is attached to a process.
    void startUp();
};

// The library's state, created and started up on first use.
LibraryState& library();
// Drops the state (closing the link) and starts a fresh one, as a new load of the library would.
void reloadLibrary();

// Error latch.
inline bool errorLatched()
{
    return library().error.Code != 0;
}
inline void setErrorCode(int32_t code)
{
    library().error.Code = code;
}
inline void setError(int32_t code, int32_t subCode)
{
    library().error.Code = code;
    library().error.SubCode = subCode;
}
// For exports whose work is not available in this build: latches TIMEOUT_ERROR (unless another
// code is already latched) and returns 0.
int32_t refuseUnavailable();

// The wait step: runs the host's message pump with the current mode, then pauses 1 ms.
void waitStep();

// The library's pauses (the wait step, the waits between and after PLC commands). The calling
// thread sleeps for them unless a handler is set: a test on the station simulator lets that much
// of the machine's time pass there instead of waiting for it.
void pauseFor(std::chrono::milliseconds duration);
void setPauseHandler(std::function<void(std::chrono::milliseconds)> handler);

// Host side: the message pump and the message box the library's messages go to.
void setHostMessagePump(KinetraxMessagePumpFn pump);
void setHostMessageBox(KinetraxMessageBoxFn box);
// Routes the library's operator messages to the host's message box (or the log without one).
void installHostMessages();

} // namespace ktv::motion
