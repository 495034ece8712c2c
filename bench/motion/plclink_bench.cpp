// Round trips of the PLC link: ReadValue of one LREAL through the station simulator on loopback.
#include "motion/twincat_interface.h"
#include "simulator/station_simulator.h"

#include <benchmark/benchmark.h>

static void BM_ReadValueRoundTrip(benchmark::State& state)
{
    ktv::sim::SimSettings settings;
    // Port 0 leaves the choice of a free port to the simulator; sim.port() reports it once start()
    // has succeeded, so the link endpoint below can only be filled in after the start.
    settings.tcpPort = 0;
    ktv::sim::StationSimulator sim(settings);
    if (!sim.start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    ktv::motion::PlcLinkSettings link;
    link.endpoint.tcpPort = sim.port();
    ktv::motion::CTwincatInterface plc;
    if (!plc.Open(link)) {
        state.SkipWithError("link did not open");
        return;
    }
    double value = 0;
    for (auto _ : state) {
        // Each iteration is one full ReadDouble round trip over loopback; a failed read marks the
        // run as skipped and leaves the loop at once.
        if (!plc.ReadDouble(ktv::ads::var::kActPosX, &value)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    // One item per round trip, so the items-per-second figure is the link's round trips per
    // second.
    state.SetItemsProcessed(state.iterations());
    plc.Close();
}
BENCHMARK(BM_ReadValueRoundTrip)->UseRealTime();
