/*
 * Talks ADS to a router over one TCP socket. The socket is opened lazily and every request gets
 * one deadline of endpoint_.timeout. transact frames a request with an AMS header and a fresh
 * invoke id, sends all of it, and collects bytes in inbox_ until takeAnswer finds the matching
 * reply. The sync request methods build the request data with requestData and decode the reply
 * with the free answer readers. A timeout, socket error or broken reply closes the socket, so the
 * next request reconnects. connections_ counts every new socket so callers can tell when a
 * reconnect happened.
 */
#include "platform/ads/ads_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ktv::ads
{

using Clock = std::chrono::steady_clock;

namespace
{

    // Counter for local port numbers, shared by every client in the process. It wraps back to
    // 30000 after 65535.
    uint16_t gNextPort = 30000;

    // Clamped at 0, so a deadline that has passed makes poll return at once.
    int remainingMs(Clock::time_point deadline)
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() < 0 ? 0 : int(left.count());
    }

    // Waits until `fd` is ready for `events`; false on timeout or error.
    bool waitFor(int fd, short events, Clock::time_point deadline)
    {
        // Retries after EINTR with the remaining time recomputed. Hang-up and error also count as
        // ready, so the caller's send or recv reports the actual error.
        for (;;) {
            pollfd p { fd, events, 0 };
            const int rc = ::poll(&p, 1, remainingMs(deadline));
            if (rc > 0)
                return (p.revents & (events | POLLHUP | POLLERR)) != 0;
            if (rc == 0)
                return false;
            if (errno != EINTR)
                return false;
        }
    }

} // namespace

// Handles complete frames one at a time, and each frame is removed from inbox even when it is
// skipped. A reply counts only when its invoke id matches and bit 0 of its state flags is set. The
// answer data is moved out only when the error code is 0, while result always receives the error
// code.
AnswerStatus takeAnswer(std::vector<uint8_t>& inbox, const AmsHeader& request, long& result,
    std::vector<uint8_t>& answer)
{
    for (;;) {
        size_t length = 0;
        const FrameStatus status = peekFrame(inbox, &length);
        if (status == FrameStatus::Malformed)
            return AnswerStatus::Broken;
        if (status == FrameStatus::Incomplete)
            return AnswerStatus::NeedMore;
        AmsHeader reply;
        const bool ok = decodeHeader(std::span(inbox.data(), length), reply);
        std::vector<uint8_t> replyData(
            inbox.begin() + kAmsTcpHeaderSize + kAmsHeaderSize, inbox.begin() + long(length));
        inbox.erase(inbox.begin(), inbox.begin() + long(length));
        if (!ok)
            return AnswerStatus::Broken;
        // An answer to an earlier request that timed out is skipped.
        if (reply.invokeId != request.invokeId || (reply.stateFlags & 1) == 0)
            continue;
        if (reply.command != request.command)
            return AnswerStatus::Broken;
        result = long(reply.errorCode);
        if (reply.errorCode == 0)
            answer = std::move(replyData);
        return AnswerStatus::Answered;
    }
}

// A read-state answer is exactly 8 bytes: the 32-bit result, the ADS state at offset 4 and the
// device state at 6. Null out-pointers are skipped.
long readStateAnswer(const std::vector<uint8_t>& answer, uint16_t* adsState, uint16_t* deviceState)
{
    if (answer.size() != 8)
        return kErrClientResponseInvalid;
    if (const uint32_t result = getU32(answer.data()); result != 0)
        return long(result);
    if (adsState)
        *adsState = getU16(answer.data() + 4);
    if (deviceState)
        *deviceState = getU16(answer.data() + 6);
    return 0;
}

