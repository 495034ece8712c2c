// The PLC link when the PLC restarts, freezes or goes away, and the simulator's answers to other
// ADS clients, all over loopback against the station simulator.
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_fixture.h"
#include "platform/ads/ads_client.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/operator_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ktv;
using namespace ktv::motion;
using Clock = std::chrono::steady_clock;
namespace var = ktv::ads::var;

namespace
{

// The PLC address the library is set up to reach: writePlcLinkFile puts the same NetId and AdsPort
// 801 in the settings file, so raw requests from a second client land on the same PLC the library
// uses.
const ads::AmsAddr kPlc { ads::AmsNetId { { 10, 0, 0, 187, 1, 1 } }, 801 };

// Builds on MotionFixture, which loads the library against the simulator; the helpers below reach
// the simulator's model, read the library's last error and open extra clients of their own.
class PlcLinkRobustness : public test::MotionFixture
{
protected:
    ProberError collectError()
    {
        // Starts zeroed, so the tests can compare Code with 0 to mean no error was recorded.
        ProberError e {};
        ProberGetLastError(&e);
        return e;
    }
    void setLid(bool open)
    {
        // withModel runs the lambda on the simulator's machine model; the lid drives the safety
        // input, as the tests show: lid open reads back as ProberIsSaftyCircuitActive() == 0.
        sim().withModel([open](sim::MachineModel& m) { m.setLidOpen(open); });
    }
    // A client of its own on the simulator's port.
    ads::AdsClient client(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        ads::RouterEndpoint endpoint;
        endpoint.tcpPort = sim().port();
        endpoint.timeout = timeout;
        return ads::AdsClient(endpoint);
    }
    // Loads the library afresh with a short request timeout.
    void reloadWithTimeout(int timeoutMs)
    {
        // Unloading first lets the rewritten file's TimeoutMs take effect on the next load; that
        // timeout then bounds each request the timing tests measure.
        ProberUnloadOperatingSystem();
        test::writePlcLinkFile(stationFolder(), sim().port(), timeoutMs);
        reloadLibrary();
        ASSERT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    }
};

// Each case restarts the simulator or only its runtime, then lets nobody, another client or the
// library ask for names first; afterwards the lid and laser pointer must still read correctly,
// with no error and no operator message.
TEST_F(PlcLinkRobustness, AfterARestartEveryVariableIsTakenAnew)
{
    enum class Restart { Simulator, Runtime };
    enum class First { Nobody, AnotherClient, TheLibrary };
    struct Case {
        const char* what;
        Restart restart;
        First first;
    };
    const Case cases[] = {
        { "simulator restarted, nobody first", Restart::Simulator, First::Nobody },
        { "simulator restarted, another client first", Restart::Simulator, First::AnotherClient },
        { "simulator restarted, the library first", Restart::Simulator, First::TheLibrary },
        { "runtime restarted, nobody first", Restart::Runtime, First::Nobody },
        { "runtime restarted, another client first", Restart::Runtime, First::AnotherClient },
        { "runtime restarted, the library first", Restart::Runtime, First::TheLibrary },
    };
    // Each case starts with the lid closed and the pointer on, so every read after the restart has
    // a known expected value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecordingMessages messages;
        setLid(false);
        ASSERT_EQ(ProberIsSaftyCircuitActive(), 1);
        ASSERT_EQ(ProberSetLaserPointer(1), 1);

        if (c.restart == Restart::Simulator)
            ASSERT_TRUE(sim().restart());
        else
            sim().restartRuntime();
        // Made for every case but opened only for AnotherClient. Taking handles in a different
        // order means a handle number held from before the restart can name another variable now,
        // which the lid and pointer checks below would show.
        ads::AdsClient other = client();
        if (c.first == First::AnotherClient) {
            other.portOpen();
            // Names in another order than the library took them.
            for (std::string_view name : { var::kNeedleDownOutput, var::kLaserPointer,
                     var::kErrorLamp, var::kSafetyCircuit }) {
                const std::string text(name);
                uint32_t handle = 0;
                // Handle by name: the name goes out with its terminating zero (size + 1), and 4
                // bytes of handle come back; 0 means success.
                ASSERT_EQ(other.syncReadWriteReq(kPlc, ads::kIndexGroupHandleByName, 0, 4, &handle,
                              uint32_t(text.size() + 1), text.c_str()),
                    0);
            }
        } else if (c.first == First::TheLibrary) {
            // The library's first request after the restart is for names other than the ones
            // checked below.
            ProberGetLimits();
        }

        // Toggling the lid both ways proves the value is read live, not left over from before the
        // restart.
        setLid(true);
        EXPECT_EQ(ProberIsSaftyCircuitActive(), 0);
        setLid(false);
        EXPECT_EQ(ProberIsSaftyCircuitActive(), 1);
        EXPECT_EQ(ProberGetLaserPointerState(), 1);
        EXPECT_EQ(collectError().Code, 0);
        EXPECT_TRUE(messages.shown().empty());
        ProberSetLaserPointer(0);
    }
}

