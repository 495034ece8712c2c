/*
 * Implements the text form of the AMS Net ID and the AMS/TCP packet codec. encodePacket writes the
 * 6-byte AMS/TCP header, the 32-byte AMS header and the data, all little-endian. A receiver first
 * calls peekFrame on the front of its byte stream to learn whether a whole packet is there and how
 * long it is, then calls decodeHeader on exactly that packet. The two anonymous helpers write and
 * read the same 8-byte address layout (six Net ID bytes, then a 16-bit port) in both directions.
 */
#include "platform/ads/ams.h"

#include <charconv>

namespace ktv::ads
{

// Accepts exactly six decimal fields joined by single dots, each 0 to 255; e.g. "10.0.0.187.1.1"
// fills b with 10, 0, 0, 187, 1, 1.
std::optional<AmsNetId> AmsNetId::parse(std::string_view text)
{
    AmsNetId id;
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        unsigned value = 0;
        // from_chars stops at the first non-digit, so `end` marks where the next dot must be; an
        // empty field as in "1..2" fails here, and so does a sign, which from_chars does not
        // accept for unsigned values.
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
        if (ec != std::errc() || value > 255)
            return std::nullopt;
        id.b[i] = uint8_t(value);
        pos = size_t(end - text.data());
    }
    // Rejects trailing text: for "1.2.3.4.5.6.7", pos stops at ".7" after the sixth field.
    if (pos != text.size())
        return std::nullopt;
    return id;
}

// Bytes are written in plain decimal without padding, so parse(toString()) gives back the same id.
std::string AmsNetId::toString() const
{
    std::string out;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += '.';
        out += std::to_string(b[i]);
    }
    return out;
}

namespace
{
    void putAddr(std::vector<uint8_t>& out, const AmsAddr& addr)
    {
        out.insert(out.end(), addr.netId.b.begin(), addr.netId.b.end());
        putU16(out, addr.port);
    }
    AmsAddr getAddr(const uint8_t* p)
    {
        AmsAddr addr;
        for (int i = 0; i < 6; ++i)
            addr.netId.b[i] = p[i];
        addr.port = getU16(p + 6);
        return addr;
    }
} // namespace

std::vector<uint8_t> encodePacket(const AmsHeader& header, std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    out.reserve(kAmsTcpHeaderSize + kAmsHeaderSize + data.size());
    // The reserved word is 0 for ADS commands; the length that follows counts the AMS header and
    // the data, but not these 6 bytes.
    putU16(out, 0);
    putU32(out, uint32_t(kAmsHeaderSize + data.size()));
    putAddr(out, header.target);
    putAddr(out, header.source);
    putU16(out, uint16_t(header.command));
    putU16(out, header.stateFlags);
    // The data length is taken from `data`; header.dataLength is not used.
    putU32(out, uint32_t(data.size()));
    putU32(out, header.errorCode);
    putU32(out, header.invokeId);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

FrameStatus peekFrame(std::span<const uint8_t> stream, size_t* packetLength)
{
    if (stream.size() < kAmsTcpHeaderSize)
        return FrameStatus::Incomplete;
    if (getU16(stream.data()) != 0)
        return FrameStatus::Malformed;
    const uint32_t length = getU32(stream.data() + 2);
    if (length < kAmsHeaderSize || length > kMaxAmsPacket)
        return FrameStatus::Malformed;
    // E.g. a length of 32 gives a 38-byte packet carrying no data; anything shorter could not hold
    // an AMS header.
    const size_t total = kAmsTcpHeaderSize + length;
    if (stream.size() < total)
        return FrameStatus::Incomplete;
    *packetLength = total;
    return FrameStatus::Complete;
}

bool decodeHeader(std::span<const uint8_t> packet, AmsHeader& header)
{
    // On this early false, `header` is left untouched.
    if (packet.size() < kAmsTcpHeaderSize + kAmsHeaderSize)
        return false;
    const uint8_t* p = packet.data() + kAmsTcpHeaderSize;
    header.target = getAddr(p);
    header.source = getAddr(p + 8);
    header.command = Command(getU16(p + 16));
    header.stateFlags = getU16(p + 18);
    header.dataLength = getU32(p + 20);
    header.errorCode = getU32(p + 24);
    header.invokeId = getU32(p + 28);
    // The fields are filled in even when this returns false for a data length that disagrees with
    // the bytes after the headers.
    return header.dataLength == packet.size() - kAmsTcpHeaderSize - kAmsHeaderSize;
}

} // namespace ktv::ads
