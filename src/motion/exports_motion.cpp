// Exports: axis motion, probe needle, touch-down and rotation.
#include "motion/axis_motion.h"
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/position_cache.h"

#include <cstring>

using namespace ktv::motion;

namespace
{

constexpr int32_t kTouchStepsDown = 10000; // how far a touch-down may go
constexpr int32_t kTouchStepBack = 3;
constexpr int kTouchStepBackLimit = 500;
constexpr double kRFTouchVelocityZ = 20.0;

void setRehomeOnFailure()
{
    if (library().error.Code != 0)
        library().error.RehomeFlag = 1;
}

// A Z target of the exports: with mapping on the fiducial Z offset is added; never above the top.
int32_t zTarget(int32_t z)
{
    const LibraryState& lib = library();
    if (lib.mappingOn != 0)
        z = truncToInt32(double(z) + lib.fiducialZOffset);
    return z < 0 ? 0 : z;
}

// An axis argument is its low byte.
int32_t axisArgument(int32_t axis)
{
    return int32_t(uint8_t(axis));
}

// Runs `body` with VelocityZ set to `velocity`, then puts the setting back.
template <typename Body> void withVelocityZ(double velocity, Body&& body)
{
    LibraryState& lib = library();
    const double saved = lib.speeds.VelocityZ;
    lib.speeds.VelocityZ = velocity;
    body();
    lib.speeds.VelocityZ = saved;
}

template <typename Move> int32_t moveXY(int32_t slow, Move&& move)
{
    return latchedExport([slow, &move] {
        LibraryState& lib = library();
        lib.slowFlag = slow;
        move(lib.mappingOn != 0, lib.probeOffsetOn != 0);
        if (slow != 0)
            writeTestSpeedSet();
    });
}

uint8_t readContact(bool& ok)
{
    uint8_t contact = 0;
    ok = library().link.ReadBool(var::kNeedleContact, &contact, 0);
    return contact;
}

// Touches the board with the Z axis under gate touch: down by at most kTouchStepsDown steps, the
// cached Z from where the axis stopped. Gate touch is switched off and Z read back also after a
// failure. Returns where the move was sent.
int32_t touchDownMove()
{
    const int32_t target = library().cachedZ + kTouchStepsDown;
    gateTouch(true);
    if (!errorLatched())
        singleAxisMove(target, kAxisZ);
    gateTouchOff();
    if (errorLatched())
        refreshAfterAbort(kAxisZ);
    else
        refreshCachedPosition(kAxisZ);
    return target;
}

// The RF head's touch is sensed by gate touch alone, which stops its move on the board. A move
// that went the whole way down (to the step, as Z reads back) met nothing: no board under the
// head, and the touch-down fails.
void requireSurfaceMet(int32_t target)
{
    if (!errorLatched() && library().cachedZ >= target - 1)
        setErrorCode(PROBER_TOUCHZ_TIMEOUT_ERROR);
}

// Steps back up until the needle contact opens. A touch-down that stopped without contact (no
// board under the needle) fails at once.
void stepBackFromContact()
{
    bool ok = false;
    if (!errorLatched() && (readContact(ok) == 0 || !ok))
        setErrorCode(PROBER_TOUCHZ_TIMEOUT_ERROR);
    if (errorLatched())
        return;
    for (int step = 0; step < kTouchStepBackLimit; ++step) {
        singleAxisMove(library().cachedZ - kTouchStepBack, kAxisZ);
        if (errorLatched())
            return;
        const uint8_t contact = readContact(ok);
        if (!ok)
            break;
        if (contact == 0)
            return;
    }
    setErrorCode(PROBER_TOUCHZ_TIMEOUT_ERROR);
}

} // namespace

