// How long the motion library waits for the PLC, by wall clock: every polling loop of a move, a
// handshake or the needle ends when its deadline has passed, however fast or slow the link is.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ktv::motion
{

// The moves' values are margins: a move may take its travel time (moveBudget) plus its margin.
struct MotionDeadlines {
    std::chrono::milliseconds xyMove { 30000 };
    std::chrono::milliseconds singleAxisMove { 60000 };
    std::chrono::milliseconds zMove { 10000 };
    std::chrono::milliseconds handshake { 60000 }; // homing and axis resets
    std::chrono::milliseconds needle { 1000 };
    std::chrono::milliseconds rotate { 10000 };
    // How much of a move's travel time it may take: half of it again to spare. (A machine whose
    // clock runs faster, such as the simulator at a time scale, needs less.)
    double travelTimeFactor = 1.5;
};

// How long a move may take: its travel time over `distance` (millimetres) at `velocity` (mm/s),
// speeding up and slowing down at `acceleration` (mm/s², none known: 0), times `factor`, plus
// `margin`. A distance or velocity that gives no time leaves the margin.
inline std::chrono::milliseconds moveBudget(double distance, double velocity, double acceleration,
    double factor, std::chrono::milliseconds margin)
{
    if (!(distance > 0) || !(velocity > 0) || !std::isfinite(distance) || !std::isfinite(velocity))
        return margin;
    double seconds = distance / velocity;
    if (acceleration > 0 && std::isfinite(acceleration))
        seconds += velocity / acceleration; // the time lost speeding up and slowing down
    seconds *= factor;
    // More than a day is no bound at all.
    seconds = std::min(seconds, 86400.0);
    return margin + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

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
