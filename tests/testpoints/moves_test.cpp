/*
 * Runs the jog, in-jog, un-jog, step and offset editors against the fixture board. Each test
 * checks the resulting test-point positions in table order, the cursor moves reported through
 * FakeView, and that a moved record has its LearnedZ cleared from 1234 to 0. Jog cases run one or
 * more editors in sequence on a board extended with three tall J1 pads, and the window variants
 * pick points from the view's selection band rather than the cursor. The offset tests share the
 * global gOffsetTestPointState: the first TP_Offset_TestPoint call sets it to 2 and the second
 * clears it, and the tests check when that pending pick is dropped.
 */
#include "fixture_board.h"
#include "testpoints/test_point_editors.h"
#include "testpoints/test_point_order.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ktv;
using namespace ktv::test;

namespace
{

using Positions = std::vector<std::pair<double, double>>;

// Table order is kept, so a comparison catches both moved and reordered records.
Positions positions()
{
    Positions out;
    for (const auto& r : gTestPointTable.records())
        out.emplace_back(r.X, r.Y);
    return out;
}

// R1.1 on side 1, R1.2 on side 2 (the jog ignores sides), C1.1 on a round pad.
void loadJogBoard()
{
    loadFixtureBoard();
    // The J1 pads are 20x60, taller than wide. The cases expect a jog along the long axis, away
    // from the component centre at y 200. J1.1 goes from 100 to 94, J1.2 from 300 to 306, and
    // J1.3, on the centre, stays.
    gPadTable.append(pad("J1", "1", 500, 100, 1, 6, 20, 60)); // tall, below the centre
    gPadTable.append(pad("J1", "2", 500, 300, 1, 6, 20, 60)); // tall, above
    gPadTable.append(pad("J1", "3", 500, 200, 1, 6, 20, 60)); // on the centre line
    addTestPoints({ testPoint("R1", "1", 100, 100), testPoint("R1", "2", 200, 100, 2),
        testPoint("C1", "1", 100, 300), testPoint("J1", "1", 500, 100),
        testPoint("J1", "2", 500, 300), testPoint("J1", "3", 500, 200) });
}

using Editor = std::function<void(TestPointEditView&, StatusPanel&)>;

// x and y place the cursor for the selected-point editors, band drives the window editors, and
// after holds the expected positions in table order. cursor is the expected last cursor move, or
// nullopt when none may happen.
struct MoveCase {
    const char* name;
    std::vector<Editor> steps;
    double x, y;
    SelectionBand band;
    Positions after;
    std::optional<std::pair<double, double>> cursor;
};

class Jog : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(Jog, Cases)
{
    const auto& c = GetParam();
    loadJogBoard();
    FakeView view(c.x, c.y, 1);
    view.band = c.band;
    FakeStatus status;
    for (const auto& step : c.steps)
        step(view, status);
    EXPECT_EQ(positions(), c.after);
    if (c.cursor) {
        ASSERT_FALSE(view.cursorMoves.empty());
        EXPECT_EQ(view.cursorMoves.back(), *c.cursor);
    } else {
        EXPECT_TRUE(view.cursorMoves.empty());
    }
    // Only records that ended somewhere other than their start must have LearnedZ cleared. A point
    // that returns to its start, as in JogThenUnJog, is not checked.
    const Positions start
        = { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } };
    for (std::size_t i = 0; i < start.size(); ++i)
        if (positions()[i] != start[i]) {
            EXPECT_EQ(gTestPointTable[i].LearnedZ, 0) << "record " << i;
        }
}

// kAroundR1 encloses only the two R1 pads, and kAroundJ1 encloses all three J1 pads.
const SelectionBand kAroundR1 = { 50, 50, 250, 150 };
const SelectionBand kAroundJ1 = { 450, 50, 550, 350 };