// The 24-byte answer holds the result, the major and minor bytes at 4 and 5, the build at 6, and a
// 16-byte name at 8. The name is cut at its first zero byte, or kept at 16 characters when it has
// none.
long readDeviceInfoAnswer(const std::vector<uint8_t>& answer, uint8_t* major, uint8_t* minor,
    uint16_t* build, std::string* name)
{
    if (answer.size() != 24)
        return kErrClientResponseInvalid;
    if (const uint32_t result = getU32(answer.data()); result != 0)
        return long(result);
    if (major)
        *major = answer[4];
    if (minor)
        *minor = answer[5];
    if (build)
        *build = getU16(answer.data() + 6);
    if (name) {
        const auto* text = reinterpret_cast<const char*>(answer.data() + 8);
        *name = std::string(text, strnlen(text, 16));
    }
    return 0;
}

// The registration answer must carry the port-connect command and a length field of 8. It gives a
// 6-byte net id followed by the port, and is removed from inbox only when it is accepted.
bool takePortRegistration(std::vector<uint8_t>& inbox, AmsAddr& given)
{
    if (inbox.size() < kPortRegistrationAnswerSize || getU16(inbox.data()) != kAmsTcpPortConnect
        || getU32(inbox.data() + 2) != 8)
        return false;
    std::copy_n(inbox.begin() + kAmsTcpHeaderSize, 6, given.netId.b.begin());
    given.port = getU16(inbox.data() + kAmsTcpHeaderSize + 6);
    inbox.erase(inbox.begin(), inbox.begin() + long(kPortRegistrationAnswerSize));
    return true;
}

// The answer layout is result, then length, then data. The length must match the bytes that follow
// and must not exceed maxLength. Example: maxLength 4 with a 12-byte answer whose length field is
// 4 copies 4 bytes. A length field of 5 in the same answer is rejected.
long readAnswer(
    const std::vector<uint8_t>& answer, uint32_t maxLength, void* data, uint32_t* bytesRead)
{
    if (answer.size() < 8)
        return kErrClientResponseInvalid;
    if (const uint32_t result = getU32(answer.data()); result != 0)
        return long(result);
    const uint32_t length = getU32(answer.data() + 4);
    if (length > maxLength || length != answer.size() - 8)
        return kErrClientResponseInvalid;
    if (length > 0)
        std::memcpy(data, answer.data() + 8, length);
    if (bytesRead)
        *bytesRead = length;
    return 0;
}

// A write answer is only the 4-byte result.
long writeAnswer(const std::vector<uint8_t>& answer)
{
    if (answer.size() != 4)
        return kErrClientResponseInvalid;
    return long(getU32(answer.data()));
}

AdsClient::AdsClient(RouterEndpoint endpoint)
    : endpoint_(std::move(endpoint))
{
}

AdsClient::~AdsClient()
{
    disconnect();
}

// Dropping the socket makes the next request connect with the new endpoint.
void AdsClient::setEndpoint(const RouterEndpoint& endpoint)
{
    disconnect();
    endpoint_ = endpoint;
}

long AdsClient::portOpen()
{
    // Once a port is set it is kept, so repeated calls return the same number.
    if (port_ == 0) {
        port_ = gNextPort++;
        if (gNextPort == 0 || gNextPort < 30000)
            gNextPort = 30000;
    }
    return port_;
}

long AdsClient::portClose()
{
    disconnect();
    // With port_ at 0, every request returns kErrClientPortNotOpen until portOpen is called again.
    port_ = 0;
    return 0;
}

long AdsClient::getLocalAddress(AmsAddr* address)
{
    if (port_ == 0)
        return kErrClientPortNotOpen;
    // Requires an open port and a reachable router. The net id comes from the endpoint, or from
    // the router after registerPort.
    const long rc = ensureConnected(Clock::now() + endpoint_.timeout);
    if (rc != 0)
        return rc;
    if (address) {
        address->netId = endpoint_.localNetId;
        address->port = port_;
    }
    return 0;
}

// These codes mean the transport failed. Any other code is an answer from the target.
bool AdsClient::isLinkFailure(long result)
{
    switch (result) {
    case long(kErrTargetMachineNotFound):
    case long(kErrClientSyncTimeout):
    case long(kErrClientSocket):
    case long(kErrClientPortNotOpen):
    case long(kErrClientResponseInvalid):
        return true;
    default:
        return false;
    }
}

