// The state of one test-list row: a component's test points condensed into one ComponentStatus,
// with the counts of its test points and of those that passed and failed. Reads only.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace ktv
{

enum ComponentStatus : std::int16_t {
    kComponentNone = 0,
    kComponentNeedsLearning = 1,
    kComponentLearnt = 2,
    kComponentPass = 3,
    kComponentFail = 4,
};

// The critical nets as 50-character fields (a longer name cut), each once: a name listed twice
// names its net once, and a blank name names no net.
std::unordered_set<std::string> criticalNetFields(const BoardModel& model);

// Indexes of the component's test points (20-character name), ascending. With `onlyCritical`
// only test points on a critical net are listed; with `onlyFailed` only test points with a failed
// set-up.
std::vector<std::int32_t> selectComponentTestPoints(const BoardModel& model,
    const FixedText<20>& component, bool onlyCritical, bool onlyFailed = false);

// Counts are 32-bit: a component such as the board's vias can own more than 32,767 test points.
struct ComponentCounts {
    std::int16_t status = kComponentNone;
    std::int32_t testPoints = 0;
    std::int32_t passed = 0; // when the status is pass or fail, else 0
    std::int32_t failed = 0;
};
ComponentCounts componentStatus(
    const BoardModel& model, const FixedText<20>& component, bool onlyCritical);

// The same with the test list's arguments; `component` is handed back padded to 20 characters.
// Any non-zero `onlyCnt` counts only test points on critical nets.
void TL_ComponentStatus_Component(std::string& component, std::int16_t& status,
    std::int32_t& testPointCounter, std::int32_t& passedCounter, std::int32_t& failedCounter,
    std::int16_t onlyCnt);

} // namespace ktv
