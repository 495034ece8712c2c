// Manual programming on large boards: the Apply check's search for the component name, the load
// of a component to copy and the construction of one and of ten 320-pin devices, each over boards
// of growing size, with a bare scan of the pad table's component fields beside them as the
// yardstick.
#include "manualprog/device_pads.h"
#include "manualprog/device_settings.h"
#include "testpoints/new_test_point.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

// `padCount` pads of 20-pin components on a grid.
ktv::BoardModel generatedBoard(int padCount)
{
    ktv::BoardModel board;
    board.PadTable.reserve(padCount);
    for (int i = 0; i < padCount; ++i) {
        ktv::PadRecord p;
        std::string component = "U";
        component += std::to_string(i / 20);
        p.Component = component;
        p.Pin = std::to_string(i % 20 + 1);
        p.PackageDescription = "SOIC20";
        p.Access = 1;
        p.X = 10.0 * (i % 1000) + 5;
        p.Y = 10.0 * (i / 1000) + 5;
        p.FeatureShape = 1;
        p.FeatureSizeX = 8;
        board.PadTable.append(p);
    }
    return board;
}

void BM_ComponentFieldScan(benchmark::State& state)
{
    const ktv::BoardModel board = generatedBoard(static_cast<int>(state.range(0)));
    const ktv::FixedText<20> name("NEW1");
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count_if(board.PadTable.begin(), board.PadTable.end(),
            [&](const ktv::PadRecord& p) { return p.Component == name; }));
}

void BM_ApplyCheck(benchmark::State& state)
{
    const ktv::BoardModel board = generatedBoard(static_cast<int>(state.range(0)));
    // The texts are moved in as strings: GCC 12 warns falsely of an overlapping copy when a
    // literal is assigned here after inlining (its -Wrestrict false positive).
    ktv::DeviceSettings s;
    s.DeviceType = std::string("DIL");
    s.ComponentName = std::string("NEW1");
    s.PinCount = 16;
    s.PackageDescription = std::string("DIL16");
    s.Layer = std::string("1");
    s.PadShape = std::string("Round");
    const ktv::DeviceFieldTexts texts { "NEW1", "DIL16", "16", "", "" };
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::deviceErrorMask(s, texts, board.PadTable));
}

void BM_LoadComponentToCopy(benchmark::State& state)
{
    const ktv::BoardModel board = generatedBoard(static_cast<int>(state.range(0)));
    ktv::DeviceWork work;
    for (auto _ : state) {
        ktv::MP_Load_ExistingComponent(work, board, 5000, 405, 1);
        benchmark::DoNotOptimize(work.DevicePads.count());
    }
}

// A 320-pin QFP with its eight corner points captured.
ktv::DeviceWork qfp320Work()
{
    ktv::DeviceWork work;
    work.Settings.DeviceType = "QFP";
    work.Settings.ComponentName = "NEW1";
    work.Settings.PackageDescription = "QFP320";
    work.Settings.PinCount = 320;
    work.Settings.QFPPin1SideCount = 80;
    work.Settings.QFPAdjSideCount = 80;
    work.Settings.QFPPin1Position = 2;
    work.Settings.PadShape = "Square";
    const double corners[8][2] = { { 0, 3950 }, { 0, 0 }, { 100, -100 }, { 4050, -100 },
        { 4150, 0 }, { 4150, 3950 }, { 4050, 4050 }, { 100, 4050 } };
    for (const auto& c : corners)
        work.CapturedPoints.append({ 20000 + c[0], 20000 + c[1] });
    return work;
}

// Devices (second argument) added one after the other to one board: each addition costs what
// the device costs, not a copy of the whole pad table.
void BM_CreateQfp320(benchmark::State& state)
{
    const ktv::BoardModel start = generatedBoard(static_cast<int>(state.range(0)));
    const ktv::DeviceWork work = qfp320Work();
    const ktv::JobTestProperties defaults = ktv::TP_TestingDefaults();
    for (auto _ : state) {
        state.PauseTiming();
        ktv::BoardModel board = start;
        state.ResumeTiming();
        for (std::int64_t device = 0; device < state.range(1); ++device) {
            const ktv::DeviceBuildResult built
                = ktv::MP_Build_Device(work, { "320", "80", "80", "1" }, board.PadTable.count());
            ktv::MP_Add_Build(board, built.build, defaults, 1);
        }
        benchmark::DoNotOptimize(board.PadTable.count());
        state.PauseTiming();
        board = ktv::BoardModel {};
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ComponentFieldScan)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyCheck)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadComponentToCopy)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateQfp320)
    ->Args({ 100000, 1 })
    ->Args({ 400000, 1 })
    ->Args({ 100000, 10 })
    ->Args({ 400000, 10 })
    ->Unit(benchmark::kMicrosecond);
