/*
 * Checks the board queries (nearest record, key lookup, box collection, component collection and
 * snapping) on a small hand-built board and on a crowded random one. A record belongs to a side
 * when its Access equals that side or is 0, so through-hole records match every side. Nearest
 * searches use the distance |dx| + |dy|, accept up to 999999, and let a later record win a tie.
 * Component and pin names are 20 characters wide and net names 50, blank-padded; lvalue string
 * arguments come back padded. Changes to the tables must reach the index that later queries use.
 */
#include <gtest/gtest.h>

#include <random>

#include "database/board_index.h"
#include "database/board_query.h"

namespace ktv
{
namespace
{

    // Net defaults to 0 with an empty name; access 0 is the through-hole case that matches every
    // side.
    PadRecord pad(const char* component, const char* pin, double x, double y, LayerCode access,
        std::int32_t net = 0, const char* netName = "")
    {
        PadRecord p;
        p.Component = component;
        p.Pin = pin;
        p.X = x;
        p.Y = y;
        p.Access = access;
        p.NetNumber = net;
        p.NetName = netName;
        return p;
    }

    TestPointRecord testPoint(
        const char* component, const char* pin, double x, double y, LayerCode access)
    {
        TestPointRecord t;
        t.Component = component;
        t.Pin = pin;
        t.X = x;
        t.Y = y;
        t.Access = access;
        return t;
    }

    // Every search runs twice: the first time over the table, the second through the index.
    template <class F> auto both(F f)
    {
        // The second result is returned, so each case checks the later call while EXPECT_EQ ties
        // it to the first.
        const auto first = f();
        const auto second = f();
        EXPECT_EQ(first, second);
        return second;
    }

    BoardModel board()
    {
        BoardModel m;
        m.PadTable.append(pad("R1", "1", 0, 0, 1, 1, "GND")); // 0
        m.PadTable.append(pad("R1", "2", 10, 0, 1, 2, "VCC")); // 1
        m.PadTable.append(pad("U1", "1", 0, 10, 0, 1, "GND")); // 2 through hole
        m.PadTable.append(pad("U1", "2", -10, 0, 2, 3, "CLK")); // 3 bottom
        m.PadTable.append(pad("R1", "2", 20, 0, 2, 2, "VCC")); // 4 duplicate name, bottom
        // Test point 0 is stored already padded, showing a padded and an unpadded stored name end
        // up alike.
        m.TestPointTable.append(testPoint("R1                  ", "1", 0, 0, 1)); // 0
        m.TestPointTable.append(testPoint("U1", "1", 0, 10, 0)); // 1
        m.TestPointTable.append(testPoint("R1", "2", 10, 0, 1)); // 2
        return m;
    }

