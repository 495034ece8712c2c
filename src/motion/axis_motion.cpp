/*
 * Drives the prober's X, Y, Z and rotary axes, its needle outputs and its gate touch through the
 * PLC link held in the shared library state. Most operations return at once while an error is
 * latched. Otherwise they preset a pessimistic error code, write PLC variables, wait on axis
 * states with waitForAxes or waitUntil, and clear the code to 0 only on success, so an early
 * return leaves the preset code. XY and Z moves run through runWithResetRetry, which allows one
 * reset and retry after an axis error; a failed move aborts the axis and refreshes the cached
 * position from where it stopped. Move deadlines come from moveBudget, which uses distance,
 * velocity and the configured factors.
 */
#include "motion/axis_motion.h"

#include "motion/library_state.h"
#include "motion/motion_wait.h"
#include "motion/position_cache.h"
#include "platform/compat/operator_messages.h"

#include <algorithm>
#include <cmath>

namespace ktv::motion
{

namespace
{

    // Marks that a handshake timeout sets no subcode.
    constexpr int kNoSubCode = -1;

    CTwincatInterface& link()
    {
        return library().link;
    }

    // The disable / enable handshake: `axes` get disabled, their states and state errors
    // cleared, then `request` and enabled again; done when every axis of `watched` reports
    // ready. A failed access or an axis error leaves LID_OR_STOP_ERROR; the deadline leaves
    // `timeoutCode` (with `timeoutSubCode` unless kNoSubCode).
    void axisHandshake(std::initializer_list<int32_t> axes, uint16_t request,
        std::initializer_list<WatchedAxis> watched, Yield yield, int32_t timeoutCode,
        int32_t timeoutSubCode)
    {
        // While an error is latched, the handshake does nothing and the earlier error stays.
        if (errorLatched())
            return;
        // From here on, any return before the wait leaves LID_OR_STOP_ERROR.
        setErrorCode(PROBER_LID_OR_STOP_ERROR);
        CTwincatInterface& plc = link();
        // Every listed axis is disabled and cleared before any of them gets the request; a failed
        // write stops the handshake with the preset code.
        for (int32_t a : axes)
            if (!plc.WriteBool(ads::axisVariable(a, AxisMember::Enable), 0)
                || !writeAxisState(a, axis_state::kIdle)
                || !plc.WriteWord(ads::axisVariable(a, AxisMember::StateError), 0))
                return;
        sleepMilliseconds(10);
        for (int32_t a : axes)
            if (!writeAxisState(a, request)
                || !plc.WriteBool(ads::axisVariable(a, AxisMember::Enable), 1))
                return;
        // The watched set can be wider than the axes handled: resetting X alone still waits for
        // both X and Y to report ready.
        const WaitOutcome outcome = waitForAxes(
            watched, axis_state::kReady, Deadline(library().deadlines.handshake), yield);
        if (outcome.finished()) {
            setErrorCode(0);
        } else if (outcome.result == WaitResult::TimedOut) {
            setErrorCode(timeoutCode);
            if (timeoutSubCode != kNoSubCode)
                library().error.SubCode = timeoutSubCode;
        }
    }

    // Writes the speed set; the results are not looked at, but a link that failed ends the move
    // with TIMEOUT_ERROR (false).
    bool writeSpeedSet(SpeedSet set)
    {
        LibraryState& lib = library();
        // The results of the single writes are ignored; the link is checked once after all of
        // them. xyMotion is recorded even when that check fails.
        for (const SpeedWrite& w : speedSetWrites(set, lib.speeds))
            lib.link.WriteDouble(w.variable, w.value);
        lib.xyMotion = speedSetMotion(set, lib.speeds);
        if (lib.link.LinkFailedInSequence()) {
            setErrorCode(PROBER_TIMEOUT_ERROR);
            return false;
        }
        return true;
    }

    // Stops both axes and reads where they stopped.
    void abortXY()
    {
        writeAxisState(kAxisX, axis_state::kAbort);
        writeAxisState(kAxisY, axis_state::kAbort);
        // The 20 ms pause comes between the abort and reading where the axes stopped.
        sleepMilliseconds(20);
        refreshAfterAbort(kAxisX);
        refreshAfterAbort(kAxisY);
    }

