// One test per net on generated boards (pads spread over nets and both sides), at growing sizes
// so that the growth of the run time shows.
#include "testpoints/allocation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

// `padCount` pads on `netCount` nets, every fourth pad on side 2, the rest on all layers.
ktv::GrowableTable<ktv::PadRecord> generatedBoard(int padCount, int netCount)
{
    ktv::GrowableTable<ktv::PadRecord> pads;
    pads.reserve(padCount);
    for (int i = 0; i < padCount; ++i) {
        ktv::PadRecord p;
        p.NetName = "NET" + std::to_string((i * 7919) % netCount);
        p.Component = "U" + std::to_string(i / 20);
        p.Pin = std::to_string(i % 20 + 1);
        p.PackageDescription = "SOIC20";
        p.MidnetPoint = " ";
        p.Access = i % 4 == 3 ? 2 : 0;
        p.X = i % 1000;
        p.Y = i / 1000;
        pads.append(p);
    }
    return pads;
}

void BM_OneTestPerNet(benchmark::State& state)
{
    const int padCount = static_cast<int>(state.range(0));
    const auto pads = generatedBoard(padCount, padCount * 3 / 10);
    const auto folder = std::filesystem::temp_directory_path()
        / ("ktv_allocation_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ktv::AllocationJob job;
    job.pads = &pads;
    job.options.TPASurface = 1;
    job.jobPath = (folder / "board.ktv").string();
    job.clock = [] { return ktv::ReportStamp { "12/12/2026", "12:00:00" }; };
    ktv::GrowableTable<ktv::TestPointRecord> table;
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::TPA_Allocate(ktv::AllocationMode::OneTestPerNet, job, table));
    state.counters["test_points"] = table.count();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OneTestPerNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