    TEST(Query, NearestRecords)
    {
        const BoardModel m = board();
        const BoardModel empty;
        using Opt = std::optional<std::int32_t>;
        struct Case {
            const char* what;
            Opt got;
            Opt expected;
        };
        // Traces: at (5,0) pads 0 and 1 are both 5 away, so 1 wins. At (9,0) on side 2, pad 4 is
        // 11 away against 19 for pads 2 and 3. At (-10,999999) pads 2 and 3 are both exactly
        // 999999 away and 3 wins. One step further gives nothing, as does NaN. Pad searches pad
        // "R1" themselves, but test point searches compare the name as passed, so unpadded "R1"
        // finds no test point.
        const Case cases[] = {
            { "empty table", both([&] { return QRY_FindNearestPadOnSide(empty, 0, 0, 1); }), {} },
            { "nearest on side 1", both([&] { return QRY_FindNearestPadOnSide(m, 9, 1, 1); }), 1 },
            { "tie goes to the later pad",
                both([&] { return QRY_FindNearestPadOnSide(m, 5, 0, 1); }), 1 },
            { "through-hole pad on side 2",
                both([&] { return QRY_FindNearestPadOnSide(m, 1, 9, 2); }), 2 },
            { "side 2 skips side-1 pads",
                both([&] { return QRY_FindNearestPadOnSide(m, 9, 0, 2); }), 4 },
            { "999999 away still found",
                both([&] { return QRY_FindNearestPadOnSide(m, -10, 999999, 2); }), 3 },
            { "farther never", both([&] { return QRY_FindNearestPadOnSide(m, -10, -1000000, 2); }),
                {} },
            { "not a number", both([&] { return QRY_FindNearestPadOnSide(m, 0.0 / 0.0, 0, 1); }),
                {} },
            { "pad of component", both([&] { return QRY_FindNearestPad(m, 0, 10, 1, "R1"); }), 0 },
            { "pad of unknown component",
                both([&] { return QRY_FindNearestPad(m, 0, 10, 1, "C9"); }), {} },
            { "test point side only",
                both([&] { return QRY_FindNearestTestPointOnSide(m, 0, 9, 2); }), {} },
            { "test point on side 0",
                both([&] { return QRY_FindNearestTestPointOnSide(m, 0, 0, 0); }), 1 },
            { "test point, name as passed",
                both([&] { return QRY_FindNearestTestPoint(m, 0, 0, 1, "R1"); }), {} },
            { "test point, padded name",
                both([&] { return QRY_FindNearestTestPoint(m, 9, 0, 1, "R1                  "); }),
                2 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.got, c.expected) << c.what;

        std::string component = "R1";
        // The lvalue argument is padded in place to 20; the padded name then finds test point 0 at
        // (1,0), 1 away against 9 for test point 2.
        EXPECT_EQ(QRY_FindNearestPad(m, 9, 0, 1, component), 1);
        EXPECT_EQ(component, "R1                  ");
        EXPECT_EQ(QRY_FindNearestTestPoint(m, 1, 0, 1, component), 0);
    }

    TEST(Query, LookUpsByKey)
    {
        const BoardModel m = board();
        struct Case {
            const char* what;
            std::int32_t got;
            std::int32_t expected;
        };
        // Lookups return -1 when nothing matches. ("R1","2",2) skips pad 1 on side 1 and returns
        // pad 4. The long name matches because only its first 20 characters count. A test point of
        // access 0 is not found by a side-2 lookup, so side lookups on test points need the exact
        // side.
        const Case cases[] = {
            { "component and pin", both([&] { return QRY_FindPadByComponentPin(m, "R1", "2", 1); }),
                1 },
            { "side or through", both([&] { return QRY_FindPadByComponentPin(m, "U1", "1", 2); }),
                2 },
            { "first match of duplicates",
                both([&] { return QRY_FindPadByComponentPin(m, "R1", "2", 2); }), 4 },
            { "case-sensitive", both([&] { return QRY_FindPadByComponentPin(m, "r1", "1", 1); }),
                -1 },
            { "long name cut to 20", both([&] {
                 return QRY_FindPadByComponentPin(m, "R1                  extra", "1", 1);
             }),
                0 },
            { "net name, first pad", both([&] { return QRY_FindPadByNetName(m, "VCC"); }), 1 },
            { "net name unknown", both([&] { return QRY_FindPadByNetName(m, "VEE"); }), -1 },
            { "net number", both([&] { return QRY_FindPadByNetNo(m, 3); }), 3 },
            { "net number unknown", both([&] { return QRY_FindPadByNetNo(m, 99); }), -1 },
            { "test point, side only",
                both([&] { return QRY_FindTestPointByComponentPinSide(m, "U1", "1", 2); }), -1 },
            { "test point, side",
                both([&] { return QRY_FindTestPointByComponentPinSide(m, "R1", "2", 1); }), 2 },
            { "test point, any side",
                both([&] { return QRY_FindTestPointByComponentPin(m, "U1", "1"); }), 1 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.got, c.expected) << c.what;

        // Lvalue arguments come back padded: component and pin to 20 characters, the net name to
        // 50.
        std::string c = "R1", p = "1", net = "GND";
        EXPECT_EQ(QRY_FindPadByComponentPin(m, c, p, 1), 0);
        EXPECT_EQ(c.size(), 20u);
        EXPECT_EQ(p.size(), 20u);
        EXPECT_EQ(QRY_FindPadByNetName(m, net), 0);
        EXPECT_EQ(net.size(), 50u);
    }

    // Copies an IndexTable's indexes into a vector so results compare with EXPECT_EQ.
    std::vector<std::int32_t> indexesOf(const IndexTable& t)
    {
        return { t.begin(), t.end() };
    }

    TEST(Query, CollectingSearches)
    {
        const BoardModel m = board();
        struct Case {
            const char* what;
            double x1, y1, x2, y2;
            LayerCode side;
            std::vector<std::int32_t> pads;
            std::vector<std::int32_t> testPoints;
        };
        // Bounds are strict, so pads at x = 0 fall outside when x1 is 0. Corners are not swapped,
        // so a reversed box finds nothing. Side 2 keeps only test point 1, whose access is 0.
        const Case cases[] = {
            { "side 1 with through holes", -1, -1, 11, 11, 1, { 0, 1, 2 }, { 0, 1, 2 } },
            { "side 2", -11, -1, 21, 11, 2, { 2, 3, 4 }, { 1 } },
            { "a record on the edge is outside", 0, -1, 11, 11, 1, { 1 }, { 2 } },
            { "lower corner second finds nothing", 11, 11, -1, -1, 1, {}, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (int run = 0; run < 2; ++run) {
                IndexTable pads, points;
                // The box searches append after the existing 77, so it must stay first in the
                // expected pads; the test point output starts empty.
                pads.append(77); // kept: the box searches do not empty their output
                QRY_GetPadsInBox(m, c.x1, c.y1, c.x2, c.y2, c.side, pads);
                QRY_GetTestPointsInBox(m, c.x1, c.y1, c.x2, c.y2, c.side, points);
                std::vector<std::int32_t> expected = { 77 };
                expected.insert(expected.end(), c.pads.begin(), c.pads.end());
                EXPECT_EQ(indexesOf(pads), expected);
                EXPECT_EQ(indexesOf(points), c.testPoints);
            }
        }
        for (int run = 0; run < 2; ++run) {
            IndexTable net;
            net.append(4);
            // Unlike the box searches, this replaces the earlier 4, leaving only GND's pads 0 and
            // 2.
            QRY_GetPadsOfNet(m, 1, net);
            EXPECT_EQ(indexesOf(net), (std::vector<std::int32_t> { 0, 2 }));
        }
    }

    TEST(Query, ComponentsInBoxInOrderOfTheirFirstPads)
    {
        BoardModel m;
        // U1's first in-box pad precedes R5's, so U1 is listed first; C2 lies outside the box and
        // C3 is on side 2.
        m.PadTable.append(pad("U1", "1", 1, 1, 1));
        m.PadTable.append(pad("R5", "1", 2, 1, 1));
        m.PadTable.append(pad("U1", "2", 3, 1, 1));
        m.PadTable.append(pad("U1", "3", 4, 1, 0));
        m.PadTable.append(pad("C2", "1", 50, 50, 1));
        m.PadTable.append(pad("C3", "1", 2, 2, 2));
        for (int run = 0; run < 2; ++run) {
            ComponentTable found;
            QRY_GetPadsInBoxForComponents(m, 0, 0, 10, 10, 1, found);
            ASSERT_EQ(found.count(), 2);
            EXPECT_EQ(found[0].view(), "U1                  ");
            EXPECT_EQ(found[1].view(), "R5                  ");
            ComponentTable listed;
            // A component already listed is not added twice, and U1 goes after it.
            listed.append(FixedText<20>("R5"));
            QRY_GetPadsInBoxForComponents(m, 0, 0, 10, 10, 1, listed);
            ASSERT_EQ(listed.count(), 2);
            EXPECT_EQ(listed[1].view(), "U1                  ");
        }
    }

    TEST(Query, SnapToNearestPoint)
    {
        BoardModel m;
        m.PadTable.append(pad("R1", "1", 10.5, 20.5, 1));
        m.Tracks.append(1, 14, 20, 12, 23, 1, 8, 0);
        m.Tracks.append(1, 0, 0, 2, 0, 3, 8, 0);
        struct Case {
            const char* what;
            double x, y;
            LayerCode side;
            bool found;
            std::int32_t sx, sy;
        };
        // Pad (10.5,20.5) snaps to (10,20). At (12,20) the pad and track start (14,20) are both 2
        // away, and the track wins. At (1,0) on layer 3 both track ends are 1 away, and the end
        // wins. On a side with nothing, false is returned and the outputs keep -7 and -8.
        const Case cases[] = {
            { "pad rounded halves to even", 10, 20, 1, true, 10, 20 },
            { "track point wins a tie with the pad", 12, 20, 1, true, 14, 20 },
            { "end point wins a tie with its start point", 1, 0, 3, true, 2, 0 },
            { "nothing on the side", 0, 0, 4, false, -7, -8 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (int run = 0; run < 2; ++run) {
                std::int32_t sx = -7, sy = -8;
                EXPECT_EQ(QRY_SnapToNearestPoint(m, c.x, c.y, c.side, sx, sy), c.found);
                EXPECT_EQ(sx, c.sx);
                EXPECT_EQ(sy, c.sy);
            }
        }
    }

    TEST(Query, ChangesToTheTablesReachTheIndex)
    {
        BoardModel m = board();
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(QRY_FindNearestPadOnSide(m, 100, 0, 1), 1);
        // Writes through the non-const operator[] must reach the next query, which now finds pad 0
        // at (100,1).
        m.PadTable[0].X = 100;
        m.PadTable[0].Y = 1;
        EXPECT_EQ(QRY_FindNearestPadOnSide(m, 100, 0, 1), 0);
        EXPECT_EQ(QRY_FindNearestPadOnSide(m, 100, 0, 1), 0);
        // After the removal four pads remain, so the appended R1 pin 1 gets index 4.
        // byComponentPin then lists exactly one entry, showing no stale entry survived the
        // removal.
        m.PadTable.removeAt(0);
        EXPECT_EQ(QRY_FindPadByComponentPin(m, "R1", "1", 1), -1);
        EXPECT_EQ(QRY_FindPadByComponentPin(m, "R1", "1", 1), -1);
        m.PadTable.append(pad("R1", "1", 0, 0, 1));
        EXPECT_EQ(QRY_FindPadByComponentPin(m, "R1", "1", 1), 4);
        EXPECT_EQ(padIndex(m).byComponentPin("R1", "1").size(), 1u);
    }

    // The indexed searches against a plain scan, on a crowded board with many equal distances.
    TEST(Query, IndexedNearestAgreesWithAScan)
    {
        // The fixed seed makes the run repeatable. Integer coordinates in -50..50 put 3000 pads on
        // a grid of 101 × 101, and query points at multiples of 1.5 give many equal distances.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> coord(-50, 50), side(0, 2);
        BoardModel m;
        for (int i = 0; i < 3000; ++i)
            m.PadTable.append(
                pad("X", "1", coord(rng), coord(rng), static_cast<LayerCode>(side(rng))));
        // The far pad lies on side 1 beyond the grid. It is checked at the end, where 2e5 away it
        // beats grid pads about 6e5 away.
        m.PadTable.append(pad("FAR", "1", 4e5, -4e5, 1));
        const PadIndex& index = padIndex(m);
        (void)index;
        for (int q = 0; q < 2000; ++q) {
            const double x = coord(rng) * 1.5, y = coord(rng) * 1.5;
            const auto s = static_cast<LayerCode>(side(rng));
            std::optional<std::int32_t> expected;
            // The reference scan starts at 999999 and uses <=, matching the limit and the
            // later-record tie rule of the search.
            double best = 999999;
            for (std::int32_t i = 0; i < m.PadTable.count(); ++i) {
                const PadRecord& p = std::as_const(m.PadTable)[static_cast<std::size_t>(i)];
                const double d = std::abs(x - p.X) + std::abs(y - p.Y);
                if ((p.Access == s || p.Access == 0) && d <= best) {
                    best = d;
                    expected = i;
                }
            }
            ASSERT_EQ(QRY_FindNearestPadOnSide(m, x, y, s), expected)
                << x << "," << y << " side " << s;
            IndexTable box, scan;
            // The box runs from (x,y) to (x+20,y+10) with strict bounds, and its indexes must come
            // out in the same ascending order as the scan's.
            QRY_GetPadsInBox(m, x, y, x + 20, y + 10, s, box);
            for (std::int32_t i = 0; i < m.PadTable.count(); ++i) {
                const PadRecord& p = std::as_const(m.PadTable)[static_cast<std::size_t>(i)];
                if ((p.Access == s || p.Access == 0) && x < p.X && p.X < x + 20 && y < p.Y
                    && p.Y < y + 10)
                    scan.append(i);
            }
            ASSERT_EQ(indexesOf(box), indexesOf(scan));
        }
        EXPECT_EQ(QRY_FindNearestPadOnSide(m, 3e5, -3e5, 1), m.PadTable.count() - 1);
    }

} // namespace
} // namespace ktv
