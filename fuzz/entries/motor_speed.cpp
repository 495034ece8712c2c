// motor.speed: every line applied over the built-in values, and the speed sets built from them.
#include "motion/motor_speed.h"
#include "fuzz/fuzz_targets.h"

namespace ktv::fuzz
{

void motorSpeed(Bytes input)
{
    motion::MotorSpeedSettings settings;
    std::vector<size_t> skipped;
    motion::applyMotorSpeedText(asText(input), settings, &skipped);
    for (const auto set : { motion::SpeedSet::Normal, motion::SpeedSet::Test,
             motion::SpeedSet::Slow, motion::SpeedSet::Park })
        (void)motion::speedSetWrites(set, settings);
    (void)motion::leadingDecimal(asText(input));
}

} // namespace ktv::fuzz
