/*
 * Condenses one component's test points into the state of one test-list row, reading the model
 * only. selectComponentTestPoints picks the component's record indexes. It takes them from the
 * board index when testPointIndexIfWorthIt offers one and otherwise scans the table, then narrows
 * them to failed set-ups or to critical nets built by criticalNetFields. componentStatus ranks the
 * chosen points' slot states into one ComponentStatus with counts, and
 * TL_ComponentStatus_Component runs it on gBoardModel for the test list.
 */
#include "testlist/component_status.h"

#include "database/board_index.h"

#include <algorithm>

namespace ktv
{

namespace
{

    // True when any slot's reference set-up is in `state`; a record with no slot in that state
    // gives false.
    bool hasState(const TestPointRecord& tp, std::int16_t state)
    {
        return std::any_of(tp.Slot.begin(), tp.Slot.end(),
            [state](const SignatureSlot& s) { return s.Reference.SetupState == state; });
    }

} // namespace

std::unordered_set<std::string> criticalNetFields(const BoardModel& model)
{
    std::unordered_set<std::string> fields;
    for (const std::string_view net : model.CriticalNets) {
        // Each name becomes a 50-character field so it can be compared with a test point's
        // net-name field; the set stores a name listed twice only once.
        std::string field = padText(net, 50);
        // An all-blank field is left out, so a blank entry in the list never makes a point with a
        // blank net name critical.
        if (field.find_first_not_of(' ') != std::string::npos)
            fields.insert(std::move(field));
    }
    return fields;
}

std::vector<std::int32_t> selectComponentTestPoints(
    const BoardModel& model, const FixedText<20>& component, bool onlyCritical, bool onlyFailed)
{
    std::unordered_set<std::string> critical;
    // The set is built only when the loop below will read it: onlyFailed wins there, so with both
    // flags set the net filter is never used.
    if (onlyCritical && !onlyFailed)
        critical = criticalNetFields(model);

    // The component's records in table order: from the index when one is worth having.
    const auto& table = model.TestPointTable;
    std::vector<std::int32_t> candidates;
    if (const TestPointIndex* index = testPointIndexIfWorthIt(model)) {
        const auto found = index->byComponent(component.view());
        candidates.assign(found.begin(), found.end());
    } else {
        // The fallback scan yields indexes in ascending table order.
        for (std::int32_t i = 0; i < table.count(); ++i)
            if (table[std::size_t(i)].Component == component)
                candidates.push_back(i);
    }

    std::vector<std::int32_t> selected;
    for (std::int32_t i : candidates) {
        const TestPointRecord& tp = table[std::size_t(i)];
        // Filters are exclusive in this order: failed set-ups, else critical nets, else every
        // candidate.
        if (onlyFailed) {
            if (hasState(tp, kSetupFail))
                selected.push_back(i);
        } else if (onlyCritical) {
            // The net name is looked up by its whole field text, trailing blanks included,
            // matching the padded keys from criticalNetFields.
            if (critical.count(std::string(tp.NetName.view())))
                selected.push_back(i);
        } else {
            selected.push_back(i);
        }
    }
    return selected;
}

ComponentCounts componentStatus(
    const BoardModel& model, const FixedText<20>& component, bool onlyCritical)
{
    const std::vector<std::int32_t> selected
        = selectComponentTestPoints(model, component, onlyCritical);
    std::int32_t toLearn = 0, learnt = 0, failed = 0, passed = 0;
    for (std::int32_t i : selected) {
        const TestPointRecord& tp = model.TestPointTable[std::size_t(i)];
        // Each point counts once, under the first of learn, learnt, fail, pass that any of its
        // slots holds; a point with one slot to learn and one failed adds only to toLearn.
        if (hasState(tp, kSetupLearn))
            ++toLearn;
        else if (hasState(tp, kSetupLearnt))
            ++learnt;
        else if (hasState(tp, kSetupFail))
            ++failed;
        else if (hasState(tp, kSetupPass))
            ++passed;
    }
    ComponentCounts c;
    c.testPoints = std::int32_t(selected.size());
    // The same priority ranks the component: one point still to learn outweighs any failures.
    // Points whose slots are all off count in testPoints but give no status, and if every point is
    // like that the status is None.
    c.status = toLearn > 0 ? kComponentNeedsLearning
        : learnt > 0       ? kComponentLearnt
        : failed > 0       ? kComponentFail
        : passed > 0       ? kComponentPass
                           : kComponentNone;
    // Pass and fail counts are reported only for a pass or fail status; a Learnt component with
    // two passed points reports 0 and 0.
    if (c.status == kComponentPass || c.status == kComponentFail) {
        c.passed = passed;
        c.failed = failed;
    }
    return c;
}

void TL_ComponentStatus_Component(std::string& component, std::int16_t& status,
    std::int32_t& testPointCounter, std::int32_t& passedCounter, std::int32_t& failedCounter,
    std::int16_t onlyCnt)
{
    // The caller's string is replaced by its padded form, so it gets the 20-character name back;
    // any non-zero onlyCnt selects critical nets, and failed-only stays off.
    component = padText(component, 20);
    const ComponentCounts c = componentStatus(gBoardModel, FixedText<20>(component), onlyCnt != 0);
    status = c.status;
    testPointCounter = c.testPoints;
    passedCounter = c.passed;
    failedCounter = c.failed;
}

} // namespace ktv
