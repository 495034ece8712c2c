// The station simulator: its machine model and its ADS server's handling of bad packets.
#include "platform/ads/ads_client.h"
#include "platform/ads/plc_symbols.h"
#include "raw_ads.h"
#include "simulator/station_simulator.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ktv;
using namespace ktv::sim;

namespace
{

// The start flag is written last because, as the tests below show, its write starts the move at
// once (state goes to kMoving and the flag reads back false), using whatever target and velocity
// are set at that moment.
void startMove(MachineModel& m, const std::string& group, double target, double velocity)
{
    m.setDouble(group + ".fPositionMoveTo", target);
    m.setDouble(group + ".fVelocityMoveTo", velocity);
    m.setBool(group + ".bStartMoveTo", true);
}

TEST(MachineModel, AxisMovesAtItsVelocityAndReportsFinished)
{
    MachineModel m;
    startMove(m, "xAxisX", 100.0, 100.0);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kMoving);
    EXPECT_FALSE(m.boolValue("xAxisX.bStartMoveTo"));
    // At 100 per second half a second should put the axis near 50; the window of 40 to 60 allows a
    // ramp instead of demanding exactly 50.
    m.advance(0.5);
    const double half = m.doubleValue("xAxisX.aRef.NcToPlc.ActPos");
    EXPECT_GT(half, 40.0);
    EXPECT_LT(half, 60.0);
    // With 1.5 s gone in all, the 1 s that 100 units at 100 per second need has passed, so the
    // axis must be finished with its set position on the target.
    m.advance(1.0);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kFinished);
    EXPECT_DOUBLE_EQ(m.doubleValue("xAxisX.aRef.NcToPlc.SetPos"), 100.0);
    // Writing kReady over kFinished acknowledges the move, and the model keeps the written state.
    m.setWord("xAxisX.uAxisState", axis_state::kReady);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kReady);
}

TEST(MachineModel, MoveBeyondTravelStopsAtTheLimitSwitchInError)
{
    MachineModel m;
    // 500 at 200 per second would take 2.5 s, inside the 3 s advanced, so the axis meets the end
    // of travel first: it stops in error with only the right-hand switch made.
    startMove(m, "xAxisX", 500.0, 200.0);
    m.advance(3.0);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kError);
    EXPECT_TRUE(m.boolValue(".bEndschalterXRechts"));
    EXPECT_FALSE(m.boolValue(".bEndschalterXLinks"));
}

TEST(MachineModel, OpeningTheLidStopsMovingAxes)
{
    MachineModel m;
    EXPECT_TRUE(m.boolValue(".bSicherheitskreisAktiv"));
    startMove(m, "xAxisY", 100.0, 10.0);
    // Opening the lid mid-move drops the safety circuit input and puts the moving axis in error at
    // once, without a tick.
    m.setLidOpen(true);
    EXPECT_FALSE(m.boolValue(".bSicherheitskreisAktiv"));
    EXPECT_EQ(m.wordValue("xAxisY.uAxisState"), axis_state::kError);
    // While the lid stays open a new start is refused, so the state is still kError.
    startMove(m, "xAxisY", 0.0, 10.0);
    EXPECT_EQ(m.wordValue("xAxisY.uAxisState"), axis_state::kError);
}

TEST(MachineModel, ResetHomingAndNeedle)
{
    MachineModel m;
    m.placeAxis(AxisId::X, 200.0);
    // Homing is requested with the axis disabled and idle, then it is enabled; half a second later
    // it is still on its way.
    m.setBool("xAxisX.bEnable", false);
    m.setWord("xAxisX.uAxisState", axis_state::kIdle);
    m.setWord("xAxisX.uAxisState", axis_state::kHomingRequest);
    m.setBool("xAxisX.bEnable", true);
    m.advance(0.5);
    EXPECT_NE(m.wordValue("xAxisX.uAxisState"), axis_state::kReady);
    bool passedHomeSwitch = false; // the left switch, on the way home
    // The switch is only made while the axis passes it, so it is sampled every 0.1 s over three
    // seconds rather than read once at the end.
    for (int i = 0; i < 30; ++i) {
        m.advance(0.1);
        passedHomeSwitch = passedHomeSwitch || m.boolValue(".bEndschalterXLinks");
    }
    EXPECT_TRUE(passedHomeSwitch);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kReady);
    EXPECT_DOUBLE_EQ(m.doubleValue("xAxisX.aRef.NcToPlc.SetPos"), 0.0);

    m.setWord("xAxisZ.uAxisState", axis_state::kResetRequest);
    m.advance(0.1);
    EXPECT_EQ(m.wordValue("xAxisZ.uAxisState"), axis_state::kReady);

    // Before any output is written the up sensor is made, so the needle starts raised.
    EXPECT_TRUE(m.boolValue(".bProberNadelEingang1"));
    m.setBool(".bProberNadelAusgang1", false);
    m.setBool(".bProberNadelAusgang2", true);
    // The up sensor stays made until the needle has landed.
    EXPECT_TRUE(m.boolValue(".bProberNadelEingang1"));
    m.advance(0.1);
    // One tick of 0.1 s is enough for the needle to land; both inputs are then clear, since input
    // 2 is made only on contact, below.
    EXPECT_TRUE(m.needleDown());
    EXPECT_FALSE(m.boolValue(".bProberNadelEingang1"));
    EXPECT_FALSE(m.boolValue(".bProberNadelEingang2"));
    // Down onto the board with gate touch on: the move stops at contact.
    m.setBool("xAxisZ.bGateTouchEnable", true);
    // Z is driven towards -100 but stops at contact near -38, ending finished rather than in
    // error.
    startMove(m, "xAxisZ", -100.0, 50.0);
    m.advance(5.0);
    EXPECT_EQ(m.wordValue("xAxisZ.uAxisState"), axis_state::kFinished);
    EXPECT_TRUE(m.boolValue(".bProberNadelEingang2"));
    EXPECT_NEAR(m.doubleValue("xAxisZ.aRef.NcToPlc.ActPos"), -38.0, 0.1);
}

