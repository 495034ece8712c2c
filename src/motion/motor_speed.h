// Motor speed settings (motor.speed in the station folder): the velocities, accelerations and
// jerks handed to the PLC, the squareness constants and the park position, and the speed sets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktv::motion
{

struct MotorSpeedSettings {
    double VelocityX = 170;
    double VelocityY = 170;
    double VelocityZ = 170;
    double VelocityTestX = 170;
    double VelocityTestY = 170;
    double VelocityTestZ = 170;
    double SlowMotionVelocity = 5;
    double SlowMotionVelocityZ = 20;
    double AccelerationX = 1900;
    double AccelerationY = 1900;
    double AccelerationTestX = 1179;
    double AccelerationTestY = 1179;
    double JerkX = 19000;
    double JerkY = 19000;
    double JerkTestX = 460131;
    double JerkTestY = 460131;
    double VelocityRotate = 300;
    double AccelerationRotate = 19000;
    double MaxXCoorinate = -441.7364;
    double DeviationX = 0.9417859;
    double MaxYCoorinate = -307.6382;
    double DeviationY = 0.250042;
    double ParkPositionX = 0;
    double ParkPositionY = 300;
};

// The file's name in the station folder.
inline constexpr const char* kMotorSpeedFileName = "motor.speed";

// The text of the file written when none exists.
std::string defaultMotorSpeedText();

// Applies the lines of `text` over `settings`. A line whose key is unknown is ignored; a line
// whose value does not start with a number is skipped and reported in `skipped` (line numbers
// from 1) when given.
void applyMotorSpeedText(
    std::string_view text, MotorSpeedSettings& settings, std::vector<size_t>* skipped = nullptr);

// Reads the file at `path`; when it cannot be opened, writes the default file there (a failure
// to write is ignored) and returns the built-in values.
MotorSpeedSettings loadMotorSpeedSettings(const std::filesystem::path& path);

// The leading decimal number of `text` after white space (sign, digits, point, exponent); the
// rest is ignored. Nothing when there is no number or it is out of the range of a double.
std::optional<double> leadingDecimal(std::string_view text);

// The speed sets, one per kind of XY move.
enum class SpeedSet { Normal, Test, Slow, Park };

// One write of a speed set: the PLC variable and the value.
struct SpeedWrite {
    std::string_view variable;
    double value;
};
// The writes of `set`, in the order they go to the PLC.
std::vector<SpeedWrite> speedSetWrites(SpeedSet set, const MotorSpeedSettings& s);

// The slowest X/Y velocity and acceleration of a set (what a move's deadline is worked out from;
// an acceleration the set does not write counts as the lowest one of the settings).
struct SetMotion {
    double velocity;
    double acceleration;
};
SetMotion speedSetMotion(SpeedSet set, const MotorSpeedSettings& s);

// The set an XY move uses: slow when the last XY move asked for slow motion, else park when the
// move is a park move or the retry after an axis reset, else test when the test-speed selector is
// not 0, else normal.
SpeedSet chooseSpeedSet(bool slowFlag, bool parkWanted, double testSpeedSelector);

} // namespace ktv::motion
