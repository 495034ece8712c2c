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

// The axis groups and the members every group has.
inline constexpr std::string_view kAxisGroups[] = { "xAxisX", "xAxisY", "xAxisZ", "xAxisRotate" };

} // namespace ktv::ads
