/*
 * Splits one ADS sum command into its single requests, answers each through the IndexRequests
 * callbacks and packs the results into one answer. headers() checks that the table of request
 * headers fits in the data and totals one length field across it. The read and write variants
 * check that every size adds up before calling any callback. Read-write can check the size of its
 * answer only after every callback has run, since that size depends on what the callbacks return.
 * Sizes are summed in 64 bits, so counts and lengths near 2^32 cannot wrap.
 */
#include "simulator/ads_sum_commands.h"

namespace ktv::sim
{

using namespace ktv::ads;

namespace
{

    // The most a ReadWrite answer can carry after its result and length.
    constexpr uint64_t kMaxAnswer = kMaxAmsPacket - kAmsHeaderSize - 8;

    IndexResult refused(uint32_t code)
    {
        return IndexResult { code, {} };
    }

    // The request headers at the start of `data`, `words` 32-bit fields each; the sum of field
    // `lengthField` of every header goes to `total`. False when `data` is shorter than them.
    bool headers(std::span<const uint8_t> data, uint32_t count, size_t words, size_t lengthField,
        uint64_t& total)
    {
        // For example, 3 reads with 3 words each need 36 bytes of headers, and with lengthField 2
        // the fields at bytes 8, 20 and 32 are summed.
        const uint64_t size = uint64_t(count) * words * 4;
        if (data.size() < size)
            return false;
        total = 0;
        for (uint64_t at = 0; at < size; at += words * 4)
            total += getU32(data.data() + at + lengthField * 4);
        return true;
    }

    IndexResult sumRead(uint32_t count, uint32_t readLength, std::span<const uint8_t> data,
        const IndexRequests& requests)
    {
        uint64_t values = 0;
        // A sum read writes nothing but its headers, so the data must be exactly 12 bytes per
        // request.
        if (!headers(data, count, 3, 2, values) || data.size() != uint64_t(count) * 12)
            return refused(kErrInvalidSize);
        // Each request answers a 4-byte result plus its asked length. Lengths 2 and 4 over 2
        // requests give 8 + 6 = 14 bytes, which must fit both readLength and one packet.
        const uint64_t total = uint64_t(count) * 4 + values;
        if (total > readLength || total > kMaxAnswer)
            return refused(kErrInvalidSize);
        IndexResult out;
        out.data.reserve(size_t(total));
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(values));
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* h = data.data() + size_t(i) * 12;
            const uint32_t length = getU32(h + 8);
            IndexResult one = requests.read(getU32(h), getU32(h + 4), length);
            if (one.code != kErrNoError)
                one.data.clear();
            // A failed read answers zeros at the asked length, and any other answer is cut or
            // padded to that length. Every slot therefore matches the total checked above.
            one.data.resize(length);
            putU32(out.data, one.code);
            bytes.insert(bytes.end(), one.data.begin(), one.data.end());
        }
        // All results come first, in request order, followed by every request's data in the same
        // order.
        out.data.insert(out.data.end(), bytes.begin(), bytes.end());
        return out;
    }

    IndexResult sumWrite(uint32_t count, uint32_t readLength, std::span<const uint8_t> data,
        const IndexRequests& requests)
    {
        uint64_t values = 0;
        // The data must be the headers followed by exactly the summed write lengths, so each
        // subspan below stays in range. The answer holds one 4-byte result per request, hence the
        // minimum readLength.
        if (!headers(data, count, 3, 2, values) || data.size() != uint64_t(count) * 12 + values
            || readLength < uint64_t(count) * 4)
            return refused(kErrInvalidSize);
        IndexResult out;
        size_t at = size_t(count) * 12;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* h = data.data() + size_t(i) * 12;
            const uint32_t length = getU32(h + 8);
            putU32(out.data, requests.write(getU32(h), getU32(h + 4), data.subspan(at, length)));
            at += length;
        }
        return out;
    }

    IndexResult sumReadWrite(uint32_t count, uint32_t readLength, std::span<const uint8_t> data,
        const IndexRequests& requests)
    {
        uint64_t values = 0;
        // Here the data must be 16 bytes of header per request followed by exactly the summed
        // write lengths.
        if (!headers(data, count, 4, 3, values) || data.size() != uint64_t(count) * 16 + values)
            return refused(kErrInvalidSize);
        IndexResult out;
        std::vector<uint8_t> bytes;
        size_t at = size_t(count) * 16;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* h = data.data() + size_t(i) * 16;
            const uint32_t asked = getU32(h + 8);
            const uint32_t length = getU32(h + 12);
            IndexResult one
                = requests.readWrite(getU32(h), getU32(h + 4), asked, data.subspan(at, length));
            at += length;
            if (one.code != kErrNoError)
                one.data.clear();
            // Data beyond the asked read length is cut. Shorter data is sent as it is, under its
            // own length.
            if (one.data.size() > asked)
                one.data.resize(asked);
            putU32(out.data, one.code);
            putU32(out.data, uint32_t(one.data.size()));
            bytes.insert(bytes.end(), one.data.begin(), one.data.end());
        }
        out.data.insert(out.data.end(), bytes.begin(), bytes.end());
        // For example, 2 requests returning 3 and 5 bytes give 16 bytes of result and length pairs
        // plus 8 data bytes, 24 bytes in all.
        if (out.data.size() > readLength || out.data.size() > kMaxAnswer)
            return refused(kErrInvalidSize);
        return out;
    }

} // namespace

bool isSumCommand(uint32_t indexGroup)
{
    return indexGroup == kIndexGroupSumRead || indexGroup == kIndexGroupSumWrite
        || indexGroup == kIndexGroupSumReadWrite;
}

// The count is the ADS index offset. An index group that is not a sum command is refused with the
// invalid-group error.
IndexResult sumCommand(uint32_t indexGroup, uint32_t count, uint32_t readLength,
    std::span<const uint8_t> data, const IndexRequests& requests)
{
    switch (indexGroup) {
    case kIndexGroupSumRead:
        return sumRead(count, readLength, data, requests);
    case kIndexGroupSumWrite:
        return sumWrite(count, readLength, data, requests);
    case kIndexGroupSumReadWrite:
        return sumReadWrite(count, readLength, data, requests);
    default:
        return refused(kErrInvalidIndexGroup);
    }
}

} // namespace ktv::sim
