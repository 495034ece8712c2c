// The board test report as a PDF file on a board of 100,000 test points in 10,000 components,
// beside writing the same number of bytes as one file; and the signature pages of 500 components
// of four set-ups each into one PDF file.
#include "database/settings.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "reports/ui/board_report.h"
#include "reports/ui/print_option_form.h"
#include "temp_folder.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    // The platform is set before the QApplication is built; the application is static and built
    // once for all benchmarks, so only the first call's setting has any effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// `components` components of `pins` pins; every fifth component has a failed pin.
void loadBoard(int components, int pins, int setups)
{
    using namespace ktv;
    // Clears the global model first, so the boards of successive benchmarks do not pile up in the
    // shared tables.
    gBoardModel.reset();
    gTestPointTable.reserve(static_cast<std::int32_t>(components * pins + 1));
    for (int c = 0; c < components; ++c) {
        const std::string name = "U" + std::to_string(c + 1);
        for (int pin = 1; pin <= pins; ++pin) {
            TestPointRecord t;
            t.Component = name;
            t.Pin = std::to_string(pin);
            t.PackageDescription = "SOIC";
            for (int s = 0; s < setups; ++s) {
                // `setups` indexes the slot array directly, so it must stay within the number of
                // slots a test point has.
                SignatureSlot& slot = t.Slot[static_cast<std::size_t>(s)];
                slot.RangeBitmask = 4;
                slot.FrequencyBitmask = 1;
                // Pin 3 of components 0, 5, 10 and so on (U1, U6, …) fails, which needs `pins` of
                // at least 3; with 10,000 components that gives 2,000 failed pins.
                slot.Reference.SetupState = (c % 5 == 0 && pin == 3) ? kSetupFail : kSetupPass;
                // One hundred points per curve; the learnt curve rises 28, 30, … 226 and the
                // current one 30, 32, … 228, so no value wraps in the 8-bit cast.
                for (std::size_t p = 0; p < 100; ++p) {
                    slot.Reference.LearntCurve[p] = static_cast<std::uint8_t>(28 + 2 * p);
                    slot.Reference.LearntOCCurve[p] = 128;
                    slot.Reference.CurrentCurve[p] = static_cast<std::uint8_t>(30 + 2 * p);
                    slot.Reference.CurrentOCCurve[p] = 120;
                }
            }
            gTestPointTable.append(t);
        }
    }
    gJobPath = "/jobs/Bench_R1_1_TOP.ktv";
}

// Rows for components start at 1: row r names names[r - 1], rows() counts one more than names
// holds, no row is ever selected, and the current row starts at 1.
class BenchRows : public ktv::ComponentRows
{
public:
    std::vector<std::string> names;
    int current = 1;
    int rows() const override { return static_cast<int>(names.size()) + 1; }
    std::string component(int row) const override { return names.at(row - 1); }
    bool selected(int) const override { return false; }
    int currentRow() const override { return current; }
    void setCurrentRow(int row) override { current = row; }
};

// The station of one benchmark: its own folder, messages answered, only the PDF printer.
struct BenchStation {
    // The members are built before this body runs, so `messages` exists when it is registered; the
    // destructor body clears the registration before the members are destroyed.
    BenchStation()
    {
        application();
        ktv::setOperatorMessages(&messages);
        ktv::printers().setSystemPrintersHidden(true);
    }
    ~BenchStation() { ktv::setOperatorMessages(nullptr); }
    ktv::test::TempStationFolder station;
    ktv::test::TempFolder out;
    ktv::RecordingMessages messages;
};

void BM_PdfReport100kTestPoints(benchmark::State& state)
{
    using namespace ktv;
    BenchStation bench;
    const ktv::test::TempFolder& reports = bench.out;
    loadBoard(10000, 10, 1);
    // The reports go into the benchmark's own temporary folder, under which the file measured
    // after the loop is looked for.
    gGlobalSettings.PathToReports = reports.path().string();
    BenchRows rows;
    ReportFields fields = PR_FillFields();
    fields.serialNumber = "1";
    const auto file = reports.path() / "Bench_Reports" / "1_TOP.pdf";
    for (auto _ : state) {
        if (!PO_Report_ToPdf(fields, kReportAllComponents, &rows))
            state.SkipWithError("report not written");
    }
    const auto size = std::filesystem::file_size(file);
    state.counters["bytes"] = static_cast<double>(size);
    // 10,000 components of 10 pins each.
    state.counters["test points"] = 100000;
}
BENCHMARK(BM_PdfReport100kTestPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: the same number of bytes written as one file.
void BM_WriteSameBytes(benchmark::State& state)
{
    ktv::test::TempFolder folder;
    // The default argument of 6,000,000 bytes is meant to be set against the report's `bytes`
    // counter.
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        ktv::writeFileAtomically(folder.path() / "same.bin", bytes);
}
BENCHMARK(BM_WriteSameBytes)->Arg(6'000'000)->Unit(benchmark::kMillisecond);

void BM_SignaturePagesToPdf(benchmark::State& state)
{
    using namespace ktv;
    BenchStation bench;
    loadBoard(500, 5, 4);
    BenchRows rows;
    for (int c = 0; c < 500; ++c)
        rows.names.push_back("U" + std::to_string(c + 1));
    for (auto _ : state)
        PO_Print_SignaturesToPdf(
            (bench.out.path() / "pages.pdf").string(), kPdfAllComponents, rows);
    // 500 components × 5 pins × 4 set-ups.
    state.counters["cells"] = 500 * 5 * 4;
}
BENCHMARK(BM_SignaturePagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
