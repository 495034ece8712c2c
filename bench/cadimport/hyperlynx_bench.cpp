// Import of a generated HyperLynx file of 10,000 devices with 100,000 pins, a via and two
// segments per net of four pins, next to `wc -l` on the same file.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// The 10,000 devices of 10 pins give 100,000 pins, and four pins per net give 25,000 nets.
constexpr int kDevices = 10000;
constexpr int kPinsPerDevice = 10;
constexpr int kPinsPerNet = 4;

// Same helper as the other generators: snprintf into a 200-byte buffer, then CRLF.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

std::string generateBoard()
{
    std::string text;
    text.reserve(12 << 20);
    text += "{VERSION=2.00}\r\n{UNITS=ENGLISH LENGTH}\r\n{STACKUP\r\n(SIGNAL T=0.0014 L=TOP)\r\n"
            "(PLANE T=0.0014 L=GND)\r\n(SIGNAL T=0.0014 L=BOTTOM)\r\n}\r\n{DEVICES\r\n";
    // Every third device, starting with U0, is placed on BOTTOM.
    for (int d = 0; d < kDevices; ++d)
        add(text, "(? REF=U%d NAME=SOIC L=%s)", d, d % 3 == 0 ? "BOTTOM" : "TOP");
    text += "}\r\n{PADSTACK=SMD,0\r\n(TOP,2,0.06,0.03,90)\r\n}\r\n{PADSTACK=THRU,0.032\r\n"
            "(MDEF,0,0.05,0.05,0)\r\n}\r\n{PADSTACK=VIA,0.012\r\n(MDEF,0,0.024,0.024,0)\r\n}\r\n";
    const int pins = kDevices * kPinsPerDevice;
    // Pin n belongs to device n/10, in two rows of five pins 0.05 apart, with the rows 0.4 apart.
    // For n=1237: d=123, so x = 23 + 2*0.05 = 23.1 and y = 0.8 + 1*0.4 = 1.2.
    for (int n = 0; n < pins; ++n) {
        const int d = n / kPinsPerDevice;
        const double x = (d % 100) * 1.0 + (n % 5) * 0.05;
        const double y = (d / 100) * 0.8 + (n % kPinsPerDevice) / 5 * 0.4;
        // Every fourth pin closes the previous NET block, except for the first net, and opens a
        // new one. The new block holds a TOP segment 0.1 right from that pin, a BOTTOM segment 0.2
        // up from the end of the first, and a via at the joint. The final block is closed after
        // the loop.
        if (n % kPinsPerNet == 0) {
            if (n > 0)
                text += "}\r\n";
            add(text, "{NET=N%d", n / kPinsPerNet);
            add(text, "(SEG X1=%.3f Y1=%.3f X2=%.3f Y2=%.3f W=0.008 L=TOP)", x, y, x + 0.1, y);
            add(text, "(SEG X1=%.3f Y1=%.3f X2=%.3f Y2=%.3f W=0.008 L=BOTTOM)", x + 0.1, y, x + 0.1,
                y + 0.2);
            add(text, "(VIA X=%.3f Y=%.3f P=VIA)", x + 0.1, y);
        }
        // Pins of every fourth device use the THRU padstack, and the others use SMD.
        add(text, "(PIN X=%.3f Y=%.3f R=U%d.%d P=%s)", x, y, d, n % kPinsPerDevice + 1,
            d % 4 == 0 ? "THRU" : "SMD");
    }
    text += "}\r\n{END}\r\n";
    return text;
}

GeneratedCadFile& benchFile()
{
    static GeneratedCadFile file("board.hyp", generateBoard());
    return file;
}

void BM_ImportHyperlynx(benchmark::State& state)
{
    // The reader takes only the context, so its results are read from the globals gPadTable and
    // gBoardModel rather than from a local board.
    const std::string& path = benchFile().path;
    for (auto _ : state) {
        ktv::RecordingImportContext context;
        context.fileToChoose = path;
        if (!ktv::IP_Hyperlynx_ReadHYP(context))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(ktv::gPadTable.count());
    }
    state.counters["pads"] = ktv::gPadTable.count();
    // The counters read the globals once timing is over, reflecting the last iteration's import.
    state.counters["tracks"] = ktv::gBoardModel.Tracks.count();
}
BENCHMARK(BM_ImportHyperlynx)->Unit(benchmark::kMillisecond);

void BM_WcL(benchmark::State& state)
{
    runWcL(state, benchFile().path);
}
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