    // One run of an XY move from the PLC targets on: command the axes that are not there yet,
    // wait for both, acknowledge and refresh the cache. Failures other than an axis error abort
    // both axes here; an axis error is left to the caller's reset and retry.
    WaitOutcome xyMoveRun(double tx, double ty)
    {
        LibraryState& lib = library();
        CTwincatInterface& plc = lib.link;
        // Where the axes stand, compared in millimetres.
        const bool moveX = !cacheKnown(kAxisX) || tx != lib.cachedX;
        const bool moveY = !cacheKnown(kAxisY) || ty != lib.cachedY;
        if (!moveX && !moveY)
            return {};
        // The XY velocities are written only while xyVelocitiesWritten is false; once this
        // function sets it, they are not written here again.
        if (!lib.xyVelocitiesWritten) {
            if (!plc.WriteDouble(
                    ads::axisVariable(kAxisX, AxisMember::VelocityMoveTo), lib.speeds.VelocityX)
                || !plc.WriteDouble(
                    ads::axisVariable(kAxisY, AxisMember::VelocityMoveTo), lib.speeds.VelocityY)) {
                setErrorCode(PROBER_XYMOVE_ERROR);
                return { WaitResult::LinkFailed };
            }
            lib.xyVelocitiesWritten = true;
        }
        // XYMOVE_ERROR stays set unless the move finishes and is acknowledged.
        setErrorCode(PROBER_XYMOVE_ERROR);
        auto start = [&plc](int32_t axis, double target) {
            return plc.WriteDouble(ads::axisVariable(axis, AxisMember::PositionMoveTo), target)
                && plc.WriteBool(ads::axisVariable(axis, AxisMember::StartMoveTo), 1);
        };
        // Short-circuiting means that if X fails to start, Y is never started; both are aborted
        // either way.
        if ((moveX && !start(kAxisX, tx)) || (moveY && !start(kAxisY, ty))) {
            abortXY();
            return { WaitResult::LinkFailed };
        }
        // The deadline is budgeted from the longer of the two distances: X 10 mm and Y 4 mm give
        // 10.
        const double distance = std::max(
            moveX ? std::abs(tx - lib.cachedX) : 0.0, moveY ? std::abs(ty - lib.cachedY) : 0.0);
        const Deadline deadline(moveBudget(distance, lib.xyMotion.velocity,
            lib.xyMotion.acceleration, lib.deadlines.travelTimeFactor, lib.deadlines.xyMove));
        const WaitOutcome outcome = waitForAxes({ { kAxisX, moveX }, { kAxisY, moveY } },
            axis_state::kFinished, deadline, Yield::WaitStep);
        // An axis error returns without an abort, so the caller can reset the axis and retry.
        if (outcome.result == WaitResult::AxisError)
            return outcome;
        if (outcome.finished()) {
            // Each moved axis is acknowledged with kReady and then re-read into the cache. The
            // immediately invoked lambdas put the refresh inside the && chain, so an axis whose
            // acknowledgement fails is not refreshed and the axis after it is not acknowledged.
            const bool acknowledged = (!moveX
                                          || (writeAxisState(kAxisX, axis_state::kReady) &&
                                              [] {
                                                  refreshCachedPosition(kAxisX);
                                                  return true;
                                              }()))
                && (!moveY || (writeAxisState(kAxisY, axis_state::kReady) && [] {
                       refreshCachedPosition(kAxisY);
                       return true;
                   }()));
            if (acknowledged) {
                setErrorCode(0);
                return outcome;
            }
        }
        // A failed acknowledgement or any other wait result aborts both axes.
        abortXY();
        return { WaitResult::LinkFailed };
    }

