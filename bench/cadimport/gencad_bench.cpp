// Import of a generated GenCAD file of 20,000 components with 200,000 pins, next to `wc -l` on the
// same file.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/gencad_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// With 10 pins each, the 20,000 components give 200,000 nodes. At four nodes per signal that is
// 50,000 signals, and each signal gets one route.
constexpr int kComponents = 20000;
constexpr int kPinsPerComponent = 10;
constexpr int kShapes = 40;
constexpr int kNodesPerSignal = 4;

// Formats one line into a 160-byte buffer and appends CRLF. snprintf cuts any longer output to 159
// characters, and every format used here stays well under that.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

// Shapes of ten surface or through-hole pins, components placed in a grid on both sides with all
// four turns, mirrors and flips, nets of four pins each with one routed segment pair and a via.
std::string generateBoard()
{
    std::string text;
    // Reserving 16 MiB up front keeps the many small appends from growing and copying the string
    // again and again.
    text.reserve(16 << 20);
    text += "$HEADER\r\nGENCAD 1.4\r\nUNITS USERMM 100\r\n$ENDHEADER\r\n";
    text += "$PADS\r\nPAD RND ROUND -1\r\nCIRCLE 0 0 40\r\nPAD RECT RECTANGULAR -1\r\nRECTANGLE "
            "-30 -80 60 160\r\n"
            "PAD VIAPAD ROUND -1\r\nCIRCLE 0 0 25\r\n$ENDPADS\r\n";
    text += "$PADSTACKS\r\nPADSTACK THRU 80\r\nPAD RND TOP 0 0\r\nPAD RND BOTTOM 0 0\r\nPADSTACK "
            "SMD 0\r\n"
            "PAD RECT TOP 0 0\r\nPADSTACK VIA 30\r\nPAD VIAPAD TOP 0 0\r\nPAD VIAPAD BOTTOM 0 "
            "0\r\n$ENDPADSTACKS\r\n";
    text += "$SHAPES\r\n";
    // Shapes whose index is divisible by four use the THRU padstack, and the rest use SMD. Pins
    // sit in two rows of five, 127 apart in x and 400 apart in y. For example, pin 7 lands at
    // (127, 400). Pins 3, 6 and 9 are turned 90.
    for (int s = 0; s < kShapes; ++s) {
        add(text, "SHAPE SH%d", s);
        for (int p = 1; p <= kPinsPerComponent; ++p)
            add(text, "PIN %d %s %d %d TOP %d 0", p, s % 4 == 0 ? "THRU" : "SMD", (p - 1) % 5 * 127,
                (p - 1) / 5 * 400, p % 3 == 0 ? 90 : 0);
    }
    text += "$ENDSHAPES\r\n$COMPONENTS\r\n";
    static const char* const kMirror[] = { "0", "MIRRORX", "MIRRORY", "0" };
    // Components fill 100 rows of 200, spaced 1000 by 800. For example, U201 is placed at (1000,
    // 800). The indices c%4 for rotation and mirror match, so turns 0 and 270 stay unmirrored,
    // while 90 gets MIRRORX and 180 gets MIRRORY. Every third component is on the bottom and every
    // seventh is flipped.
    for (int c = 0; c < kComponents; ++c) {
        add(text, "COMPONENT U%d", c);
        add(text, "DEVICE DEV%d", c % 500);
        add(text, "PLACE %d %d", c % 200 * 1000, c / 200 * 800);
        add(text, "LAYER %s", c % 3 == 0 ? "BOTTOM" : "TOP");
        add(text, "ROTATION %d", c % 4 * 90);
        add(text, "SHAPE SH%d %s %s", c % kShapes, kMirror[c % 4], c % 7 == 0 ? "FLIP" : "0");
    }
    text += "$ENDCOMPONENTS\r\n$SIGNALS\r\n";
    const int nodes = kComponents * kPinsPerComponent;
    // Node n is pin n%10+1 of component n/10, and a new signal starts every fourth node. A signal
    // can therefore span two components: nodes 8 to 11 are U0 pins 9 and 10 plus U1 pins 1 and 2.
    for (int n = 0; n < nodes; ++n) {
        if (n % kNodesPerSignal == 0)
            add(text, "SIGNAL \"NET %d\"", n / kNodesPerSignal);
        add(text, "NODE U%d %d", n / kPinsPerComponent, n % kPinsPerComponent + 1);
    }
    text += "$ENDSIGNALS\r\n$TRACKS\r\nTRACK T8 8\r\n$ENDTRACKS\r\n$ROUTES\r\n";
    // Route origins lie on a grid of 400 columns, 500 by 300 apart. Each route goes 250 right,
    // then 150 up, and ends in a via. For s=401 that gives (500,300) to (750,300) to (750,450),
    // with via v401 at (750,450). Every fifth route is on INNER1.
    for (int s = 0; s < nodes / kNodesPerSignal; ++s) {
        const int x = s % 400 * 500;
        const int y = s / 400 * 300;
        add(text, "ROUTE \"NET %d\"", s);
        add(text, "TRACK T8");
        add(text, "LAYER %s", s % 5 == 0 ? "INNER1" : "TOP");
        add(text, "LINE %d %d %d %d", x, y, x + 250, y);
        add(text, "LINE %d %d %d %d", x + 250, y, x + 250, y + 150);
        add(text, "VIA VIA %d %d ALL 30 v%d", x + 250, y + 150, s);
    }
    text += "$ENDROUTES\r\n";
    return text;
}

GeneratedCadFile& benchFile()
{
    // The function-local static builds and writes the file on the first call, whichever benchmark
    // makes it. Both benchmarks then share it until the program exits.
    static GeneratedCadFile file("board.cad", generateBoard());
    return file;
}

void BM_ImportGenCad(benchmark::State& state)
{
    const std::string& path = benchFile().path;
    // One board outlives all iterations, so every import goes into the same model. The counters
    // after the loop read it as the last iteration left it.
    ktv::BoardModel board;
    for (auto _ : state) {
        ktv::RecordingImportContext context;
        context.fileToChoose = path;
        // SkipWithError marks the run as failed, and the loop stops at its next check.
        if (!ktv::IP_GenCad_ReadGenCAD(context, board))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(board.PadTable.count());
    }
    state.counters["pads"] = board.PadTable.count();
    state.counters["tracks"] = board.Tracks.count();
}
BENCHMARK(BM_ImportGenCad)->Unit(benchmark::kMillisecond);

void BM_WcL(benchmark::State& state)
{
    runWcL(state, benchFile().path);
}
// Real time is used because wc does its work in a child process, which this process's CPU time
// would not count.
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
