// Import of a generated IPC-D-356 netlist of 200,000 test records, next to `wc -l` on the same
// file as the yardstick of a plain pass over it.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

constexpr int kRecords = 200000;

// Two-pin and many-pin nets named through NNAME aliases for one net in ten, one record in fifty
// without a reference designator.
std::string generateNetlist()
{
    std::string text = "C  generated netlist\r\nP  JOB   BENCH\r\nP  UNITS CUST 0\r\n";
    for (int n = 0; n < kRecords / 10; n += 10) {
        char line[96];
        std::snprintf(line, sizeof line, "P  NNAME%05d LONG_NET_NAME_%08d\r\n", n % 100000, n);
        text += line;
    }
    for (int i = 0; i < kRecords; ++i) {
        const int net = i / 3;
        char netField[16];
        if (net % 10 == 0 && net < kRecords / 10)
            std::snprintf(netField, sizeof netField, "NNAME%05d", net);
        else
            std::snprintf(netField, sizeof netField, "N%07d", net);
        const char* ref = i % 50 == 0 ? "" : "U";
        char line[96];
        std::snprintf(line, sizeof line,
            "%s%-14s   %-1s%05d %-4d D%04d%cA%02dX%+07dY%+07dX%04dY%04dR%03d\r\n",
            i % 7 == 0 ? "317" : "327", netField, ref, i % 100000, i % 64 + 1, i % 5 == 0 ? 32 : 0,
            i % 5 == 0 ? 'P' : ' ', i % 5 == 0 ? 0 : 1 + i % 2, (i * 37) % 1000000,
            (i * 53) % 900000 - 450000, 60, i % 3 == 0 ? 0 : 40, i % 4 == 0 ? 90 : 0);
        text += line;
    }
    text += "999\r\n";
    return text;
}

GeneratedCadFile& benchFile()
{
    static GeneratedCadFile file("board.ipc", generateNetlist());
    return file;
}

void BM_ImportIpcd356(benchmark::State& state)
{
    const std::string& path = benchFile().path;
    for (auto _ : state) {
        ktv::RecordingImportContext context;
        context.fileToChoose = path;
        if (!ktv::IP_IPCD356_ReadNetlist(context))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(ktv::gPadTable.count());
    }
    state.counters["pads"] = ktv::gPadTable.count();
}
BENCHMARK(BM_ImportIpcd356)->Unit(benchmark::kMillisecond);

void BM_WcL(benchmark::State& state)
{
    runWcL(state, benchFile().path);
}
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
