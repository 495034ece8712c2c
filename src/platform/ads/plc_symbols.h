// The PLC variables the motion library uses: names exactly as the PLC program declares them,
// their types and widths. The library reads and writes them by handle; the station simulator
// holds one value of each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ktv::ads
{

enum class PlcType : uint8_t { Bool, Byte, Word, LReal, Text80 };

constexpr uint32_t plcTypeWidth(PlcType type)
{
    switch (type) {
    case PlcType::Bool:
    case PlcType::Byte:
        return 1;
    case PlcType::Word:
        return 2;
    case PlcType::LReal:
        return 8;
    case PlcType::Text80:
        return 80;
    }
    return 0;
}

struct PlcSymbol {
    std::string_view name;
    PlcType type;
    uint32_t width() const { return plcTypeWidth(type); }
};

// Every variable of the contract, in a fixed order (the order is an index both sides may use).
std::span<const PlcSymbol> plcSymbols();
// Index of `name` in plcSymbols() (exact, case-sensitive), or nothing.
std::optional<size_t> findPlcSymbol(std::string_view name);

// The values of an axis group's uAxisState, written by the library and reported by the PLC.
namespace axis_state
{
    inline constexpr uint16_t kIdle = 0; // first step of the reset and homing handshakes
    inline constexpr uint16_t kResetRequest = 1;
    inline constexpr uint16_t kReady = 5; // also written to acknowledge a finished move
    inline constexpr uint16_t kMoving = 6;
    inline constexpr uint16_t kFinished = 7;
    inline constexpr uint16_t kHomingRequest = 20;
    inline constexpr uint16_t kHomed = 40; // written after the final homing move
    inline constexpr uint16_t kJoystickEnter = 100;
    inline constexpr uint16_t kJoystickActive = 101;
    inline constexpr uint16_t kJoystickLeave = 102;
    inline constexpr uint16_t kAbort = 250;
    inline constexpr uint16_t kError = 255;
} // namespace axis_state

// The axis groups and the members every group has.
inline constexpr std::string_view kAxisGroups[] = { "xAxisX", "xAxisY", "xAxisZ", "xAxisRotate" };

} // namespace ktv::ads
