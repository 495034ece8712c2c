// Test All over 1,000 test points on the simulated station: the test list window's own run, the
// motion library and the instrument driver bound by name as the program binds them, and the
// station simulator over loopback with its clock running very fast, so that the machine's motion
// and the captures cost little real time. The run's wall time is split into what the prober and
// the instrument calls took (simulated motion, capture and their link round trips) and the
// program's own time beyond them: ordering, the grid, the component test's decisions, the
// deviation arithmetic and the row updates. The yardstick is the mechanical time of a real
// station per test point.
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober_commands.h"
#include "prober/prober_port.h"
#include "signature/asa_types.h"
#include "signature/bench_pads.h"
#include "signature/hmx.h"
#include "signature/signature_instrument.h"
#include "simulator/bench.h"
#include "simulator/station_simulator.h"
#include "temp_folder.h"
#include "testlist/bench_station_settings.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace
{

using namespace ktv;
using Clock = std::chrono::steady_clock;

// What a real station spends on one test point: the XY move between neighbouring pins, the Z
// stroke down and up and the captures of two set-ups, some 0.5 s in all.
constexpr double kMechanicalSecondsPerPoint = 0.5;
constexpr int kComponents = 250;
constexpr int kPinsPerComponent = 4;

double gCallSeconds = 0; // time inside the prober and instrument calls

struct Timed {
    Clock::time_point start = Clock::now();
    ~Timed() { gCallSeconds += std::chrono::duration<double>(Clock::now() - start).count(); }
};

// The station's prober port, timed.
class TimedProber : public KinetraxProberPort
{
public:
    bool PRB_MoveXY(double x, double y) override
    {
        Timed t;
        return KinetraxProberPort::PRB_MoveXY(x, y);
    }
    bool PRB_MoveZ(std::int32_t z, std::int32_t gate) override
    {
        Timed t;
        return KinetraxProberPort::PRB_MoveZ(z, gate);
    }
    bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c) override
    {
        Timed t;
        return KinetraxProberPort::PRB_TouchZ(a, b, c);
    }
    bool PRB_GetPosition(ProberPosition& p) override
    {
        Timed t;
        return KinetraxProberPort::PRB_GetPosition(p);
    }
    bool PRB_ProbeDown(std::int32_t down, std::int32_t b) override
    {
        Timed t;
        return KinetraxProberPort::PRB_ProbeDown(down, b);
    }
    bool PRB_EnableProbeOffset(std::int32_t flag) override
    {
        Timed t;
        return KinetraxProberPort::PRB_EnableProbeOffset(flag);
    }
    bool PRB_ParkZ() override
    {
        Timed t;
        return KinetraxProberPort::PRB_ParkZ();
    }
    bool PRB_ParkXY() override
    {
        Timed t;
        return KinetraxProberPort::PRB_ParkXY();
    }
    bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t v) override
    {
        Timed t;
        return KinetraxProberPort::PRB_SetRelayMatrix(a, v);
    }
    bool PRB_CheckSafetyCircuit() override
    {
        Timed t;
        return KinetraxProberPort::PRB_CheckSafetyCircuit();
    }
    void PRB_UpdateTestingLight() override
    {
        Timed t;
        KinetraxProberPort::PRB_UpdateTestingLight();
    }
};

// The station's instrument, timed.
class TimedInstrument : public HmxInstrument
{
public:
    bool setAsaHardware(
        std::int32_t unit, std::int16_t range, std::int16_t frequency, std::int32_t flag) override
    {
        Timed t;
        return HmxInstrument::setAsaHardware(unit, range, frequency, flag);
    }
    bool getAsaChannelData(SignatureCurve& curve, std::int32_t count, std::int16_t precharge,
        std::int32_t flag) override
    {
        Timed t;
        return HmxInstrument::getAsaChannelData(curve, count, precharge, flag);
    }
};