// With the cursor at (105,100), R1.1 is picked and all of R1 is jogged 6 thou away from its centre
// at x 150: 100 becomes 94 and 200 becomes 206, even though R1.2's point is on side 2. The round
// C1 pad is not moved, but the cursor still snaps to it. In WindowUnJog the un-jog restores the
// positions without moving the cursor, so the last move is the jog's (500,94).
INSTANTIATE_TEST_SUITE_P(Cases, Jog,
    ::testing::Values(
        MoveCase { "JogWidePadsOfTheComponent", { TP_Jog_SelectedTestPoint }, 105, 100, {},
            { { 94, 100 }, { 206, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 94, 100 } } },
        MoveCase { "InJog", { TP_InJog_SelectedTestPoint }, 105, 100, {},
            { { 106, 100 }, { 194, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 106, 100 } } },
        MoveCase { "TwoJogsAddUp", { TP_Jog_SelectedTestPoint, TP_Jog_SelectedTestPoint }, 105, 100,
            {},
            { { 88, 100 }, { 212, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 88, 100 } } },
        MoveCase { "JogThenUnJog", { TP_Jog_SelectedTestPoint, TP_UnJog_SelectedTestPoint }, 105,
            100, {},
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 100, 100 } } },
        MoveCase { "TallPadsCentreLineStays", { TP_Jog_SelectedTestPoint }, 500, 95, {},
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 94 }, { 500, 306 }, { 500, 200 } },
            { { 500, 94 } } },
        MoveCase { "RoundPadNotJogged", { TP_Jog_SelectedTestPoint }, 100, 305, {},
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 100, 300 } } },
        MoveCase { "WindowJog", { TP_Jog_QueryTestPoints }, 0, 0, kAroundR1,
            { { 94, 100 }, { 206, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 94, 100 } } },
        MoveCase { "WindowInJog", { TP_InJog_QueryTestPoints }, 0, 0, kAroundJ1,
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 106 }, { 500, 294 }, { 500, 200 } },
            { { 500, 106 } } },
        MoveCase { "WindowUnJog", { TP_Jog_QueryTestPoints, TP_UnJog_QueryTestPoints }, 0, 0,
            kAroundJ1,
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            { { 500, 94 } } },
        MoveCase { "EmptyWindowMovesNothing", { TP_Jog_QueryTestPoints }, 0, 0,
            { 600, 600, 700, 700 },
            { { 100, 100 }, { 200, 100 }, { 100, 300 }, { 500, 100 }, { 500, 300 }, { 500, 200 } },
            std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// No test point is on layer 3, so none of the three editors moves a point or the cursor.
TEST(Jog, NothingOnTheViewLayerMovesNothing)
{
    loadJogBoard();
    const Positions before = positions();
    FakeView view(100, 100, 3);
    FakeStatus status;
    TP_Jog_SelectedTestPoint(view, status);
    TP_InJog_SelectedTestPoint(view, status);
    TP_UnJog_SelectedTestPoint(view, status);
    EXPECT_EQ(positions(), before);
    EXPECT_TRUE(view.cursorMoves.empty());
}

// The selected un-jog is expected to place the point on the pad centre rounded to whole thou,
// (100,101), and to clear LearnedZ. The window un-jog uses the exact centre (100.4,100.6).
TEST(UnJog, SelectedRoundsWindowKeepsExactCentres)
{
    gBoardModel.reset();
    gPadTable.append(pad("R5", "1", 100.4, 100.6, 1, 6, 60, 20));
    addTestPoints({ testPoint("R5", "1", 90, 90) });
    FakeView view(90, 90, 1);
    view.band = { 50, 50, 150, 150 };
    FakeStatus status;
    TP_UnJog_SelectedTestPoint(view, status);
    EXPECT_EQ(positions(), (Positions { { 100, 101 } }));
    EXPECT_EQ(gTestPointTable[0].LearnedZ, 0);
    TP_UnJog_QueryTestPoints(view, status);
    EXPECT_EQ(positions(), (Positions { { 100.4, 100.6 } }));
}

TEST(Step, FiveThouPerPadInTheWindow)
{
    struct Case {
        std::int16_t direction;
        Positions after;
    };
    const std::vector<Case> cases = {
        { kOffsetLeft, { { 95, 100 }, { 100, 100 }, { 200, 100 } } },
        { kOffsetRight, { { 105, 100 }, { 100, 100 }, { 200, 100 } } },
        { kOffsetUp, { { 100, 105 }, { 100, 100 }, { 200, 100 } } },
        { kOffsetDown, { { 100, 95 }, { 100, 100 }, { 200, 100 } } },
    };
    // Each direction moves the R1.1 point on layer 1 by 5 thou. The side-2 copy keeps its place
    // and its LearnedZ, and R1.2 at x 200 lies outside the band's 50 to 150. The cursor moves
    // once, to the first point's new place.
    for (const auto& c : cases) {
        loadFixtureBoard();
        // The second R1.1 test point does not move; R1.2 lies outside the window.
        addTestPoints({ testPoint("R1", "1", 100, 100), testPoint("R1", "1", 100, 100, 2),
            testPoint("R1", "2", 200, 100) });
        FakeView view(0, 0, 1);
        view.band = { 50, 50, 150, 150 };
        FakeStatus status;
        TP_Offset_SelectedTestPoints(view, c.direction, status);
        EXPECT_EQ(positions(), c.after) << "direction " << c.direction;
        EXPECT_EQ(gTestPointTable[0].LearnedZ, 0);
        EXPECT_EQ(gTestPointTable[1].LearnedZ, 1234);
        EXPECT_EQ(view.cursorMoves, Positions { c.after[0] });
    }
    // Two pads of the same component pin inside the window move its test point twice.
    loadFixtureBoard();
    // This second R1.1 pad at (120,120), on all layers, lies inside the band, so the point steps 5
    // thou for each pad: 100 becomes 110.
    gPadTable.append(pad("R1", "1", 120, 120, 0));
    addTestPoints({ testPoint("R1", "1", 100, 100) });
    FakeView view(0, 0, 1);
    view.band = { 50, 50, 150, 150 };
    FakeStatus status;
    TP_Offset_SelectedTestPoints(view, kOffsetRight, status);
    EXPECT_EQ(positions(), (Positions { { 110, 100 } }));
}

class Offset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before each test so a pick left pending by an earlier test cannot carry over.
        gOffsetTestPointState = 0;
        loadFixtureBoard();
        addTestPoints({ testPoint("C1", "1", 100, 300), testPoint("R1", "1", 100, 100),
            testPoint("R1", "2", 200, 100) });
    }
    // The cursor at (195,105) picks R1.2 at (200,100), which sits at table index 2 after C1.1 and
    // R1.1.
    FakeView view { 195, 105, 1 };
    FakeStatus status;
};

