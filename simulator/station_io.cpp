/*
 * Ties the operator-side peripherals to PLC variables through MachineModel hooks. installStationIo
 * registers write hooks on the barcode send flag and on the error and operate lamps, plus a tick
 * hook. The traffic light is therefore recomputed whenever one of those lamps is written, and on
 * every tick, which catches safety-circuit changes. The barcode reader picks up commands when the
 * send flag is written and delivers delayed answers as ticks pass. Text variables are handled as
 * fixed 80-byte buffers padded with zeros.
 */
#include "simulator/station_io.h"

#include "platform/ads/plc_symbols.h"

#include <algorithm>
#include <array>

namespace ktv::sim
{

namespace var = ads::var;

namespace
{
    // setTextValue always writes exactly this many bytes.
    constexpr size_t kTextSize = 80;

    // The traffic light: red while the error lamp is on or the safety circuit is open, else
    // green while no test runs (the operate lamp is the orange light).
    void updateTrafficLight(MachineModel& m)
    {
        const bool error = m.boolValue(var::kErrorLamp);
        // With the error lamp off, the safety circuit closed and the operate lamp on, both red and
        // green are false, so only the orange light shows.
        const bool red = error || !m.safetyCircuitClosed();
        const bool green = !red && !m.boolValue(var::kOperateLamp);
        // Writes only on a change, so an unchanged light is not rewritten on every tick.
        if (m.boolValue(var::kRedLed) != red)
            m.setBool(var::kRedLed, red);
        if (m.boolValue(var::kGreenLed) != green)
            m.setBool(var::kGreenLed, green);
    }

    std::string textValue(const MachineModel& m, std::string_view name)
    {
        const auto index = ads::findPlcSymbol(name);
        // An unknown name reads as an empty text.
        if (!index)
            return {};
        const auto bytes = m.value(*index);
        // The text ends at the first zero byte; a value with no zero is taken whole.
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        return std::string(bytes.begin(), end);
    }

    void setTextValue(MachineModel& m, std::string_view name, const std::string& text)
    {
        const auto index = ads::findPlcSymbol(name);
        if (!index)
            return;
        // The buffer starts zero-filled, so a shorter text is zero-terminated; a text of 80 or
        // more characters is cut to 80 with no terminating zero.
        std::array<uint8_t, kTextSize> bytes {};
        std::copy_n(text.begin(), std::min(text.size(), kTextSize), bytes.begin());
        m.write(*index, bytes);
    }
} // namespace

LampState lampState(const MachineModel& m)
{
    LampState s;
    s.operate = m.boolValue(var::kOperateLamp);
    s.error = m.boolValue(var::kErrorLamp);
    s.green = m.boolValue(var::kGreenLed);
    s.red = m.boolValue(var::kRedLed);
    s.laser = m.boolValue(var::kLaserPointer);
    s.ringVertical = m.boolValue(var::kRingLightVertical);
    s.ringOblique = m.boolValue(var::kRingLightOblique);
    s.comAP = m.boolValue(var::kComAP);
    s.com[0] = m.boolValue(var::kCom1);
    s.com[1] = m.boolValue(var::kCom2);
    s.com[2] = m.boolValue(var::kCom3);
    s.com[3] = m.boolValue(var::kCom4);
    return s;
}

void setJoystick(MachineModel& m, uint16_t x, uint16_t y)
{
    m.setWord(var::kJoystickX, x);
    m.setWord(var::kJoystickY, y);
}

void setJoystickButtons(MachineModel& m, uint8_t buttons)
{
    m.setByte(var::kJoystickButtons, buttons);
}

void BarcodeReader::sendFlagWritten(MachineModel& m)
{
    // The hook fires on any write of the flag, including writes of false, so only a raised flag
    // counts as a command.
    if (!m.boolValue(var::kBarcodeSend))
        return;
    m.setBool(var::kBarcodeSend, false);
    const std::string command = textValue(m, var::kBarcodeCommand);
    // Every command is recorded, including those the reader does not answer or that arrive while
    // it has no code.
    commands_.push_back(command);
    if (!code_ || (command != "LON" && command != "TUNE" && command != "FTUNE"))
        return;
    // A second command before delivery replaces the pending answer and restarts the countdown.
    if (delay_ > 0) {
        pending_ = *code_;
        pendingFor_ = delay_;
        return;
    }
    answer(m, *code_);
}

void BarcodeReader::tick(MachineModel& m, double seconds)
{
    if (!pending_)
        return;
    // With a delay of 0.1 and ticks of 0.03, the remaining time is about -0.02 after the fourth
    // tick, so the answer goes out then.
    pendingFor_ -= seconds;
    if (pendingFor_ > 0)
        return;
    // The text is copied first because reset() destroys the pending string.
    const std::string text = *pending_;
    pending_.reset();
    answer(m, text);
}

void BarcodeReader::answer(MachineModel& m, const std::string& text)
{
    // The text is written before the received flag, so the answer is already in place when the PLC
    // sees the flag rise.
    setTextValue(m, var::kBarcodeAnswer, text);
    m.setBool(var::kBarcodeReceived, true);
}

void installStationIo(MachineModel& m, BarcodeReader& reader)
{
    // The reader is captured by reference, which is why it must outlive the model.
    m.addWriteHook(var::kBarcodeSend,
        [&reader](MachineModel& model, size_t) { reader.sendFlagWritten(model); });
    auto lights = [](MachineModel& model, size_t) { updateTrafficLight(model); };
    m.addWriteHook(var::kErrorLamp, lights);
    m.addWriteHook(var::kOperateLamp, lights);
    m.addTickHook([&reader](MachineModel& model, double seconds) {
        updateTrafficLight(model);
        reader.tick(model, seconds);
    });
    // Sets the lights right away, before any write or tick happens.
    updateTrafficLight(m);
}

} // namespace ktv::sim
