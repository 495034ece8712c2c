// The built test list of a small board, the probe path and the one-row refresh.
#include "testlist/probe_path.h"
#include "testlist/test_list_board.h"
#include "testlist/test_list_rows.h"
#include "testpoints/test_point_order.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace ktv
{
namespace
{

    // Path of the expected text; with KTV_UPDATE_GOLDEN set, the golden test rewrites this file
    // from the current build before it compares.
    const char* const kGolden = KTV_FIXTURES_DIR "/testlist/built_list.txt";

    // Renders a build as text: a "phases" line of every progress text the build reports, joined
    // with '/', then the changed counter, then the grid dump. On an empty table the texts are
    // "Phase 1…", "", "Phase 2…", "", "Phase 3…", "", so the join reads "Phase 1…//Phase 2…//Phase
    // 3…/".
    QString builtList(FlexGridModel& grid)
    {
        QStringList phases;
        TL_BuildRows(grid, [&](const QString& text) { phases << text; });
        QString out = QStringLiteral("phases: %1\n").arg(phases.join('/'));
        // Read after the build, which resets the -1 the callers set; the empty-table test expects
        // 0 here.
        out += QStringLiteral("changed: %1\n").arg(gTestPointsChanged);
        return out + dumpTestList(grid);
    }

    TEST(TestListRows, BuiltListMatchesTheGoldenText)
    {
        testlistfixture::loadBoard();
        FlexGridModel grid(kTestListColumns);
        setTestListHeaders(grid);
        const QString got = builtList(grid);
        // With the variable set, the file is written first, so that run's comparison passes by
        // construction and only the sort check still tests anything.
        if (std::getenv("KTV_UPDATE_GOLDEN")) {
            QFile out(kGolden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(got.toUtf8());
        }
        QFile in(kGolden);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << kGolden;
        EXPECT_EQ(got.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
        // loadBoard appends the test points out of component order, so this expects the build to
        // leave the table sorted.
        EXPECT_TRUE(STP_IsSorted());
    }

    TEST(TestListRows, EmptyTableGivesTheHeaderOnly)
    {
        gBoardModel.reset();
        gTestPointsChanged = -1;
        FlexGridModel grid(kTestListColumns);
        // A row left over from an earlier list; the build must drop it and keep only the header
        // row.
        grid.appendRow({ "", "1", "OLD" });
        const QString got = builtList(grid);
        EXPECT_EQ(got.toStdString(),
            "phases: Phase 1 : Building List of Components//Phase 2 : Counting Pins for each "
            "Component//Phase 3 : Loading Test List.../\nchanged: 0\n");
        // Row 0 is the header, so one row means no component rows were added.
        EXPECT_EQ(grid.rows(), 1);
    }

    TEST(TestListRows, RefreshRewritesOnlyTheStatusCells)
    {
        testlistfixture::loadBoard();
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        GridSelectionState state;
        int row = 0;
        // Takes the last row showing R1; row stays 0 if none does.
        for (int r = 1; r < grid.rows(); ++r)
            if (grid.text(r, kColComponent) == "R1")
                row = r;
        // Not a status cell, so the refresh must leave this 7 in place.
        grid.setText(row, kColOpen, "7");
        // Both R1 test points are set to fail, so the refreshed status must follow the table, not
        // the old grid text.
        for (TestPointRecord& tp : gTestPointTable)
            if (tp.Component == FixedText<20>("R1"))
                tp.Slot[0].Reference.SetupState = kSetupFail;
        std::string name = "R1";
        ASSERT_TRUE(TL_RefreshRow(grid, name, state));
        // The name is passed by reference and comes back padded to the 20 characters of
        // FixedText<20>.
        EXPECT_EQ(name.size(), 20u);
        EXPECT_EQ(grid.text(row, kColStatus), "5");
        EXPECT_EQ(grid.picture(row), 5);
        EXPECT_EQ(grid.text(row, kColNiDiff), "2");
        EXPECT_EQ(grid.text(row, kColOpen), "7");
        // After the refresh, exactly the refreshed row is highlighted.
        EXPECT_EQ(highlightedRows(grid), std::vector<int>({ row }));
    }

    TEST(TestListRows, RefreshOfAComponentNoRowHoldsChangesNothing)
    {
        testlistfixture::loadBoard();
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        GridSelectionState state;
        // A highlight on rows 2 and 3 is part of the dump taken next, which must not change.
        FGC_HighlightRows(grid, 2, 3);
        const QString before = dumpTestList(grid);
        std::string name = "NOSUCH";
        EXPECT_FALSE(TL_RefreshRow(grid, name, state));
        EXPECT_EQ(dumpTestList(grid).toStdString(), before.toStdString());
    }

    TEST(TestListRows, OrderingEmptiesTheResultColumnsAndKeepsTheFirstRow)
    {
        testlistfixture::loadBoard();
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        GridSelectionState state;
        // Starts from a fresh selection state, so the rows are in C1,Q1,R1,TP9,U1 order before the
        // path is laid.
        FGC_ToggleSortByColumn(grid, kColComponent, state.SortOrder, state.SortColumn);
        ASSERT_EQ(grid.text(1, kColComponent), "C1");
        // Result cells and a highlight that the ordering must clear.
        grid.setText(2, kColShort, "3");
        grid.setText(3, kColZelPass, "1");
        FGC_HighlightRows(grid, 1, 2);
        TL_OrderByNearestPath(grid);
        QStringList order;
        for (int r = 1; r < grid.rows(); ++r) {
            order << grid.text(r, kColComponent);
            EXPECT_TRUE(grid.text(r, kColShort).isEmpty());
            EXPECT_TRUE(grid.text(r, kColZelPass).isEmpty());
        }
        // With the fixture's first-pin positions and city-block distance: C1 to U1 is 400. From
        // U1, both R1 and TP9 are 2000 away, and TP9, the later row in C1,Q1,R1,TP9,U1, is taken.
        // From TP9, R1 at 4000 beats Q1 at 10000.
        EXPECT_EQ(order.join(','), "C1,U1,TP9,R1,Q1");
        EXPECT_TRUE(highlightedRows(grid).empty());
    }

    TEST(TestListRows, EmptyCriticalNameMarksNothing)
    {
        testlistfixture::loadBoard();
        // Gives one test point an empty net, so an empty critical name would match it if empty
        // names were compared.
        gTestPointTable[0].NetName = "";
        gCriticalNetList = { "" };
        FlexGridModel grid(kTestListColumns);
        TL_BuildRows(grid, {});
        // The critical-net column stays empty on every row, including those of VCC and N3, which
        // are no longer in the critical list.
        for (int r = 1; r < grid.rows(); ++r)
            EXPECT_TRUE(grid.text(r, kColCnt).isEmpty())
                << grid.text(r, kColComponent).toStdString();
    }

    // The tour of the plain definition: from the last point, the nearest unvisited one by
    // city-block distance, the highest index among equals.
    std::vector<std::int32_t> plainTour(const std::vector<PathPoint>& p)
    {
        // The tour always starts at index 0, and each step scans every point, so the cost is
        // quadratic.
        std::vector<std::int32_t> order { 0 };
        std::vector<bool> visited(p.size(), false);
        visited[0] = true;
        for (std::size_t step = 1; step < p.size(); ++step) {
            const PathPoint at = p[std::size_t(order.back())];
            // -1 marks that no candidate has been seen yet in this step.
            std::int64_t best = -1;
            std::int32_t pick = -1;
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (visited[i])
                    continue;
                // The differences are taken in 64 bits: with coordinates of ±2000000000 a single
                // difference reaches 4000000000, beyond int32.
                const std::int64_t d
                    = std::abs(std::int64_t(at.x) - p[i].x) + std::abs(std::int64_t(at.y) - p[i].y);
                // "<=" lets every later equal candidate replace the earlier one, so ties go to the
                // highest index.
                if (best < 0 || d <= best) {
                    best = d;
                    pick = std::int32_t(i);
                }
            }
            // There is always an unvisited point here, because the steps stop one short of the
            // point count.
            visited[std::size_t(pick)] = true;
            order.push_back(pick);
        }
        return order;
    }

    TEST(ProbePath, IndexedTourEqualsThePlainTour)
    {
        // A fixed seed makes every round's points the same on each run.
        std::mt19937 random(7);
        for (int round = 0; round < 20; ++round) {
            // Point counts run 1, 38, 75 … 704, so the first round has a single point.
            const int n = 1 + round * 37;
            // Odd rounds allow negative coordinates. In rounds divisible by 3 the range shrinks to
            // 40 or 90 values, which gives many equal distances.
            std::uniform_int_distribution<int> coordinate(
                round % 2 ? -50 : 0, round % 3 ? 5000 : 40);
            std::vector<PathPoint> points;
            for (int i = 0; i < n; ++i)
                points.push_back({ coordinate(random), round == 5 ? 0 : coordinate(random) });
            EXPECT_EQ(nearestNeighbourTour(points), plainTour(points)) << "round " << round;
        }
    }

    TEST(ProbePath, FarPointsAreStillVisited)
    {
        // Points far beyond any board are visited, not dropped from the list.
        const std::vector<PathPoint> points { { 0, 0 }, { 2000000000, 0 }, { 10, 10 },
            { -2000000000, -2000000000 } };
        // From (0,0), (10,10) at 20 is nearest. From there (2000000000,0) at 2000000000 beats the
        // last point at about 4000000020, which comes last.
        EXPECT_EQ(nearestNeighbourTour(points), (std::vector<std::int32_t> { 0, 2, 1, 3 }));
    }

    TEST(ProbePath, SpanningTreeBoundsTheTour)
    {
        const std::vector<PathPoint> points { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 0, 10 } };
        // City-block spanning tree: (0,0)–(10,0), (10,0)–(20,0) and (0,0)–(0,10), each 10, total
        // 30.
        EXPECT_EQ(spanningTreeLowerBound(points), 30);
        const auto tour = nearestNeighbourTour(points);
        EXPECT_GE(tourLength(points, tour), spanningTreeLowerBound(points));
    }

} // namespace
} // namespace ktv
