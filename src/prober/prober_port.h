// What the test run, manual programming and the other prober users need of the prober, as one
// interface: the program's prober wrappers behind it in the running program, a recording stand-in
// in tests. Every operation has the meaning of the wrapper of the same name (prober.h): true on
// success, false after the failure has been shown.
#pragma once

#include "motion/kinetrax.h"

#include <cstdint>
#include <string>

namespace ktv
{

class ProberPort
{
public:
    virtual ~ProberPort() = default;

    // x and y in millimetres; refused outside the table area.
    virtual bool PRB_MoveXY(double x, double y) = 0;
    // z in machine steps.
    virtual bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch) = 0;
    virtual bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c) = 0;
    virtual bool PRB_GetPosition(ProberPosition& position) = 0;
    virtual bool PRB_ProbeDown(std::int32_t down, std::int32_t b) = 0;
    virtual bool PRB_EnableProbeOffset(std::int32_t flag) = 0;
    virtual bool PRB_ParkZ() = 0;
    virtual bool PRB_ParkXY() = 0;
    virtual bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t value) = 0;
    virtual bool PRB_ReadBarcode(std::string& text) = 0;
    virtual bool PRB_CheckSafetyCircuit() = 0;
    virtual void PRB_UpdateTestingLight() = 0;
    // Joystick mode on (1) or off (0), and one service of the joystick while it is on.
    virtual bool PRB_SetJoystickMode(std::int32_t on) = 0;
    virtual bool PRB_ServiceJoystick(ProberJoystickStatus& status) = 0;
    // The board-to-machine mapping.
    virtual bool PRB_FiducialOffsetsEnabled() = 0;
    virtual bool PRB_EnableFiducialOffsets(std::int32_t flag) = 0;
    // The camera ring lights: 1 oblique, 2 vertical, 3 both; true when the library did it.
    virtual bool PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on) = 0;
};

// The port over the motion library (the wrappers of prober.h).
class KinetraxProberPort : public ProberPort
{
public:
    bool PRB_MoveXY(double x, double y) override;
    bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch) override;
    bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c) override;
    bool PRB_GetPosition(ProberPosition& position) override;
    bool PRB_ProbeDown(std::int32_t down, std::int32_t b) override;
    bool PRB_EnableProbeOffset(std::int32_t flag) override;
    bool PRB_ParkZ() override;
    bool PRB_ParkXY() override;
    bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t value) override;
    bool PRB_ReadBarcode(std::string& text) override;
    bool PRB_CheckSafetyCircuit() override;
    void PRB_UpdateTestingLight() override;
    bool PRB_SetJoystickMode(std::int32_t on) override;
    bool PRB_ServiceJoystick(ProberJoystickStatus& status) override;
    bool PRB_FiducialOffsetsEnabled() override;
    bool PRB_EnableFiducialOffsets(std::int32_t flag) override;
    bool PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on) override;
};

// The port in use: the motion library's unless a test set another.
ProberPort& proberPort();
// Sets the port in use (not owned); nullptr restores the motion library's.
void setProberPort(ProberPort* port);

} // namespace ktv
