#include "motion/axis_motion.h"

#include "motion/library_state.h"
#include "motion/position_cache.h"
#include "platform/compat/operator_messages.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

namespace ktv::motion
{

namespace
{

    constexpr const char* kSafety = ".bSicherheitskreisAktiv";
    constexpr const char* kNeedleUpSensor = ".bProberNadelEingang1";
    constexpr const char* kNeedleUpOutput = ".bProberNadelAusgang1";
    constexpr const char* kNeedleDownOutput = ".bProberNadelAusgang2";
    constexpr const char* kGateTouch = "xAxisZ.bGateTouchEnable";
    constexpr int kNoSubCode = -1;

    // The PLC variable `member` of the axis group of `axis` (ProberAxis numbering).
    std::string axisVariable(int32_t axis, const char* member)
    {
        static const char* const groups[] = { "xAxisY", "xAxisX", "xAxisZ", "xAxisRotate" };
        return std::string(groups[axis]) + "." + member;
    }

    CTwincatInterface& link()
    {
        return library().link;
    }

    bool writeState(int32_t axis, uint16_t state)
    {
        return link().WriteWord(axisVariable(axis, "uAxisState"), state);
    }

    bool readState(int32_t axis, uint16_t& state)
    {
        return link().ReadWord(axisVariable(axis, "uAxisState"), &state);
    }

    bool safetyCircuitClosed()
    {
        uint8_t on = 0;
        link().ReadBool(kSafety, &on, 0);
        return on != 0;
    }

    // The disable / enable handshake: `axes` get disabled, their states and state errors
    // cleared, then `request` and enabled again; done when every axis of `watched` reports
    // ready. A failed access or an axis error leaves LID_OR_STOP_ERROR; the deadline leaves
    // `timeoutCode` (with `timeoutSubCode` unless kNoSubCode).
    void axisHandshake(std::initializer_list<int32_t> axes, uint16_t request,
        std::initializer_list<int32_t> watched, bool yield, int32_t timeoutCode,
        int32_t timeoutSubCode)
    {
        if (errorLatched())
            return;
        setErrorCode(PROBER_LID_OR_STOP_ERROR);
        CTwincatInterface& plc = link();
        for (int32_t a : axes)
            if (!plc.WriteBool(axisVariable(a, "bEnable"), 0) || !writeState(a, axis_state::kIdle)
                || !plc.WriteWord(axisVariable(a, "uAxisStateError"), 0))
                return;
        sleepMilliseconds(10);
        for (int32_t a : axes)
            if (!writeState(a, request) || !plc.WriteBool(axisVariable(a, "bEnable"), 1))
                return;
        const Deadline deadline(library().deadlines.handshake);
        for (;;) {
            bool ready = true;
            for (int32_t a : watched) {
                uint16_t state = 0;
                if (!readState(a, state) || state == axis_state::kError)
                    return;
                ready = ready && state == axis_state::kReady;
            }
            if (ready) {
                setErrorCode(0);
                return;
            }
            if (deadline.passed()) {
                setErrorCode(timeoutCode);
                if (timeoutSubCode != kNoSubCode)
                    library().error.SubCode = timeoutSubCode;
                return;
            }
            if (yield)
                waitStep();
        }
    }

    void writeSpeedSet(SpeedSet set)
    {
        LibraryState& lib = library();
        for (const SpeedWrite& w : speedSetWrites(set, lib.speeds))
            lib.link.WriteDouble(w.variable, w.value);
    }

    void abortXY()
    {
        writeState(kAxisX, axis_state::kAbort);
        writeState(kAxisY, axis_state::kAbort);
        sleepMilliseconds(20);
    }

