// Editing of the board data without a window: keep-out marks, components and pins given to
// pads, via names, and the removal of the data inside a selection window.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "boardview/board_view_state.h"
#include "boardview/enhance_data.h"
#include "boardview/fixture_board.h"
#include "boardview/keep_out.h"
#include "database/board_model.h"
#include "database/board_query.h"
#include "database/job_database.h"
#include "platform/compat/operator_messages.h"
#include "temp_folder.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds a pad with the fixture's pad helper, then sets its pin and package texts so each test
// names its pads as the board data stores them. The package is PKG unless one is given.
PadRecord namedPad(const char* component, const char* pin, double x, double y, LayerCode access,
    const char* package = "PKG")
{
    PadRecord p = pad(component, x, y, 1, 20, 20, access);
    p.Pin = pin;
    p.PackageDescription = package;
    return p;
}

// Lists the status of each pad in table order, so a test can state every pad's mark in one vector:
// marking writes 100 and clearing writes 0.
std::vector<std::int16_t> statuses(const BoardModel& model)
{
    std::vector<std::int16_t> out;
    for (const PadRecord& p : model.PadTable)
        out.push_back(p.Status);
    return out;
}

// Gives each pad as Component.Pin in table order, with trailing blanks trimmed from both texts,
// for example U1.1.
std::vector<std::string> names(const BoardModel& model)
{
    std::vector<std::string> out;
    for (const PadRecord& p : model.PadTable)
        out.push_back(
            std::string(p.Component.trimmedRight()) + "." + std::string(p.Pin.trimmedRight()));
    return out;
}

// ------------------------------------------------------------------------------ keep-outs

TEST(KeepOut, MarksAreWrittenAsExactly100Or0)
{
    // Pad 0 starts at status 7 and pad 1 later gets 55; neither value is one the marking writes.
    // The expectations show that marking and clearing overwrite the field with exactly 100 or 0
    // instead of keeping what was there.
    BoardModel model;
    PadRecord odd = namedPad("R1", "1", 100, 100, 1);
    odd.Status = 7;
    model.PadTable.append(odd);
    model.PadTable.append(namedPad("R1", "2", 200, 100, 1));

    // The point (101, 100) on layer 1 lies 1 from pad 0 and 99 from pad 1, so pad 0 is marked and
    // its index is returned.
    ASSERT_EQ(markNearestPad(model, 101, 100, 1, true), 0);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 100, 0 }));
    // Status 55 on pad 1 is not a mark. Clearing the pad nearest to (199, 100) still writes 0
    // there and leaves pad 0 at 100.
    model.PadTable[1].Status = 55;
    ASSERT_EQ(markNearestPad(model, 199, 100, 1, false), 1);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 100, 0 }));
    // Clearing a pad without a mark writes 0 again.
    ASSERT_EQ(markNearestPad(model, 199, 100, 1, false), 1);
    EXPECT_EQ(model.PadTable[1].Status, 0);
}

TEST(KeepOut, NearestPadOfTheDisplayLayerOrAllLayersLaterPadWinningATie)
{
    BoardModel model;
    model.PadTable.append(namedPad("A", "1", 90, 100, 1));
    model.PadTable.append(namedPad("B", "1", 110, 100, 1)); // same distance, later: wins
    model.PadTable.append(namedPad("C", "1", 100, 101, 2)); // nearer, other layer
    // From (100, 100), A and B both lie 10 away. C lies only 1 away but is on layer 2, so it is
    // ignored, and B, the later pad of the tie, is marked at index 1.
    EXPECT_EQ(markNearestPad(model, 100, 100, 1, true), 1);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 0, 100, 0 }));

    model.PadTable.append(namedPad("D", "1", 100, 102, 0)); // all layers: taken
    // D at (100, 102) has access layer 0 and lies 2 away, nearer than B. So a pad for all layers
    // is a candidate on display layer 1.
    EXPECT_EQ(markNearestPad(model, 100, 100, 1, true), 3);

    BoardModel empty;
    // An empty pad table gives no index. So does a table whose only pad is on another layer, and
    // then nothing is marked.
    EXPECT_FALSE(markNearestPad(empty, 0, 0, 1, true).has_value());
    BoardModel otherLayer;
    otherLayer.PadTable.append(namedPad("E", "1", 0, 0, 2));
    EXPECT_FALSE(markNearestComponent(otherLayer, 0, 0, 1, true).has_value());
    EXPECT_EQ(statuses(otherLayer), (std::vector<std::int16_t> { 0 }));
}

