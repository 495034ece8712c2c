// ADS client over AMS/TCP: the calls the motion library makes of the PLC (open and close a port,
// local address, read state, read, write, read-write). Every request is bounded by a wall-clock
// timeout; a dropped connection or a malformed answer fails the call and never hangs it.
#pragma once

#include "platform/ads/ams.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ktv::ads
{

struct RouterEndpoint {
    std::string host = "127.0.0.1";
    uint16_t tcpPort = kDefaultRouterTcpPort;
    AmsNetId localNetId = AmsNetId { { 127, 0, 0, 1, 1, 1 } };
    std::chrono::milliseconds timeout { 5000 };
};

// Reading the router's answers, apart from the socket.
enum class AnswerStatus {
    NeedMore, // no answer to the request yet
    Answered, // the answer came: its error code, and its data when that is 0
    Broken, // the stream or the answer is malformed: the connection must be closed
};
// Takes the whole packets at the start of `inbox` until the answer to `request` (its invoke id and
// command) is among them; answers to earlier requests are skipped.
AnswerStatus takeAnswer(std::vector<uint8_t>& inbox, const AmsHeader& request, long& result,
    std::vector<uint8_t>& answer);
// The data of the answers to ReadState, Read and ReadWrite (at most `maxLength` bytes into `data`)
// and Write: 0 or the ADS error the answer holds.
long readStateAnswer(const std::vector<uint8_t>& answer, uint16_t* adsState, uint16_t* deviceState);
long readDeviceInfoAnswer(const std::vector<uint8_t>& answer, uint8_t* major, uint8_t* minor,
    uint16_t* build, std::string* name);
long readAnswer(
    const std::vector<uint8_t>& answer, uint32_t maxLength, void* data, uint32_t* bytesRead);
long writeAnswer(const std::vector<uint8_t>& answer);
// The router's answer to a port registration: the AMS/TCP header and the address given. False
// when the start of `inbox` is not that answer; otherwise the answer is taken from `inbox`.
inline constexpr size_t kPortRegistrationAnswerSize = kAmsTcpHeaderSize + 8;
bool takePortRegistration(std::vector<uint8_t>& inbox, AmsAddr& given);

class AdsClient
{
public:
    explicit AdsClient(RouterEndpoint endpoint = {});
    ~AdsClient();
    AdsClient(const AdsClient&) = delete;
    AdsClient& operator=(const AdsClient&) = delete;

    const RouterEndpoint& endpoint() const { return endpoint_; }
    void setEndpoint(const RouterEndpoint& endpoint);
    // The bound of each request from now on (the connection stays).
    void setTimeout(std::chrono::milliseconds timeout) { endpoint_.timeout = timeout; }

    // Whether a result means the link itself failed (no connection, no answer, a broken answer),
    // as opposed to an error the peer answered with.
    static bool isLinkFailure(long result);

    // Opens a communication port and returns its number (never 0).
    long portOpen();
    // Closes the port and the connection.
    long portClose();
    // Connects to the router (when not connected yet) and gives this side's address; 0 when the
    // router answers.
    long getLocalAddress(AmsAddr* address);
    // Connects to the router when not connected; 0 when connected.
    long connect();
    // How many connections this client has made; a new number means a new connection, on which
    // nothing of an earlier one (variable handles) is valid.
    uint64_t connectionNumber() const { return connections_; }
    // Asks the router for an address of its own (the AMS/TCP port registration of clients
    // without a fixed address; `wantedPort` 0: any) and uses it from then on.
    long registerPort(uint16_t wantedPort, AmsAddr* given);

    long syncReadStateReq(const AmsAddr& target, uint16_t* adsState, uint16_t* deviceState);
    // Version and the 16-byte device name (zero-terminated within those bytes).
    long syncReadDeviceInfoReq(
        const AmsAddr& target, uint8_t* major, uint8_t* minor, uint16_t* build, std::string* name);
    long syncReadReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
        uint32_t length, void* data, uint32_t* bytesRead = nullptr);
    long syncWriteReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
        uint32_t length, const void* data);
    long syncReadWriteReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
        uint32_t readLength, void* readData, uint32_t writeLength, const void* writeData,
        uint32_t* bytesRead = nullptr);

    bool connected() const { return fd_ >= 0; }

private:
    long ensureConnected(std::chrono::steady_clock::time_point deadline);
    void disconnect();
    // Sends one request and waits for its answer; `answer` receives the answer's data.
    long transact(const AmsAddr& target, Command command, const std::vector<uint8_t>& data,
        std::vector<uint8_t>& answer);

    RouterEndpoint endpoint_;
    int fd_ = -1;
    uint16_t port_ = 0;
    uint32_t nextInvokeId_ = 1;
    uint64_t connections_ = 0;
    std::vector<uint8_t> inbox_;
};

} // namespace ktv::ads
