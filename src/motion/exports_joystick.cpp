// Exports: joystick. In joystick mode the PLC moves X and Y from the stick; the library switches
// the mode through the axis-state handshake and reads the position and the buttons.
#include "motion/axis_motion.h"
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_wait.h"
#include "motion/position_cache.h"

#include <cmath>

using namespace ktv::motion;

namespace
{

// Poll budget for each enter or leave handshake wait; both axes must reach the requested state
// within it.
constexpr int kHandshakePolls = 100;

// Writes X before Y and stops at the first failed write, so a failure on X leaves Y's state
// unwritten.
bool writeXYState(uint16_t state)
{
    return writeAxisState(kAxisX, state) && writeAxisState(kAxisY, state);
}

// Writes the abort state to both axes whatever happened before, waits 20 ms, then calls
// refreshAfterAbort on both, flags a rehome and clears joystick mode. It returns 0 so callers can
// hand its result straight back as the failure.
int32_t abortHandshake()
{
    LibraryState& lib = library();
    writeAxisState(kAxisX, axis_state::kAbort);
    writeAxisState(kAxisY, axis_state::kAbort);
    sleepMilliseconds(20);
    refreshAfterAbort(kAxisX);
    refreshAfterAbort(kAxisY);
    lib.error.RehomeFlag = 1;
    lib.joystickMode = false;
    return 0;
}

// Waits for both X and Y to report `state`: LID_OR_STOP_ERROR on an axis error, TIMEOUT_ERROR on
// a failed read or after the poll budget.
bool waitForXYState(uint16_t state)
{
    const WaitOutcome outcome = waitForAxes(
        { { kAxisX }, { kAxisY } }, state, Deadline::afterPolls(kHandshakePolls), Yield::WaitStep);
    if (outcome.finished())
        return true;
    setErrorCode(
        outcome.result == WaitResult::AxisError ? PROBER_LID_OR_STOP_ERROR : PROBER_TIMEOUT_ERROR);
    return false;
}

int32_t enterJoystickMode()
{
    LibraryState& lib = library();
    // Already in joystick mode: succeed with no PLC traffic.
    if (lib.joystickMode)
        return 1;
    // Refreshes the cached X and Y between 100 ms pauses before asking for the mode; their results
    // are not checked here.
    sleepMilliseconds(100);
    refreshCachedPosition(kAxisX);
    refreshCachedPosition(kAxisY);
    sleepMilliseconds(100);
    if (!writeXYState(axis_state::kJoystickEnter)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
        return abortHandshake();
    }
    if (!waitForXYState(axis_state::kJoystickActive))
        return abortHandshake();
    // The mode is set before the error check, so a non-zero error code here still leads to
    // abortHandshake, which clears the mode again.
    lib.joystickMode = true;
    return lib.error.Code == 0 ? 1 : abortHandshake();
}

int32_t leaveJoystickMode()
{
    LibraryState& lib = library();
    if (!lib.joystickMode)
        return 1;
    // A failed write latches a timeout; a failed wait has set its own code. On success the cache
    // is refreshed, Y only when the X read succeeds, and the mode is cleared.
    if (!writeXYState(axis_state::kJoystickLeave)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
    } else if (waitForXYState(axis_state::kReady)) {
        if (refreshCachedPosition(kAxisX))
            refreshCachedPosition(kAxisY);
        lib.joystickMode = false;
    }
    // Cleared on every path past the early return, success or failure.
    lib.speedsChanged = false;
    return lib.error.Code != 0 ? abortHandshake() : 1;
}

// Bit 0: button 1 held now; bits 1 to 3: buttons 2 to 4 pressed since the previous read (by
// either button-reading export). A failed read latches TIMEOUT_ERROR and gives 0.
int32_t readButtons()
{
    LibraryState& lib = library();
    uint8_t now = 0;
    if (!lib.link.ReadValue(var::kJoystickButtons, &now, 1)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
        return 0;
    }
    const uint8_t before = lib.previousJoystickButtons;
    lib.previousJoystickButtons = now;
    // Example: before 0b0110, now 0b1011 gives 1 | 0b1000 = 9: button 1 held, button 4 newly
    // pressed, button 2 held since the last read so not reported. The previous state is only
    // updated after a successful read.
    return (now & 0x1) | (now & ~before & 0xE);
}

} // namespace

extern "C" {

int32_t ProberSetJoystickMode(int32_t on)
{
    return guarded(
        [on] {
            if (errorLatched())
                return 0;
            // Only 1 and 0 act; any other value returns 1 without doing anything.
            if (on == 1)
                return enterJoystickMode();
            if (on == 0)
                return leaveJoystickMode();
            return 1;
        },
        0);
}

int32_t ProberServiceJoystick(ProberJoystickStatus* status)
{
    return guarded(
        [status] {
            LibraryState& lib = library();
            if (errorLatched())
                return 0;
            // Servicing needs joystick mode; outside it the call latches SERVICE_JOYSTICK_ERROR.
            if (!lib.joystickMode) {
                setErrorCode(PROBER_SERVICE_JOYSTICK_ERROR);
                return 0;
            }
            // The caller's record is zeroed first, so every failure below leaves it all zeros.
            ProberJoystickStatus s {};
            if (status)
                *status = s;
            uint8_t safety = 0;
            const bool safetyRead = lib.link.ReadBool(var::kSafetyCircuit, &safety, 0);
            const bool xRead = refreshCachedPosition(kAxisX);
            const bool yRead = refreshCachedPosition(kAxisY);
            if (!safetyRead || !xRead || !yRead) {
                setErrorCode(PROBER_TIMEOUT_ERROR);
                return 0;
            }
            // An open safety circuit latches LID_OR_STOP_ERROR but the record is still filled; the
            // final check then returns 0.
            if (safety == 0)
                setErrorCode(PROBER_LID_OR_STOP_ERROR);
            // X and Y are truncated toward zero (1234.7 becomes 1234, -3.9 becomes -3) before
            // mapping; Z is not.
            double x = std::trunc(lib.cachedX);
            double y = std::trunc(lib.cachedY);
            double z = lib.cachedZ;
            s.Position.RawX = x;
            s.Position.RawY = y;
            s.Position.RawZ = z;
            if (lib.mappingOn) {
                inverseRotationMapping(lib.mapping, x, y);
                z -= lib.fiducialZOffset;
            }
            s.Position.X = x;
            s.Position.Y = y;
            s.Position.Z = z;
            s.Buttons = readButtons();
            if (status)
                *status = s;
            return lib.error.Code == 0 ? 1 : 0;
        },
        0);
}

int32_t ProberReadJoystick(ProberJoystickReading* reading)
{
    return guarded(
        [reading] {
            LibraryState& lib = library();
            if (errorLatched())
                return 0;
            ProberJoystickReading r {};
            if (reading)
                *reading = r;
            uint16_t x = 0, y = 0;
            if (!lib.link.ReadWord(var::kJoystickX, &x)
                || !lib.link.ReadWord(var::kJoystickY, &y)) {
                setErrorCode(PROBER_TIMEOUT_ERROR);
                return 0;
            }
            // Keeps the top 9 bits of each 16-bit word: 32768 becomes 256, 65535 becomes 511.
            // Unlike servicing, this read does not need joystick mode.
            r.AxisX = double(x >> 7);
            r.AxisY = double(y >> 7);
            r.Buttons = readButtons();
            if (reading)
                *reading = r;
            return lib.error.Code == 0 ? 1 : 0;
        },
        0);
}

} // extern "C"