// With the simulator stopped, loading returns 0 and records PROBER_OS_LOAD_ERROR.
TEST_F(PlcLinkRobustness, LoadFindsTheSimulatorGone)
{
    sim().stop();
    EXPECT_EQ(ProberLoadOperatingSystem(832, "", 0), 0);
    EXPECT_EQ(collectError().Code, PROBER_OS_LOAD_ERROR);
}

TEST_F(PlcLinkRobustness, LoadReopensALinkWhoseSimulatorRestarted)
{
    // The fixture has already loaded the library; a restart between that load and this one must
    // not keep the second load from reopening the link.
    ASSERT_TRUE(sim().restart());
    EXPECT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    EXPECT_EQ(ProberIsSaftyCircuitActive(), 1);
    EXPECT_EQ(collectError().Code, 0);
}

// Checks that a frozen PLC costs one timeout per failing call, not one per cached handle, for a
// move and for unload in two link states.
TEST_F(PlcLinkRobustness, FrozenPlcCostsOneTimeoutPerCall)
{
    constexpr int kTimeoutMs = 200;
    // Allowance for scheduling: a call passes if it ends within 200 + 400 = 600 ms.
    constexpr auto kMargin = std::chrono::milliseconds(400);
    reloadWithTimeout(kTimeoutMs);
    // Homing fills the handle table, so a release or retry per handle would clearly exceed the
    // limit.
    ASSERT_EQ(ProberHome(), 1) << collectError().Code; // many handles taken
    sim().setFrozen(true);

    auto start = Clock::now();
    EXPECT_EQ(ProberMoveXYDouble(50.0, 50.0, 0), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs) + kMargin);
    EXPECT_EQ(collectError().Code, PROBER_TIMEOUT_ERROR);

    // The link is known to be down: unloading releases nothing and returns at once.
    start = Clock::now();
    // After the timeout the link counts as down, so unloading must finish inside the margin alone,
    // well under one timeout.
    EXPECT_EQ(ProberUnloadOperatingSystem(), 1);
    EXPECT_LT(Clock::now() - start, kMargin);
    sim().setFrozen(false);

    // Frozen with the link still thought up: unloading gives the releases one timeout in all.
    ASSERT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    ASSERT_EQ(ProberHome(), 1) << collectError().Code;
    sim().setFrozen(true);
    start = Clock::now();
    // Here the link is still thought up, so unloading tries the releases; together they must fit
    // in one 200 ms timeout plus margin.
    EXPECT_EQ(ProberUnloadOperatingSystem(), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs) + kMargin);
    sim().setFrozen(false);
}

