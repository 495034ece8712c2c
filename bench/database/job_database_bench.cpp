// Saving and opening a large job (100,000 pads, 200,000 track segments, 5,000 test points)
// against a plain copy of the same file, and the indexed searches on that board.
#include "database/board_index.h"
#include "database/board_query.h"
#include "database/job_database.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// "U12" and the like (built without string concatenation, which trips a compiler warning).
std::string named(const char* prefix, int n)
{
    // 32 bytes hold the short prefixes used here plus any int.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    return buf;
}

const ktv::BoardModel& largeBoard()
{
    // The lambda runs once on first use, and the resulting const board is shared by every
    // benchmark in this file.
    static const ktv::BoardModel board = [] {
        ktv::BoardModel m;
        // The fixed seed gives the same board on every run, so results can be compared between
        // runs.
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> coord(0, 12000);
        // With i / 4 and i / 50 there are 25,000 nets and components U0 to U1999, each with pins 1
        // to 50, and Access cycles through 0, 1 and 2.
        for (int i = 0; i < 100000; ++i) {
            ktv::PadRecord p;
            p.OpCode = "317";
            p.NetNumber = i / 4;
            p.NetName = named("NET", i / 4);
            p.Component = named("U", i / 50);
            p.Pin = std::to_string(i % 50 + 1);
            p.PackageDescription = "QFP50";
            p.Access = static_cast<ktv::LayerCode>(i % 3);
            p.X = coord(rng);
            p.Y = coord(rng);
            p.FeatureShape = 6;
            p.FeatureSizeX = 20;
            p.FeatureSizeY = 60;
            m.PadTable.append(p);
        }
        // The first argument, i / 8, gives eight consecutive segments the same value (25,000
        // groups), and the int16 argument alternates between 1 and 2.
        for (int i = 0; i < 200000; ++i)
            m.Tracks.append(i / 8, coord(rng), coord(rng), coord(rng), coord(rng),
                static_cast<std::int16_t>(i % 2 + 1), 8, 0);
        for (int i = 0; i < 5000; ++i) {
            ktv::TestPointRecord t;
            // i × 20 picks every twentieth pad; the last is pad 99,980, inside the 100,000.
            // std::as_const selects the const operator[].
            const ktv::PadRecord& p = std::as_const(m.PadTable)[static_cast<std::size_t>(i * 20)];
            t.NetNumber = p.NetNumber;
            t.NetName = p.NetName;
            t.Component = p.Component;
            t.Pin = p.Pin;
            t.X = p.X;
            t.Y = p.Y;
            t.Access = 1;
            for (auto& slot : t.Slot)
                for (std::size_t k = 0; k < ktv::kCurvePoints; ++k)
                    slot.Reference.LearntCurve[k] = static_cast<std::uint8_t>(k + i);
            m.TestPointTable.append(t);
        }
        m.LayerList = { "1", "2" };
        return m;
    }();
    return board;
}

fs::path benchFolder()
{
    static const fs::path dir = [] {
        // The folder is created once and reused by every benchmark that writes a file.
        fs::path d = fs::temp_directory_path() / "ktv_bench_jobdb";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

fs::path savedJob()
{
    static const fs::path p = [] {
        const fs::path job = benchFolder() / "large.ktv";
        // Reads, copies and byte counts all depend on this saved job, so a failed save ends the
        // process instead of measuring nothing.
        if (!ktv::MDI_Write_KTVDatabase(largeBoard(), job).ok)
            std::abort();
        return job;
    }();
    return p;
}

// Every benchmark that calls this reports throughput against the size of the saved job, including
// write and encode, so their MB/s can be compared directly.
void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
        * static_cast<std::int64_t>(fs::file_size(savedJob())));
}

} // namespace

static void BM_WriteJob(benchmark::State& state)
{
    const ktv::BoardModel& board = largeBoard();
    // Each iteration saves over the same output path.
    const fs::path out = benchFolder() / "written.ktv";
    for (auto _ : state)
        if (!ktv::MDI_Write_KTVDatabase(board, out).ok)
            state.SkipWithError("save failed");
    setBytes(state);
}
BENCHMARK(BM_WriteJob)->Unit(benchmark::kMillisecond);

