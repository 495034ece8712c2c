// Throughput of the helpers every CAD reader runs once per line.
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/splitters.h"

#include <benchmark/benchmark.h>

static void BM_SplitCommas(benchmark::State& state)
{
    ktv::TokenTable table;
    // A line of ten fields, some padded with spaces around the numbers, split again on every
    // iteration.
    table.line = "R101,1,NET_00012,  1250.5,  -340.25,TOP,RECT,60,20,0";
    for (auto _ : state) {
        table.splitAtCommas();
        benchmark::DoNotOptimize(table.count);
    }
}
BENCHMARK(BM_SplitCommas);

static void BM_Val(benchmark::State& state)
{
    // Leading spaces, a sign, a fraction and an exponent, so each call goes through every part of
    // the number parsing.
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::Val("  -1250.375E-1"));
}
BENCHMARK(BM_Val);

static void BM_LineReader(benchmark::State& state)
{
    std::string text;
    // Ten thousand lines, each ending in CR LF, built before the timed loop; each iteration opens
    // a fresh reader on the whole text and counts lines until next() returns false.
    for (int i = 0; i < 10000; ++i)
        text += "327NET" + std::to_string(i) + "      R" + std::to_string(i) + "   -1\r\n";
    for (auto _ : state) {
        ktv::LineReader reader(text);
        std::size_t n = 0;
        while (reader.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_LineReader);
