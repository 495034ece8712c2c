// Test helper: a prober port that records every operation ("PRB_MoveXY(1.27,2.54)",
// "PRB_ProbeDown(1,-1)", ...) and answers as the test says, for tests of the prober's users.
//
//   test::RecordingProberPort prober;
//   setProberPort(&prober);  ...  setProberPort(nullptr);
#pragma once

#include "prober/prober_port.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ktv::test
{

// Every override appends a text form of its call to calls and answers from results. The reading
// operations fill their outputs from the public fields first, so the output is set even when the
// named result is false.
class RecordingProberPort : public ProberPort
{
public:
    // Kept in call order, as name(args) with commas and no spaces, or as the bare name when there
    // are no arguments.
    std::vector<std::string> calls;
    // Result of an operation by name ("PRB_MoveXY"); true when not named.
    std::map<std::string, bool> results;
    // What PRB_GetPosition, PRB_ReadBarcode, PRB_ServiceJoystick and PRB_FiducialOffsetsEnabled
    // give.
    ProberPosition position {};
    std::string barcode;
    std::int32_t joystickButtons = 0;
    // Set by PRB_EnableFiducialOffsets and returned by PRB_FiducialOffsetsEnabled.
    bool mappingOn = false;

    bool PRB_MoveXY(double x, double y) override { return record("PRB_MoveXY", x, y); }
    bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch) override
    {
        return record("PRB_MoveZ", z, gateTouch);
    }
    bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c) override
    {
        return record("PRB_TouchZ", a, b, c);
    }
    bool PRB_GetPosition(ProberPosition& p) override
    {
        p = position;
        return record("PRB_GetPosition");
    }
    bool PRB_ProbeDown(std::int32_t down, std::int32_t b) override
    {
        return record("PRB_ProbeDown", down, b);
    }
    bool PRB_EnableProbeOffset(std::int32_t flag) override
    {
        return record("PRB_EnableProbeOffset", flag);
    }
    bool PRB_ParkZ() override { return record("PRB_ParkZ"); }
    bool PRB_ParkXY() override { return record("PRB_ParkXY"); }
    bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t value) override
    {
        return record("PRB_SetRelayMatrix", a, value);
    }
    bool PRB_ReadBarcode(std::string& text) override
    {
        text = barcode;
        return record("PRB_ReadBarcode");
    }
    bool PRB_CheckSafetyCircuit() override { return record("PRB_CheckSafetyCircuit"); }
    // Recorded like the rest; its result is dropped.
    void PRB_UpdateTestingLight() override { record("PRB_UpdateTestingLight"); }
    bool PRB_SetJoystickMode(std::int32_t on) override { return record("PRB_SetJoystickMode", on); }
    bool PRB_ServiceJoystick(ProberJoystickStatus& status) override
    {
        // Cleared first, so fields other than Position and Buttons start value-initialised.
        status = {};
        status.Position = position;
        status.Buttons = joystickButtons;
        return record("PRB_ServiceJoystick");
    }
    bool PRB_FiducialOffsetsEnabled() override
    {
        // The call is logged, but the answer is mappingOn, so an entry for this name in results
        // has no effect.
        record("PRB_FiducialOffsetsEnabled");
        return mappingOn;
    }
    bool PRB_EnableFiducialOffsets(std::int32_t flag) override
    {
        // Any nonzero flag means on, and the state changes even when the named result is false.
        mappingOn = flag != 0;
        return record("PRB_EnableFiducialOffsets", flag);
    }
    bool PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on) override
    {
        return record("PRB_SwitchLedRingOnOff", which, on);
    }

private:
    // The fold writes the separator before each argument and then sets it to a comma, so only the
    // first argument has none: record("PRB_MoveZ", -500, -1) gives "PRB_MoveZ(-500,-1)". Doubles
    // use the stream's default of six significant digits.
    template <typename... Args> bool record(const std::string& name, Args... args)
    {
        std::ostringstream call;
        call << name;
        if constexpr (sizeof...(Args) > 0) {
            call << '(';
            const char* separator = "";
            ((call << separator << args, separator = ","), ...);
            call << ')';
        }
        calls.push_back(call.str());
        const auto it = results.find(name);
        // A name missing from results counts as success.
        return it == results.end() || it->second;
    }
};

} // namespace ktv::test