    // The XY move to PLC targets with one reset and retry per axis after an axis error; the
    // retry uses the park speed set.
    void xyMoveWithRetry(double tx, double ty)
    {
        LibraryState& lib = library();
        const WaitOutcome outcome = runWithResetRetry(
            [&](int run) {
                // The first run uses the speed set the caller already wrote; a retry writes the
                // park speed set first and gives up as LinkFailed if that write fails.
                if (run > 0
                    && !writeSpeedSet(
                        chooseSpeedSet(lib.slowFlag != 0, true, lib.testSpeedSelector)))
                    return WaitOutcome { WaitResult::LinkFailed };
                return xyMoveRun(tx, ty);
            },
            ResetRetry { [&lib](int32_t axis, int) -> bool& {
                            return axis == kAxisX ? lib.resetTried.x : lib.resetTried.y;
                        },
                false, {} });
        // An axis error that remains after the retry aborts both axes.
        if (outcome.result == WaitResult::AxisError)
            abortXY();
    }

    // How a Z move worker runs: its velocity, whether it watches the needle on the way down and
    // the text of its limit box.
    struct ZMoveKind {
        double velocity;
        bool watchNeedle;
        const char* limitText;
    };

    // One run of a Z move: start, wait, acknowledge. `started` tells whether the axis was
    // commanded at all.
    WaitOutcome zMoveRun(int32_t z, const ZMoveKind& kind, bool& started)
    {
        LibraryState& lib = library();
        CTwincatInterface& plc = lib.link;
        started
            = plc.WriteDouble(ads::axisVariable(kAxisZ, AxisMember::PositionMoveTo), zStepsToPlc(z))
            && plc.WriteDouble(ads::axisVariable(kAxisZ, AxisMember::VelocityMoveTo), kind.velocity)
            && plc.WriteBool(ads::axisVariable(kAxisZ, AxisMember::StartMoveTo), 1);
        if (!started)
            return { WaitResult::LinkFailed };
        // Moving toward a larger or equal step count counts as down; zStepsToPlc negates, so this
        // is a lower PLC position.
        const bool down = z >= lib.cachedZ;
        const double distance = std::abs(zStepsToPlc(z) - zStepsToPlc(lib.cachedZ));
        auto needleCheck = [&plc]() {
            uint8_t downOutput = 0, upSensor = 0;
            if (!plc.ReadBool(var::kNeedleDownOutput, &downOutput, 0)
                || !plc.ReadBool(var::kNeedleUpSensor, &upSensor, 0))
                return Poll::LinkFailed;
            // Down output on while the up sensor still reads set ends the wait with ZTOUCH_ERROR,
            // subcode 1.
            if (downOutput != 0 && upSensor != 0) {
                setError(PROBER_ZTOUCH_ERROR, 1);
                return Poll::Stopped;
            }
            return Poll::Waiting;
        };
        WaitOutcome outcome = waitForAxes({ { kAxisZ } }, axis_state::kFinished,
            Deadline(moveBudget(
                distance, kind.velocity, 0, lib.deadlines.travelTimeFactor, lib.deadlines.zMove)),
            Yield::WaitStep,
            down && kind.watchNeedle ? std::function<Poll()>(needleCheck)
                                     : std::function<Poll()>());
        if (outcome.finished()) {
            if (writeAxisState(kAxisZ, axis_state::kReady)) {
                // The cached Z is set to the target only after the acknowledgement succeeds.
                lib.cachedZ = z;
                lib.cacheKnown[kAxisZ] = true;
                return outcome;
            }
            outcome.result = WaitResult::LinkFailed;
        }
        return outcome;
    }

