// ADS sum commands: many reads, writes or read-writes carried by one ADS ReadWrite, as clients
// send them to read or write many variables, or to take or release many handles, at once. Each
// request inside is answered as if it had come alone, in the order given.
#pragma once

#include "platform/ads/ams.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ktv::sim
{

// The answer to one request on an index group and offset: its ADS result and, when that is 0,
// the bytes it gives back.
struct IndexResult {
    uint32_t code = ads::kErrNoError;
    std::vector<uint8_t> data;
};

// The plain requests a sum command is made of.
struct IndexRequests {
    std::function<IndexResult(uint32_t group, uint32_t offset, uint32_t length)> read;
    std::function<uint32_t(uint32_t group, uint32_t offset, std::span<const uint8_t> data)> write;
    std::function<IndexResult(
        uint32_t group, uint32_t offset, uint32_t readLength, std::span<const uint8_t> data)>
        readWrite;
};

bool isSumCommand(uint32_t indexGroup);

// Answers the sum command of `indexGroup` with `count` requests (the index offset); `data` is what
// the ReadWrite writes and `readLength` what it asks to read.
//   read:       data {group, offset, length} per request; answer the results, then each
//               request's data at the length it asked (zeros where it failed).
//   write:      data {group, offset, length} per request, then their data one after another;
//               answer the results.
//   read-write: data {group, offset, read length, write length} per request, then their data one
//               after another; answer {result, length} per request, then the data given back.
// A sum command whose parts do not add up, or whose answer is longer than asked, is refused with
// the PLC's size error.
IndexResult sumCommand(uint32_t indexGroup, uint32_t count, uint32_t readLength,
    std::span<const uint8_t> data, const IndexRequests& requests);

} // namespace ktv::sim
