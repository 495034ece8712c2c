#include "simulator/station_io.h"

#include "platform/ads/plc_symbols.h"

#include <algorithm>
#include <array>

namespace ktv::sim
{

namespace
{
    constexpr size_t kTextSize = 80;

    // The traffic light: red while the error lamp is on or the safety circuit is open, else
    // green while no test runs (the operate lamp is the orange light).
    void updateTrafficLight(MachineModel& m)
    {
        const bool error = m.boolValue(".bErrorLight");
        const bool red = error || !m.safetyCircuitClosed();
        const bool green = !red && !m.boolValue(".bAnzeigeleuchteOperate");
        if (m.boolValue(".bRedLed") != red)
            m.setBool(".bRedLed", red);
        if (m.boolValue(".bGreenLed") != green)
            m.setBool(".bGreenLed", green);
    }

    std::string textValue(const MachineModel& m, std::string_view name)
    {
        const auto index = ads::findPlcSymbol(name);
        if (!index)
            return {};
        const auto bytes = m.value(*index);
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        return std::string(bytes.begin(), end);
    }

    void setTextValue(MachineModel& m, std::string_view name, const std::string& text)
    {
        const auto index = ads::findPlcSymbol(name);
        if (!index)
            return;
        std::array<uint8_t, kTextSize> bytes {};
        std::copy_n(text.begin(), std::min(text.size(), kTextSize), bytes.begin());
        m.write(*index, bytes);
    }
} // namespace

LampState lampState(const MachineModel& m)
{
    LampState s;
    s.operate = m.boolValue(".bAnzeigeleuchteOperate");
    s.error = m.boolValue(".bErrorLight");
    s.green = m.boolValue(".bGreenLed");
    s.red = m.boolValue(".bRedLed");
    s.laser = m.boolValue(".bProberNadelAusgang3");
    s.ringVertical = m.boolValue(".bBeleuchtungKamVertikal");
    s.ringOblique = m.boolValue(".bBeleuchtungKamSchraeg");
    s.comAP = m.boolValue(".bUmschaltungCOMAP");
    s.com[0] = m.boolValue(".bUmschaltungCOM1");
    s.com[1] = m.boolValue(".bUmschaltungCOM2");
    s.com[2] = m.boolValue(".bUmschaltungCOM3");
    s.com[3] = m.boolValue(".bUmschaltungCOM4");
    return s;
}

void setJoystick(MachineModel& m, uint16_t x, uint16_t y)
{
    m.setWord(".uJoystickAchseX", x);
    m.setWord(".uJoystickAchseY", y);
}

void setJoystickButtons(MachineModel& m, uint8_t buttons)
{
    m.setByte("MAIN.bJoystickTasten", buttons);
}

void BarcodeReader::sendFlagWritten(MachineModel& m)
{
    if (!m.boolValue("SerialCommunication.SendBarcodeCommand"))
        return;
    m.setBool("SerialCommunication.SendBarcodeCommand", false);
    const std::string command = textValue(m, "SerialCommunication.BarcodeCommand");
    commands_.push_back(command);
    if (!code_ || (command != "LON" && command != "TUNE" && command != "FTUNE"))
        return;
    setTextValue(m, "SerialCommunication.ReceivedBarcodeMessage", *code_);
    m.setBool("SerialCommunication.StringReceived", true);
}

void installStationIo(MachineModel& m, BarcodeReader& reader)
{
    m.addWriteHook("SerialCommunication.SendBarcodeCommand",
        [&reader](MachineModel& model, size_t) { reader.sendFlagWritten(model); });
    auto lights = [](MachineModel& model, size_t) { updateTrafficLight(model); };
    m.addWriteHook(".bErrorLight", lights);
    m.addWriteHook(".bAnzeigeleuchteOperate", lights);
    m.addTickHook([](MachineModel& model, double) { updateTrafficLight(model); });
    updateTrafficLight(m);
}

} // namespace ktv::sim