extern "C" {

int32_t ProberMoveXYDouble(double x, double y, int32_t slow)
{
    return moveXY(slow, [x, y](bool mapping, bool probeOffset) {
        xyMoveDouble(x, y, mapping, probeOffset, false);
    });
}

int32_t ProberMoveXY(int32_t x, int32_t y, int32_t slow)
{
    return moveXY(slow, [x, y](bool mapping, bool probeOffset) {
        xyMoveInteger(x, y, mapping, probeOffset, false);
    });
}

int32_t ProberMoveZ(int32_t z, int32_t gateTouchWanted, int32_t slow)
{
    return latchedExport([z, gateTouchWanted, slow] {
        LibraryState& lib = library();
        withVelocityZ(slow != 0 ? lib.speeds.SlowMotionVelocityZ : lib.speeds.VelocityZ, [&] {
            const int32_t target = zTarget(z);
            const bool useGateTouch = lib.cachedZ < target && gateTouchWanted != 0;
            if (useGateTouch)
                gateTouch(true);
            if (!errorLatched() && (target != lib.cachedZ || !cacheKnown(kAxisZ)))
                singleAxisMove(target, kAxisZ);
            if (useGateTouch)
                gateTouchOff();
        });
        setRehomeOnFailure();
    });
}

int32_t ProberMoveAbs(int32_t position, int32_t axis)
{
    return latchedExport([position, axis] { moveAbsolute(position, axisArgument(axis)); });
}

int32_t ProberMoveRel(int32_t distance, int32_t axis)
{
    return latchedExport([distance, axis] { moveRelative(distance, axisArgument(axis)); });
}

int32_t ProberProbeDown(int32_t down, int32_t)
{
    return latchedExport([down] { needleMove(down != 0, down); });
}

int32_t ProberTouchZ(int32_t needleDown, int32_t, int32_t lift)
{
    return latchedExport([needleDown, lift] {
        withVelocityZ(library().speeds.SlowMotionVelocityZ, [&] {
            needleMove(needleDown != 0, needleDown);
            sleepMilliseconds(100);
            touchDownMove();
            stepBackFromContact();
            if (lift != 0)
                moveRelative(lift, kAxisZ);
        });
        setRehomeOnFailure();
    });
}

int32_t ProberRFTouchZ(int32_t lift)
{
    return latchedExport([lift] {
        withVelocityZ(kRFTouchVelocityZ, [&] {
            sleepMilliseconds(100);
            requireSurfaceMet(touchDownMove());
            if (lift != 0)
                moveRelative(lift, kAxisZ);
        });
        setRehomeOnFailure();
    });
}

int32_t ProberRFMoveZ(int32_t z)
{
    return latchedExport([z] {
        rfZMove(zTarget(z), "LIMIT_ERROR: RFMoveZ");
        setRehomeOnFailure();
    });
}

int32_t ProberRotate(int32_t angle)
{
    return guarded([angle] { return rotate(angle); }, 1);
}

double ProberGetActualAngle(void)
{
    return guarded(
        [] {
            double angle = 0;
            return library().link.ReadDouble(var::kActualAngle, &angle) ? angle : -361.0;
        },
        -361.0);
}

int32_t ProberLockXYAxis(int32_t value)
{
    LibraryState& lib = library();
    lib.xyLockValue = value;
    lib.speedsChanged = false;
    return 1;
}

int32_t ProberSetAxisSpeeds(const ProberAxisSpeed* entry)
{
    LibraryState& lib = library();
    if (!entry || entry->Axis > 3)
        return 0;
    std::memcpy(&lib.axisSpeeds[entry->Axis], entry, sizeof(ProberAxisSpeed));
    lib.speedsChanged = false;
    return 1;
}

int32_t ProberGetAxisSpeeds(ProberAxisSpeed* entry)
{
    const LibraryState& lib = library();
    if (!entry || entry->Axis > 3)
        return 0;
    std::memcpy(entry, &lib.axisSpeeds[entry->Axis], sizeof(ProberAxisSpeed));
    return 1;
}

} // extern "C"
