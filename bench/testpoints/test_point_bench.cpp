// Ordering of a large test-point table.
#include "database/board_model.h"
#include "testpoints/test_point_order.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// `count` test points of components with 20 pins each, appended in a shuffled order.
void fillShuffledTable(int count)
{
    ktv::gBoardModel.reset();
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::mt19937 random(42);
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
        ktv::TestPointRecord r;
        r.Component = "U" + std::to_string(i / 20);
        r.Pin = std::to_string(i % 20 + 1);
        ktv::gTestPointTable.append(r);
    }
}

void BM_OrderTestPoints(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fillShuffledTable(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ktv::STP_EnsureSorted());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OrderTestPoints)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CheckOrderedTable(benchmark::State& state)
{
    fillShuffledTable(static_cast<int>(state.range(0)));
    ktv::STP_EnsureSorted();
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::STP_IsSorted());
}
BENCHMARK(BM_CheckOrderedTable)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
