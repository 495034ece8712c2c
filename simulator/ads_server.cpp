/*
 * Serves AMS/TCP on one background thread that polls a wake pipe, the listening socket and every
 * connection. start() opens a non-blocking loopback listener and the pipe, then launches run().
 * stop() writes one byte into the pipe, which run() takes as the signal to close everything and
 * return. Each connection gathers bytes in its inbox. serve() cuts complete port registrations and
 * AMS requests out of the inbox, passes requests to the handler and queues replies in the outbox,
 * which flush() drains as far as the socket accepts. Connection ids and client port numbers come
 * from counters touched only by that thread.
 */
#include "simulator/ads_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ktv::sim
{

using namespace ktv::ads;

AdsServer::AdsServer(
    AdsRequestHandler handler, AdsConnectionClosed closed, ads::AmsNetId clientNetId)
    : handler_(std::move(handler))
    , closed_(std::move(closed))
    , clientNetId_(clientNetId)
{
}

AdsServer::~AdsServer()
{
    stop();
}

bool AdsServer::start(uint16_t port, std::string* error)
{
    // A second start while the thread runs changes nothing. On failure the listener is closed, and
    // errno's text goes to *error when given.
    if (running())
        return true;
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        if (listenFd_ >= 0)
            ::close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return fail("socket");
    // SO_REUSEADDR lets the server bind the same port again while earlier connections still linger
    // in TIME_WAIT.
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("bind");
    if (::listen(listenFd_, 16) != 0)
        return fail("listen");
    // With port 0 the kernel picks a free port. getsockname reads which one, so port() can report
    // it.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");
    // The thread starts only after the listener and the pipe both exist, so run() never polls a
    // descriptor of -1.
    thread_ = std::thread([this] { run(); });
    return true;
}

void AdsServer::stop()
{
    // Without a running thread there is nothing to stop. run() closes the listener and the
    // connections itself, so only the pipe is closed here, after the join.
    if (!thread_.joinable())
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
    thread_.join();
    for (int& fd : wakeFds_) {
        ::close(fd);
        fd = -1;
    }
}

void AdsServer::run()
{
    std::vector<Connection> connections;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({ wakeFds_[0], POLLIN, 0 });
        fds.push_back({ listenFd_, POLLIN, 0 });
        // Read once per round, so the poll events asked for and the handling below agree even when
        // setFrozen changes it in between.
        const bool frozen = frozen_;
        for (const Connection& c : connections)
            fds.push_back({ c.fd,
                short((frozen ? 0 : POLLIN) | (c.outbox.empty() || frozen ? 0 : POLLOUT)), 0 });
        // While frozen the loop looks again now and then to see whether it may go on.
        if (::poll(fds.data(), fds.size(), frozen ? 10 : -1) < 0 && errno != EINTR)
            break;
        // Any event on the wake pipe means stop() wrote its byte, and the loop ends.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            // The listener is non-blocking, so accept repeats until no connection is pending.
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                // TCP_NODELAY sends each small ADS answer at once instead of holding it back to
                // join later bytes.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                connections.push_back(Connection { nextConnection_++, fd, {}, {} });
            }
        }
        // New connections have no entry in fds yet; they are served on the next round.
        for (size_t i = 0; i + 2 < fds.size(); ++i) {
            // fds[i + 2] belongs to connections[i]: both were filled in the same order, and new
            // connections were appended after fds was built.
            Connection& c = connections[i];
            bool keep = true;
            // While frozen nothing is read. A connection is dropped only when the peer hung up or
            // the socket reports an error.
            if (frozen)
                keep = (fds[i + 2].revents & (POLLHUP | POLLERR)) == 0;
            else if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))
                keep = serve(c);
            // POLLOUT means the socket can take more of an outbox that serve could not send at
            // once.
            if (keep && (fds[i + 2].revents & POLLOUT))
                keep = flush(c);
            if (!keep) {
                ::close(c.fd);
                // The connection is only marked with -1 here and erased after the loop, so the
                // indices still match fds during it.
                c.fd = -1;
                if (closed_)
                    closed_(c.id);
            }
        }
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    }
    // Reached after stop() or a failing poll. Every connection still open is closed and reported
    // to the closed callback.
    for (Connection& c : connections) {
        ::close(c.fd);
        if (closed_)
            closed_(c.id);
    }
    ::close(listenFd_);
    listenFd_ = -1;
}

