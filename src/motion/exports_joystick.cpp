// Exports: joystick. In joystick mode the PLC moves X and Y from the stick; the library switches
// the mode through the axis-state handshake and reads the position and the buttons.
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/position_cache.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace ktv::motion;

namespace
{

constexpr uint16_t kStateReady = 5;
constexpr uint16_t kStateJoystickEnter = 100;
constexpr uint16_t kStateJoystickActive = 101;
constexpr uint16_t kStateJoystickLeave = 102;
constexpr uint16_t kStateAbort = 250;
constexpr uint16_t kStateError = 255;
constexpr int kHandshakePolls = 100;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool writeXYState(uint16_t state)
{
    CTwincatInterface& link = library().link;
    return link.WriteWord("xAxisX.uAxisState", state) && link.WriteWord("xAxisY.uAxisState", state);
}

bool readXYState(uint16_t& x, uint16_t& y)
{
    CTwincatInterface& link = library().link;
    return link.ReadWord("xAxisX.uAxisState", &x) && link.ReadWord("xAxisY.uAxisState", &y);
}

int32_t abortHandshake()
{
    LibraryState& lib = library();
    lib.link.WriteWord("xAxisX.uAxisState", kStateAbort);
    lib.link.WriteWord("xAxisY.uAxisState", kStateAbort);
    sleepMs(20);
    lib.error.RehomeFlag = 1;
    lib.joystickMode = false;
    return 0;
}

int32_t enterJoystickMode()
{
    LibraryState& lib = library();
    if (lib.joystickMode)
        return 1;
    sleepMs(100);
    refreshCachedPosition(kAxisX);
    refreshCachedPosition(kAxisY);
    sleepMs(100);
    if (!writeXYState(kStateJoystickEnter)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
        return abortHandshake();
    }
    for (int poll = 1; poll <= kHandshakePolls; ++poll) {
        uint16_t x = 0, y = 0;
        if (!readXYState(x, y)) {
            setErrorCode(PROBER_TIMEOUT_ERROR);
            return abortHandshake();
        }
        if (x == kStateError || y == kStateError) {
            setErrorCode(PROBER_LID_OR_STOP_ERROR);
            return abortHandshake();
        }
        if (x == kStateJoystickActive && y == kStateJoystickActive) {
            lib.joystickMode = true;
            return lib.error.Code == 0 ? 1 : abortHandshake();
        }
        if (poll == kHandshakePolls)
            setErrorCode(PROBER_TIMEOUT_ERROR);
        waitStep();
    }
    setErrorCode(PROBER_TIMEOUT_ERROR);
    return abortHandshake();
}

int32_t leaveJoystickMode()
{
    LibraryState& lib = library();
    if (!lib.joystickMode)
        return 1;
    if (!writeXYState(kStateJoystickLeave)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
    } else {
        for (int poll = 1; poll <= kHandshakePolls; ++poll) {
            uint16_t x = 0, y = 0;
            if (!readXYState(x, y)) {
                setErrorCode(PROBER_TIMEOUT_ERROR);
                break;
            }
            if (x == kStateError || y == kStateError) {
                setErrorCode(PROBER_LID_OR_STOP_ERROR);
                break;
            }
            if (x == kStateReady && y == kStateReady) {
                if (refreshCachedPosition(kAxisX))
                    refreshCachedPosition(kAxisY);
                lib.joystickMode = false;
                break;
            }
            if (poll == kHandshakePolls)
                setErrorCode(PROBER_TIMEOUT_ERROR);
            waitStep();
        }
    }
    lib.speedsChanged = false;
    return lib.error.Code != 0 ? abortHandshake() : 1;
}

// Bit 0: button 1 held now; bits 1 to 3: buttons 2 to 4 pressed since the previous read (by
// either button-reading export). A failed read latches TIMEOUT_ERROR and gives 0.
int32_t readButtons()
{
    LibraryState& lib = library();
    uint8_t now = 0;
    if (!lib.link.ReadValue("MAIN.bJoystickTasten", &now, 1)) {
        setErrorCode(PROBER_TIMEOUT_ERROR);
        return 0;
    }
    const uint8_t before = lib.previousJoystickButtons;
    lib.previousJoystickButtons = now;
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
            if (!lib.joystickMode) {
                setErrorCode(PROBER_SERVICE_JOYSTICK_ERROR);
                return 0;
            }
            ProberJoystickStatus s {};
            if (status)
                *status = s;
            uint8_t safety = 0;
            const bool safetyRead = lib.link.ReadBool(".bSicherheitskreisAktiv", &safety, 0);
            const bool xRead = refreshCachedPosition(kAxisX);
            const bool yRead = refreshCachedPosition(kAxisY);
            if (!safetyRead || !xRead || !yRead) {
                setErrorCode(PROBER_TIMEOUT_ERROR);
                return 0;
            }
            if (safety == 0)
                setErrorCode(PROBER_LID_OR_STOP_ERROR);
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
            if (!lib.link.ReadWord(".uJoystickAchseX", &x)
                || !lib.link.ReadWord(".uJoystickAchseY", &y)) {
                setErrorCode(PROBER_TIMEOUT_ERROR);
                return 0;
            }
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
