// The PLC link against the station simulator over a loopback socket: open sequence, handle cache,
// unknown variables, timeouts, dropped connections and malformed answers.
#include "motion/library_state.h"
#include "motion/sim_fixture.h"
#include "motion/twincat_interface.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/operator_messages.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ktv;
using namespace ktv::motion;
using Clock = std::chrono::steady_clock;

namespace
{

// For an unknown name the operator sees two messages: a fixed text, then the name itself.
const std::vector<std::string> kTwoMessagesFor(const std::string& name)
{
    return { "TwincatVariablePool: Error in GetHandle()!", name };
}

// Only the simulator and station folder; no library is loaded, and the tests drive
// CTwincatInterface directly.
class PlcLink : public test::SimFixture
{
};

// Open, reuse, reads and writes, then Close, which must release every handle in the simulator and
// leave the link failing quietly until it is opened again.
TEST_F(PlcLink, OpensReadsWritesAndReleasesHandlesAtClose)
{
    ScopedRecordingMessages messages;
    CTwincatInterface link;
    ASSERT_TRUE(link.Open());
    EXPECT_TRUE(link.isOpen());
    // The table starts with 64 slots; Open's own read of the safety input takes the first.
    EXPECT_EQ(link.pool().capacity(), 64u);
    EXPECT_EQ(link.pool().count(), 1u); // the safety input of the test read

    // The simulator's request counter stays unchanged, so a second Open on an open link sends
    // nothing.
    const uint64_t before = sim().requests();
    EXPECT_TRUE(link.Open()); // already open: nothing goes to the PLC
    EXPECT_EQ(sim().requests(), before);

    // Starts at 7 so that a read that wrote nothing could not pass for 1.
    uint8_t safety = 7;
    EXPECT_TRUE(link.ReadBool(".bSicherheitskreisAktiv", &safety, 0));
    EXPECT_EQ(safety, 1);
    EXPECT_TRUE(link.WriteDouble("xAxisX.fVelocityMoveTo", 123.5));
    double v = 0;
    EXPECT_TRUE(link.ReadDouble("xAxisX.fVelocityMoveTo", &v));
    EXPECT_EQ(v, 123.5);
    // 0x101 is written, yet the model holds 1: only the low byte reaches the PLC.
    EXPECT_TRUE(link.WriteBool(".bErrorLight", 0x101)); // the low byte only
    EXPECT_EQ(sim().withModel([](sim::MachineModel& m) { return m.byteValue(".bErrorLight"); }), 1);
    EXPECT_GT(sim().openHandles(), 0u);

    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(sim().openHandles(), 0u);
    EXPECT_FALSE(link.ReadDouble("xAxisX.fVelocityMoveTo", &v)); // closed: fails silently
    EXPECT_TRUE(messages.shown().empty());

    // Open again: a new table, every handle fetched anew.
    ASSERT_TRUE(link.Open());
    // Count is 1 again, so the table was emptied at Close and rebuilt.
    EXPECT_EQ(link.pool().count(), 1u);
}

// Filling the 64 slots and then adding a 65th name grows capacity from 64 to 128; a repeated name
// takes no slot.
TEST_F(PlcLink, TheSixtyFifthNameGrowsTheTableByAnotherSixtyFour)
{
    CTwincatInterface link;
    ASSERT_TRUE(link.Open());
    const auto symbols = ads::plcSymbols();
    ASSERT_GT(symbols.size(), 65u);
    std::vector<std::string> names;
    // The safety input comes first because Open already put it in the table.
    names.push_back(".bSicherheitskreisAktiv");
    for (const auto& s : symbols)
        if (s.name != names.front() && names.size() < 65)
            names.emplace_back(s.name);
    std::vector<uint8_t> buffer(80);
    // Starting at index 1, 63 reads plus the safety input fill exactly 64 slots.
    for (size_t i = 1; i < 64; ++i)
        ASSERT_TRUE(link.ReadValue(
            names[i], buffer.data(), symbols[*ads::findPlcSymbol(names[i])].width()));
    EXPECT_EQ(link.pool().count(), 64u);
    EXPECT_EQ(link.pool().capacity(), 64u);
    uint8_t b = 0;
    link.ReadBool(names[5], &b, 0); // a repeated name adds nothing
    EXPECT_EQ(link.pool().count(), 64u);
    ASSERT_TRUE(
        link.ReadValue(names[64], buffer.data(), symbols[*ads::findPlcSymbol(names[64])].width()));
    EXPECT_EQ(link.pool().count(), 65u);
    EXPECT_EQ(link.pool().capacity(), 128u);
}

// An unknown variable fails every access, shows both messages each time and never takes a slot in
// the table.
TEST_F(PlcLink, UnknownVariableShowsTheTwoMessagesOnEveryAccess)
{
    CTwincatInterface link;
    ASSERT_TRUE(link.Open());
    ScopedRecordingMessages messages;
    uint8_t out = 0;
    EXPECT_FALSE(link.ReadBool(".bNoSuchInput", &out, 1));
    // The read fails yet hands back the default given as the third argument.
    EXPECT_EQ(out, 1); // the default
    EXPECT_EQ(messages.texts(), kTwoMessagesFor(".bNoSuchInput"));
    EXPECT_EQ(messages.shown()[0].caption, "KinetraxDLL");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(link.WriteBool(".bNoSuchInput", 1));
    // Four messages: two for the read, two for the write.
    EXPECT_EQ(messages.shown().size(), 4u);
    // Still only the safety input: the failed name was not kept.
    EXPECT_EQ(link.pool().count(), 1u);
}

// With the PLC held in Stop, Open polls until it gives up; the reminder shows when due, then the
// offline message, and Open returns false.
TEST_F(PlcLink, WaitsForRunByWallClockAndGivesUpWithTheOfflineMessage)
{
    sim().setAdsState(ads::kAdsStateStop);
    ScopedRecordingMessages messages;
    CTwincatInterface link;
    // The reminder falls due long before the give-up, so a slow poll on a loaded machine cannot
    // step over it.
    link.setRunWaitTimings({ std::chrono::milliseconds(5), std::chrono::milliseconds(20),
        std::chrono::milliseconds(400) });
    EXPECT_FALSE(link.Open());
    ASSERT_EQ(messages.texts(),
        (std::vector<std::string> {
            "Please check the KTV730 is powered up and network connection is established.",
            "Could not find KTV730 - launching in offline mode." }));
    // The offline message carries no icon, unlike the Critical variable messages.
    EXPECT_EQ(messages.shown()[1].icon, MsgIcon::None);
    EXPECT_EQ(messages.shown()[1].caption, "KinetraxDLL");
    EXPECT_FALSE(link.isOpen());
}

// Run arrives about 30 ms in, long before the 30 s reminder, so Open succeeds without showing
// anything.
TEST_F(PlcLink, OpensOnceThePlcReachesRun)
{
    sim().setAdsState(ads::kAdsStateStop);
    ScopedRecordingMessages messages;
    CTwincatInterface link;
    link.setRunWaitTimings(
        { std::chrono::milliseconds(5), std::chrono::seconds(30), std::chrono::seconds(60) });
    std::thread starter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sim().setAdsState(ads::kAdsStateRun);
    });
    EXPECT_TRUE(link.Open());
    starter.join();
    EXPECT_TRUE(messages.shown().empty());
}