TEST_F(Offset, TwoStepsMoveThePickedPointToTheCursor)
{
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(view.cursorMoves, (Positions { { 200, 100 } }));
    EXPECT_EQ(status.texts, std::vector<std::string> { kSelectOffsetPointText });
    EXPECT_EQ(gOffsetTestPointState, 2);
    // Adding a record at the end keeps the pending step.
    addTestPoints({ testPoint("S1", "1", 0, 0) });
    view.x = 212.5;
    view.y = 97.25;
    // The second call puts index 2 exactly on the cursor without rounding. It clears LearnedZ and
    // blanks the status text without moving the cursor again.
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(positions()[2], (std::pair<double, double> { 212.5, 97.25 }));
    EXPECT_EQ(gTestPointTable[2].LearnedZ, 0);
    EXPECT_EQ(status.texts.back(), "");
    EXPECT_EQ(view.cursorMoves.size(), 1u);
    EXPECT_EQ(gOffsetTestPointState, 0);
}

TEST_F(Offset, PendingStepDroppedWhenTheTableIsReordered)
{
    TP_Offset_TestPoint(view, status);
    addTestPoints({ testPoint("A1", "1", 0, 0) });
    // Appending A1 and then sorting reorders the table; STP_EnsureSorted returns true when it
    // rebuilt. The pending pick is then expected to do nothing and to blank the status.
    ASSERT_TRUE(STP_EnsureSorted());
    const Positions before = positions();
    view.x = 10;
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(positions(), before);
    EXPECT_EQ(status.texts.back(), "");
    EXPECT_EQ(gOffsetTestPointState, 0);
}

TEST_F(Offset, PendingStepDroppedWhenItsRecordMoved)
{
    TP_Offset_TestPoint(view, status);
    addTestPoints({ testPoint("S1", "1", 0, 0) });
    // After the removal, index 2 holds S1 instead of the picked R1.2, so the second step must not
    // move anything.
    gTestPointTable.removeAt(0); // another record now stands where the picked one stood
    const Positions before = positions();
    view.x = 10;
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(positions(), before);
    EXPECT_EQ(gOffsetTestPointState, 0);
}

TEST_F(Offset, APointSteppedBetweenTheTwoStepsIsStillThePickedOne)
{
    TP_Offset_TestPoint(view, status); // picks R1.2 at (200, 100)
    view.band = { 150, 50, 250, 150 };
    // Stepping the picked point right by 5 thou between the two calls does not lose the pick. The
    // second call still moves that record, now at (205,100).
    TP_Offset_SelectedTestPoints(view, kOffsetRight, status);
    ASSERT_EQ(positions()[2], (std::pair<double, double> { 205, 100 }));
    view.x = 230;
    view.y = 120;
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(positions()[2], (std::pair<double, double> { 230, 120 }));
    EXPECT_EQ(gOffsetTestPointState, 0);
}

TEST_F(Offset, NothingOnTheLayerPicksNothing)
{
    view.layer = 3;
    TP_Offset_TestPoint(view, status);
    EXPECT_EQ(gOffsetTestPointState, 0);
    EXPECT_TRUE(status.texts.empty());
    EXPECT_TRUE(view.cursorMoves.empty());
}

} // namespace