    // Steps common to both XY moves, from the PLC targets on: command the axes that are not
    // there yet, wait for both, acknowledge and refresh the cache. An axis error gets one reset,
    // then `retry` runs the move again.
    void xyMoveToPlcTarget(double tx, double ty, const std::function<void()>& retry)
    {
        LibraryState& lib = library();
        CTwincatInterface& plc = lib.link;
        // Where the axes stand, compared in millimetres.
        const bool moveX = tx != lib.cachedX;
        const bool moveY = ty != lib.cachedY;
        if (!moveX && !moveY)
            return;
        if (!lib.xyVelocitiesWritten) {
            if (!plc.WriteDouble("xAxisX.fVelocityMoveTo", lib.speeds.VelocityX)
                || !plc.WriteDouble("xAxisY.fVelocityMoveTo", lib.speeds.VelocityY)) {
                setErrorCode(PROBER_XYMOVE_ERROR);
                return;
            }
            lib.xyVelocitiesWritten = true;
        }
        setErrorCode(PROBER_XYMOVE_ERROR);
        auto start = [&plc](int32_t axis, double target) {
            return plc.WriteDouble(axisVariable(axis, "fPositionMoveTo"), target)
                && plc.WriteBool(axisVariable(axis, "bStartMoveTo"), 1);
        };
        if ((moveX && !start(kAxisX, tx)) || (moveY && !start(kAxisY, ty))) {
            abortXY();
            return;
        }
        const Deadline deadline(lib.deadlines.xyMove);
        for (;;) {
            uint16_t xs = 0, ys = 0;
            if (!readState(kAxisX, xs) || !readState(kAxisY, ys))
                break;
            if (xs == axis_state::kError || ys == axis_state::kError) {
                const bool isX = xs == axis_state::kError;
                bool& tried = isX ? lib.resetTried.x : lib.resetTried.y;
                if (!safetyCircuitClosed()) {
                    setErrorCode(PROBER_LID_OR_STOP_ERROR);
                    break;
                }
                if (tried) {
                    setError(PROBER_LIMIT_ERROR, isX ? kAxisX : kAxisY);
                    break;
                }
                tried = true;
                setErrorCode(0);
                axisReset(isX ? kAxisX : kAxisY);
                setErrorCode(0);
                retry();
                tried = false;
                return;
            }
            const bool doneX = !moveX || xs == axis_state::kFinished;
            const bool doneY = !moveY || ys == axis_state::kFinished;
            if (doneX && doneY) {
                if (moveX) {
                    if (!writeState(kAxisX, axis_state::kReady))
                        break;
                    refreshCachedPosition(kAxisX);
                }
                if (moveY) {
                    if (!writeState(kAxisY, axis_state::kReady))
                        break;
                    refreshCachedPosition(kAxisY);
                }
                setErrorCode(0);
                return;
            }
            if (deadline.passed())
                break;
            waitStep();
        }
        abortXY();
    }

    // How a Z move worker runs: its velocity, whether it watches the needle on the way down, the
    // text of its limit box and its reset-already-tried flag.
    struct ZMoveKind {
        double velocity;
        bool watchNeedle;
        const char* limitText;
        bool& resetTried;
    };

