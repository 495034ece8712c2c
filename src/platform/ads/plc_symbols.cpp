#include "platform/ads/plc_symbols.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ktv::ads
{
namespace
{

    constexpr PlcSymbol kFixedSymbols[] = {
        { "xAxisZ.bGateTouchEnable", PlcType::Bool },
        { "xAxisRotate.fActualAngle", PlcType::LReal },
        { "xAxisX.aRef.NcToPlc.SetPos", PlcType::LReal },
        { "xAxisY.aRef.NcToPlc.SetPos", PlcType::LReal },
        { "xAxisX.aRef.NcToPlc.ActPos", PlcType::LReal },
        { "xAxisY.aRef.NcToPlc.ActPos", PlcType::LReal },
        { "xAxisZ.aRef.NcToPlc.ActPos", PlcType::LReal },
        { "xAxisX.aRef.PlcToNc.PositionCorrection", PlcType::LReal },
        { "xAxisY.aRef.PlcToNc.PositionCorrection", PlcType::LReal },
        { ".bSicherheitskreisAktiv", PlcType::Bool },
        { ".bSchluesselSchalter", PlcType::Bool },
        { ".bProberNadelEingang1", PlcType::Bool },
        { ".bProberNadelEingang2", PlcType::Bool },
        { ".bProberNadelEingang4", PlcType::Bool },
        { ".bProberNadelAusgang1", PlcType::Bool },
        { ".bProberNadelAusgang2", PlcType::Bool },
        { ".bProberNadelAusgang3", PlcType::Bool },
        { ".bEndschalterXLinks", PlcType::Bool },
        { ".bEndschalterXRechts", PlcType::Bool },
        { ".bEndschalterYVorne", PlcType::Bool },
        { ".bEndschalterYHinten", PlcType::Bool },
        { ".bEndschalterZOben", PlcType::Bool },
        { ".bEndschalterZUnten", PlcType::Bool },
        { ".bAnzeigeleuchteOperate", PlcType::Bool },
        { ".bErrorLight", PlcType::Bool },
        { ".bGreenLed", PlcType::Bool },
        { ".bRedLed", PlcType::Bool },
        { ".bBeleuchtungKamVertikal", PlcType::Bool },
        { ".bBeleuchtungKamSchraeg", PlcType::Bool },
        { ".bUmschaltungCOMAP", PlcType::Bool },
        { ".bUmschaltungCOM1", PlcType::Bool },
        { ".bUmschaltungCOM2", PlcType::Bool },
        { ".bUmschaltungCOM3", PlcType::Bool },
        { ".bUmschaltungCOM4", PlcType::Bool },
        { "MAIN.bJoystickTasten", PlcType::Byte },
        { ".uJoystickAchseX", PlcType::Word },
        { ".uJoystickAchseY", PlcType::Word },
        { "SerialCommunication.BarcodeCommand", PlcType::Text80 },
        { "SerialCommunication.SendBarcodeCommand", PlcType::Bool },
        { "SerialCommunication.StringReceived", PlcType::Bool },
        { "SerialCommunication.ReceivedBarcodeMessage", PlcType::Text80 },
    };

    struct AxisMember {
        std::string_view name;
        PlcType type;
    };
    constexpr AxisMember kAxisMembers[] = {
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
        std::vector<std::string> names; // owns the axis member names
        std::vector<PlcSymbol> symbols;
        std::unordered_map<std::string_view, size_t> index;

        Table()
        {
            names.reserve(std::size(kAxisGroups) * std::size(kAxisMembers));
            for (std::string_view group : kAxisGroups)
                for (const AxisMember& m : kAxisMembers)
                    names.push_back(std::string(group) + "." + std::string(m.name));
            size_t n = 0;
            for (size_t g = 0; g < std::size(kAxisGroups); ++g)
                for (const AxisMember& m : kAxisMembers)
                    symbols.push_back(PlcSymbol { names[n++], m.type });
            for (const PlcSymbol& s : kFixedSymbols)
                symbols.push_back(s);
            for (size_t i = 0; i < symbols.size(); ++i)
                index.emplace(symbols[i].name, i);
        }
    };

    const Table& table()
    {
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
    if (auto it = idx.find(name); it != idx.end())
        return it->second;
    return std::nullopt;
}

} // namespace ktv::ads
