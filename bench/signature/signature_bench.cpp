// The simulated instrument's cost per capture and per deviation, and the bench's pad look-up on a
// board of 100,000 pads.
#include "simulator/bench.h"
#include "simulator/instrument/signature_model.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace
{

void BM_SynthesiseSignature(benchmark::State& state)
{
    ktv::hmx::NodeCircuit node;
    node.connected = true;
    node.resistanceOhms = 4700;
    // A connected node of 4.7 kΩ and 100 nF with one junction in each direction.
    node.capacitanceFarads = 100e-9;
    node.forwardJunctions = 1;
    node.reverseJunctions = 1;
    std::array<std::uint8_t, 100> curve {};
    std::uint32_t seed = 1;
    for (auto _ : state) {
        // The seed goes up on every capture, so no two iterations synthesise from the same seed.
        ktv::hmx::synthesiseSignature(node, 4, 2, curve, seed++);
        benchmark::DoNotOptimize(curve);
    }
}
BENCHMARK(BM_SynthesiseSignature);

void BM_Deviation(benchmark::State& state)
{
    std::array<std::uint8_t, 100> oc {}, a {}, b {};
    // `oc` and `b` both come from a default node, `b` with seed 7; `a` comes from a short to
    // ground.
    ktv::hmx::synthesiseSignature({}, 4, 2, oc);
    ktv::hmx::synthesiseSignature(ktv::hmx::shortToGround(), 4, 2, a);
    ktv::hmx::synthesiseSignature({}, 4, 2, b, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::hmx::asaDeviation(oc, a, oc, b));
}
BENCHMARK(BM_Deviation);

// A grid of 100,000 pads, 50 thou apart, ten pads to a net.
ktv::GrowableTable<ktv::PadRecord> largeBoard()
{
    ktv::GrowableTable<ktv::PadRecord> pads;
    for (int i = 0; i < 100000; ++i) {
        ktv::PadRecord p;
        // Ten consecutive pads share a net, and each component has two pads, pins 1 and 2.
        p.NetName = "N" + std::to_string(i / 10);
        p.Component = "R" + std::to_string(i / 2);
        p.Pin = std::to_string(i % 2 + 1);
        // 400 pads to a row and 250 rows, so X runs from 0 to 19,950 and Y from 0 to 12,450.
        p.X = (i % 400) * 50.0;
        p.Y = (i / 400) * 50.0;
        p.FeatureSizeX = 30;
        p.FeatureSizeY = 30;
        pads.append(p);
    }
    return pads;
}

void BM_BenchLoadBoard(benchmark::State& state)
{
    const auto pads = largeBoard();
    for (auto _ : state) {
        // A fresh bench each iteration, so each load starts empty and the bench's destruction is
        // timed as well.
        ktv::sim::Bench bench;
        bench.setBoard(pads);
    }
}
BENCHMARK(BM_BenchLoadBoard)->Unit(benchmark::kMillisecond);

void BM_BenchTouchedNode(benchmark::State& state)
{
    ktv::sim::Bench bench;
    bench.setBoard(largeBoard());
    int i = 0;
    for (auto _ : state) {
        double x = 0, y = 0;
        // Stepping by 37 scatters successive look-ups over the grid; the modulo 250 keeps the row
        // inside the board's 250 rows.
        bench.toMachine((i % 400) * 50.0, ((i / 400) % 250) * 50.0, x, y);
        const auto pad = bench.padAt(x, y);
        // When no pad lies under the point, pad 0 stands in for the node look-up.
        benchmark::DoNotOptimize(bench.nodeAtPad(pad.value_or(0)));
        i += 37;
    }
}
BENCHMARK(BM_BenchTouchedNode);

} // namespace
