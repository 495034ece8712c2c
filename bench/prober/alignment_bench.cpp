// The translation of the whole board by the first alignment point, on boards of growing size,
// beside its yardstick: a bare loop adding the same offset to the same number of doubles.
#include "database/model_keeper.h"
#include "prober/board_alignment.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// `padCount` pads, as many test points as a tenth of them and as many tracks as half of them.
ktv::BoardModel generatedBoard(int padCount)
{
    ktv::BoardModel board;
    board.PadTable.reserve(padCount);
    for (int i = 0; i < padCount; ++i) {
        ktv::PadRecord p;
        p.X = i % 1000;
        p.Y = i / 1000;
        board.PadTable.append(p);
        if (i % 10 == 0) {
            ktv::TestPointRecord t;
            t.X = p.X;
            t.Y = p.Y;
            board.TestPointTable.append(t);
        }
        if (i % 2 == 0)
            board.Tracks.append(1, i % 1000, i / 1000, i % 1000 + 5, i / 1000, 1, 6, 0);
    }
    return board;
}

void BM_ShiftBoard(benchmark::State& state)
{
    ktv::BoardModel board = generatedBoard(static_cast<int>(state.range(0)));
    double d = 0.5;
    for (auto _ : state) {
        ktv::shiftBoard(board, d, -d);
        d = -d;
        benchmark::ClobberMemory();
    }
    state.counters["pads"] = board.PadTable.count();
}
BENCHMARK(BM_ShiftBoard)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same translation inside a command that keeps the board model for a failure: once the
// alignment has begun (second argument 1) the tables are the alignment's and are not copied; a
// command that keeps them (0) copies the pads and test points at their first change.
void BM_ShiftBoardInCommand(benchmark::State& state)
{
    ktv::BoardModel board = generatedBoard(static_cast<int>(state.range(0)));
    const bool alignmentBegun = state.range(1) != 0;
    double d = 0.5;
    for (auto _ : state) {
        ktv::BoardModelKeeper keeper(board);
        if (alignmentBegun)
            ktv::keepAlignmentChanges(ktv::AlignmentChange::Alignment);
        ktv::shiftBoard(board, d, -d);
        d = -d;
        benchmark::ClobberMemory();
    }
    state.counters["pads"] = board.PadTable.count();
}
BENCHMARK(BM_ShiftBoardInCommand)
    ->ArgsProduct({ { 100000, 1000000 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

// The yardstick: the pads' and test points' coordinates and the track ends as plain arrays.
void BM_ShiftYardstick(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> coordinates(2 * n + 2 * (n / 10));
    std::vector<std::int32_t> trackEnds(4 * (n / 2));
    double d = 0.5;
    for (auto _ : state) {
        for (double& c : coordinates)
            c += d;
        for (std::int32_t& e : trackEnds)
            e += 1;
        d = -d;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShiftYardstick)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
