// Import of generated export-script files of 200,000 pads (Eagle, P-CAD 2002), each next to
// `wc -l` on the same file.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/export_script_reader.h"
#include "cadimport/neutral/pcad2002_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// 200,000 pads make 10,000 parts of 20 pads each.
constexpr int kPads = 200000;
constexpr int kPadsPerPart = 20;
constexpr int kPadsPerNet = 8; // 25,000 signals, within the 32,768 a file may list

// Unlike the caller's own text, each piece becomes a whole line: the line ending is appended here.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

// Parts in a grid, their pads in two rows, every fourth part turned and on the bottom side.
int padX(int i)
{
    // Columns 1,500 apart, 100 parts per row, ten pads per row of the part; e.g. i = 35 is in part
    // 1, pad column 5, so x = 1500 + 500 = 2000, and its y is 500 because 35 % 20 = 15 falls in
    // the second row.
    return (i / kPadsPerPart % 100) * 1500 + (i % 10) * 100;
}
int padY(int i)
{
    return (i / kPadsPerPart / 100) * 1200 + (i % kPadsPerPart / 10) * 500;
}

std::string generateEagle()
{
    std::string text;
    // 16 MiB reserved up front so that appending 200,000 lines does not keep regrowing the string.
    text.reserve(16 << 20);
    text += "[EAGLE_EXPORTED_FILE]\r\nVersion '1.0.5'\r\n[EAGLE_EXPORTED_LAYERS]\r\nTop 1\r\n"
            "Route2 2\r\nRoute15 15\r\nBottom 16\r\n[END_EAGLE_EXPORTED_LAYERS]\r\n"
            "[EAGLE_EXPORTED_SIGNALS]\r\n";
    for (int n = 0; n < kPads / kPadsPerNet; ++n)
        add(text, "'NET %d'", n);
    text += "[END_EAGLE_EXPORTED_SIGNALS]\r\n[EAGLE_EXPORTED_PADS]\r\n";
    for (int i = 0; i < kPads; ++i) {
        const int part = i / kPadsPerPart;
        const bool bottom = part % 4 == 0;
        // Parts with part % 4 == 0 are turned by 90 and placed on layer 16, the bottom layer.
        add(text, "U%d %d SO20 'NET %d' %d 0 %d %d %d 6 60 24 0", part, i % kPadsPerPart + 1,
            i / kPadsPerNet, bottom ? 90 : 0, bottom ? 16 : 1, padX(i), padY(i));
    }
    text += "[END_EAGLE_EXPORTED_PADS]\r\n[EAGLE_EXPORTED_TRACKS]\r\n";
    // One track per net, from its first pad to its second.
    for (int n = 0; n < kPads / kPadsPerNet; ++n) {
        const int i = n * kPadsPerNet;
        add(text, "'NET %d' 1 8 %d %d %d %d", n, padX(i), padY(i), padX(i + 1), padY(i + 1));
    }
    text += "[END_EAGLE_EXPORTED_TRACKS]\r\n";
    return text;
}

GeneratedCadFile& eagleFile()
{
    static GeneratedCadFile file("board.ekt", generateEagle());
    return file;
}

std::string generatePcad()
{
    std::string text;
    text.reserve(16 << 20);
    // TotalNets agrees with kPads / kPadsPerNet = 25,000.
    text += "[PCAD_EXPORTED_FILE]\r\nTotalNets 25000\r\n[PCAD_EXPORTED_LAYERS]\r\n";
    for (int layer : { 11, 1, 2, 3, 4 })
        add(text, "LAYER %d 'Layer %d' %d", layer, layer, layer);
    text += "[END_PCAD_EXPORTED_LAYERS]\r\n[PCAD_EXPORTED_PADS]\r\n";
    for (int i = 0; i < kPads; ++i) {
        const int part = i / kPadsPerPart;
        const bool bottom = part % 4 == 0;
        // Nets are numbered from 1 here while their names count from 0; bottom parts use layer 11
        // and rotation 90.
        add(text, "U%d %d SO20 %d 'NET %d' %d %d.5 %d 6 60 24 0 0 %d", part, i % kPadsPerPart + 1,
            i / kPadsPerNet + 1, i / kPadsPerNet, bottom ? 11 : 1, padX(i), padY(i),
            bottom ? 90 : 0);
    }
    text += "[END_PCAD_EXPORTED_PADS]\r\n[PCAD_EXPORTED_TRACKS]\r\n";
    for (int n = 0; n < kPads / kPadsPerNet; ++n) {
        const int i = n * kPadsPerNet;
        add(text, "%d %d %d %d %d 1 8", n + 1, padX(i), padY(i), padX(i + 1), padY(i + 1));
    }
    text += "[END_PCAD_EXPORTED_TRACKS]\r\n";
    return text;
}

GeneratedCadFile& pcadFile()
{
    static GeneratedCadFile file("board.pkt", generatePcad());
    return file;
}

void BM_ImportEagleExportScript(benchmark::State& state)
{
    // The lambda points the context at the generated file on every run, because the reader takes
    // its file from the context.
    runImportWith(state, [&](ktv::RecordingImportContext& context) {
        context.fileToChoose = eagleFile().path;
        return ktv::IP_Eagle_ReadExportFile(context);
    });
}
BENCHMARK(BM_ImportEagleExportScript)->Unit(benchmark::kMillisecond);
void BM_WcLEkt(benchmark::State& state)
{
    runWcL(state, eagleFile().path);
}
BENCHMARK(BM_WcLEkt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPcad2002ExportScript(benchmark::State& state)
{
    runImportWith(state, [&](ktv::RecordingImportContext& context) {
        context.fileToChoose = pcadFile().path;
        return ktv::IP_PCAD2002_ReadExportFile(context);
    });
}
BENCHMARK(BM_ImportPcad2002ExportScript)->Unit(benchmark::kMillisecond);
void BM_WcLPkt(benchmark::State& state)
{
    runWcL(state, pcadFile().path);
}
BENCHMARK(BM_WcLPkt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