    // The Z move worker of `kind`; after an axis error the axis is reset and the ordinary Z
    // worker runs the move again.
    void zMoveWorker(int32_t z, const ZMoveKind& kind, bool& firstTried)
    {
        LibraryState& lib = library();
        CTwincatInterface& plc = lib.link;
        const ZMoveKind ordinary { lib.speeds.VelocityZ, true, "LIMIT_ERROR: MoveZ" };
        bool started = false;
        // The first run uses the given kind and its own reset flag; a retry uses the ordinary Z
        // kind and lib.resetTried.z. The limit handler shows the text of whichever kind ran and
        // reports subcode Z.
        const WaitOutcome outcome = runWithResetRetry(
            [&](int run) { return zMoveRun(z, run == 0 ? kind : ordinary, started); },
            ResetRetry {
                [&](int32_t, int run) -> bool& { return run == 0 ? firstTried : lib.resetTried.z; },
                true,
                [&](int32_t, int run) {
                    setErrorCode(PROBER_LIMIT_ERROR);
                    showMessage(run == 0 ? kind.limitText : ordinary.limitText, MsgButtons::OK,
                        MsgIcon::Critical, "Kinetrax.dll");
                    lib.error.SubCode = kAxisZ;
                } });
        if (outcome.finished())
            return;
        // Only an axis that was commanded is aborted. In slow mode the ordinary Z velocity is
        // written back to the PLC afterwards.
        if (started) {
            writeAxisState(kAxisZ, axis_state::kAbort);
            sleepMilliseconds(20);
            refreshAfterAbort(kAxisZ);
            if (lib.slowFlag != 0)
                plc.WriteDouble(
                    ads::axisVariable(kAxisZ, AxisMember::VelocityMoveTo), lib.speeds.VelocityZ);
        }
        // An error set along the way is kept; otherwise the failure becomes a timeout with subcode
        // Z.
        if (lib.error.Code == 0)
            setError(PROBER_MOVEAXIS_TIMEOUT_ERROR, kAxisZ);
    }