TEST(MachineModel, InjectedFaultsAndTheRotaryInterlock)
{
    MachineModel m;
    // One injected error: the next move fails at once, the one after runs.
    m.injectAxisError(AxisId::Y, 1);
    startMove(m, "xAxisY", 10.0, 100.0);
    EXPECT_EQ(m.wordValue("xAxisY.uAxisState"), axis_state::kError);
    startMove(m, "xAxisY", 10.0, 100.0);
    EXPECT_EQ(m.wordValue("xAxisY.uAxisState"), axis_state::kMoving);
    // Resetting X stops Y, the other axis of the gantry, and leaves it ready.
    m.setWord("xAxisX.uAxisState", axis_state::kResetRequest);
    // Y is already ready before any tick, while X itself needs the tick below to leave the reset
    // request.
    EXPECT_EQ(m.wordValue("xAxisY.uAxisState"), axis_state::kReady);
    m.advance(0.1);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kReady);

    // A stalled axis stays in motion where it is.
    m.stallAxis(AxisId::X, true);
    startMove(m, "xAxisX", 50.0, 100.0);
    m.advance(2.0);
    EXPECT_EQ(m.wordValue("xAxisX.uAxisState"), axis_state::kMoving);
    // The stalled axis reports kMoving yet its actual position never leaves 0, even after 2 s.
    EXPECT_DOUBLE_EQ(m.doubleValue("xAxisX.aRef.NcToPlc.ActPos"), 0.0);

    // The interlock shows on its input and refuses the rotary axis.
    m.setRotaryInterlock(true);
    EXPECT_TRUE(m.boolValue(".bProberNadelEingang4"));
    startMove(m, "xAxisRotate", 90.0, 300.0);
    EXPECT_EQ(m.wordValue("xAxisRotate.uAxisState"), axis_state::kError);
    m.setRotaryInterlock(false);
    // After the interlock is cleared the rotary axis still sits in error, so it is reset and
    // ticked before the next start; 90 at 300 per second takes 0.3 s, well within the second
    // advanced.
    m.setWord("xAxisRotate.uAxisState", axis_state::kResetRequest);
    m.advance(0.1);
    startMove(m, "xAxisRotate", 90.0, 300.0);
    m.advance(1.0);
    EXPECT_EQ(m.wordValue("xAxisRotate.uAxisState"), axis_state::kFinished);
    EXPECT_DOUBLE_EQ(m.doubleValue("xAxisRotate.fActualAngle"), 90.0);
}

TEST(MachineModel, HooksSeeWritesAndTime)
{
    MachineModel m;
    int writes = 0;
    double seconds = 0;
    // The hook runs on each write of that variable and may write others; advance alone does not
    // call it, so one write gives one call.
    m.addWriteHook(".bErrorLight", [&](MachineModel& model, size_t) {
        ++writes;
        model.setBool(".bRedLed", model.boolValue(".bErrorLight"));
    });
    // Tick hooks receive the seconds each advance covers, here 0.25 in a single call.
    m.addTickHook([&](MachineModel&, double s) { seconds += s; });
    m.setBool(".bErrorLight", true);
    m.advance(0.25);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(m.boolValue(".bRedLed"));
    EXPECT_DOUBLE_EQ(seconds, 0.25);
}

