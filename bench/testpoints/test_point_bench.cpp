// Area add of test points on a large board and ordering of a large test-point table.
#include "database/board_model.h"
#include "testpoints/test_point_editors.h"
#include "testpoints/test_point_order.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// `count` test points of components with 20 pins each, appended in a shuffled order.
void fillShuffledTable(int count)
{
    ktv::gBoardModel.reset();
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // A fixed seed gives every iteration and every run the same shuffled order, so timings compare
    // like with like.
    std::mt19937 random(42);
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
        ktv::TestPointRecord r;
        // Index i gives component i / 20 and pin i % 20 + 1: i = 45 becomes U2, pin 6, so each
        // component has pins 1 to 20.
        r.Component = "U" + std::to_string(i / 20);
        r.Pin = std::to_string(i % 20 + 1);
        ktv::gTestPointTable.append(r);
    }
}

void BM_OrderTestPoints(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Refilling outside the timed part leaves only STP_EnsureSorted's work in the measurement.
        state.PauseTiming();
        fillShuffledTable(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ktv::STP_EnsureSorted());
    }
    // Counting each iteration's points lets the report read as test points per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OrderTestPoints)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CheckOrderedTable(benchmark::State& state)
{
    fillShuffledTable(static_cast<int>(state.range(0)));
    // Sorting once before the loop means every timed iteration checks a table already in order.
    ktv::STP_EnsureSorted();
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::STP_IsSorted());
}
BENCHMARK(BM_CheckOrderedTable)->Arg(20000)->Unit(benchmark::kMillisecond);

// A board of 100,000 pads: 5,000 components of 20 pins on a 10 x 100 thou grid, side 1.
void fillLargeBoard()
{
    ktv::gBoardModel.reset();
    for (int c = 0; c < 5000; ++c)
        for (int p = 0; p < 20; ++p) {
            ktv::PadRecord pad;
            pad.Component = "U" + std::to_string(c);
            pad.Pin = std::to_string(p + 1);
            pad.Access = 1;
            // Component c sits in column c % 100 at a 250 thou pitch and row c / 100 at 100 thou,
            // with pins 10 thou apart: c = 101, p = 3 gives X = 280, Y = 100.
            pad.X = (c % 100) * 250.0 + p * 10.0;
            pad.Y = (c / 100) * 100.0;
            pad.FeatureShape = 6;
            pad.FeatureSizeX = 20;
            pad.FeatureSizeY = 60;
            ktv::gPadTable.append(pad);
        }
}

// The cursor, layer and band are fixed and the other callbacks do nothing, so only the add itself
// is timed.
class BenchView : public ktv::TestPointEditView
{
public:
    ktv::SelectionBand band;
    double cursorX() const override { return 0; }
    double cursorY() const override { return 0; }
    std::int16_t displayLayer() const override { return 1; }
    ktv::SelectionBand selectionBand() const override { return band; }
    void setCursor(double, double) override { }
    void setWaitPointer(bool) override { }
    void removeTestPointsInWindow() override { }
};

class BenchStatus : public ktv::StatusPanel
{
public:
    void showText(const std::string&) override { }
};

// Adds test points to the 20,000 pads in the lower fifth of the board, 1,000 of which already
// have one.
void BM_AddTestPointsInWindow(benchmark::State& state)
{
    fillLargeBoard();
    BenchView view;
    // Taking the four values as corners, the band reaches Y 999: rows 0 to 9, components U0 to
    // U999, the first 20,000 pads.
    view.band = { -1, -1, 30000, 999 };
    BenchStatus status;
    std::int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ktv::gTestPointTable.clear();
        // Pin 1 of each component U0 to U999 gives 1,000 points, refilled every iteration so each
        // add starts from the same table.
        for (int i = 0; i < 20000; i += 20) {
            ktv::TestPointRecord r;
            r.Component = std::as_const(ktv::gPadTable)[i].Component;
            r.Pin = std::as_const(ktv::gPadTable)[i].Pin;
            r.Access = 1;
            ktv::gTestPointTable.append(r);
        }
        state.ResumeTiming();
        ktv::TP_Add_TestPointsInBox(view, status);
        // Subtracting the 1,000 seeded points leaves the new ones; only the last iteration's count
        // is reported.
        added = ktv::gTestPointTable.count() - 1000;
    }
    state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_AddTestPointsInWindow)->Unit(benchmark::kMillisecond);

} // namespace
