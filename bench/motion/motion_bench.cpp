// A 100 mm XY move through the motion library against the station simulator at real speed (time
// scale 1), over loopback. Beside the measured time per move the counters give the time the
// commanded velocity and acceleration imply (an ideal trapezoid), the time the simulated axis
// itself takes for the move, and the library's own overhead beyond the simulated axis (link
// round trips, polling, acknowledgement and cache refresh).
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "simulator/station_simulator.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>

namespace
{

// Time of a straight move of `distance` at most `velocity` with `acceleration` up and down.
double impliedSeconds(double distance, double velocity, double acceleration)
{
    if (distance * acceleration >= velocity * velocity)
        return distance / velocity + velocity / acceleration;
    return 2 * std::sqrt(distance / acceleration); // never reaches full speed
}

// How long the simulated X axis takes for the move, by its own clock in steps of 0.1 ms.
double simulatedSeconds(const ktv::sim::SimSettings& settings, double velocity, double acceleration)
{
    ktv::sim::MachineModel m(settings);
    m.placeAxis(ktv::sim::AxisId::X, 50.0);
    using ktv::ads::AxisMember;
    auto x = [](AxisMember member) { return ktv::ads::axisVariable(ktv::ads::kAxisX, member); };
    m.setDouble(x(AxisMember::PositionMoveTo), 150.0);
    m.setDouble(x(AxisMember::VelocityMoveTo), velocity);
    m.setDouble(x(AxisMember::AccelerationMoveTo), acceleration);
    m.setBool(x(AxisMember::StartMoveTo), true);
    double t = 0;
    while (m.wordValue(x(AxisMember::State)) != ktv::sim::axis_state::kFinished && t < 10) {
        m.advance(0.0001);
        t += 0.0001;
    }
    return t;
}

void BM_Move100mmXY(benchmark::State& state)
{
    const bool bothAxes = state.range(0) != 0;
    ktv::test::TempStationFolder folder;
    ktv::sim::SimSettings settings;
    settings.tcpPort = 0;
    settings.timeScale = 1.0;
    ktv::sim::StationSimulator sim(settings);
    if (!sim.start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    std::ofstream(folder.station() / "kinetrax-plc.ini")
        << "Host=127.0.0.1\nTcpPort=" << sim.port() << "\nNetId=10.0.0.187.1.1\nAdsPort=801\n";
    ktv::motion::reloadLibrary();
    if (ProberLoadOperatingSystem(832, "", 0) != 1 || ProberHome() != 1
        || ProberMoveXYDouble(50.0, 50.0, 0) != 1) {
        state.SkipWithError("station did not home");
        return;
    }
    const ktv::motion::MotorSpeedSettings& s = ktv::motion::library().speeds;
    const double implied = impliedSeconds(100.0, s.VelocityX, s.AccelerationX);
    const double simulated = simulatedSeconds(settings, s.VelocityX, s.AccelerationX);
    double measured = 0;
    bool out = true;
    for (auto _ : state) {
        const double x = out ? 150.0 : 50.0;
        const double y = bothAxes && out ? 150.0 : 50.0;
        const auto start = std::chrono::steady_clock::now();
        if (ProberMoveXYDouble(x, y, 0) != 1) {
            state.SkipWithError("move failed");
            break;
        }
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out = !out;
    }
    const double perMove = measured / double(state.iterations());
    state.counters["implied_ms"] = implied * 1000;
    state.counters["simulated_ms"] = simulated * 1000;
    state.counters["overhead_ms"] = (perMove - simulated) * 1000;
    ProberUnloadOperatingSystem();
    ktv::motion::reloadLibrary();
}
BENCHMARK(BM_Move100mmXY)
    ->ArgName("bothAxes")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
