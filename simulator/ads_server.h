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

using AdsRequestHandler = std::function<AdsAnswer(const ads::AmsHeader&, std::span<const uint8_t>)>;

class AdsServer
{
public:
    explicit AdsServer(AdsRequestHandler handler);
    ~AdsServer();
    AdsServer(const AdsServer&) = delete;
    AdsServer& operator=(const AdsServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port) and serves on a thread of its own.
    bool start(uint16_t port, std::string* error = nullptr);
    // Closes the listener and every connection, then ends the thread.
    void stop();
    uint16_t port() const { return port_; }
    bool running() const { return thread_.joinable(); }
    // Connections closed because of a malformed packet (for tests).
    uint64_t rejectedConnections() const { return rejected_; }

private:
    struct Connection {
        int fd;
        std::vector<uint8_t> inbox;
        std::vector<uint8_t> outbox;
    };
    void run();
    // False when the connection must be closed.
    bool serve(Connection& c);
    bool flush(Connection& c);

    AdsRequestHandler handler_;
    int listenFd_ = -1;
    int wakeFds_[2] = { -1, -1 };
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<uint64_t> rejected_ { 0 };
};

} // namespace ktv::sim
