// Import of a generated TXF file of 20,000 components with 200,000 pins, next to `wc -l` on the
// same file.
#include "cadimport/common/import_context.h"
#include "cadimport/txf/txf_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// With these counts the board has 20,000 × 10 = 200,000 pins, grouped into 200,000 / 4 = 50,000
// nets, and the components share 40 shapes.
constexpr int kComponents = 20000;
constexpr int kPinsPerComponent = 10;
constexpr int kShapes = 40;
constexpr int kPinsPerNet = 4;

// Formats one line into a 160-byte buffer (snprintf cuts off anything longer) and appends it with
// a CRLF ending, the line ending used throughout the generated text.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

// Wraps a body in "keyword { ... }" with each brace on its own line; the body's lines already end
// in CRLF because add wrote them.
void block(std::string& text, const char* keyword, const std::string& body)
{
    text += keyword;
    text += "\r\n{\r\n";
    text += body;
    text += "}\r\n";
}

// Shapes of ten surface or through-hole pins, components in a grid on the top and bottom layers
// with all four turns, nets of four pins each routed with two segments and a via.
std::string generateBoard()
{
    std::string text;
    // 48 << 20 reserves 48 MiB up front, so appending tens of megabytes of text does not keep
    // reallocating the string.
    text.reserve(48 << 20);
    text += "header\r\n{\r\nunit {MM}\r\nversion {5.00}\r\n}\r\nglobal_data\r\n{\r\n";
    text += "layer_parameter\r\n{\r\n";
    const char* const layers[] = { "TOP", "INNER1", "INNER2", "BOTTOM" };
    // Four layers get track numbers 1 to 4 and layer_order 0 to 3; the padstacks and tracks below
    // refer to them by track number.
    for (int l = 0; l < 4; ++l) {
        std::string body;
        add(body, "track {%d}", l + 1);
        add(body, "typ {1}");
        add(body, "name {%s}", layers[l]);
        add(body, "layer_order {%d}", l);
        block(text, "layer", body);
    }
    text += "}\r\nvia_parameter\r\n{\r\nvia\r\n{\r\nname {V04}\r\ndiameter {0.4}\r\n}\r\n}\r\n";
    text += "pad_parameter\r\n{\r\n"
            "pad\r\n{\r\nname {PSMD}\r\nplace_comp\r\n{\r\nsmd_pad\r\n{\r\nstart {0.3,0.8}\r\n"
            "end {0.3,0.8}\r\n}\r\n}\r\n}\r\n"
            "pad\r\n{\r\nname {PTH}\r\nplace_comp\r\n{\r\nstd_pad\r\n{\r\ndiameter {1.5}\r\n}\r\n}"
            "\r\n}\r\n}\r\n";
    text += "padstack_list\r\n{\r\n";
    for (const char* name : { "SMD", "TH" }) {
        std::string body;
        add(body, "name {%s}", name);
        add(body, "pad\r\n{\r\nname {P%s}", name);
        add(body, "first_layer\r\n{\r\ntrack {1}\r\n}");
        // The first letter picks the span: SMD pads sit on track 1 only, while TH pads run from
        // track 1 down to track 4.
        add(body, "last_layer\r\n{\r\ntrack {%d}\r\n}\r\n}", name[0] == 'S' ? 1 : 4);
        block(text, "padstack", body);
    }
    text += "}\r\n}\r\nshape_definitions\r\n{\r\n";
    for (int s = 0; s < kShapes; ++s) {
        std::string body;
        add(body, "name {SH%d}", s);
        for (int p = 1; p <= kPinsPerComponent; ++p) {
            std::string pin;
            // Pins form two rows of five: pin 7 gives (6 % 5) × 1.27 = 1.27 and (6 / 5) × 5.0 =
            // 5.00.
            add(pin, "pivot {%.2f,%.2f}", (p - 1) % 5 * 1.27, (p - 1) / 5 * 5.0);
            add(pin, "rotation {%d}", p % 3 == 0 ? 90 : 0);
            add(pin, "name {%d}", p);
            // Every fourth shape (SH0, SH4, …) is through-hole and the rest are surface pads.
            add(pin, "padstack {%s}", s % 4 == 0 ? "TH" : "SMD");
            block(body, "pin", pin);
        }
        block(text, "shape", body);
    }
    text += "}\r\ncomponent_list\r\n{\r\n";
    for (int c = 0; c < kComponents; ++c) {
        std::string shape;
        add(shape, "name {SH%d}", c % kShapes);
        // 200 components per row at a pitch of 25 and rows at 20, so U401 sits at (25, 40).
        add(shape, "pivot {%d,%d}", c % 200 * 25, c / 200 * 20);
        add(shape, "rotation {%d}", c % 4 * 90);
        // Components with c % 3 == 0 go on layer 4 (bottom) and the others on layer 1, and
        // rotation steps through 0, 90, 180 and 270.
        add(shape, "layer {%d}", c % 3 == 0 ? 4 : 1);
        std::string body;
        add(body, "din {U%d}", c);
        block(body, "shape", shape);
        block(text, "component", body);
    }
    text += "}\r\nnet_list\r\n{\r\n";
    const int pins = kComponents * kPinsPerComponent;
    for (int n = 0; n < pins / kPinsPerNet; ++n) {
        std::string list;
        // Net n takes global pins 4n to 4n+3, so a net can span two components: net 2 covers U0
        // pins 9 and 10 and U1 pins 1 and 2.
        for (int p = n * kPinsPerNet; p < (n + 1) * kPinsPerNet; ++p) {
            add(list, "din {U%d}", p / kPinsPerComponent);
            add(list, "name {%d}", p % kPinsPerComponent + 1);
        }
        std::string body;
        add(body, "name {NET%d}", n);
        block(body, "pin_list", list);
        block(text, "net", body);
    }
    text += "}\r\nlayout\r\n{\r\nnet_list\r\n{\r\n";
    for (int n = 0; n < pins / kPinsPerNet; ++n) {
        // Routing uses a grid of 400 nets per row, 12.5 apart across and 7.5 down.
        const double x = n % 400 * 12.5;
        const double y = n / 400 * 7.5;
        std::string body;
        add(body, "name {NET%d}", n);
        // Segment 0 runs from (x, y) to (x+6, y) and segment 1 from there to (x+6, y+3), where the
        // via sits, forming an L.
        for (int s = 0; s < 2; ++s) {
            std::string segment;
            add(segment, "start {%.2f,%.2f}", x + s * 6.0, y);
            add(segment, "end {%.2f,%.2f}", x + 6.0, y + s * 3.0);
            add(segment, "width {0.2}");
            // Every fifth net is routed on track 2, the others on track 1.
            add(segment, "layer\r\n{\r\ntrack {%d}\r\n}", n % 5 == 0 ? 2 : 1);
            block(body, "track", segment);
        }
        std::string via;
        add(via, "coor {%.2f,%.2f}", x + 6.0, y + 3.0);
        add(via, "name {V04}");
        block(body, "via", via);
        block(text, "net", body);
    }
    text += "}\r\n}\r\n";
    return text;
}

GeneratedCadFile& benchFile()
{
    // A function-local static builds the file once on the first call and shares it with both
    // benchmarks, and that call comes before either timed loop.
    static GeneratedCadFile file("board.txf", generateBoard());
    return file;
}

void BM_ImportTxf(benchmark::State& state)
{
    const std::string& path = benchFile().path;
    // The board outlives the loop, so the counters recorded after the loop show the board as the
    // last iteration left it.
    ktv::BoardModel board;
    for (auto _ : state) {
        // A new context for each import, given the generated path in fileToChoose.
        ktv::RecordingImportContext context;
        context.fileToChoose = path;
        if (!ktv::IP_TopCADV5_ReadTXF(context, board))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(board.PadTable.count());
    }
    state.counters["pads"] = board.PadTable.count();
    state.counters["tracks"] = board.Tracks.count();
}
BENCHMARK(BM_ImportTxf)->Unit(benchmark::kMillisecond);

void BM_WcL(benchmark::State& state)
{
    runWcL(state, benchFile().path);
}
// UseRealTime makes the library time and report this benchmark by wall-clock time instead of this
// process's CPU time.
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
