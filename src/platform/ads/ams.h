// AMS/TCP framing of the ADS protocol: addresses, headers, command ids, result codes and the
// little-endian packet codec shared by the client and the station simulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ktv::ads
{

inline constexpr uint16_t kDefaultRouterTcpPort = 48898;

// The six bytes of an AMS Net ID, written "a.b.c.d.e.f".
struct AmsNetId {
    std::array<uint8_t, 6> b {};
    static std::optional<AmsNetId> parse(std::string_view text);
    std::string toString() const;
    bool operator==(const AmsNetId&) const = default;
};

struct AmsAddr {
    AmsNetId netId;
    uint16_t port = 0;
    bool operator==(const AmsAddr&) const = default;
};

enum class Command : uint16_t {
    ReadDeviceInfo = 1,
    Read = 2,
    Write = 3,
    ReadState = 4,
    WriteControl = 5,
    ReadWrite = 9,
};

inline constexpr uint16_t kStateRequest = 0x0004; // ADS command over TCP
inline constexpr uint16_t kStateResponse = 0x0005; // the same, answered

// Index groups of symbol access.
inline constexpr uint32_t kIndexGroupHandleByName = 0xF003;
inline constexpr uint32_t kIndexGroupValueByHandle = 0xF005;
inline constexpr uint32_t kIndexGroupReleaseHandle = 0xF006;
inline constexpr uint32_t kIndexGroupSymbolVersion = 0xF008;
inline constexpr uint32_t kIndexGroupSymbolInfoByNameEx = 0xF009;
inline constexpr uint32_t kIndexGroupSymbolUpload = 0xF00B;
inline constexpr uint32_t kIndexGroupSymbolUploadInfo = 0xF00C;
inline constexpr uint32_t kIndexGroupDataTypeUpload = 0xF00E;
inline constexpr uint32_t kIndexGroupSymbolUploadInfo2 = 0xF00F;
// Sum commands: an ADS ReadWrite whose index offset is the number of reads, writes or
// read-writes it carries.
inline constexpr uint32_t kIndexGroupSumRead = 0xF080;
inline constexpr uint32_t kIndexGroupSumWrite = 0xF081;
inline constexpr uint32_t kIndexGroupSumReadWrite = 0xF082;

// ADS states.
inline constexpr uint16_t kAdsStateInvalid = 0;
inline constexpr uint16_t kAdsStateRun = 5;
inline constexpr uint16_t kAdsStateStop = 6;

// Result codes (0 = no error).
inline constexpr uint32_t kErrNoError = 0;
inline constexpr uint32_t kErrTargetPortNotFound = 0x006;
inline constexpr uint32_t kErrTargetMachineNotFound = 0x007;
inline constexpr uint32_t kErrServiceNotSupported = 0x701;
inline constexpr uint32_t kErrInvalidIndexGroup = 0x702;
inline constexpr uint32_t kErrInvalidIndexOffset = 0x703;
inline constexpr uint32_t kErrInvalidSize = 0x705;
inline constexpr uint32_t kErrInvalidData = 0x706;
inline constexpr uint32_t kErrSymbolNotFound = 0x710;
inline constexpr uint32_t kErrAccessDenied = 0x723; // e.g. a write to a read-only variable
inline constexpr uint32_t kErrClientInvalidParameter = 0x741;
inline constexpr uint32_t kErrClientSyncTimeout = 0x745;
inline constexpr uint32_t kErrClientSocket = 0x746;
inline constexpr uint32_t kErrClientPortNotOpen = 0x748;
inline constexpr uint32_t kErrClientResponseInvalid = 0x754;

inline constexpr size_t kAmsTcpHeaderSize = 6;
// The command word of the AMS/TCP header for a port registration (0 for ADS commands): a client
// without a fixed address sends two bytes (the port wanted, 0: any) and gets its Net ID and port.
inline constexpr uint16_t kAmsTcpPortConnect = 0x1000;
inline constexpr size_t kAmsHeaderSize = 32;
// Largest AMS packet (AMS header and data) either side accepts; a bigger length in the AMS/TCP
// header means a broken or hostile peer, and the connection is closed.
inline constexpr uint32_t kMaxAmsPacket = 64 * 1024;

struct AmsHeader {
    AmsAddr target;
    AmsAddr source;
    Command command = Command::ReadState;
    uint16_t stateFlags = kStateRequest;
    uint32_t dataLength = 0;
    uint32_t errorCode = 0;
    uint32_t invokeId = 0;
};

// A whole AMS/TCP packet: AMS/TCP header, AMS header (its data length set from `data`), data.
std::vector<uint8_t> encodePacket(const AmsHeader& header, std::span<const uint8_t> data);

enum class FrameStatus { Incomplete, Complete, Malformed };
// Looks at the start of a received stream: Complete with the total packet length when a whole
// packet is there, Incomplete when more bytes are needed, Malformed when the AMS/TCP header is
// not one (reserved bytes not zero, length too short or above kMaxAmsPacket).
FrameStatus peekFrame(std::span<const uint8_t> stream, size_t* packetLength);
// Decodes the AMS header of a complete packet and checks that its data length matches the
// packet; the data follows at kAmsTcpHeaderSize + kAmsHeaderSize.
bool decodeHeader(std::span<const uint8_t> packet, AmsHeader& header);

// Little-endian field helpers.
inline void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline uint16_t getU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace ktv::ads
