// Import of a generated Cadence pair (pads file of 200,000 test records and a tracks report of
// 200,000 segments) and of a generated Morlix database (200,000 pads, 200,000 segments, 20,001
// test points), each next to `wc -l` on the same files as the yardstick of a plain pass.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/cadence_reader.h"
#include "cadimport/neutral/morlix_database.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// Sizes shared by the generators: pad record i belongs to net i / 3, so kRecords / 3 = 66,666 nets
// with three pins each; segments and test points name their nets through netName so that they
// point back at these nets.
constexpr int kRecords = 200000;
constexpr int kSegments = 200000;
constexpr int kTestPoints = 20001;
constexpr int kLayers = 6;

// Formats one piece into a 200-byte buffer and appends it; snprintf cuts anything longer than 199
// characters, so every format here must stay below that. The caller writes the line ending into
// the format.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
}

// Three pins a net, one net in ten named through an NNAME alias, a layer block of six layers.
std::string generatePads()
{
    std::string text = "C  generated Cadence pads file\r\nC\r\nC  BOARD LAYER INFORMATION\r\n"
                       "C\r\nC  SUBCLASS TYPE MATERIAL THICKNESS NUMBER\r\nC  ----\r\nC\r\n";
    for (int l = 1; l <= kLayers; ++l)
        add(text, "C  L%d CONDUCTOR COPPER 0.0012 %d\r\n", l, l);
    text += "C\r\nC  PADSTACK INFORMATION\r\nP  UNITS CUST 0\r\n";
    // Alias lines for every tenth net, 6,667 of them, each giving the five-digit code that stands
    // in the record for the long name; e.g. n = 20 gives "NNAME00020 LONG_NET_NAME_00000020".
    for (int n = 0; n < kRecords / 3; n += 10)
        add(text, "C  NNAME%05d LONG_NET_NAME_%08d\r\n", n % 100000, n);
    for (int i = 0; i < kRecords; ++i) {
        const int net = i / 3;
        char netField[16];
        // Aliased nets write the five-digit code, and all other nets write the literal name, so
        // the record's net field matches netName for both kinds.
        if (net % 10 == 0 && net < 100000)
            std::snprintf(netField, sizeof netField, "%05d", net);
        else
            std::snprintf(netField, sizeof netField, "N%07d", net);
        // Every fifth record is a through pin: 32 with 'P' and access 0; the others alternate
        // between access 1 and 6 (1 + i % 2 * 5). Trace for i = 1: net 0 as "00000", U00000-2,
        // A06, X+000037, Y = 53 - 450000 = -449947.
        add(text, "317%-14s   U%05d-%-4d D%04d%cA%02dX%+07dY%+07dX%04dY%04dR%03d\r\n", netField,
            i / 8 % 100000, i % 8 + 1, i % 5 == 0 ? 32 : 0, i % 5 == 0 ? 'P' : ' ',
            i % 5 == 0 ? 0 : 1 + i % 2 * (kLayers - 1), (i * 37) % 1000000,
            (i * 53) % 900000 - 450000, 60, i % 3 == 0 ? 0 : 40, i % 4 == 0 ? 90 : 0);
    }
    // The 999 record ends the pads file.
    text += "999\r\n";
    return text;
}

// The same names that the pads file declares: the long alias name for every tenth net below
// 100,000, otherwise "N" with seven digits, so tracks and Morlix rows join the pads' nets.
std::string netName(int net)
{
    char name[32];
    if (net % 10 == 0 && net < 100000)
        std::snprintf(name, sizeof name, "LONG_NET_NAME_%08d", net);
    else
        std::snprintf(name, sizeof name, "N%07d", net);
    return name;
}

// Two segments a net on the six layers, with arcs and text lines between them.
std::string generateTracks()
{
    std::string text = "A!NET_NAME!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!RECORD_TAG!"
                       "GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!GRAPHIC_DATA_4!"
                       "GRAPHIC_DATA_5!GRAPHIC_DATA_10!\r\n";
    for (int s = 0; s < kSegments; ++s) {
        // Two segments a net, wrapping at 66,666 nets. Coordinates form a grid of 4,000 columns;
        // e.g. s = 4001 goes on L6 (4001 % 6 + 1) from (2.00, 3.50) to (3.00, 5.00).
        const int net = s / 2 % (kRecords / 3);
        add(text, "S!%s!ETCH!L%d!%d!LINE!%d 1 0!%d.00!%d.50!%d.00!%d.00!8.00!CONNECT!\r\n",
            netName(net).c_str(), s % kLayers + 1, s, s, s % 4000 * 2, s / 4000 * 3,
            s % 4000 * 2 + 1, s / 4000 * 3 + 2);
        // Each tenth segment is followed by an ARC line on L1 carrying the same record tag.
        if (s % 10 == 0)
            add(text, "S!%s!ETCH!L1!%d!ARC!%d 1 0!0.00!0.00!1.00!1.00!8.00!CONNECT!\r\n",
                netName(net).c_str(), s, s);
    }
    return text;
}

