// Editing a large board: the removal of everything inside a window that holds half of the pads
// (with as many track segments and a test point per 20 pads), and the renaming of all vias, on
// boards of 25,000 to 200,000 pads; beside them a bare copy of the pad table and a bare loop
// writing every pad of a fresh copy as the yardsticks.
// Each run starts from a fresh copy of the board, made outside the timed part.
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

#include "boardview/enhance_data.h"
#include "database/board_model.h"

using namespace ktv;

namespace
{

// Pads on a square grid 50 thou apart, every other one a via, a track segment beside each pad
// and a test point on every 20th pad; the window covers the left half of the grid.
BoardModel generateBoard(std::int32_t pads)
{
    BoardModel model;
    model.PadTable.reserve(pads);
    const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(pads))));
    for (std::int32_t i = 0; i < pads; ++i) {
        PadRecord pad;
        const bool via = i % 2 == 0;
        pad.Component = via ? "VIA" : "U" + std::to_string(i / 16);
        pad.Pin = std::to_string(i % 16 + 1);
        pad.NetNumber = i / 4;
        pad.X = 100 + (i % side) * 50;
        pad.Y = 100 + (i / side) * 50;
        pad.Access = static_cast<LayerCode>(i % 3);
        model.PadTable.append(pad);
        const auto x = static_cast<std::int32_t>(pad.X);
        const auto y = static_cast<std::int32_t>(pad.Y);
        model.Tracks.append(pad.NetNumber, x, y, x + 20, y + 20, 1, 8, 0);
        if (i % 20 == 0) {
            TestPointRecord tp;
            tp.Component = pad.Component;
            tp.X = pad.X;
            tp.Y = pad.Y;
            tp.Access = 1;
            model.TestPointTable.append(tp);
        }
    }
    return model;
}

RemovalArea leftHalf(std::int32_t pads)
{
    const double side = std::ceil(std::sqrt(static_cast<double>(pads)));
    return { { 0, 0, 100 + side * 25 - 1, 100 + side * 50 }, 1, true };
}

void BM_RemoveWindowOfHalfThePads(benchmark::State& state)
{
    const auto pads = static_cast<std::int32_t>(state.range(0));
    const BoardModel board = generateBoard(pads);
    const RemovalArea area = leftHalf(pads);
    std::int64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BoardModel model = board;
        state.ResumeTiming();
        RemovalPlan plan { padsToRemove(model, area), tracksToRemove(model, area),
            testPointsToRemove(model, area) };
        applyRemoval(model, plan);
        removed = static_cast<std::int64_t>(plan.pads.size());
        benchmark::DoNotOptimize(model.PadTable.count());
    }
    state.counters["pads_removed"] = static_cast<double>(removed);
    state.SetComplexityN(pads);
}

void BM_RenameAllVias(benchmark::State& state)
{
    const auto pads = static_cast<std::int32_t>(state.range(0));
    const BoardModel board = generateBoard(pads);
    std::int32_t renamed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BoardModel model = board;
        state.ResumeTiming();
        renamed = renameVias(model);
        benchmark::DoNotOptimize(renamed);
    }
    state.counters["vias"] = renamed;
    state.SetComplexityN(pads);
}

// The yardstick: one copy of the pad records, the least a pass over the table costs.
void BM_CopyPadTable(benchmark::State& state)
{
    const auto pads = static_cast<std::int32_t>(state.range(0));
    const BoardModel board = generateBoard(pads);
    for (auto _ : state) {
        std::vector<PadRecord> copy(board.PadTable.begin(), board.PadTable.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetComplexityN(pads);
}

// The yardstick of an edit in place: one field written in every pad of a fresh copy, as a bare
// loop; beyond the processor's cache both are bound by the memory the table fills.
void BM_WriteEveryPadOfAFreshCopy(benchmark::State& state)
{
    const auto pads = static_cast<std::int32_t>(state.range(0));
    const BoardModel board = generateBoard(pads);
    for (auto _ : state) {
        state.PauseTiming();
        BoardModel model = board;
        state.ResumeTiming();
        for (PadRecord& pad : model.PadTable.records())
            pad.Status = 1;
        benchmark::DoNotOptimize(model.PadTable.records().data());
    }
    state.SetComplexityN(pads);
}

} // namespace

BENCHMARK(BM_WriteEveryPadOfAFreshCopy)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RemoveWindowOfHalfThePads)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RenameAllVias)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CopyPadTable)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
