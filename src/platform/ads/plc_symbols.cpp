/*
 * Builds, on first use, one table of every PLC variable. The table holds the 32 axis members first
 * (four groups of eight, each named "group.member"), then the fixed symbols in their listed order,
 * plus a hash index from name to position. plcSymbols, findPlcSymbol and axisVariable all read
 * that single static table, so a symbol's position in plcSymbols() stays the same for the life of
 * the program. axisGroup reads only the group list.
 */
#include "platform/ads/plc_symbols.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace ktv::ads
{
namespace
{

    // The names are string_view constants from plc_symbols.h with static lifetime, so the table
    // can copy the views rather than the text.
    constexpr PlcSymbol kFixedSymbols[] = {
        { var::kGateTouch, PlcType::Bool },
        { var::kActualAngle, PlcType::LReal },
        { var::kSetPosX, PlcType::LReal },
        { var::kSetPosY, PlcType::LReal },
        { var::kActPosX, PlcType::LReal },
        { var::kActPosY, PlcType::LReal },
        { var::kActPosZ, PlcType::LReal },
        { var::kCorrectionX, PlcType::LReal },
        { var::kCorrectionY, PlcType::LReal },
        { var::kSafetyCircuit, PlcType::Bool },
        { var::kKeySwitch, PlcType::Bool },
        { var::kNeedleUpSensor, PlcType::Bool },
        { var::kNeedleContact, PlcType::Bool },
        { var::kRotaryInterlock, PlcType::Bool },
        { var::kNeedleUpOutput, PlcType::Bool },
        { var::kNeedleDownOutput, PlcType::Bool },
        { var::kLaserPointer, PlcType::Bool },
        { var::kLimitXLeft, PlcType::Bool },
        { var::kLimitXRight, PlcType::Bool },
        { var::kLimitYFront, PlcType::Bool },
        { var::kLimitYBack, PlcType::Bool },
        { var::kLimitZTop, PlcType::Bool },
        { var::kLimitZBottom, PlcType::Bool },
        { var::kOperateLamp, PlcType::Bool },
        { var::kErrorLamp, PlcType::Bool },
        { var::kGreenLed, PlcType::Bool },
        { var::kRedLed, PlcType::Bool },
        { var::kRingLightVertical, PlcType::Bool },
        { var::kRingLightOblique, PlcType::Bool },
        { var::kComAP, PlcType::Bool },
        { var::kCom1, PlcType::Bool },
        { var::kCom2, PlcType::Bool },
        { var::kCom3, PlcType::Bool },
        { var::kCom4, PlcType::Bool },
        { var::kJoystickButtons, PlcType::Byte },
        { var::kJoystickX, PlcType::Word },
        { var::kJoystickY, PlcType::Word },
        { var::kBarcodeCommand, PlcType::Text80 },
        { var::kBarcodeSend, PlcType::Bool },
        { var::kBarcodeReceived, PlcType::Bool },
        { var::kBarcodeAnswer, PlcType::Text80 },
    };

    // In PlcAxis order.
    constexpr std::string_view kAxisGroups[kAxisCount]
        = { "xAxisY", "xAxisX", "xAxisZ", "xAxisRotate" };

    // Only the member part of the name; the group is joined on in Table.
    struct MemberInfo {
        std::string_view name;
        PlcType type;
    };
    // In AxisMember order.
    constexpr MemberInfo kAxisMembers[kAxisMemberCount] = {
        { "bEnable", PlcType::Bool },
        { "uAxisState", PlcType::Word },
        { "uAxisStateError", PlcType::Word },
        { "fPositionMoveTo", PlcType::LReal },
        { "fVelocityMoveTo", PlcType::LReal },
        { "fAccelerationMoveTo", PlcType::LReal },
        { "fJerkMoveTo", PlcType::LReal },
        { "bStartMoveTo", PlcType::Bool },
    };

    struct Table {
        std::vector<std::string> names; // owns the axis member names, axis by axis
        std::vector<PlcSymbol> symbols;
        std::unordered_map<std::string_view, size_t> index;

        Table()
        {
            names.reserve(kAxisCount * kAxisMemberCount);
            for (std::string_view group : kAxisGroups)
                for (const MemberInfo& m : kAxisMembers)
                    names.push_back(std::string(group) + "." + std::string(m.name));
            // The views into `names` are taken only after `names` is complete, so no later growth
            // of the vector can move the strings under them.
            for (size_t n = 0; n < names.size(); ++n)
                symbols.push_back(PlcSymbol { names[n], kAxisMembers[n % kAxisMemberCount].type });
            for (const PlcSymbol& s : kFixedSymbols)
                symbols.push_back(s);
            for (size_t i = 0; i < symbols.size(); ++i)
                index.emplace(symbols[i].name, i);
        }
    };

    const Table& table()
    {
        // A function-local static is built once, on the first call (with thread-safe
        // initialisation), and lives until the program ends.
        static const Table t;
        return t;
    }

} // namespace

std::span<const PlcSymbol> plcSymbols()
{
    return table().symbols;
}

std::optional<size_t> findPlcSymbol(std::string_view name)
{
    const auto& idx = table().index;
    // The lookup is an exact byte comparison, case-sensitive.
    if (auto it = idx.find(name); it != idx.end())
        return it->second;
    return std::nullopt;
}

std::string_view axisVariable(int32_t axis, AxisMember member)
{
    // An axis outside 0 to 3 gives an empty view.
    if (axis < 0 || axis >= kAxisCount)
        return {};
    // Example: axis 1 with State (1) gives index 1 * 8 + 1 = 9, "xAxisX.uAxisState".
    return table().names[size_t(axis) * kAxisMemberCount + size_t(member)];
}

std::string_view axisGroup(int32_t axis)
{
    // Uses the same bounds as axisVariable but never builds the table.
    return axis >= 0 && axis < kAxisCount ? kAxisGroups[axis] : std::string_view();
}

} // namespace ktv::ads