// Loading with nothing listening fails with PROBER_OS_LOAD_ERROR and shows no message.
TEST_F(PlcLink, LoadSetsOsLoadErrorWithoutRouterAndSilently)
{
    reloadLibrary();
    ScopedRecordingMessages messages;
    sim().stop();
    EXPECT_EQ(ProberLoadOperatingSystem(832, "", 0), 0);
    ProberError e {};
    EXPECT_EQ(ProberGetLastError(&e), PROBER_OS_LOAD_ERROR);
    EXPECT_TRUE(messages.shown().empty());
}

// After the server stops, both reads must fail within 2 s in total, so the dropped connection is
// noticed, not waited out.
TEST_F(PlcLink, DroppedConnectionFailsTheNextCallAtOnce)
{
    CTwincatInterface link;
    ASSERT_TRUE(link.Open());
    sim().stop();
    ScopedRecordingMessages messages;
    const auto start = Clock::now();
    uint8_t out = 0;
    EXPECT_FALSE(link.ReadBool(".bSicherheitskreisAktiv", &out, 0));
    EXPECT_FALSE(link.ReadBool(".bSicherheitskreisAktiv", &out, 0));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

// A peer that accepts connections and then does what `behave` says with each request.
class FakePeer
{
public:
    // Listens on a loopback port the system picks (the zeroed sockaddr asks for port 0) and serves
    // a single connection on its own thread.
    explicit FakePeer(std::function<void(int fd)> behave)
        : behave_(std::move(behave))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        // The port actually bound, read back after bind.
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            // Only one accept; if it fails, as after the destructor's shutdown, behave never runs.
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) {
                behave_(c);
                ::close(c);
            }
        });
    }
    // Shutting the listening socket down first wakes an accept that is still blocked, so join
    // returns even when no client connected.
    ~FakePeer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    std::function<void(int)> behave_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Four peers misbehave in different ways; each must yield its own error code within its timeout