long AdsClient::connect()
{
    if (port_ == 0)
        return kErrClientPortNotOpen;
    return ensureConnected(Clock::now() + endpoint_.timeout);
}

long AdsClient::registerPort(uint16_t wantedPort, AmsAddr* given)
{
    const Clock::time_point deadline = Clock::now() + endpoint_.timeout;
    if (const long rc = ensureConnected(deadline); rc != 0)
        return rc;
    // The request is 8 bytes: the 2-byte command, a 4-byte length of 2, then the 2-byte wanted
    // port.
    std::vector<uint8_t> request;
    putU16(request, kAmsTcpPortConnect);
    putU32(request, 2);
    putU16(request, wantedPort);
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitFor(fd_, POLLOUT, deadline)) {
                disconnect();
                return kErrClientSyncTimeout;
            }
        } else {
            disconnect();
            return kErrClientSocket;
        }
    }
    while (inbox_.size() < kPortRegistrationAnswerSize) {
        if (!waitFor(fd_, POLLIN, deadline)) {
            disconnect();
            return kErrClientSyncTimeout;
        }
        uint8_t buffer[64];
        // Reads no more than the registration answer still needs, so the bytes of a following
        // frame stay in the socket.
        const ssize_t n = ::recv(fd_, buffer, kPortRegistrationAnswerSize - inbox_.size(), 0);
        if (n > 0) {
            inbox_.insert(inbox_.end(), buffer, buffer + n);
        } else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) {
            disconnect();
            return kErrClientSocket;
        }
    }
    AmsAddr address;
    if (!takePortRegistration(inbox_, address)) {
        disconnect();
        return kErrClientResponseInvalid;
    }
    // From here on, the router's net id and port replace the locally chosen ones as the source of
    // each request.
    endpoint_.localNetId = address.netId;
    port_ = address.port;
    if (given)
        *given = AmsAddr { endpoint_.localNetId, port_ };
    return 0;
}

void AdsClient::disconnect()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    inbox_.clear();
}