    bool finiteTarget(double x, double y)
    {
        return std::isfinite(x) && std::isfinite(y);
    }

} // namespace

bool readAxisState(int32_t axis, uint16_t& state)
{
    return link().ReadWord(ads::axisVariable(axis, AxisMember::State), &state);
}

bool writeAxisState(int32_t axis, uint16_t state)
{
    return link().WriteWord(ads::axisVariable(axis, AxisMember::State), state);
}

bool safetyCircuitClosed()
{
    uint8_t on = 0;
    // The read result is ignored, so a failed read leaves 0 and reports the circuit as open.
    link().ReadBool(var::kSafetyCircuit, &on, 0);
    return on != 0;
}

double zStepsToPlc(int32_t z)
{
    // Example: z = -60 gives 0, and z = 100 gives -160 x kMmPerStep.
    return -(double(z) + 60) * kMmPerStep;
}

void sleepMilliseconds(int ms)
{
    pauseFor(std::chrono::milliseconds(ms));
}

void needleMove(bool down, int32_t subCode)
{
    if (errorLatched())
        return;
    // PROBE_ERROR with the subcode stays set unless the sensor confirms the move.
    setError(PROBER_PROBE_ERROR, subCode);
    CTwincatInterface& plc = link();
    // The opposite output is cleared before the requested one is set.
    const bool written = down
        ? plc.WriteBool(var::kNeedleUpOutput, 0) && plc.WriteBool(var::kNeedleDownOutput, 1)
        : plc.WriteBool(var::kNeedleDownOutput, 0) && plc.WriteBool(var::kNeedleUpOutput, 1);
    if (!written)
        return;
    waitUntil(Deadline(library().deadlines.needle), Yield::WaitStep, [&plc, down] {
        uint8_t safety = 0, up = 0;
        if (!plc.ReadBool(var::kSafetyCircuit, &safety, 0)
            || !plc.ReadBool(var::kNeedleUpSensor, &up, 0))
            return Poll::LinkFailed;
        // An open safety circuit ends the wait with LID_OR_STOP_ERROR.
        if (safety == 0) {
            setErrorCode(PROBER_LID_OR_STOP_ERROR);
            return Poll::Stopped;
        }
        // Down is confirmed when the up sensor reads 0, and up when it reads non-zero.
        if (down ? up == 0 : up != 0) {
            setErrorCode(0);
            return Poll::Done;
        }
        return Poll::Waiting;
    });
}

void gateTouch(bool on)
{
    if (errorLatched())
        return;
    setErrorCode(PROBER_ZTOUCH_PROBE_ERROR);
    CTwincatInterface& plc = link();
    if (!plc.WriteBool(var::kGateTouch, on ? 1 : 0))
        return;
    sleepMilliseconds(1);
    uint8_t value = 0;
    // Success needs a read-back equal to the value written, 1 ms after the write.
    if (plc.ReadBool(var::kGateTouch, &value, 0) && value == (on ? 1 : 0))
        setErrorCode(0);
}

void gateTouchOff()
{
    if (!errorLatched()) {
        gateTouch(false);
        return;
    }
    // Under a latched error the gate is still switched off, without touching the error code.
    link().WriteBool(var::kGateTouch, 0);
}

void axisReset(int32_t axis)
{
    using namespace axis_state;
    // Resetting X or Y resets only that axis but waits for both. Z sets subcode Z on timeout, the
    // rotary axis is polled back to back, and any other axis number does nothing.
    switch (axis) {
    case kAxisX:
    case kAxisY:
        axisHandshake({ axis }, kResetRequest, { { kAxisX }, { kAxisY } }, Yield::WaitStep,
            PROBER_HOMEXY_TIMEOUT_ERROR, kNoSubCode);
        break;
    case kAxisZ:
        axisHandshake({ kAxisZ }, kResetRequest, { { kAxisZ } }, Yield::WaitStep,
            PROBER_HOMEZ_TIMEOUT_ERROR, kAxisZ);
        break;
    case kAxisRotate:
        axisHandshake({ kAxisRotate }, kResetRequest, { { kAxisRotate } }, Yield::BackToBack,
            PROBER_MOVEAXIS_TIMEOUT_ERROR, kNoSubCode);
        break;
    default:
        break;
    }
}

void homeXY()
{
    axisHandshake({ kAxisX, kAxisY }, axis_state::kHomingRequest, { { kAxisX }, { kAxisY } },
        Yield::WaitStep, PROBER_HOMEXY_TIMEOUT_ERROR, kNoSubCode);
}

int32_t singleAxisPosition(int32_t axis)
{
    const LibraryState& lib = library();
    switch (axis) {
    case kAxisX:
        // The integer position is the cached millimetre value plus the adjustment offset and the
        // origin, truncated.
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
    // Z moves go through zMove after a 10 ms pause, with its reset and retry.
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
    // The PLC target is the position less the origin: position 5000 with origin 4000 gives 1000.
    if (plc.WriteDouble(ads::axisVariable(axis, AxisMember::PositionMoveTo), position - origin)
        && plc.WriteDouble(ads::axisVariable(axis, AxisMember::VelocityMoveTo),
            isX ? lib.speeds.VelocityX : lib.speeds.VelocityY)
        && plc.WriteBool(ads::axisVariable(axis, AxisMember::StartMoveTo), 1)) {
        const double from = isX ? lib.cachedX : lib.cachedY;
        // The budget uses the distance from the cached position, at the axis velocity and with no
        // acceleration term.
        const Deadline deadline(moveBudget(std::abs(position - origin - from),
            isX ? lib.speeds.VelocityX : lib.speeds.VelocityY, 0, lib.deadlines.travelTimeFactor,
            lib.deadlines.singleAxisMove));
        const WaitOutcome outcome
            = waitForAxes({ { axis } }, axis_state::kFinished, deadline, Yield::WaitStep);
        if (outcome.finished()) {
            writeAxisState(axis, axis_state::kReady);
            refreshCachedPosition(axis);
            finished = true;
        } else {
            if (outcome.result == WaitResult::AxisError)
                safetyCircuitClosed(); // read for the PLC's sake; the move is aborted either way
            writeAxisState(axis, axis_state::kAbort);
            sleepMilliseconds(20);
            refreshAfterAbort(axis);
        }
    }
    // A failed move keeps any error already set; otherwise it becomes a timeout with the axis as
    // subcode.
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
        // Axis numbers below 0 or above kAxisZ are rejected with INVALID_PARAMETER_ERROR.
        if (axis > kAxisZ || axis < 0) {
            setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
            return false;
        }
        return true;
    }
} // namespace

void moveAbsolute(int32_t position, int32_t axis)
{
    // A move to where the cache already places the axis is skipped; with an unknown cache the move
    // is always made.
    if (singleAxisMayMove(axis) && (!cacheKnown(axis) || position != singleAxisPosition(axis)))
        singleAxisMove(position, axis);
}

void moveRelative(int32_t distance, int32_t axis)
{
    // A zero distance does nothing; otherwise the target is the current integer position plus the
    // distance, truncated.
    if (singleAxisMayMove(axis) && distance != 0)
        singleAxisMove(truncToInt32(double(distance) + singleAxisPosition(axis)), axis);
}

void zMove(int32_t z)
{
    LibraryState& lib = library();
    // The ordinary Z move watches the needle and uses lib.resetTried.z for its first run.
    zMoveWorker(
        z, ZMoveKind { lib.speeds.VelocityZ, true, "LIMIT_ERROR: MoveZ" }, lib.resetTried.z);
}

void rfZMove(int32_t z, const char* limitText)
{
    LibraryState& lib = library();
    // The RF move uses the slow velocity in slow mode, does not watch the needle and has its own
    // reset flag.
    const double velocity
        = lib.slowFlag != 0 ? lib.speeds.SlowMotionVelocity : lib.speeds.VelocityZ;
    zMoveWorker(z, ZMoveKind { velocity, false, limitText }, lib.resetTried.rf);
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
    // Non-finite targets are rejected before anything is written to the PLC.
    if (!corrected || !finiteTarget(x, y)) {
        setErrorCode(PROBER_INVALID_PARAMETER_ERROR);
        return;
    }
    // The XY move starts only when the speed set was written without a link failure.
    if (writeSpeedSet(chooseSpeedSet(lib.slowFlag != 0, parkWanted, lib.testSpeedSelector)))
        xyMoveWithRetry(x, y);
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
    if (writeSpeedSet(chooseSpeedSet(lib.slowFlag != 0, parkWanted, lib.testSpeedSelector)))
        xyMoveWithRetry(tx, ty);
}

int32_t rotate(int32_t angle)
{
    LibraryState& lib = library();
    CTwincatInterface& plc = lib.link;
    bool refused = false;
    runWithResetRetry(
        [&](int run) -> WaitOutcome {
            // The read results are ignored, so a failed read leaves 0; for needleUp that means a
            // refusal.
            uint8_t interlock = 0, contact = 0, needleUp = 0;
            plc.ReadBool(var::kRotaryInterlock, &interlock, 0);
            plc.ReadBool(var::kNeedleContact, &contact, 0);
            plc.ReadBool(var::kNeedleUpSensor, &needleUp, 0);
            plc.WriteDouble(ads::axisVariable(kAxisRotate, AxisMember::VelocityMoveTo),
                lib.speeds.VelocityRotate);
            plc.WriteDouble(ads::axisVariable(kAxisRotate, AxisMember::AccelerationMoveTo),
                lib.speeds.AccelerationRotate);
            if (interlock != 0 || contact != 0 || needleUp == 0) {
                // refused is true only when the first run is refused; a refused retry sets it back
                // to false.
                refused = run == 0;
                return { WaitResult::Stopped };
            }
            if (!plc.WriteDouble(
                    ads::axisVariable(kAxisRotate, AxisMember::PositionMoveTo), double(angle))
                || !plc.WriteBool(ads::axisVariable(kAxisRotate, AxisMember::StartMoveTo), 1))
                return { WaitResult::LinkFailed };
            // The rotary axis is polled back to back.
            const WaitOutcome outcome = waitForAxes({ { kAxisRotate } }, axis_state::kFinished,
                Deadline(lib.deadlines.rotate), Yield::BackToBack);
            // The rotary axis is acknowledged only when it finished. The result of that write is
            // not checked.
            if (outcome.finished())
                writeAxisState(kAxisRotate, axis_state::kReady);
            return outcome;
        },
        ResetRetry { [&lib](int32_t, int) -> bool& { return lib.resetTried.rotate; }, true,
            [&lib](int32_t, int) { lib.error.SubCode = kAxisZ; } }); // reported under Z
    // 0 means only that the interlock check refused the first run; timeouts and link failures
    // still give 1.
    return refused ? 0 : 1;
}

void writeTestSpeedSet()
{
    // The result is dropped, but a link failure still leaves TIMEOUT_ERROR.
    writeSpeedSet(SpeedSet::Test);
}

} // namespace ktv::motion