// plus 2 s and leave the client disconnected.
TEST(AdsClientFaults, SilentPeerTimesOutAndMalformedAnswerFails)
{
    struct Case {
        const char* what;
        std::function<void(int)> behave;
        long expected;
        // A peer that answers does so at once; the long limit only keeps a loaded machine from
        // turning its answer into a time-out.
        std::chrono::milliseconds timeout = std::chrono::seconds(10);
    };
    const Case cases[] = {
        { "silent",
            [](int fd) {
                // Reads the request, then stays silent for 400 ms, past the 150 ms timeout of this
                // case.
                char b[256];
                ::recv(fd, b, sizeof b, 0);
                ::usleep(400000);
            },
            long(ads::kErrClientSyncTimeout), std::chrono::milliseconds(150) },
        { "garbage",
            [](int fd) {
                char b[256];
                ::recv(fd, b, sizeof b, 0);
                // Ten bytes that are no valid answer.
                const uint8_t junk[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
                ::send(fd, junk, sizeof junk, MSG_NOSIGNAL);
                ::usleep(100000);
            },
            long(ads::kErrClientResponseInvalid) },
        { "oversized",
            [](int fd) {
                char b[256];
                ::recv(fd, b, sizeof b, 0);
                // Six bytes and then silence; the client must refuse them as invalid rather than
                // wait for more.
                const uint8_t huge[] = { 0, 0, 0xFF, 0xFF, 0xFF, 0x7F };
                ::send(fd, huge, sizeof huge, MSG_NOSIGNAL);
                ::usleep(100000);
            },
            long(ads::kErrClientResponseInvalid) },
        { "closes",
            [](int fd) {
                // Reads the request and returns, and FakePeer closes the socket, which the client
                // sees as kErrClientSocket.
                char b[256];
                ::recv(fd, b, sizeof b, 0);
            },
            long(ads::kErrClientSocket) },
    };
    for (const Case& c : cases) {
        FakePeer peer(c.behave);
        ads::RouterEndpoint endpoint;
        endpoint.tcpPort = peer.port();
        endpoint.timeout = c.timeout;
        ads::AdsClient client(endpoint);
        client.portOpen();
        ads::AmsAddr local;
        ASSERT_EQ(client.getLocalAddress(&local), 0) << c.what;
        uint16_t state = 0, device = 0;
        const auto start = Clock::now();
        // A default AmsAddr is enough, as these peers never look at the request.
        EXPECT_EQ(client.syncReadStateReq(ads::AmsAddr {}, &state, &device), c.expected) << c.what;
        EXPECT_LT(Clock::now() - start, c.timeout + std::chrono::seconds(2)) << c.what;
        EXPECT_FALSE(client.connected()) << c.what;
    }
}

// Each key is read; a value out of range, malformed or 0 keeps the default.
TEST(PlcLinkSettingsFile, ReadsEveryKeyAndKeepsDefaultsForBadLines)
{
    const PlcLinkSettings s = parsePlcLinkSettings(
        "Host=plc.local\nTcpPort=4000\nNetId=5.1.2.3.1.1\nAdsPort=851\nTimeoutMs=250\n"
        "LocalNetId=192.168.0.2.1.1\n");
    EXPECT_EQ(s.endpoint.host, "plc.local");
    EXPECT_EQ(s.endpoint.tcpPort, 4000);
    EXPECT_EQ(s.plc.netId.toString(), "5.1.2.3.1.1");
    EXPECT_EQ(s.plc.port, 851);
    EXPECT_EQ(s.endpoint.timeout, std::chrono::milliseconds(250));
    EXPECT_EQ(s.endpoint.localNetId.toString(), "192.168.0.2.1.1");

    // 99999 exceeds a 16-bit port, the NetId has only three parts and AdsPort is not a number, so
    // all three keep their defaults, as does the missing Host.
    const PlcLinkSettings d = parsePlcLinkSettings("TcpPort=99999\nNetId=10.0.0\nAdsPort=x\n");
    EXPECT_EQ(d.endpoint.host, "127.0.0.1");
    EXPECT_EQ(d.endpoint.tcpPort, 48898);
    EXPECT_EQ(d.plc.netId.toString(), "10.0.0.187.1.1");
    EXPECT_EQ(d.plc.port, 801);

    // A refused port or timeout of 0 leaves the default, not the 0.
    const PlcLinkSettings z = parsePlcLinkSettings("TcpPort=0\nTimeoutMs=0\n");
    EXPECT_EQ(z.endpoint.tcpPort, 48898);
    // The default request timeout is 5000 ms, not 0.
    EXPECT_EQ(z.endpoint.timeout, std::chrono::milliseconds(5000));
}

} // namespace
