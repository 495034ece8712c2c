// Step and repeat: the board of one image becomes a panel of columns by rows of copies, each
// shifted by the step distances and given its own component names, net names and net numbers
// (copy n: names prefixed "Sn:", net numbers raised by 10000 x n), so that every copy is a set of
// components and nets of its own. Copies are numbered column by column from the board as it lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/board_model.h"

namespace ktv
{

struct StepAndRepeatPlan {
    std::int32_t columns = 1; // copies in X
    std::int32_t rows = 1; // copies in Y
    std::int32_t pitchX = 0; // thou
    std::int32_t pitchY = 0;
};

// The name prefix of copy n: "S" n ":".
std::string stepPrefix(std::int32_t copy);

// Why the panel cannot be built, as the operator is told: counts below 1, a name that would lose
// characters to its field (20 for components, 50 for net names), a net number or track end that
// would pass 32 bits, a table past 32-bit record counts. Empty when it can be built.
std::string stepAndRepeatRefusal(const BoardModel& model, const StepAndRepeatPlan& plan);

// Rebuilds the pad, track and test-point tables as the panel and empties the visual-compare
// frames; everything else stays. The new tables are built first and replace the old ones only
// when complete. Call only with a plan that has no refusal.
void stepAndRepeat(BoardModel& model, const StepAndRepeatPlan& plan);

// Step distance conversions of the dialog: a typed distance to thou (inches x 1000, millimetres x
// 39.37007 in X and x 39.37 in Y, rounded half to even; nothing when it does not fit 32 bits) and
// thou to the shown value.
enum class StepUnit { Inches, Millimetres };
enum class StepAxis { X, Y };
std::optional<std::int32_t> stepDistanceToThou(double value, StepUnit unit, StepAxis axis);
double stepDistanceFromThou(std::int32_t thou, StepUnit unit);

} // namespace ktv