    void zMoveWorker(int32_t z, const ZMoveKind& kind)
    {
        LibraryState& lib = library();
        CTwincatInterface& plc = lib.link;
        const bool started = plc.WriteDouble("xAxisZ.fPositionMoveTo", zStepsToPlc(z))
            && plc.WriteDouble("xAxisZ.fVelocityMoveTo", kind.velocity)
            && plc.WriteBool("xAxisZ.bStartMoveTo", 1);
        if (started) {
            const bool down = z >= lib.cachedZ;
            const Deadline deadline(lib.deadlines.zMove);
            for (;;) {
                uint16_t state = 0;
                if (!readState(kAxisZ, state))
                    break;
                if (state == axis_state::kError) {
                    const bool safety = safetyCircuitClosed();
                    if (safety && !kind.resetTried) {
                        kind.resetTried = true;
                        setErrorCode(0);
                        sleepMilliseconds(10);
                        axisReset(kAxisZ);
                        sleepMilliseconds(100);
                        setErrorCode(0);
                        zMove(z);
                        kind.resetTried = false;
                        return;
                    }
                    if (safety) {
                        setErrorCode(PROBER_LIMIT_ERROR);
                        showMessage(
                            kind.limitText, MsgButtons::OK, MsgIcon::Critical, "Kinetrax.dll");
                        lib.error.SubCode = kAxisZ;
                    } else {
                        setErrorCode(PROBER_LID_OR_STOP_ERROR);
                    }
                    break;
                }
                if (state == axis_state::kFinished) {
                    if (!writeState(kAxisZ, axis_state::kReady))
                        break;
                    lib.cachedZ = z;
                    return;
                }
                if (down && kind.watchNeedle) {
                    uint8_t downOutput = 0, upSensor = 0;
                    if (!plc.ReadBool(kNeedleDownOutput, &downOutput, 0)
                        || !plc.ReadBool(kNeedleUpSensor, &upSensor, 0))
                        break;
                    if (downOutput != 0 && upSensor != 0) {
                        setError(PROBER_ZTOUCH_ERROR, 1);
                        break;
                    }
                }
                if (deadline.passed())
                    break;
                waitStep();
            }
            writeState(kAxisZ, axis_state::kAbort);
            sleepMilliseconds(20);
            if (lib.slowFlag != 0)
                plc.WriteDouble("xAxisZ.fVelocityMoveTo", lib.speeds.VelocityZ);
        }
        if (lib.error.Code == 0)
            setError(PROBER_MOVEAXIS_TIMEOUT_ERROR, kAxisZ);
    }