TEST(StationSimulatorServer, BadPacketsCloseOnlyTheirConnection)
{
    SimSettings settings;
    // Port 0 lets the system pick a free port; sim.port() reports the one actually bound.
    settings.tcpPort = 0;
    StationSimulator sim(settings);
    ASSERT_TRUE(sim.start());

    ads::RouterEndpoint endpoint;
    endpoint.tcpPort = sim.port();
    ads::AdsClient good(endpoint);
    good.portOpen();
    const ads::AmsAddr plc { settings.netId, settings.adsPort };
    uint16_t state = 0, device = 0;
    // The good connection is checked before and after the bad ones, so its answers prove the
    // server survived them.
    ASSERT_EQ(good.syncReadStateReq(plc, &state, &device), 0);
    EXPECT_EQ(state, ads::kAdsStateRun);

    const std::vector<std::vector<uint8_t>> bad = {
        { 1, 0, 32, 0, 0, 0 }, // reserved bytes not zero
        { 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }, // oversized
        { 0, 0, 4, 0, 0, 0, 1, 2, 3, 4 }, // shorter than an AMS header
    };
    for (const auto& packet : bad) {
        // Each bad packet goes on its own connection; recv returning 0 means the simulator closed
        // that socket in an orderly way.
        const int fd = test::connectTo(sim.port());
        ASSERT_EQ(::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
        char b[16];
        EXPECT_EQ(::recv(fd, b, sizeof b, 0), 0); // closed by the simulator
        ::close(fd);
    }
    // One rejected connection per bad packet, and the good connection still answers afterwards.
    EXPECT_EQ(sim.rejectedConnections(), bad.size());
    ASSERT_EQ(good.syncReadStateReq(plc, &state, &device), 0);

    // Wrong AMS port or an unknown name: the errors a PLC gives.
    EXPECT_EQ(good.syncReadStateReq(ads::AmsAddr { settings.netId, 851 }, &state, &device),
        long(ads::kErrTargetPortNotFound));
    uint32_t handle = 0;
    const char name[] = ".bNichtDa";
    // sizeof name includes the terminating zero, so the name is sent the way clients write it.
    EXPECT_EQ(
        good.syncReadWriteReq(plc, ads::kIndexGroupHandleByName, 0, 4, &handle, sizeof name, name),
        long(ads::kErrSymbolNotFound));
    // Reading more than a variable holds is refused.
    const char lid[] = ".bSicherheitskreisAktiv";
    ASSERT_EQ(
        good.syncReadWriteReq(plc, ads::kIndexGroupHandleByName, 0, 4, &handle, sizeof lid, lid),
        0);
    uint8_t buffer[8];
    // The handle is to a bool variable, so asking for 8 bytes exceeds its size and is refused.
    EXPECT_EQ(good.syncReadReq(plc, ads::kIndexGroupValueByHandle, handle, 8, buffer),
        long(ads::kErrInvalidSize));
    EXPECT_EQ(good.syncWriteReq(plc, ads::kIndexGroupReleaseHandle, handle, 0, nullptr), 0);
    // Releasing the only handle brings the server's count of open handles back to zero.
    EXPECT_EQ(sim.openHandles(), 0u);
}

TEST(StationSimulatorProgram, ServesOnItsPortUntilStopped)
{
    // The program on a port of its own, reading a settings file.
    const test::TempFolder folder;
    // The state read back at the end is expected to be kAdsStateStop, unlike the run state the
    // in-process server reports, so that result depends on this file.
    const std::string settingsPath = (folder.path() / "sim.ini").string();
    FILE* f = std::fopen(settingsPath.c_str(), "w");
    std::fputs("TimeScale=10\nAdsState=6\n", f);
    std::fclose(f);
    // A free port: bind to 0, note it, close it.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    const uint16_t port = ntohs(a.sin_port);
    ::close(probe);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, _exit(127) is reached only if execl fails, and it leaves without running the
    // test process's exit handlers.
    if (pid == 0) {
        const std::string portText = std::to_string(port);
        ::execl(KTV_BIN_DIR "/ktv-stationsim", "ktv-stationsim", "--port", portText.c_str(),
            "--settings", settingsPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ads::RouterEndpoint endpoint;
    endpoint.tcpPort = port;
    endpoint.timeout = std::chrono::milliseconds(500);
    ads::AdsClient client(endpoint);
    client.portOpen();
    uint16_t state = 0, device = 0;
    long rc = -1;
    // Up to 100 tries, each with a 500 ms timeout and a 50 ms pause after a failure, give the
    // child time to start listening.
    for (int i = 0; i < 100 && rc != 0; ++i) {
        rc = client.syncReadStateReq(
            ads::AmsAddr { { { 10, 0, 0, 187, 1, 1 } }, 801 }, &state, &device);
        if (rc != 0)
            ::usleep(50000);
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(state, ads::kAdsStateStop);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // SIGTERM must end the program with a normal exit and status 0, not by the signal itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
