// Test helper: ADS over a plain socket, the bytes built by hand the way a client without our codec
// puts them on the wire, for talking to the station simulator as other ADS clients do.
#pragma once

#include "platform/ads/ams.h"
#include "simulator/sim_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ktv::test
{

// A connection to the simulator's port on the loopback interface; reads wait two seconds at most.
inline int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval tv { 2, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// The address the raw requests come from.
inline constexpr uint8_t kRawClientNetId[6] = { 127, 0, 0, 1, 1, 1 };
inline constexpr uint16_t kRawClientPort = 32905;

// AMS/TCP header, AMS header from the raw client to the PLC of `settings`, then `data`.
inline std::vector<uint8_t> rawRequest(const sim::SimSettings& settings, uint16_t command,
    uint32_t invokeId, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> p = { 0, 0 };
    ads::putU32(p, uint32_t(32 + data.size()));
    p.insert(p.end(), settings.netId.b.begin(), settings.netId.b.end());
    ads::putU16(p, settings.adsPort);
    p.insert(p.end(), std::begin(kRawClientNetId), std::end(kRawClientNetId));
    ads::putU16(p, kRawClientPort);
    ads::putU16(p, command);
    ads::putU16(p, 0x0004); // a request
    ads::putU32(p, uint32_t(data.size()));
    ads::putU32(p, 0); // error code
    ads::putU32(p, invokeId);
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// The data of an ADS ReadWrite: index group, index offset, read length, write length, then what it
// writes.
inline std::vector<uint8_t> readWriteData(
    uint32_t group, uint32_t offset, uint32_t readLength, const std::vector<uint8_t>& written)
{
    std::vector<uint8_t> data;
    ads::putU32(data, group);
    ads::putU32(data, offset);
    ads::putU32(data, readLength);
    ads::putU32(data, uint32_t(written.size()));
    data.insert(data.end(), written.begin(), written.end());
    return data;
}

// A name as clients write it: its characters and the terminating zero.
inline std::vector<uint8_t> nameBytes(std::string_view name)
{
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    return bytes;
}

// Sends `request` and reads the whole answer packet (AMS/TCP header included).
inline std::vector<uint8_t> exchange(int fd, const std::vector<uint8_t>& request)
{
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    std::vector<uint8_t> answer;
    auto receive = [&](size_t total) {
        while (answer.size() < total) {
            uint8_t b[4096];
            const ssize_t n = ::recv(fd, b, std::min(sizeof b, total - answer.size()), 0);
            if (n <= 0)
                return false;
            answer.insert(answer.end(), b, b + n);
        }
        return true;
    };
    if (!receive(ads::kAmsTcpHeaderSize)
        || !receive(ads::kAmsTcpHeaderSize + ads::getU32(answer.data() + 2)))
        ADD_FAILURE() << "the answer did not come whole";
    return answer;
}

// The data of an answer packet (after the AMS header).
inline std::vector<uint8_t> answerData(const std::vector<uint8_t>& answer)
{
    const size_t start = ads::kAmsTcpHeaderSize + ads::kAmsHeaderSize;
    return answer.size() < start ? std::vector<uint8_t>()
                                 : std::vector<uint8_t>(answer.begin() + long(start), answer.end());
}

} // namespace ktv::test