long AdsClient::ensureConnected(Clock::time_point deadline)
{
    // A connection the peer has closed meanwhile (a restarted PLC) is given up before a request
    // goes out on it, so that the request goes out on a new one.
    if (fd_ >= 0) {
        // A readable socket that peeks 0 bytes has been closed by the peer. If data is waiting,
        // the peek leaves it in place for the next request.
        pollfd p { fd_, POLLIN, 0 };
        uint8_t byte = 0;
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                disconnect();
        }
    }
    if (fd_ >= 0)
        return 0;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(endpoint_.tcpPort);
    if (::getaddrinfo(endpoint_.host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return kErrTargetMachineNotFound;
    long result = kErrTargetMachineNotFound;
    // Tries each resolved address until one connects. A non-blocking connect is completed within
    // the deadline and checked through SO_ERROR, and a timeout leaves err as ETIMEDOUT.
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        const int fd = ::socket(
            ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            int err = ETIMEDOUT;
            if (waitFor(fd, POLLOUT, deadline)) {
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            }
            rc = err == 0 ? 0 : -1;
        }
        if (rc == 0) {
            // Disables Nagle so small requests go out without delay.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
            ++connections_;
            result = 0;
            break;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

long AdsClient::transact(const AmsAddr& target, Command command, const std::vector<uint8_t>& data,
    std::vector<uint8_t>& answer)
{
    if (port_ == 0)
        return kErrClientPortNotOpen;
    const Clock::time_point deadline = Clock::now() + endpoint_.timeout;
    if (const long rc = ensureConnected(deadline); rc != 0)
        return rc;

    AmsHeader header;
    header.target = target;
    header.source = AmsAddr { endpoint_.localNetId, port_ };
    header.command = command;
    header.stateFlags = kStateRequest;
    // Each request gets a new invoke id, which is how takeAnswer tells its reply from stale ones.
    header.invokeId = nextInvokeId_++;
    const std::vector<uint8_t> packet = encodePacket(header, data);

    size_t sent = 0;
    while (sent < packet.size()) {
        const ssize_t n = ::send(fd_, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitFor(fd_, POLLOUT, deadline)) {
                disconnect();
                return kErrClientSyncTimeout;
            }
        } else {
            disconnect();
            return kErrClientSocket;
        }
    }

    // A reply already in inbox_ is taken before waiting on the socket. Every failure path
    // disconnects, which also empties inbox_.
    for (;;) {
        long result = 0;
        const AnswerStatus status = takeAnswer(inbox_, header, result, answer);
        if (status == AnswerStatus::Broken) {
            disconnect();
            return kErrClientResponseInvalid;
        }
        if (status == AnswerStatus::Answered)
            return result;
        if (!waitFor(fd_, POLLIN, deadline)) {
            disconnect();
            return kErrClientSyncTimeout;
        }
        uint8_t buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            inbox_.insert(inbox_.end(), buffer, buffer + n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        } else {
            disconnect();
            return kErrClientSocket;
        }
    }
}

long AdsClient::syncReadStateReq(const AmsAddr& target, uint16_t* adsState, uint16_t* deviceState)
{
    std::vector<uint8_t> answer;
    if (const long rc = transact(target, Command::ReadState, {}, answer); rc != 0)
        return rc;
    return readStateAnswer(answer, adsState, deviceState);
}

long AdsClient::syncReadDeviceInfoReq(
    const AmsAddr& target, uint8_t* major, uint8_t* minor, uint16_t* build, std::string* name)
{
    std::vector<uint8_t> answer;
    if (const long rc = transact(target, Command::ReadDeviceInfo, {}, answer); rc != 0)
        return rc;
    return readDeviceInfoAnswer(answer, major, minor, build, name);
}

namespace
{
    // The data of a request: 32-bit fields, then the payload.
    std::vector<uint8_t> requestData(std::initializer_list<uint32_t> fields,
        const void* payload = nullptr, uint32_t payloadLength = 0)
    {
        std::vector<uint8_t> request;
        request.reserve(4 * fields.size() + payloadLength);
        for (uint32_t f : fields)
            putU32(request, f);
        const auto* bytes = static_cast<const uint8_t*>(payload);
        if (payloadLength > 0)
            request.insert(request.end(), bytes, bytes + payloadLength);
        return request;
    }
} // namespace

long AdsClient::syncReadReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
    uint32_t length, void* data, uint32_t* bytesRead)
{
    if (length > 0 && !data)
        return kErrClientInvalidParameter;
    // A read request is index group, index offset and wanted length. No payload is sent.
    const std::vector<uint8_t> request = requestData({ indexGroup, indexOffset, length });
    std::vector<uint8_t> answer;
    if (const long rc = transact(target, Command::Read, request, answer); rc != 0)
        return rc;
    return readAnswer(answer, length, data, bytesRead);
}

long AdsClient::syncWriteReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
    uint32_t length, const void* data)
{
    if (length > 0 && !data)
        return kErrClientInvalidParameter;
    // A write request is group, offset and length, followed by the data itself.
    const std::vector<uint8_t> request
        = requestData({ indexGroup, indexOffset, length }, data, length);
    std::vector<uint8_t> answer;
    if (const long rc = transact(target, Command::Write, request, answer); rc != 0)
        return rc;
    return writeAnswer(answer);
}

long AdsClient::syncReadWriteReq(const AmsAddr& target, uint32_t indexGroup, uint32_t indexOffset,
    uint32_t readLength, void* readData, uint32_t writeLength, const void* writeData,
    uint32_t* bytesRead)
{
    if ((readLength > 0 && !readData) || (writeLength > 0 && !writeData))
        return kErrClientInvalidParameter;
    // The read-write request carries group, offset, read length and write length, then the written
    // data. The answer is decoded like a plain read, up to readLength bytes.
    const std::vector<uint8_t> request
        = requestData({ indexGroup, indexOffset, readLength, writeLength }, writeData, writeLength);
    std::vector<uint8_t> answer;
    if (const long rc = transact(target, Command::ReadWrite, request, answer); rc != 0)
        return rc;
    return readAnswer(answer, readLength, readData, bytesRead);
}

} // namespace ktv::ads
