// The station's operator-side peripherals behind the PLC variables: the hand joystick (deflection
// and four buttons), the lamps and lights (operate, error, traffic light, laser pointer, camera
// ring lights), the serial-port switch, and the barcode reader on the PLC's serial line.
#pragma once

#include "simulator/machine_model.h"

#include <optional>
#include <string>
#include <vector>

namespace ktv::sim
{

// Lamps, lights and switch outputs as the PLC holds them.
struct LampState {
    bool operate = false; // also the traffic light's orange
    bool error = false;
    bool green = false;
    bool red = false;
    bool laser = false;
    bool ringVertical = false;
    bool ringOblique = false;
    bool comAP = false;
    bool com[4] = {}; // COM1 .. COM4
};
LampState lampState(const MachineModel& m);

// The stick's raw deflection (0 .. 0xFFFF per axis) and the button byte (bits 0-3 = buttons 1-4).
void setJoystick(MachineModel& m, uint16_t x, uint16_t y);
void setJoystickButtons(MachineModel& m, uint8_t buttons);

// The barcode reader: answers "LON", "TUNE" and "FTUNE" with its code, at once or after its answer
// delay (simulated seconds); the PLC stores the answer and sets StringReceived. A reader without a
// code stays silent.
class BarcodeReader
{
public:
    explicit BarcodeReader(std::optional<std::string> code = std::nullopt)
        : code_(std::move(code))
    {
    }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    void setAnswerDelay(double seconds) { delay_ = seconds; }
    const std::optional<std::string>& code() const { return code_; }
    // Every command the PLC sent to the reader, oldest first.
    const std::vector<std::string>& commands() const { return commands_; }

    // Called when the PLC's send flag was written, and as simulated time passes.
    void sendFlagWritten(MachineModel& m);
    void tick(MachineModel& m, double seconds);

private:
    void answer(MachineModel& m, const std::string& text);
    double delay_ = 0;
    std::optional<std::string> pending_; // an answer on its way
    double pendingFor_ = 0;
    std::optional<std::string> code_;
    std::vector<std::string> commands_;
};

// Connects the peripherals to the model: the barcode reader to the serial channel's send flag,
// the traffic light's green and red to the lamps and the safety circuit. `reader` must outlive
// the model.
void installStationIo(MachineModel& m, BarcodeReader& reader);

} // namespace ktv::sim