// 250 components of four pins, each pin on its own net with a resistor to ground.
void buildBoard()
{
    gBoardModel = BoardModel {};
    gProberSafeFlyHeight = 1000;
    for (int c = 0; c < kComponents; ++c) {
        const std::string u = "U" + std::to_string(c + 1);
        const double cx = 500 + 300.0 * (c % 25);
        const double cy = 500 + 500.0 * (c / 25);
        for (int p = 1; p <= kPinsPerComponent; ++p) {
            const std::string net = u + "_" + std::to_string(p);
            const std::string r = "R" + std::to_string(c * kPinsPerComponent + p);
            const double x = cx + 50.0 * p;
            gPadTable.append(
                test::benchPad(net.c_str(), u.c_str(), std::to_string(p).c_str(), x, cy, 30));
            gPadTable.append(test::benchPad(net.c_str(), r.c_str(), "1", x, cy + 150, 30));
            gPadTable.append(test::benchPad("GND", r.c_str(), "2", x, cy + 250, 30));
            gTestPointTable.append(test::benchTestPoint(net, u, std::to_string(p), x, cy));
        }
    }
    gBoardNotAligned = 0;
    gTestPointsChanged = -1;
}

void BM_TestAll1000Points(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    test::TempStationFolder folder;
    sim::SimSettings settings;
    settings.tcpPort = 0;
    settings.timeScale = 1000.0;
    settings.secondsPerRequest = 0.05;
    sim::StationSimulator sim(settings);
    if (!sim.start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    std::ofstream(folder.station() / "kinetrax-plc.ini")
        << "Host=127.0.0.1\nTcpPort=" << sim.port()
        << "\nNetId=10.0.0.187.1.1\nAdsPort=801\nTimeoutMs=2000\n";
    RecordingMessages messages;
    setOperatorMessages(&messages);
    gGlobalSettings = GlobalSettings {};
    test::useBenchStationSettings();
    buildBoard();
    auto bench = std::make_shared<sim::Bench>();
    bench->setBoard(gPadTable);
    bench->setPlacement({ 0.0, 0.0, 0.0 });
    sim::attachBench(sim, bench);
    MDI_Prober_Initialise();
    if (!MDI_HMXTdx_Initialise() || !messages.shown().empty()) {
        state.SkipWithError("the station did not start");
        return;
    }
    TimedProber prober;
    TimedInstrument instrument;
    setProberPort(&prober);
    setTestInstrument(&instrument);
    CommandRegistry registry;
    {
        TestListWindow list(registry);
        list.TL_TestAll(); // learns the board
        double program = 0, calls = 0, total = 0;
        for (auto _ : state) {
            gCallSeconds = 0;
            const auto start = Clock::now();
            list.TL_TestAll();
            const double run = std::chrono::duration<double>(Clock::now() - start).count();
            total += run;
            calls += gCallSeconds;
            program += run - gCallSeconds;
        }
        const double points = double(state.iterations()) * kComponents * kPinsPerComponent;
        state.counters["points"] = kComponents * kPinsPerComponent;
        state.counters["ms_per_point_total"] = 1000.0 * total / points;
        state.counters["ms_per_point_prober_and_instrument"] = 1000.0 * calls / points;
        state.counters["ms_per_point_program"] = 1000.0 * program / points;
        state.counters["program_share_of_mechanical_percent"]
            = 100.0 * (program / points) / kMechanicalSecondsPerPoint;
        state.counters["messages"] = double(messages.shown().size());
        std::int32_t passed = 0;
        for (std::int32_t i = 0; i < gTestPointTable.count(); ++i)
            passed += gTestPointTable[std::size_t(i)].Slot[0].Reference.SetupState == kSetupPass;
        state.counters["passed_points"] = passed;
    }
    setProberPort(nullptr);
    setTestInstrument(nullptr);
    setInstrumentStartupWait({});
    setOperatorMessages(nullptr);
    gBoardModel = BoardModel {};
}
BENCHMARK(BM_TestAll1000Points)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
