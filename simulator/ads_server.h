// A small ADS server over AMS/TCP on the loopback interface. It frames requests, hands each to the
// request handler and sends the answer back. A malformed or oversized packet closes that
// connection only.
#pragma once

#include "platform/ads/ams.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ktv::sim
{

struct AdsAnswer {
    uint32_t amsError = 0; // error code of the AMS header (no data when not 0)
    std::vector<uint8_t> data; // the answer's data
};

// A request with the number of the connection it came on (numbers are never reused).
using AdsRequestHandler = std::function<AdsAnswer(
    uint64_t connection, const ads::AmsHeader&, std::span<const uint8_t>)>;
// Told when a connection has closed.
using AdsConnectionClosed = std::function<void(uint64_t connection)>;

class AdsServer
{
public:
    AdsServer(AdsRequestHandler handler, AdsConnectionClosed closed = {},
        ads::AmsNetId clientNetId = ads::AmsNetId { { 127, 0, 0, 1, 1, 1 } });
    ~AdsServer();
    AdsServer(const AdsServer&) = delete;
    AdsServer& operator=(const AdsServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port) and serves on a thread of its own.
    bool start(uint16_t port, std::string* error = nullptr);
    // Closes the listener and every connection, then ends the thread.
    void stop();
    uint16_t port() const { return port_; }
    bool running() const { return thread_.joinable(); }
    // A frozen server keeps its connections open and accepts new ones but reads and answers
    // nothing (a PLC that hangs).
    void setFrozen(bool frozen) { frozen_ = frozen; }
    // Connections closed because of a malformed packet (for tests).
    uint64_t rejectedConnections() const { return rejected_; }

private:
    struct Connection {
        uint64_t id;
        int fd;
        std::vector<uint8_t> inbox;
        std::vector<uint8_t> outbox;
    };
    void run();
    // False when the connection must be closed.
    bool serve(Connection& c);
    bool flush(Connection& c);
    // Answers a port-registration request at the start of the inbox; false when it is malformed.
    bool registerPort(Connection& c, size_t* consumed);

    AdsRequestHandler handler_;
    AdsConnectionClosed closed_;
    ads::AmsNetId clientNetId_;
    uint64_t nextConnection_ = 1;
    uint16_t nextClientPort_ = 32768;
    int listenFd_ = -1;
    int wakeFds_[2] = { -1, -1 };
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<uint64_t> rejected_ { 0 };
    std::atomic<bool> frozen_ { false };
};

} // namespace ktv::sim
