/*
 * Tests componentStatus, which counts a component's test points and reduces their slot set-up
 * states to one row state, optionally over critical nets only. It also tests
 * TL_ComponentStatus_Component, the test-list wrapper that reads gBoardModel and pads the name it
 * returns. The boards are built by hand with addPoint, and each point gets a state for all five
 * slots.
 */
#include "testlist/component_status.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // Adds a test point of `component` on `net` with the five set-up states.
    void addPoint(BoardModel& model, const char* component, const char* net,
        std::array<std::int16_t, 5> states)
    {
        TestPointRecord tp;
        tp.Component = component;
        tp.NetName = net;
        tp.Pin = "1";
        for (std::size_t k = 0; k < 5; ++k)
            tp.Slot[k].Reference.SetupState = states[k];
        model.TestPointTable.append(tp);
    }

    // The fields are in the order expectCounts compares them with ComponentCounts.
    struct Expected {
        std::int16_t status, testPoints, passed, failed;
    };

    void expectCounts(const BoardModel& model, bool onlyCritical, Expected e)
    {
        const ComponentCounts c = componentStatus(model, "U1", onlyCritical);
        EXPECT_EQ(c.status, e.status);
        EXPECT_EQ(c.testPoints, e.testPoints);
        EXPECT_EQ(c.passed, e.passed);
        EXPECT_EQ(c.failed, e.failed);
    }

    // Readings: all-zero states give None but still count both points. A 4 in a point fails that
    // point, while a point whose nonzero states are all 3 passes, even when it has only one. A 1
    // anywhere gives NeedsLearning, even beside an all-fail point. A 2 gives Learnt, even beside a
    // fail. Neither of these last two counts any point as passed or failed.
    TEST(ComponentStatus, RowStateFromTheSetupStates)
    {
        using States = std::vector<std::array<std::int16_t, 5>>;
        struct Case {
            States points;
            Expected expected;
        } cases[] = {
            { {}, { kComponentNone, 0, 0, 0 } },
            { { { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } }, { kComponentNone, 2, 0, 0 } },
            { { { 3, 3, 4, 0, 0 }, { 3, 3, 3, 0, 0 } }, { kComponentFail, 2, 1, 1 } },
            { { { 3, 3, 3, 0, 0 }, { 0, 3, 0, 0, 0 } }, { kComponentPass, 2, 2, 0 } },
            { { { 4, 4, 4, 4, 4 }, { 3, 3, 3, 3, 1 } }, { kComponentNeedsLearning, 2, 0, 0 } },
            { { { 2, 0, 0, 0, 0 }, { 4, 0, 0, 0, 0 } }, { kComponentLearnt, 2, 0, 0 } },
        };
        for (const Case& c : cases) {
            BoardModel model;
            // A failing U2 point is added first in every case, so the counts prove that only U1's
            // points are taken.
            addPoint(model, "U2", "N", { 4, 4, 4, 4, 4 });
            for (const auto& states : c.points)
                addPoint(model, "U1", "N", states);
            SCOPED_TRACE(c.points.size());
            expectCounts(model, false, c.expected);
        }
    }

    // VCC is listed twice but its point counts once, and SIG is off the list. Blank or whitespace
    // critical names match no point, including a point whose net is blank.
    TEST(ComponentStatus, CriticalNetsCountEachTestPointOnceAndBlankNamesNothing)
    {
        BoardModel model;
        addPoint(model, "U1", "VCC", { 3, 0, 0, 0, 0 });
        addPoint(model, "U1", "GND", { 4, 0, 0, 0, 0 });
        addPoint(model, "U1", "SIG", { 4, 0, 0, 0, 0 });
        model.CriticalNets = { "VCC", "GND", "VCC" };
        expectCounts(model, true, { kComponentFail, 2, 1, 1 });
        model.CriticalNets = { "" };
        expectCounts(model, true, { kComponentNone, 0, 0, 0 });
        // A test point on a blank net is on no critical net, not even a blank one.
        addPoint(model, "U1", "", { 4, 0, 0, 0, 0 });
        model.CriticalNets = { "", "   " };
        expectCounts(model, true, { kComponentNone, 0, 0, 0 });
    }

    TEST(ComponentStatus, TestListFormPadsTheName)
    {
        gBoardModel = BoardModel {};
        addPoint(gBoardModel, "U1", "N", { 3, 0, 0, 0, 0 });
        std::string name = "U1";
        // The outputs start at -1, so any output left unwritten shows in the comparison.
        std::int16_t status = -1;
        std::int32_t points = -1, passed = -1, failed = -1;
        TL_ComponentStatus_Component(name, status, points, passed, failed, 0);
        EXPECT_EQ(name, padText("U1", 20));
        EXPECT_EQ(std::vector<std::int32_t>({ status, points, passed, failed }),
            std::vector<std::int32_t>({ kComponentPass, 1, 1, 0 }));
        // Resets the global so later tests do not see this board.
        gBoardModel = BoardModel {};
    }

} // namespace
} // namespace ktv
