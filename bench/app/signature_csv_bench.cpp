// The signature file for automation clients over 100,000 test points with three measured set-ups
// each (300,000 lines): the rows with their contact decision, and their text, beside the floor of
// appending the same number of ready-made lines of the same length.
#include "app/signature_csv.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{

void loadTestPoints(int count)
{
    using namespace ktv;
    gBoardModel.reset();
    gTestPointTable.reserve(count);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> sample(0, 255), deviation(-20, 40);
    for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
        gOCReferenceTable[i].Range = kAsaRanges[i % 5];
        gOCReferenceTable[i].Frequency = kAsaFrequencies[i / 5];
        for (auto& s : gOCReferenceTable[i].Curve)
            s = std::uint8_t(sample(random));
    }
    for (int t = 0; t < count; ++t) {
        TestPointRecord tp;
        tp.Component = "U" + std::to_string(t / 10 + 1);
        tp.Pin = std::to_string(t % 10 + 1);
        tp.NetName = "N" + std::to_string(t % 5000);
        tp.Tolerance = 10;
        for (int s = 0; s < 3; ++s) {
            SignatureSlot& slot = tp.Slot[std::size_t(s)];
            slot.RangeBitmask = kAsaRanges[std::size_t(s + 1)];
            slot.FrequencyBitmask = kAsaFrequencies[std::size_t(s)];
            slot.Reference.SetupState = s == 2 ? kSetupFail : kSetupPass;
            slot.Reference.Deviation = std::int16_t(deviation(random));
            for (auto& v : slot.Reference.CurrentCurve)
                v = std::uint8_t(sample(random));
        }
        gTestPointTable.append(tp);
    }
}

void BM_SignatureCsv(benchmark::State& state)
{
    loadTestPoints(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto rows = ktv::signatureCsvRows(ktv::gTestPointTable);
        const std::string text = ktv::signatureCsvText(rows);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["lines"] = double(state.range(0)) * 3;
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_SignatureCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the same number of lines of the same length appended as they are.
void BM_AppendReadyLines(benchmark::State& state)
{
    const std::string line = std::string(20, 'C') + "," + std::string(20, 'P') + ",PASS,"
        + std::string(50, 'N') + ",12,Medium,Medium,True\r\n";
    const std::int64_t lines = state.range(0) * 3;
    for (auto _ : state) {
        std::string text;
        for (std::int64_t i = 0; i < lines; ++i)
            text += line;
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(std::int64_t(state.iterations() * lines * std::int64_t(line.size())));
}
BENCHMARK(BM_AppendReadyLines)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