TEST(KeepOut, ComponentMarksEveryLayerOfThatComponentOnly)
{
    BoardModel model;
    model.PadTable.append(namedPad("U1", "1", 100, 100, 1));
    model.PadTable.append(namedPad("U1", "2", 5000, 5000, 2));
    model.PadTable.append(namedPad("U10", "1", 110, 100, 1));
    model.PadTable.append(namedPad("U1", "3", 120, 100, 0));
    // The pad nearest to (99, 100) on layer 1 is U1.1. Every pad named exactly U1 is then marked,
    // including the far one on layer 2 and the one for all layers. U10 is not marked, although its
    // name begins with U1.
    EXPECT_EQ(markNearestComponent(model, 99, 100, 1, true), 0);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 100, 100, 0, 100 }));
    EXPECT_EQ(markNearestComponent(model, 99, 100, 1, false), 0);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 0, 0, 0, 0 }));
}

TEST(KeepOut, WindowMarksPadsStrictlyInsideOnTheDisplayLayerOrAllLayers)
{
    BoardModel model;
    model.PadTable.append(namedPad("A", "1", 150, 150, 1)); // inside
    model.PadTable.append(namedPad("B", "1", 100, 150, 1)); // on the left edge
    model.PadTable.append(namedPad("C", "1", 150, 200, 1)); // on the top edge
    model.PadTable.append(namedPad("D", "1", 160, 160, 2)); // other layer
    model.PadTable.append(namedPad("E", "1", 170, 170, 0)); // all layers
    // B lies on x = 100 and C on y = 200, both edges of the window, so only pads strictly inside
    // count. That leaves A on layer 1 and E for all layers, 2 pads; D is inside but on layer 2.
    EXPECT_EQ(markPadsInWindow(model, { 100, 100, 200, 200 }, 1, true), 2);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 100, 0, 0, 0, 100 }));
}

TEST(KeepOut, AdvancedOptionsByAllPadsAndByTheBeginningOfNames)
{
    struct Case {
        const char* what;
        const char* component;
        const char* package;
        std::vector<std::int16_t> marked;
    };
    // Pads: U1, U10, U1A, u1, R5 (package SOIC8), and a component of 20 characters.
    const Case cases[] = {
        { "U1 begins U1, U10 and U1A", "U1", "", { 100, 100, 100, 0, 0, 0 } },
        { "blanks around are dropped", "  U1 ", "", { 100, 100, 100, 0, 0, 0 } },
        { "case-sensitive", "u1", "", { 0, 0, 0, 100, 0, 0 } },
        { "either text", "U10", "SOIC", { 0, 100, 0, 0, 100, 0 } },
        { "whole field", "ABCDEFGHIJKLMNOPQRST", "", { 0, 0, 0, 0, 0, 100 } },
        { "longer than the field", "ABCDEFGHIJKLMNOPQRSTU", "", { 0, 0, 0, 0, 0, 0 } },
        { "both empty", "", " ", { 0, 0, 0, 0, 0, 0 } },
    };
    // Each case builds a fresh board of six pads in the order listed above. R5 is the only pad on
    // layer 2 and the only one with package SOIC8. The marked vector is the expected status of
    // each pad after marking.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel model;
        for (const char* name : { "U1", "U10", "U1A", "u1" })
            model.PadTable.append(namedPad(name, "1", 0, 0, 1));
        model.PadTable.append(namedPad("R5", "1", 0, 0, 2, "SOIC8"));
        model.PadTable.append(namedPad("ABCDEFGHIJKLMNOPQRST", "1", 0, 0, 1));
        // The prefix call takes no layer, so R5 on layer 2 is marked when SOIC begins its package.
        // A component of 20 characters matches a text of 20, a text of 21 characters matches
        // nothing, and an empty component with a blank package marks no pad.
        markPadsByNamePrefix(model, c.component, c.package, true);
        EXPECT_EQ(statuses(model), c.marked);
        // Clearing with the same texts must bring all six pads back to 0.
        markPadsByNamePrefix(model, c.component, c.package, false);
        EXPECT_EQ(statuses(model), std::vector<std::int16_t>(6, 0));
    }

    BoardModel model;
    model.PadTable.append(namedPad("A", "1", 0, 0, 1));
    model.PadTable.append(namedPad("B", "1", 0, 0, 2));
    // Marking all pads takes no layer either: A on layer 1 and B on layer 2 are both marked, then
    // both cleared.
    markAllPads(model, true);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 100, 100 }));
    markAllPads(model, false);
    EXPECT_EQ(statuses(model), (std::vector<std::int16_t> { 0, 0 }));
}

