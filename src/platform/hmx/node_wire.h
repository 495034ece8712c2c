// How the station tells the instrument what its probe touches: an ADS read of the station's own
// index group answers with one node record, little-endian:
//   byte 0 connected (0 or 1), bytes 1-3 zero, bytes 4-11 resistance in ohms (a double, negative
//   for none), bytes 12-19 capacitance in farads (a double), bytes 20-23 forward junctions and
//   bytes 24-27 reverse junctions (32-bit).
// The driver takes a record only when every value lies in what a node on a board can present;
// anything else is a broken or hostile answer and counts as no answer.
#pragma once

#include "platform/hmx/node_circuit.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

namespace ktv::hmx
{

inline constexpr std::uint32_t kTouchedNodeIndexGroup = 0x484D5801; // "HMX" 1
inline constexpr std::uint32_t kTouchedNodeIndexOffset = 0;
inline constexpr std::size_t kNodeRecordSize = 28;

// What a node on a board can present: counts and values beyond these are refused.
inline constexpr std::int32_t kMaxNodeJunctions = 100000;
inline constexpr double kMaxNodeOhms = 1e15;
inline constexpr double kMaxNodeFarads = 1.0;

inline std::array<std::uint8_t, kNodeRecordSize> encodeNode(const NodeCircuit& node)
{
    std::array<std::uint8_t, kNodeRecordSize> bytes {};
    const auto put = [&](std::size_t at, auto value) {
        for (std::size_t i = 0; i < sizeof value; ++i) {
            std::uint64_t raw = 0;
            std::memcpy(&raw, &value, sizeof value);
            bytes[at + i] = static_cast<std::uint8_t>(raw >> (8 * i));
        }
    };
    bytes[0] = node.connected ? 1 : 0;
    put(4, std::isinf(node.resistanceOhms) ? -1.0 : node.resistanceOhms);
    put(12, node.capacitanceFarads);
    put(20, static_cast<std::int32_t>(node.forwardJunctions));
    put(24, static_cast<std::int32_t>(node.reverseJunctions));
    return bytes;
}

// The node of one answer of the station, or nothing when the bytes are not a record of a node a
// board can have (size, flag, not-a-number or out-of-range values).
inline std::optional<NodeCircuit> decodeNode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kNodeRecordSize || bytes[0] > 1)
        return std::nullopt;
    const auto get = [&](std::size_t at, auto& value) {
        std::uint64_t raw = 0;
        for (std::size_t i = 0; i < sizeof value; ++i)
            raw |= std::uint64_t(bytes[at + i]) << (8 * i);
        std::memcpy(&value, &raw, sizeof value);
    };
    NodeCircuit node;
    double ohms = 0;
    std::int32_t forward = 0, reverse = 0;
    node.connected = bytes[0] == 1;
    get(4, ohms);
    get(12, node.capacitanceFarads);
    get(20, forward);
    get(24, reverse);
    const bool inRange = std::isfinite(ohms) && ohms <= kMaxNodeOhms
        && std::isfinite(node.capacitanceFarads) && node.capacitanceFarads >= 0
        && node.capacitanceFarads <= kMaxNodeFarads && forward >= 0 && forward <= kMaxNodeJunctions
        && reverse >= 0 && reverse <= kMaxNodeJunctions;
    if (!inRange)
        return std::nullopt;
    node.resistanceOhms = ohms < 0 ? std::numeric_limits<double>::infinity() : ohms;
    node.forwardJunctions = forward;
    node.reverseJunctions = reverse;
    return node;
}

} // namespace ktv::hmx