std::string generateMorlix()
{
    // A header, then the layer list closed by -999999, then the IPC-D-356 pad section.
    std::string text = "Morlix Database\r\ngenerated\r\n\r\n\r\nLayer\r\n";
    for (int l = 1; l <= kLayers; ++l)
        add(text, "%d\r\n", l);
    text += "-999999\r\nIPC-D-356\r\n";
    // The net number column is one-based (i / 3 + 1), while netName takes the zero-based net;
    // every fifth row is a through pin with access 0, and the others alternate between layers 1
    // and 2.
    for (int i = 0; i < kRecords; ++i)
        add(text,
            "317,%d,\"%s\",\"U%d\",\"%d\",\"SO8\",\"\",%d,\"%s\",%d,%d.5,%d,%d,60,40,0,0,0,0,0\r\n",
            i / 3 + 1, netName(i / 3).c_str(), i / 8, i % 8 + 1, i % 5 == 0 ? 32 : 0,
            i % 5 == 0 ? "P" : "", i % 5 == 0 ? 0 : 1 + i % 2, (i * 37) % 100000, (i * 53) % 90000,
            i % 3 == 0 ? 1 : 6);
    // A 999 row closes the pad section, and NTD opens the segment section.
    text += "999,0,\"\",\"\",\"\",\"\",\"\",0,\"\",0,0,0,0,0,0,0,0,0,0,0\r\nNTD\r\n";
    for (int s = 0; s < kSegments; ++s)
        add(text, "%d,%d,%d,%d,%d,%d,8\r\n", s / 2 + 1, s % 4000 * 2, s / 4000 * 3,
            s % 4000 * 2 + 1, s / 4000 * 3 + 2, s % kLayers + 1);
    // The closing row of the segments, the test point section, then a short prober alignment
    // section.
    text += "-999999,0,0,0,0,0,0\r\nTestPoint\r\n";
    for (int t = 0; t < kTestPoints; ++t)
        add(text, "%d,\"%s\",\"U%d\",\"%d\",\"SO8\",%d,%d,1\r\n", t + 1, netName(t).c_str(),
            t * 3 / 8, t * 3 % 8 + 1, (t * 111) % 100000, (t * 159) % 90000);
    text += "-999999,\"\",\"\",\"\",\"\",0,0,0\r\nProber\r\nProber Alignment 1 X,10\r\n"
            "Prober Alignment 1 Y,20\r\n-999999,0\r\n";
    return text;
}

// Built on first call through the function-local static, so both files are generated and written
// once per process, before any timed loop starts.
struct CadenceFiles {
    GeneratedCadFile pads { "board.ipc", generatePads() };
    GeneratedCadFile tracks { "tracks.txt", generateTracks() };
};

CadenceFiles& cadenceFiles()
{
    static CadenceFiles files;
    return files;
}

GeneratedCadFile& morlixFile()
{
    static GeneratedCadFile file("board.mxd", generateMorlix());
    return file;
}

void BM_ImportCadence(benchmark::State& state)
{
    const CadenceFiles& files = cadenceFiles();
    // The board outlives the loop, so the counters below report the board as the last iteration
    // left it.
    ktv::BoardModel board;
    for (auto _ : state) {
        // A new context each iteration, so no recorded state carries over between imports.
        ktv::RecordingImportContext context;
        if (!ktv::IP_Cadence_ReadFiles(context, files.pads.path, files.tracks.path, board))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(board.PadTable.count());
    }
    state.counters["pads"] = board.PadTable.count();
    state.counters["tracks"] = board.Tracks.count();
}
BENCHMARK(BM_ImportCadence)->Unit(benchmark::kMillisecond);

// The yardstick of the pair is the sum of its two files' passes.
void BM_WcLCadencePads(benchmark::State& state)
{
    runWcL(state, cadenceFiles().pads.path);
}
// Wall-clock time, so work that is not charged to this process's CPU time still counts.
BENCHMARK(BM_WcLCadencePads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WcLCadenceTracks(benchmark::State& state)
{
    runWcL(state, cadenceFiles().tracks.path);
}
BENCHMARK(BM_WcLCadenceTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportMorlix(benchmark::State& state)
{
    const std::string& path = morlixFile().path;
    ktv::BoardModel board;
    for (auto _ : state) {
        ktv::RecordingImportContext context;
        // The Morlix reader takes its file from the context's chosen file rather than from a path
        // argument.
        context.fileToChoose = path;
        if (!ktv::MDI_Open_MorlixDatabase(context, board))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(board.PadTable.count());
    }
    state.counters["pads"] = board.PadTable.count();
    state.counters["tracks"] = board.Tracks.count();
    state.counters["testpoints"] = board.TestPointTable.count();
}
BENCHMARK(BM_ImportMorlix)->Unit(benchmark::kMillisecond);

void BM_WcLMorlix(benchmark::State& state)
{
    runWcL(state, morlixFile().path);
}
BENCHMARK(BM_WcLMorlix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