TEST(KeepOut, MarksAreStoredThroughASaveAndReopen)
{
    TempFolder folder;
    const auto path = folder.path() / "keepout.ktv";
    BoardModel model;
    model.LayerList = { "1", "2" };
    model.PadTable.append(namedPad("U1", "1", 100, 100, 1));
    model.PadTable.append(namedPad("U1", "2", 200, 100, 1));
    model.PadTable.append(namedPad("R1", "1", 300, 100, 2));
    // U1.1 and U1.2 are marked together as one component, then R1 is marked on layer 2, then U1.2
    // is cleared again. This gives 100, 0, 100 before the save.
    markNearestComponent(model, 100, 100, 1, true);
    markNearestPad(model, 300, 100, 2, true);
    markNearestPad(model, 200, 100, 1, false);
    ASSERT_TRUE(MDI_Write_KTVDatabase(model, path).ok);

    BoardModel reopened;
    // The reopened model starts with an empty layer list. The read must still succeed and give
    // back each pad's status in order.
    reopened.LayerList.clear();
    ASSERT_EQ(MDI_Read_KTVDatabase(reopened, path).status, JobReadStatus::Read);
    EXPECT_EQ(statuses(reopened), (std::vector<std::int16_t> { 100, 0, 100 }));
}

// ---------------------------------------------------------------- components and pins