static void BM_ReadJob(benchmark::State& state)
{
    const fs::path job = savedJob();
    for (auto _ : state) {
        // A fresh model for each iteration, so every read starts from an empty board.
        ktv::BoardModel m;
        if (ktv::MDI_Read_KTVDatabase(m, job).status != ktv::JobReadStatus::Read)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(m.PadTable.count());
    }
    setBytes(state);
}
// The first reads of a process take their memory fresh from the system, the later ones find it
// in the heap: both the read and the copy it is held against are measured after a warm-up.
BENCHMARK(BM_ReadJob)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);

// The reference: the same file copied by the file system, with and without flushing it to disk
// (the save flushes before it renames).
static void BM_PlainCopy(benchmark::State& state)
{
    const fs::path job = savedJob();
    const fs::path out = benchFolder() / "copied.ktv";
    for (auto _ : state)
        fs::copy_file(job, out, fs::copy_options::overwrite_existing);
    setBytes(state);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);

static void BM_PlainCopyFlushed(benchmark::State& state)
{
    const fs::path job = savedJob();
    const fs::path out = benchFolder() / "copied.ktv";
    for (auto _ : state) {
        fs::copy_file(job, out, fs::copy_options::overwrite_existing);
        // The copy is reopened and fsynced, so the time includes getting the data to disk; the
        // results of open and fsync are not checked.
        const int fd = ::open(out.c_str(), O_RDWR);
        ::fsync(fd);
        ::close(fd);
    }
    setBytes(state);
}
BENCHMARK(BM_PlainCopyFlushed)->Unit(benchmark::kMillisecond);

static void BM_EncodeJob(benchmark::State& state)
{
    const ktv::BoardModel& board = largeBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::encodeJobDatabase(board).size());
    setBytes(state);
}
BENCHMARK(BM_EncodeJob)->Unit(benchmark::kMillisecond);

static void BM_BuildPadIndex(benchmark::State& state)
{
    const ktv::BoardModel& board = largeBoard();
    for (auto _ : state) {
        // The index is built and destroyed inside each iteration, so the time covers construction
        // alone.
        ktv::PadIndex index(board.PadTable);
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_BuildPadIndex)->Unit(benchmark::kMillisecond);

static void BM_NearestPad(benchmark::State& state)
{
    const ktv::BoardModel& board = largeBoard();
    // Seed 2, the same as the scan variant, so both benchmarks query the same sequence of points.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> coord(0, 12000);
    // padIndex is called once before the timed loop, so its cost falls outside the measured
    // queries.
    ktv::padIndex(board);
    for (auto _ : state)
        benchmark::DoNotOptimize(ktv::QRY_FindNearestPadOnSide(board, coord(rng), coord(rng), 1));
}
BENCHMARK(BM_NearestPad);

static void BM_FindPadByComponentPin(benchmark::State& state)
{
    const ktv::BoardModel& board = largeBoard();
    ktv::padIndex(board);
    // i % 2000 cycles through every component U0 to U1999, always asking for pin "7".
    int i = 0;
    for (auto _ : state) {
        const std::string component = named("U", i % 2000);
        benchmark::DoNotOptimize(ktv::QRY_FindPadByComponentPin(board, component, "7", 0));
        ++i;
    }
}
BENCHMARK(BM_FindPadByComponentPin);

static void BM_NearestPadByScan(benchmark::State& state)
{
    // The same search with a table state searched for the first time (no index yet).
    ktv::BoardModel board = largeBoard();
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> coord(0, 12000);
    for (auto _ : state) {
        // Called inside the timed loop before every search, so no search can build on an earlier
        // one, and touch's own cost is included in the time.
        board.PadTable.touch();
        benchmark::DoNotOptimize(ktv::QRY_FindNearestPadOnSide(board, coord(rng), coord(rng), 1));
    }
}
BENCHMARK(BM_NearestPadByScan)->Unit(benchmark::kMicrosecond);
