// Waiting for the PLC. Every polling loop of the library is one of two helpers: waitUntil polls a
// condition until it holds, fails or the deadline passes; waitForAxes polls axis states until the
// axes reach a target state or one reports its error state. runWithResetRetry is the one place
// where an axis error leads to an axis reset and one more run of the move.
#pragma once

#include "motion/motion_deadlines.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

namespace ktv::motion
{

enum class WaitResult {
    Finished, // the target was reached
    AxisError, // an axis reported its error state (WaitOutcome::axis)
    LinkFailed, // a read of the PLC failed
    TimedOut, // the deadline passed
    Stopped, // the caller's own check ended the wait
};

struct WaitOutcome {
    WaitResult result = WaitResult::Finished;
    int32_t axis = -1; // the axis that reported its error
    bool finished() const { return result == WaitResult::Finished; }
};

// Between two polls: the wait step (the host's messages, 1 ms), or nothing (back to back).
enum class Yield { WaitStep, BackToBack };

// One poll of a condition.
enum class Poll { Waiting, Done, Stopped, LinkFailed };

WaitResult waitUntil(Deadline deadline, Yield yield, const std::function<Poll()>& poll);

// An axis polled by waitForAxes: its error state always ends the wait; whether it must reach the
// target for the wait to finish.
struct WatchedAxis {
    int32_t axis;
    bool mustReach = true;
};

// Polls the states of `axes` (in order) until those that must reach `target` all report it. After
// each poll that did not end the wait, `check` (when given) may end it (Stopped, LinkFailed).
WaitOutcome waitForAxes(std::span<const WatchedAxis> axes, uint16_t target, Deadline deadline,
    Yield yield, const std::function<Poll()>& check = {});
WaitOutcome waitForAxes(std::initializer_list<WatchedAxis> axes, uint16_t target, Deadline deadline,
    Yield yield, const std::function<Poll()>& check = {});

// How a move path recovers from an axis error.
struct ResetRetry {
    // The reset-already-tried flag of the path whose run `run` (0 = first) failed on `axis`.
    std::function<bool&(int32_t axis, int run)> triedFlag;
    // Sleep 10 ms before and 100 ms after the reset (the Z and rotary paths).
    bool pauses = false;
    // Called after LIMIT_ERROR was set for a second error (the Z paths show their box).
    std::function<void(int32_t axis, int run)> onLimit;
};

// Runs `attempt` (with its run number) and, while it ends in an axis error with the safety
// circuit closed and the failing path not yet reset, resets that axis and runs it again. A second
// error of a path latches LIMIT_ERROR with the axis as SubCode, an open safety circuit
// LID_OR_STOP_ERROR. The tried flags set here are cleared before returning. Returns the outcome
// of the last run.
WaitOutcome runWithResetRetry(
    const std::function<WaitOutcome(int run)>& attempt, const ResetRetry& recovery);

} // namespace ktv::motion