TEST(CadEditing, NextPinNumberFollowsTheHighestLeadingNumber)
{
    struct Case {
        const char* what;
        std::vector<const char*> pins;
        std::int32_t next;
    };
    // The answer is one past the highest leading number among the pins of U1. 3A counts as 3 and B
    // counts as nothing, so 1, 2, 3A and B give 4. A decimal is first rounded half to even: 2.5
    // gives 2 and then 3, while 3.5 gives 4 and then 5. From 32767 upwards the answer stays at
    // kLastPinNumber + 1.
    const Case cases[] = {
        { "1, 2, 3A and B", { "1", "2", "3A", "B" }, 4 },
        { "no pads", {}, 1 },
        { "only names", { "A", "GND" }, 1 },
        { "a half to even", { "2.5" }, 3 },
        { "3.5 to 4", { "3.5" }, 5 },
        { "the last number", { "32766" }, 32767 },
        { "none left", { "32767" }, kLastPinNumber + 1 },
        { "far beyond", { "99999999999" }, kLastPinNumber + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel model;
        for (const char* pin : c.pins)
            model.PadTable.append(namedPad("U1", pin, 0, 0, 1));
        // U10.40 is added in every case yet never counts, so the component must match U1 exactly
        // and not only begin with it.
        model.PadTable.append(namedPad("U10", "40", 0, 0, 1));
        EXPECT_EQ(nextPinNumber(model, FixedText<20>("U1")), c.next);
    }
}

TEST(CadEditing, RowsOfPadsAsTablesOfPadsBeforeAndAfter)
{
    struct Case {
        const char* what;
        std::vector<PadRecord> pads;
        std::int32_t first;
        std::int32_t last;
        std::vector<std::string> after;
    };
    // The row runs from pad first to pad last and is numbered from 1 in that order. With first at
    // X 20 and last at X 10, the pad at 20 becomes NEW.1 and the pad at 10 becomes NEW.3. The pad
    // at X 15.5, the later of two pads at one spot, and the pad at X 8 off the vertical line at X
    // 7 all keep their names. A pad on layer 2 is still taken, so the layer does not matter.
    const Case cases[] = {
        { "marked from X 20 to X 10",
            { namedPad("P", "1", 10, 50, 1), namedPad("P", "2", 15, 50, 1),
                namedPad("P", "3", 20, 50, 1) },
            2, 0, { "NEW.3", "NEW.2", "NEW.1" } },
        { "a pad at X 15.5 is skipped",
            { namedPad("P", "1", 10, 50, 1), namedPad("P", "2", 15.5, 50, 1),
                namedPad("P", "3", 12, 50, 1), namedPad("P", "4", 20, 50, 1) },
            0, 3, { "NEW.1", "P.2", "NEW.2", "NEW.3" } },
        { "two pads at one position: the earlier one",
            { namedPad("P", "1", 10, 50, 1), namedPad("Q", "1", 15, 50, 2),
                namedPad("Q", "2", 15, 50, 1), namedPad("P", "3", 20, 50, 1) },
            0, 3, { "NEW.1", "NEW.2", "Q.2", "NEW.3" } },
        { "vertical, bottom to top, pads off the line stay",
            { namedPad("P", "1", 7, 30, 1), namedPad("P", "2", 7, 10, 1),
                namedPad("P", "3", 8, 20, 1), namedPad("P", "4", 7, 20, 2) },
            1, 0, { "NEW.3", "NEW.1", "P.3", "NEW.2" } },
        { "diagonal: nothing", { namedPad("P", "1", 10, 10, 1), namedPad("P", "2", 20, 20, 1) }, 0,
            1, { "P.1", "P.2" } },
        { "the same pad: nothing", { namedPad("P", "1", 10, 10, 1) }, 0, 0, { "P.1" } },
        { "a pad index past the table: nothing", { namedPad("P", "1", 10, 10, 1) }, 0, 5,
            { "P.1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel model;
        for (const PadRecord& p : c.pads)
            model.PadTable.append(p);
        const auto row = padsOfRow(model, c.first, c.last);
        // nameRow succeeds even for an empty row and then changes no name. Every pad in the row
        // also gets package SIL, as the loop below checks.
        ASSERT_TRUE(nameRow(model, row, 1, FixedText<20>("NEW"), FixedText<40>("SIL")));
        EXPECT_EQ(names(model), c.after);
        for (const std::int32_t i : row)
            EXPECT_EQ(model.PadTable[i].PackageDescription.trimmedRight(), "SIL");
    }
}

TEST(CadEditing, ARowPastTheLastPinNumberNamesNothing)
{
    BoardModel model;
    model.PadTable.append(namedPad("P", "1", 10, 50, 1));
    model.PadTable.append(namedPad("P", "2", 11, 50, 1));
    // Both pads lie on one horizontal line, so the row holds two pads.
    const auto row = padsOfRow(model, 0, 1);
    ASSERT_EQ(row.size(), 2u);
    // Starting at kLastPinNumber, the second pad would need a number past it, so the whole row is
    // refused and neither pad changes. Starting one lower gives 32766 and 32767, which shows
    // kLastPinNumber is 32767.
    EXPECT_FALSE(nameRow(model, row, kLastPinNumber, FixedText<20>("N"), FixedText<40>("")));
    EXPECT_EQ(names(model), (std::vector<std::string> { "P.1", "P.2" }));
    EXPECT_TRUE(nameRow(model, row, kLastPinNumber - 1, FixedText<20>("N"), FixedText<40>("")));
    EXPECT_EQ(names(model), (std::vector<std::string> { "N.32766", "N.32767" }));
}

TEST(CadEditing, RenameViasNamesUpperCaseViasInPadOrderAndLeavesTestPointsAlone)
{
    BoardModel model;
    model.PadTable.append(namedPad("VIA", "1", 0, 0, 0));
    model.PadTable.append(namedPad("U1", "1", 0, 0, 1));
    model.PadTable.append(namedPad("via", "1", 0, 0, 0));
    model.PadTable.append(namedPad(" VIA", "1", 0, 0, 0));
    for (int i = 0; i < 8; ++i)
        model.PadTable.append(namedPad("VIA", "1", i, 0, 0));
    TestPointRecord fromVia;
    fromVia.Component = model.PadTable[0].Component;
    fromVia.Pin = "1";
    model.TestPointTable.append(fromVia);

    // Ten pads are renamed: index 0, index 3 whose VIA has a leading blank, and the eight added in
    // the loop; lower-case via and U1 are not. Numbers follow pad order, so index 0 gets VIA1,
    // index 3 gets VIA2 and index 11 gets VIA10. The test point copied from pad 0 keeps the name
    // VIA.
    EXPECT_EQ(renameVias(model), 10);
    const auto after = names(model);
    EXPECT_EQ(after[0], "VIA1.1");
    EXPECT_EQ(after[1], "U1.1");
    EXPECT_EQ(after[2], "via.1");
    EXPECT_EQ(after[3], "VIA2.1");
    EXPECT_EQ(after[11], "VIA10.1");
    EXPECT_EQ(model.TestPointTable[0].Component.trimmedRight(), "VIA");
    // The searches see the new names at once.
    EXPECT_EQ(QRY_FindPadByComponentPin(model, std::string_view("VIA10"), "1", 1), 11);
}

// -------------------------------------------------------------------------- removal

struct RemovalBoard {
    // One board serves every removal test below. Its pads, track segments and test points are
    // spread over the inside, the outside and the edges of the window, and over layers 0, 1 and 2.
    BoardModel model;
    RemovalBoard()
    {
        // Window 100 .. 200 in X and Y; display layer 1.
        model.PadTable.append(namedPad("IN1", "1", 150, 150, 1));
        model.PadTable.append(namedPad("OUT", "1", 250, 150, 1));
        model.PadTable.append(namedPad("TH", "1", 160, 160, 0));
        model.PadTable.append(namedPad("IN2", "1", 170, 170, 2));
        model.PadTable.append(namedPad("EDGE", "1", 100, 150, 1));
        // Each track is appended as net, start X and Y, end X and Y, then layer. In the all-layers
        // case only tracks 2 and 5 stay, so a segment with one end outside the window or on its
        // edge is kept.
        model.Tracks.append(1, 110, 110, 190, 190, 1, 5, 0); // inside, layer 1
        model.Tracks.append(2, 110, 110, 250, 190, 1, 5, 0); // one end outside
        model.Tracks.append(3, 120, 120, 130, 130, 0, 5, 0); // inside, layer 0
        model.Tracks.append(4, 120, 120, 130, 130, 2, 5, 0); // inside, layer 2
        model.Tracks.append(5, 100, 120, 130, 130, 1, 5, 0); // on the edge
        // The test points all lie at y 150: at x 150 inside the window, at 300 outside it, or at
        // 200 on its right edge.
        for (const auto& [name, x, access] :
            std::vector<std::tuple<const char*, double, LayerCode>> { { "T1", 150, 1 },
                { "T0", 150, 0 }, { "T2", 150, 2 }, { "TOUT", 300, 1 }, { "TEDGE", 200, 1 } }) {
            TestPointRecord tp;
            tp.Component = name;
            tp.X = x;
            tp.Y = 150;
            tp.Access = access;
            model.TestPointTable.append(tp);
        }
    }
};

// Component names of the pads in table order, with trailing blanks trimmed.
std::vector<std::string> components(const GrowableTable<PadRecord>& pads)
{
    std::vector<std::string> out;
    for (const PadRecord& p : pads)
        out.emplace_back(p.Component.trimmedRight());
    return out;
}

// Component names of the test points in table order, with trailing blanks trimmed.
std::vector<std::string> components(const GrowableTable<TestPointRecord>& points)
{
    std::vector<std::string> out;
    for (const TestPointRecord& p : points)
        out.emplace_back(p.Component.trimmedRight());
    return out;
}

// Nets of all tracks in order, leaving out the last element, which is the spare each track array
// keeps at its end.
std::vector<std::int32_t> trackNets(const TrackSegmentArrays& t)
{
    return { t.TrackNet.begin(), t.TrackNet.end() - 1 };
}

TEST(CadRemoval, DisplayLayerOnlyAndAllLayersWithStrictEdges)
{
    struct Case {
        const char* what;
        LayerCode layer;
        bool allLayers;
        std::vector<std::string> pads;
        std::vector<std::int32_t> tracks;
        std::vector<std::string> testPoints;
        const char* nearestOnLayer1; // to (150, 150) afterwards
    };
    // With display layer 1, a pad for all layers is removed too, but a track or test point on
    // layer 0 stays, so 0 means every layer only for pads. With display layer 0, only the items on
    // layer 0 go. Afterwards the pad nearest to (150, 150) on layer 1 is EDGE, 50 away, once IN1
    // is gone, and IN1 itself where it stays.
    const Case cases[] = {
        { "display layer 1 only", 1, false, { "OUT", "IN2", "EDGE" }, { 2, 3, 4, 5 },
            { "T0", "T2", "TOUT", "TEDGE" }, "EDGE" },
        { "display layer 0 only", 0, false, { "IN1", "OUT", "IN2", "EDGE" }, { 1, 2, 4, 5 },
            { "T1", "T2", "TOUT", "TEDGE" }, "IN1" },
        { "all layers", 1, true, { "OUT", "EDGE" }, { 2, 5 }, { "TOUT", "TEDGE" }, "EDGE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemovalBoard board;
        BoardModel& m = board.model;
        // Searched twice unchanged: the search index is built before the removal.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(QRY_FindNearestPadOnSide(m, 150, 150, 1), 0);
        // The window runs from 100 to 200 in X and Y, and its edges count as outside, so EDGE,
        // track 5 and TEDGE stay in every case.
        const RemovalArea area { { 100, 100, 200, 200 }, c.layer, c.allLayers };
        // All three lists are worked out from the unchanged board before applyRemoval changes any
        // table.
        RemovalPlan plan { padsToRemove(m, area), tracksToRemove(m, area),
            testPointsToRemove(m, area) };
        applyRemoval(m, plan);
        EXPECT_EQ(components(m.PadTable), c.pads);
        EXPECT_EQ(trackNets(m.Tracks), c.tracks);
        EXPECT_EQ(components(m.TestPointTable), c.testPoints);
        // Every table keeps its empty spare element at its end.
        EXPECT_EQ(m.PadTable.spare(), PadRecord {});
        EXPECT_EQ(m.TestPointTable.spare(), TestPointRecord {});
        m.Tracks.forEachArray([&](const auto& a) {
            EXPECT_EQ(a.size(), c.tracks.size() + 1);
            EXPECT_EQ(a.back(), 0);
        });
        // The nearest-pad search answers from the new table.
        for (int i = 0; i < 2; ++i) {
            const auto nearest = QRY_FindNearestPadOnSide(m, 150, 150, 1);
            ASSERT_TRUE(nearest.has_value());
            EXPECT_EQ(
                std::as_const(m.PadTable)[*nearest].Component.trimmedRight(), c.nearestOnLayer1);
        }
    }
}

TEST(CadRemoval, TheTestPointPassAloneLeavesPadsAndTracks)
{
    RemovalBoard board;
    removeTestPointsInArea(board.model, { { 100, 100, 200, 200 }, 1, false });
    // Only the test point pass runs, on display layer 1 without all layers. So only T1 goes, and
    // all five pads and five tracks stay.
    EXPECT_EQ(board.model.PadTable.count(), 5);
    EXPECT_EQ(board.model.Tracks.count(), 5);
    EXPECT_EQ(components(board.model.TestPointTable),
        (std::vector<std::string> { "T0", "T2", "TOUT", "TEDGE" }));
}

TEST(CadRemoval, RemovedTestPointsTakeTheirSignaturesAlong)
{
    BoardModel model;
    for (int i = 0; i < 4; ++i) {
        TestPointRecord tp;
        tp.X = i == 1 ? 150 : 500;
        tp.Y = 150;
        tp.Access = 1;
        // Each test point's learnt curve is filled with 10 + i, so a value read back shows which
        // record it came from.
        tp.Slot[0].Reference.LearntCurve.fill(static_cast<std::uint8_t>(10 + i));
        model.TestPointTable.append(tp);
    }
    // Only the point at X 150 (i = 1) lies in the window. The three left must carry 10, 12 and 13,
    // so the curves move with their records instead of staying at their old index.
    removeTestPointsInArea(model, { { 100, 100, 200, 200 }, 1, false });
    ASSERT_EQ(model.TestPointTable.count(), 3);
    EXPECT_EQ(model.TestPointTable[0].Slot[0].Reference.LearntCurve[50], 10);
    EXPECT_EQ(model.TestPointTable[1].Slot[0].Reference.LearntCurve[50], 12);
    EXPECT_EQ(model.TestPointTable[2].Slot[0].Reference.LearntCurve[50], 13);
}

} // namespace