// Reads once per readiness event, then handles every complete item at the front of the inbox.
// Partial data stays for the next read. For example, 100 bytes holding one 60-byte frame and the
// first 40 bytes of the next answer the first frame and keep the 40 bytes.
bool AdsServer::serve(Connection& c)
{
    uint8_t buffer[8192];
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    // A recv of 0 bytes means the peer closed the connection in order.
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.inbox.insert(c.inbox.end(), buffer, buffer + n);
    for (;;) {
        size_t length = 0;
        // A packet that starts with the port-connect command is a port registration, not an AMS
        // request.
        if (c.inbox.size() >= 2 && getU16(c.inbox.data()) == kAmsTcpPortConnect) {
            if (!registerPort(c, &length)) {
                ++rejected_;
                return false;
            }
            // A consumed length of 0 means the registration is still incomplete, so the loop waits
            // for more bytes.
            if (length == 0)
                break;
            c.inbox.erase(c.inbox.begin(), c.inbox.begin() + long(length));
            continue;
        }
        const FrameStatus status = peekFrame(c.inbox, &length);
        if (status == FrameStatus::Incomplete)
            break;
        AmsHeader request;
        // A malformed frame, a header that does not decode or a packet that is not a request
        // closes the connection and counts as rejected.
        if (status == FrameStatus::Malformed
            || !decodeHeader(std::span(c.inbox.data(), length), request)
            || request.stateFlags != kStateRequest) {
            ++rejected_;
            return false;
        }
        // The span points into the inbox, so it is used only before the erase below.
        const std::span<const uint8_t> data(
            c.inbox.data() + kAmsTcpHeaderSize + kAmsHeaderSize, request.dataLength);
        AdsAnswer answer = handler_(c.id, request, data);
        // The reply keeps every other header field of the request, and swaps source and target so
        // it goes back to the sender.
        AmsHeader reply = request;
        reply.target = request.source;
        reply.source = request.target;
        reply.stateFlags = kStateResponse;
        reply.errorCode = answer.amsError;
        // A reply that carries an AMS error is sent with no data.
        if (answer.amsError != 0)
            answer.data.clear();
        const std::vector<uint8_t> packet = encodePacket(reply, answer.data);
        c.outbox.insert(c.outbox.end(), packet.begin(), packet.end());
        c.inbox.erase(c.inbox.begin(), c.inbox.begin() + long(length));
    }
    return flush(c);
}

// Expects the AMS/TCP header with a length of exactly 2, followed by the requested port. Returning
// true with consumed 0 means more bytes are needed.
bool AdsServer::registerPort(Connection& c, size_t* consumed)
{
    *consumed = 0;
    if (c.inbox.size() < kAmsTcpHeaderSize)
        return true;
    const uint32_t length = getU32(c.inbox.data() + 2);
    if (length != 2)
        return false;
    if (c.inbox.size() < kAmsTcpHeaderSize + length)
        return true;
    const uint16_t asked = getU16(c.inbox.data() + kAmsTcpHeaderSize);
    // Port 0 asks for a fresh port. The counter goes back to 32768 when it wraps past 65535, so
    // the ports handed out stay within 32768 to 65535.
    const uint16_t port = asked != 0 ? asked : nextClientPort_++;
    if (nextClientPort_ == 0)
        nextClientPort_ = 32768;
    std::vector<uint8_t> answer;
    putU16(answer, kAmsTcpPortConnect);
    // The length of 8 covers the net id given to the client and its two-byte port, answered under
    // the same command.
    putU32(answer, 8);
    answer.insert(answer.end(), clientNetId_.b.begin(), clientNetId_.b.end());
    putU16(answer, port);
    c.outbox.insert(c.outbox.end(), answer.begin(), answer.end());
    *consumed = kAmsTcpHeaderSize + length;
    return true;
}

// Sends until the outbox is empty or the socket would block. It returns false on a send error or
// when send accepts nothing. MSG_NOSIGNAL turns a closed peer into an error return instead of a
// SIGPIPE.
bool AdsServer::flush(Connection& c)
{
    while (!c.outbox.empty()) {
        const ssize_t n = ::send(c.fd, c.outbox.data(), c.outbox.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.outbox.erase(c.outbox.begin(), c.outbox.begin() + n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace ktv::sim
