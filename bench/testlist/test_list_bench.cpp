// The test list on a board of 20,000 test points in 2,000 components: the rows built in their
// three phases and put into probe-path order, beside a bare sort of the same table; and the
// probe path alone on scattered components, with its tour length against the spanning-tree bound
// (no path through every point is shorter).
#include "testlist/probe_path.h"
#include "testlist/test_list_rows.h"
#include "viewcore/flex_grid.h"
#include "viewcore/grid_fit.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

// `components` components of ten pins each, placed at random on a 10 x 8 inch board, their
// test points shuffled in the table as an allocation leaves them.
void loadBoard(int components)
{
    using namespace ktv;
    gBoardModel.reset();
    gTestPointTable.reserve(static_cast<std::size_t>(components) * 10 + 1);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 10000), y(0, 8000);
    for (int c = 0; c < components; ++c) {
        const int cx = x(random), cy = y(random);
        const std::string name = "U" + std::to_string(c + 1);
        for (int pin = 1; pin <= 10; ++pin) {
            TestPointRecord t;
            t.Component = name;
            t.Pin = std::to_string(pin);
            t.NetName = "N" + std::to_string((c * 10 + pin) % 5000);
            t.PackageDescription = "SOIC10";
            t.X = cx + 50 * pin;
            t.Y = cy;
            t.Access = 1;
            gTestPointTable.append(t);
        }
    }
    std::shuffle(gTestPointTable.begin(), gTestPointTable.end(), random);
    gTestPointsChanged = -1;
}

void BM_BuildTestList(benchmark::State& state)
{
    application();
    const int components = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        loadBoard(components);
        ktv::FlexGridModel grid(ktv::kTestListColumns);
        state.ResumeTiming();
        ktv::TL_BuildRows(grid, [](const QString&) {});
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["test_points"] = components * 10;
}
BENCHMARK(BM_BuildTestList)->Arg(2000)->Unit(benchmark::kMillisecond);

// The test list's columns widened for their headers and texts in the interface's font, as the
// list does each time it shows its rows.
void BM_WidenTestListColumns(benchmark::State& state)
{
    application();
    loadBoard(static_cast<int>(state.range(0)));
    ktv::FlexGridModel grid(ktv::kTestListColumns);
    ktv::TL_BuildRows(grid, [](const QString&) {});
    QTableView view;
    view.setModel(&grid);
    for (auto _ : state) {
        state.PauseTiming();
        for (int c = 0; c < grid.columnCount(); ++c)
            view.setColumnWidth(c, 10);
        state.ResumeTiming();
        ktv::widenColumnsToText(view);
    }
    state.counters["rows"] = grid.rows();
}
BENCHMARK(BM_WidenTestListColumns)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor: the same table sorted by component and pin, nothing else.
void BM_BareSortOfTheTable(benchmark::State& state)
{
    const int components = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        loadBoard(components);
        state.ResumeTiming();
        std::sort(ktv::gTestPointTable.begin(), ktv::gTestPointTable.end(),
            [](const ktv::TestPointRecord& a, const ktv::TestPointRecord& b) {
                return a.Component.str() < b.Component.str()
                    || (a.Component.str() == b.Component.str() && a.Pin.str() < b.Pin.str());
            });
        benchmark::DoNotOptimize(ktv::gTestPointTable.count());
    }
}
BENCHMARK(BM_BareSortOfTheTable)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ProbePath(benchmark::State& state)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(0, 10000), y(0, 8000);
    std::vector<ktv::PathPoint> points(static_cast<std::size_t>(state.range(0)));
    for (ktv::PathPoint& p : points)
        p = { x(random), y(random) };
    std::vector<std::int32_t> order;
    for (auto _ : state) {
        order = ktv::nearestNeighbourTour(points);
        benchmark::DoNotOptimize(order.data());
    }
    // Tour length over the spanning-tree bound: 1.0 would be a perfect tour.
    state.counters["tour_over_bound"] = double(ktv::tourLength(points, order))
        / double(std::max<std::int64_t>(1, ktv::spanningTreeLowerBound(points)));
}
BENCHMARK(BM_ProbePath)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
