// The state of one test-list row: a component's test points condensed into one ComponentStatus,
// with the counts of its test points and of those that passed and failed. Reads only.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <string>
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

// Indexes of the component's test points (20-character name), ascending. With `onlyCritical`
// a test point is listed once for every entry of the critical-net list that names its net; with
// `onlyFailed` only test points with a failed set-up are listed.
std::vector<std::int32_t> selectComponentTestPoints(const BoardModel& model,
    const FixedText<20>& component, bool onlyCritical, bool onlyFailed = false);

struct ComponentCounts {
    std::int16_t status = kComponentNone;
    std::int16_t testPoints = 0;
    std::int16_t passed = 0; // when the status is pass or fail, else 0
    std::int16_t failed = 0;
};
ComponentCounts componentStatus(
    const BoardModel& model, const FixedText<20>& component, bool onlyCritical);

// The same with the test list's arguments; `component` is handed back padded to 20 characters.
// Any non-zero `onlyCnt` counts only test points on critical nets.
void TL_ComponentStatus_Component(std::string& component, std::int16_t& status,
    std::int16_t& testPointCounter, std::int16_t& passedCounter, std::int16_t& failedCounter,
    std::int16_t onlyCnt);

} // namespace ktv