    bool finiteTarget(double x, double y)
    {
        return std::isfinite(x) && std::isfinite(y);
    }

} // namespace

double zStepsToPlc(int32_t z)
{
    return -(double(z) + 60) * kMmPerStep;
}

void sleepMilliseconds(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void needleMove(bool down, int32_t subCode)
{
    if (errorLatched())
        return;
    setError(PROBER_PROBE_ERROR, subCode);
    CTwincatInterface& plc = link();
    const bool written = down
        ? plc.WriteBool(kNeedleUpOutput, 0) && plc.WriteBool(kNeedleDownOutput, 1)
        : plc.WriteBool(kNeedleDownOutput, 0) && plc.WriteBool(kNeedleUpOutput, 1);
    if (!written)
        return;
    const Deadline deadline(library().deadlines.needle);
    for (;;) {
        uint8_t safety = 0, up = 0;
        if (!plc.ReadBool(kSafety, &safety, 0) || !plc.ReadBool(kNeedleUpSensor, &up, 0))
            return;
        if (safety == 0) {
            setErrorCode(PROBER_LID_OR_STOP_ERROR);
            return;
        }
        if (down ? up == 0 : up != 0) {
            setErrorCode(0);
            return;
        }
        if (deadline.passed())
            return;
        waitStep();
    }
}

void gateTouch(bool on)
{
    if (errorLatched())
        return;
    setErrorCode(PROBER_ZTOUCH_PROBE_ERROR);
    CTwincatInterface& plc = link();
    if (!plc.WriteBool(kGateTouch, on ? 1 : 0))
        return;
    sleepMilliseconds(1);
    uint8_t value = 0;
    if (plc.ReadBool(kGateTouch, &value, 0) && value == (on ? 1 : 0))
        setErrorCode(0);
}

void axisReset(int32_t axis)
{
    using namespace axis_state;
    switch (axis) {
    case kAxisX:
    case kAxisY:
        axisHandshake({ axis }, kResetRequest, { kAxisX, kAxisY }, true,
            PROBER_HOMEXY_TIMEOUT_ERROR, kNoSubCode);
        break;
    case kAxisZ:
        axisHandshake(
            { kAxisZ }, kResetRequest, { kAxisZ }, true, PROBER_HOMEZ_TIMEOUT_ERROR, kAxisZ);
        break;
    case kAxisRotate:
        axisHandshake({ kAxisRotate }, kResetRequest, { kAxisRotate }, false,
            PROBER_MOVEAXIS_TIMEOUT_ERROR, kNoSubCode);
        break;
    default:
        break;
    }
}

void homeXY()
{
    axisHandshake({ kAxisX, kAxisY }, axis_state::kHomingRequest, { kAxisX, kAxisY }, true,
        PROBER_HOMEXY_TIMEOUT_ERROR, kNoSubCode);
}

int32_t singleAxisPosition(int32_t axis)
{
    const LibraryState& lib = library();
    switch (axis) {
    case kAxisX:
        return truncToInt32(lib.cachedX + lib.adjustmentOffset.X + kIntegerOriginX);
    case kAxisY:
        return truncToInt32(lib.cachedY + lib.adjustmentOffset.Y + kIntegerOriginY);
    default:
        return cachedPosition(axis);
    }
}

void singleAxisMove(int32_t position, int32_t axis)
{
    if (errorLatched())
        return;
    if (axis == kAxisZ) {
        sleepMilliseconds(10);
        zMove(position);
        return;
    }
    if (axis != kAxisX && axis != kAxisY) {
        setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
        return;
    }
    LibraryState& lib = library();
    CTwincatInterface& plc = lib.link;
    const bool isX = axis == kAxisX;
    const double origin
        = isX ? lib.adjustmentOffset.X + kIntegerOriginX : lib.adjustmentOffset.Y + kIntegerOriginY;
    sleepMilliseconds(10);
    bool finished = false;
    if (plc.WriteDouble(axisVariable(axis, "fPositionMoveTo"), position - origin)
        && plc.WriteDouble(axisVariable(axis, "fVelocityMoveTo"),
            isX ? lib.speeds.VelocityX : lib.speeds.VelocityY)
        && plc.WriteBool(axisVariable(axis, "bStartMoveTo"), 1)) {
        const Deadline deadline(lib.deadlines.singleAxisMove);
        for (;;) {
            uint16_t state = 0;
            if (!readState(axis, state))
                break;
            if (state == axis_state::kFinished) {
                writeState(axis, axis_state::kReady);
                refreshCachedPosition(axis);
                finished = true;
                break;
            }
            if (state == axis_state::kError) {
                safetyCircuitClosed(); // read for the PLC's sake; the move is aborted either way
                break;
            }
            if (deadline.passed())
                break;
            waitStep();
        }
        if (!finished) {
            writeState(axis, axis_state::kAbort);
            sleepMilliseconds(20);
        }
    }
    if (!finished && lib.error.Code == 0)
        setError(PROBER_MOVEAXIS_TIMEOUT_ERROR, axis);
}

namespace
{
    // The latch and the axis check of the single-axis exports.
    bool singleAxisMayMove(int32_t axis)
    {
        if (errorLatched())
            return false;
        if (axis > kAxisZ || axis < 0) {
            setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
            return false;
        }
        return true;
    }
} // namespace

void moveAbsolute(int32_t position, int32_t axis)
{
    if (singleAxisMayMove(axis) && position != singleAxisPosition(axis))
        singleAxisMove(position, axis);
}

void moveRelative(int32_t distance, int32_t axis)
{
    if (singleAxisMayMove(axis) && distance != 0)
        singleAxisMove(truncToInt32(double(distance) + singleAxisPosition(axis)), axis);
}

void zMove(int32_t z)
{
    LibraryState& lib = library();
    zMoveWorker(
        z, ZMoveKind { lib.speeds.VelocityZ, true, "LIMIT_ERROR: MoveZ", lib.resetTried.z });
}

void rfZMove(int32_t z, const char* limitText)
{
    LibraryState& lib = library();
    const double velocity
        = lib.slowFlag != 0 ? lib.speeds.SlowMotionVelocity : lib.speeds.VelocityZ;
    zMoveWorker(z, ZMoveKind { velocity, false, limitText, lib.resetTried.rf });
}

void xyMoveDouble(double x, double y, bool mapping, bool probeOffset, bool parkWanted)
{
    if (errorLatched())
        return;
    LibraryState& lib = library();
    bool corrected = true;
    if (mapping)
        corrected
            = applyFiducialCorrection(lib.fiducial, lib.mapping.OriginX, lib.mapping.OriginY, x, y);
    if (probeOffset) {
        x -= lib.probeOffset.X;
        y -= lib.probeOffset.Y;
    }
    if (!corrected || !finiteTarget(x, y)) {
        setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
        return;
    }
    writeSpeedSet(chooseSpeedSet(lib.slowFlag != 0, parkWanted, lib.testSpeedSelector));
    xyMoveToPlcTarget(x, y, [x, y] { xyMoveDouble(x, y, false, false, true); });
}

void xyMoveInteger(int32_t x, int32_t y, bool mapping, bool probeOffset, bool parkWanted)
{
    if (errorLatched())
        return;
    LibraryState& lib = library();
    if (mapping)
        rotationMapping(lib.mapping, x, y);
    if (probeOffset) {
        x = truncToInt32(x - lib.probeOffset.X);
        y = truncToInt32(y - lib.probeOffset.Y);
    }
    const double tx = x - (lib.adjustmentOffset.X + kIntegerOriginX);
    const double ty = y - (lib.adjustmentOffset.Y + kIntegerOriginY);
    if (!finiteTarget(tx, ty)) {
        setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
        return;
    }
    writeSpeedSet(chooseSpeedSet(lib.slowFlag != 0, parkWanted, lib.testSpeedSelector));
    xyMoveToPlcTarget(tx, ty, [x, y] { xyMoveInteger(x, y, false, false, true); });
}

int32_t rotate(int32_t angle)
{
    LibraryState& lib = library();
    CTwincatInterface& plc = lib.link;
    uint8_t interlock = 0, contact = 0, needleUp = 0;
    plc.ReadBool(".bProberNadelEingang4", &interlock, 0);
    plc.ReadBool(".bProberNadelEingang2", &contact, 0);
    plc.ReadBool(kNeedleUpSensor, &needleUp, 0);
    plc.WriteDouble("xAxisRotate.fVelocityMoveTo", lib.speeds.VelocityRotate);
    plc.WriteDouble("xAxisRotate.fAccelerationMoveTo", lib.speeds.AccelerationRotate);
    if (interlock != 0 || contact != 0 || needleUp == 0)
        return 0;
    if (!plc.WriteDouble("xAxisRotate.fPositionMoveTo", double(angle))
        || !plc.WriteBool("xAxisRotate.bStartMoveTo", 1))
        return 1;
    // The rotary axis is polled back to back.
    const Deadline deadline(lib.deadlines.rotate);
    for (;;) {
        uint16_t state = 0;
        if (!readState(kAxisRotate, state))
            return 1;
        if (state == axis_state::kFinished) {
            writeState(kAxisRotate, axis_state::kReady);
            return 1;
        }
        if (state == axis_state::kError) {
            if (!safetyCircuitClosed()) {
                setErrorCode(PROBER_LID_OR_STOP_ERROR);
            } else if (lib.resetTried.rotate) {
                setError(PROBER_LIMIT_ERROR, 2); // reported under the Z axis
            } else {
                lib.resetTried.rotate = true;
                setErrorCode(0);
                sleepMilliseconds(10);
                axisReset(kAxisRotate);
                sleepMilliseconds(100);
                setErrorCode(0);
                rotate(angle);
                lib.resetTried.rotate = false;
            }
            return 1;
        }
        if (deadline.passed())
            return 1;
    }
}

void writeTestSpeedSet()
{
    writeSpeedSet(SpeedSet::Test);
}

} // namespace ktv::motion
