/*
 * Runs the library's polling loops. waitUntil alternates one poll, a deadline check and an
 * optional wait step, and waitForAxes builds its poll from axis state reads. runWithResetRetry
 * repeats a move after resetting the axis that failed, and the per-path tried flags it sets last
 * only for the length of the call.
 */
#include "motion/motion_wait.h"

#include "motion/axis_motion.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"

#include <vector>

namespace ktv::motion
{

WaitResult waitUntil(Deadline deadline, Yield yield, const std::function<Poll()>& poll)
{
    for (;;) {
        switch (poll()) {
        case Poll::Done:
            return WaitResult::Finished;
        case Poll::Stopped:
            return WaitResult::Stopped;
        case Poll::LinkFailed:
            return WaitResult::LinkFailed;
        case Poll::Waiting:
            break;
        }
        // The deadline is checked only after a poll, so at least one poll always runs;
        // Deadline::afterPolls(3) allows exactly three.
        if (deadline.passed())
            return WaitResult::TimedOut;
        if (yield == Yield::WaitStep)
            waitStep();
    }
}

WaitOutcome waitForAxes(std::span<const WatchedAxis> axes, uint16_t target, Deadline deadline,
    Yield yield, const std::function<Poll()>& check)
{
    WaitOutcome outcome;
    const WaitResult result = waitUntil(deadline, yield, [&] {
        bool reached = true;
        for (const WatchedAxis& w : axes) {
            uint16_t state = 0;
            if (!readAxisState(w.axis, state))
                return Poll::LinkFailed;
            // An error state on any watched axis ends the wait, even on one that need not reach
            // the target; a failed read stops the remaining reads of that poll.
            if (state == axis_state::kError) {
                outcome.axis = w.axis;
                return Poll::Stopped;
            }
            reached = reached && (!w.mustReach || state == target);
        }
        if (reached)
            return Poll::Done;
        return check ? check() : Poll::Waiting;
    });
    // Stopped with an axis set came from an axis error; Stopped from the caller's check keeps axis
    // -1 and stays Stopped.
    outcome.result
        = result == WaitResult::Stopped && outcome.axis >= 0 ? WaitResult::AxisError : result;
    return outcome;
}

WaitOutcome waitForAxes(std::initializer_list<WatchedAxis> axes, uint16_t target, Deadline deadline,
    Yield yield, const std::function<Poll()>& check)
{
    return waitForAxes(std::span(axes.begin(), axes.size()), target, deadline, yield, check);
}

WaitOutcome runWithResetRetry(
    const std::function<WaitOutcome(int run)>& attempt, const ResetRetry& recovery)
{
    std::vector<bool*> triedHere;
    WaitOutcome outcome;
    for (int run = 0;; ++run) {
        outcome = attempt(run);
        if (outcome.result != WaitResult::AxisError)
            break;
        if (!safetyCircuitClosed()) {
            setErrorCode(PROBER_LID_OR_STOP_ERROR);
            break;
        }
        bool& tried = recovery.triedFlag(outcome.axis, run);
        if (tried) {
            setError(PROBER_LIMIT_ERROR, outcome.axis);
            if (recovery.onLimit)
                recovery.onLimit(outcome.axis, run);
            break;
        }
        tried = true;
        triedHere.push_back(&tried);
        // The latch is cleared around the reset so that the retried run starts with no error code.
        setErrorCode(0);
        if (recovery.pauses)
            sleepMilliseconds(10);
        axisReset(outcome.axis);
        if (recovery.pauses)
            sleepMilliseconds(100);
        setErrorCode(0);
    }
    // Only flags set in this call are cleared; a flag that was already set before the call stays
    // set.
    for (bool* tried : triedHere)
        *tried = false;
    return outcome;
}

} // namespace ktv::motion
