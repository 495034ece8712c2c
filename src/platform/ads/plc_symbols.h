// The PLC variables the motion library uses: names exactly as the PLC program declares them,
// their types and widths. Every name is a constant here and nowhere else; the library reads and
// writes them by handle, the station simulator holds one value of each.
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

// The type as the PLC program declares it. A text of 80 bytes holds 79 characters and the zero.
constexpr std::string_view plcTypeName(PlcType type)
{
    switch (type) {
    case PlcType::Bool:
        return "BOOL";
    case PlcType::Byte:
        return "BYTE";
    case PlcType::Word:
        return "WORD";
    case PlcType::LReal:
        return "LREAL";
    case PlcType::Text80:
        return "STRING(79)";
    }
    return {};
}

// The ADS data type number of the type (BIT, UINT8, UINT16, REAL64, STRING).
constexpr uint32_t plcAdsDataType(PlcType type)
{
    switch (type) {
    case PlcType::Bool:
        return 33;
    case PlcType::Byte:
        return 17;
    case PlcType::Word:
        return 18;
    case PlcType::LReal:
        return 5;
    case PlcType::Text80:
        return 30;
    }
    return 0;
}

struct PlcSymbol {
    std::string_view name;
    PlcType type;
    uint32_t width() const { return plcTypeWidth(type); }
    std::string_view typeName() const { return plcTypeName(type); }
};

// Every variable of the contract, in a fixed order (the order is an index both sides may use).
std::span<const PlcSymbol> plcSymbols();
// Index of `name` in plcSymbols() (exact, case-sensitive), or nothing.
std::optional<size_t> findPlcSymbol(std::string_view name);

// The axes, in the one order used across the library, the link and the simulator (ProberAxis:
// also the SubCode of axis errors).
enum PlcAxis : int32_t { kAxisY = 0, kAxisX = 1, kAxisZ = 2, kAxisRotate = 3 };
inline constexpr int32_t kAxisCount = 4;

// The members every axis group has.
enum class AxisMember : uint8_t {
    Enable, // BOOL: 0 then 1 in the reset and homing handshakes
    State, // WORD: see axis_state
    StateError, // WORD
    PositionMoveTo, // LREAL
    VelocityMoveTo, // LREAL
    AccelerationMoveTo, // LREAL
    JerkMoveTo, // LREAL
    StartMoveTo, // BOOL: 1 starts the move
};
inline constexpr int kAxisMemberCount = 8;

// The name of `member` of the group of `axis` ("xAxisX.uAxisState").
std::string_view axisVariable(int32_t axis, AxisMember member);
// The group of `axis` ("xAxisY", "xAxisX", "xAxisZ", "xAxisRotate").
std::string_view axisGroup(int32_t axis);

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

// The variables outside the axis groups' common members.
namespace var
{
    // Axis positions and corrections.
    inline constexpr std::string_view kGateTouch = "xAxisZ.bGateTouchEnable";
    inline constexpr std::string_view kActualAngle = "xAxisRotate.fActualAngle";
    inline constexpr std::string_view kSetPosX = "xAxisX.aRef.NcToPlc.SetPos";
    inline constexpr std::string_view kSetPosY = "xAxisY.aRef.NcToPlc.SetPos";
    inline constexpr std::string_view kActPosX = "xAxisX.aRef.NcToPlc.ActPos";
    inline constexpr std::string_view kActPosY = "xAxisY.aRef.NcToPlc.ActPos";
    inline constexpr std::string_view kActPosZ = "xAxisZ.aRef.NcToPlc.ActPos";
    inline constexpr std::string_view kCorrectionX = "xAxisX.aRef.PlcToNc.PositionCorrection";
    inline constexpr std::string_view kCorrectionY = "xAxisY.aRef.PlcToNc.PositionCorrection";
    // Inputs.
    inline constexpr std::string_view kSafetyCircuit = ".bSicherheitskreisAktiv";
    inline constexpr std::string_view kKeySwitch = ".bSchluesselSchalter";
    inline constexpr std::string_view kNeedleUpSensor = ".bProberNadelEingang1";
    inline constexpr std::string_view kNeedleContact = ".bProberNadelEingang2";
    inline constexpr std::string_view kRotaryInterlock = ".bProberNadelEingang4";
    // Needle outputs; output 3 is the laser pointer.
    inline constexpr std::string_view kNeedleUpOutput = ".bProberNadelAusgang1";
    inline constexpr std::string_view kNeedleDownOutput = ".bProberNadelAusgang2";
    inline constexpr std::string_view kLaserPointer = ".bProberNadelAusgang3";
    // Limit switches.
    inline constexpr std::string_view kLimitXLeft = ".bEndschalterXLinks";
    inline constexpr std::string_view kLimitXRight = ".bEndschalterXRechts";
    inline constexpr std::string_view kLimitYFront = ".bEndschalterYVorne";
    inline constexpr std::string_view kLimitYBack = ".bEndschalterYHinten";
    inline constexpr std::string_view kLimitZTop = ".bEndschalterZOben";
    inline constexpr std::string_view kLimitZBottom = ".bEndschalterZUnten";
    // Lamps and lights.
    inline constexpr std::string_view kOperateLamp = ".bAnzeigeleuchteOperate";
    inline constexpr std::string_view kErrorLamp = ".bErrorLight";
    inline constexpr std::string_view kGreenLed = ".bGreenLed";
    inline constexpr std::string_view kRedLed = ".bRedLed";
    inline constexpr std::string_view kRingLightVertical = ".bBeleuchtungKamVertikal";
    inline constexpr std::string_view kRingLightOblique = ".bBeleuchtungKamSchraeg";
    // The serial-port switch.
    inline constexpr std::string_view kComAP = ".bUmschaltungCOMAP";
    inline constexpr std::string_view kCom1 = ".bUmschaltungCOM1";
    inline constexpr std::string_view kCom2 = ".bUmschaltungCOM2";
    inline constexpr std::string_view kCom3 = ".bUmschaltungCOM3";
    inline constexpr std::string_view kCom4 = ".bUmschaltungCOM4";
    // Joystick.
    inline constexpr std::string_view kJoystickButtons = "MAIN.bJoystickTasten";
    inline constexpr std::string_view kJoystickX = ".uJoystickAchseX";
    inline constexpr std::string_view kJoystickY = ".uJoystickAchseY";
    // The barcode reader on the PLC's serial line.
    inline constexpr std::string_view kBarcodeCommand = "SerialCommunication.BarcodeCommand";
    inline constexpr std::string_view kBarcodeSend = "SerialCommunication.SendBarcodeCommand";
    inline constexpr std::string_view kBarcodeReceived = "SerialCommunication.StringReceived";
    inline constexpr std::string_view kBarcodeAnswer = "SerialCommunication.ReceivedBarcodeMessage";
} // namespace var

} // namespace ktv::ads