// A stopped simulator must yield a timeout error, not the unknown-variable messages, even for
// names never taken before; a call that was working also fails with the same error.
TEST_F(PlcLinkRobustness, LinkDownIsALinkErrorWithoutVariableMessages)
{
    ASSERT_EQ(ProberIsSaftyCircuitActive(), 1);
    sim().stop();
    ScopedRecordingMessages messages;
    EXPECT_EQ(ProberGetLimits(), 0); // names not asked for before
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(collectError().Code, PROBER_TIMEOUT_ERROR);
    EXPECT_EQ(ProberIsSaftyCircuitActive(), 0);
    EXPECT_EQ(collectError().Code, PROBER_TIMEOUT_ERROR);
}

// A separate client sees what it would from a PLC runtime: port registration, device info, Run
// state, extended handle answers, size checks and per-connection handles.
TEST_F(PlcLinkRobustness, SimulatorAnswersOtherClientsAsAPlcRuntimeDoes)
{
    ads::AdsClient c = client();
    // A client without a fixed address registers a port first.
    ads::AmsAddr given;
    // Port 0 lets the simulator choose one; it must hand back a non-zero port on the loopback
    // NetId.
    ASSERT_EQ(c.registerPort(0, &given), 0);
    EXPECT_NE(given.port, 0);
    EXPECT_EQ(given.netId.toString(), "127.0.0.1.1.1");

    uint8_t major = 0, minor = 0;
    uint16_t build = 0;
    std::string name;
    ASSERT_EQ(c.syncReadDeviceInfoReq(kPlc, &major, &minor, &build, &name), 0);
    EXPECT_EQ(name, "KTV730 Station");

    uint16_t adsState = 0, deviceState = 0;
    // Same NetId as the PLC, port 10000, where the ADS state is read.
    const ads::AmsAddr system { kPlc.netId, 10000 };
    ASSERT_EQ(c.syncReadStateReq(system, &adsState, &deviceState), 0);
    EXPECT_EQ(adsState, ads::kAdsStateRun);

    // Asked for more than four bytes, the handle comes with the variable's size and type.
    const std::string velocity(ads::axisVariable(ads::kAxisX, ads::AxisMember::VelocityMoveTo));
    // Room for three u32 values: handle, variable size and type code.
    uint8_t extended[12] = {};
    uint32_t bytes = 0;
    ASSERT_EQ(c.syncReadWriteReq(kPlc, ads::kIndexGroupHandleByName, 0, sizeof extended, extended,
                  uint32_t(velocity.size() + 1), velocity.c_str(), &bytes),
        0);
    ASSERT_EQ(bytes, 12u);
    const uint32_t handle = ads::getU32(extended);
    // 8 bytes: the size of a REAL64.
    EXPECT_EQ(ads::getU32(extended + 4), 8u);
    EXPECT_EQ(ads::getU32(extended + 8), 5u); // REAL64

    // A variable is written whole or not at all.
    const uint8_t part[4] = { 1, 2, 3, 4 };
    // A 4-byte write to the 8-byte variable is refused with kErrInvalidSize, not partly applied.
    EXPECT_EQ(c.syncWriteReq(kPlc, ads::kIndexGroupValueByHandle, handle, sizeof part, part),
        long(ads::kErrInvalidSize));
    const double whole = 12.5;
    EXPECT_EQ(c.syncWriteReq(kPlc, ads::kIndexGroupValueByHandle, handle, sizeof whole, &whole), 0);

    // Its handles go when its connection closes; another connection never knew them.
    EXPECT_GT(sim().openHandles(), 0u);
    ads::AdsClient stranger = client();
    stranger.portOpen();
    double value = 0;
    // The handle belongs to c's connection only, so the stranger gets kErrSymbolNotFound.
    EXPECT_EQ(stranger.syncReadReq(kPlc, ads::kIndexGroupValueByHandle, handle, 8, &value),
        long(ads::kErrSymbolNotFound));
    const size_t before = sim().openHandles();
    c.portClose();
    // Waits up to about 2000 ms for the server's thread to drop the handle; exactly one goes, the
    // one c took.
    for (int i = 0; i < 2000 && sim().openHandles() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the server's thread closes it
    EXPECT_EQ(sim().openHandles(), before - 1);
}

} // namespace
