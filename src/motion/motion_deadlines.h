// How long the motion library waits for the PLC, by wall clock: every polling loop of a move, a
// handshake or the needle ends when its deadline has passed, however fast or slow the link is.
#pragma once

#include <chrono>

namespace ktv::motion
{

struct MotionDeadlines {
    std::chrono::milliseconds xyMove { 30000 };
    std::chrono::milliseconds singleAxisMove { 60000 };
    std::chrono::milliseconds zMove { 10000 };
    std::chrono::milliseconds handshake { 60000 }; // homing and axis resets
    std::chrono::milliseconds needle { 1000 };
    std::chrono::milliseconds rotate { 10000 };
};

// The end of a wait: a time, or a number of polls (the joystick handshakes count polls).
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds budget)
        : end_(std::chrono::steady_clock::now() + budget)
    {
    }
    static Deadline afterPolls(int polls)
    {
        Deadline d(std::chrono::milliseconds(0));
        d.polls_ = polls;
        return d;
    }
    // Asked once per poll.
    bool passed()
    {
        if (polls_ >= 0)
            return ++polled_ >= polls_;
        return std::chrono::steady_clock::now() >= end_;
    }

private:
    std::chrono::steady_clock::time_point end_;
    int polls_ = -1;
    int polled_ = 0;
};

} // namespace ktv::motion
