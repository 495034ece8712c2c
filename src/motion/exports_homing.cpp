// Exports: homing and parking.
#include "motion/axis_motion.h"
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/logging.h"
#include "motion/position_cache.h"

#include <string>

using namespace ktv::motion;

namespace
{

void parkXY()
{
    const MotorSpeedSettings& s = library().speeds;
    xyMoveDouble(s.ParkPositionX, s.ParkPositionY, false, false, true);
}

// Needle up, Z to the top. Where Z stands is read first: the head is lifted whatever the cache
// says.
void parkZ()
{
    needleMove(false, 0);
    if (!errorLatched() && refreshCachedPosition(kAxisZ))
        moveAbsolute(0, kAxisZ);
}

// The homing steps after the latch check; false when one failed.
bool home()
{
    LibraryState& lib = library();
    needleMove(false, 0); // its outcome is overwritten by the Z reset
    setErrorCode(0);
    axisReset(kAxisZ);
    logInfo("Homing Z Axes ErrorCode: " + std::to_string(lib.error.Code));
    if (lib.error.Code != 0)
        return false;
    if (refreshCachedPosition(kAxisZ))
        moveAbsolute(0, kAxisZ);
    if (lib.error.Code != 0)
        return false;

    homeXY();
    logInfo("Homing X/Y Axes ErrorCode: " + std::to_string(lib.error.Code));
    if (lib.error.Code != 0)
        return false;

    sleepMilliseconds(50);
    const bool xRead = refreshCachedPosition(kAxisX);
    const bool yRead = refreshCachedPosition(kAxisY);
    if (xRead && yRead) {
        xyMoveDouble(
            lib.adjustmentOffset.X + 0.5, lib.adjustmentOffset.Y + 0.5, false, false, false);
        writeAxisState(kAxisX, axis_state::kHomed);
        writeAxisState(kAxisY, axis_state::kHomed);
    }
    if (lib.error.Code != 0)
        return false;

    // No limit switch may still be active.
    for (std::string_view name : { var::kLimitXRight, var::kLimitYFront, var::kLimitZTop }) {
        uint8_t active = 0;
        if (!lib.link.ReadBool(name, &active, 0) || active != 0) {
            setErrorCode(PROBER_LID_OR_STOP_ERROR);
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" {

int32_t ProberHome(void)
{
    return guarded(
        [] {
            LibraryState& lib = library();
            if (!errorLatched() && home())
                return 1;
            lib.error.RehomeFlag = 1;
            return 0;
        },
        0);
}

int32_t ProberFastHome(void)
{
    return latchedExport([] {
        parkZ();
        parkXY(); // skipped when the Z part failed
    });
}

int32_t ProberParkXY(void)
{
    return latchedExport(parkXY);
}

int32_t ProberParkZ(void)
{
    return latchedExport(parkZ);
}

int32_t ProberRFParkZ(void)
{
    return latchedExport([] { rfZMove(0, "LIMIT_ERROR: MoveRFParkZ"); });
}

} // extern "C"
