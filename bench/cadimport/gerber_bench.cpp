// Import of a generated Gerber plot of 500,000 flashes and draws (250,000 pads in a grid, each with
// a draw leaving it, ten apertures), next to `wc -l` on the same file; and the aperture table of
// that board built and applied.
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/gerber_apertures.h"
#include "cadimport/neutral/gerber_reader.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kFlashes = 250000;
constexpr int kPadsPerAperture = 1000;

std::string generatePlot()
{
    std::string text = "G04 Generated plot*\n%FSLAX24Y24*%\n%MOIN*%\n";
    for (int d = 10; d < 20; ++d) {
        text += "%ADD" + std::to_string(d) + "C,0.0" + std::to_string(d) + "0*%\n";
    }
    char line[80];
    for (int i = 0; i < kFlashes; ++i) {
        if (i % kPadsPerAperture == 0) {
            std::snprintf(line, sizeof line, "D%d*\n", 10 + (i / kPadsPerAperture) % 10);
            text += line;
        }
        const int x = (i % 500) * 1000;
        const int y = (i / 500) * 1000;
        std::snprintf(line, sizeof line, "X%dY%dD03*\nX%dY%dD01*\n", x, y, x + 500, y);
        text += line;
    }
    return text + "M02*\n";
}

GeneratedCadFile& plotFile()
{
    static GeneratedCadFile file("board.gbr", generatePlot());
    return file;
}

const ktv::GerberSettings kSettings { "Imperial", "4", "*" };

void BM_ImportGerberPlot(benchmark::State& state)
{
    runImportWith(state, [](ktv::RecordingImportContext& context) {
        return ktv::IP_Gerber_ReadFile(context, plotFile().path, kSettings);
    });
}
BENCHMARK(BM_ImportGerberPlot)->Unit(benchmark::kMillisecond);

void BM_WcLGerberPlot(benchmark::State& state)
{
    runWcL(state, plotFile().path);
}
BENCHMARK(BM_WcLGerberPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Load From Data and Save To Data over the board of the plot.
void BM_GerberApertureTable(benchmark::State& state)
{
    ktv::RecordingImportContext context;
    if (!ktv::IP_Gerber_ReadFile(context, plotFile().path, kSettings)) {
        state.SkipWithError("import failed");
        return;
    }
    for (auto _ : state) {
        std::vector<std::string> rows;
        for (const ktv::ApertureEntry& entry :
            ktv::IP_Gerber_AperturesFromData(ktv::gPadTable, ktv::gTracks))
            rows.push_back(ktv::IP_Gerber_ApertureRow(entry));
        benchmark::DoNotOptimize(
            ktv::IP_Gerber_ApplyApertureRows(rows, ktv::gPadTable, ktv::gTracks));
    }
}
BENCHMARK(BM_GerberApertureTable)->Unit(benchmark::kMillisecond);

} // namespace
