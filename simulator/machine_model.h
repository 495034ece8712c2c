// The simulated prober behind the PLC variables: four axes that move at the commanded velocity and
// acceleration with the PLC's axis states, limit switches at the ends of travel, homing to the
// home switches, the safety circuit (lid and stop), the needle with its sensors and its contact
// with the board, the rotary axis with its interlock, injected axis faults, and plain stored values
// for everything else. Time advances only through advance(); the caller holds any lock.
#pragma once

#include "platform/ads/plc_symbols.h"
#include "simulator/sim_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv::sim
{

namespace axis_state = ads::axis_state;

// In the one axis order of the PLC link.
enum class AxisId { Y = ads::kAxisY, X = ads::kAxisX, Z = ads::kAxisZ, Rotate = ads::kAxisRotate };

struct AxisModel {
    AxisId id = AxisId::X;
    bool limited = true;
    AxisTravel travel {};
    double position = 0;
    double speed = 0; // magnitude along the move
    double target = 0;
    double maxSpeed = 0;
    double acceleration = 0;
    bool moving = false;
    bool homing = false;
    bool homeSwitchFound = false; // homing: on the way back from the home switch
    bool enabled = true;
    bool resetPending = false;
    double resetTimer = 0;
    uint16_t state = axis_state::kReady;
    int errorMoves = 0; // injected: so many next moves fail at once (-1: every move)
    bool stalled = false; // injected: a started move never gets anywhere

    // Indices of the group's members in plcSymbols().
    size_t iEnable = 0, iState = 0, iStateError = 0, iPosition = 0, iVelocity = 0,
           iAcceleration = 0, iJerk = 0, iStart = 0;
};

// The gantry's speed under the hand joystick (millimetres per second, signed as the deflection)
// for a stick deflection from -1 to 1, `fullSpeed` at full deflection.
double joystickSpeedAt(double deflection, double fullSpeed);

class MachineModel
{
public:
    explicit MachineModel(const SimSettings& settings = {});

    const SimSettings& settings() const { return settings_; }

    // Raw access by symbol index, as the ADS server uses it. write() returns an ADS result.
    std::span<const uint8_t> value(size_t index) const { return values_[index]; }
    uint32_t write(size_t index, std::span<const uint8_t> data);

    // Moves the simulated time on by `seconds`.
    void advance(double seconds);

    // Extension points for further station parts (peripherals, faults): a hook runs after every
    // write of the named variable, a tick hook after every advance() with the seconds advanced.
    using WriteHook = std::function<void(MachineModel&, size_t index)>;
    using TickHook = std::function<void(MachineModel&, double seconds)>;
    void addWriteHook(std::string_view name, WriteHook hook);
    void addTickHook(TickHook hook);
    double simulatedSeconds() const { return clock_; }

    // Typed access by variable name (tests and station controls); unknown names are ignored.
    bool boolValue(std::string_view name) const;
    uint8_t byteValue(std::string_view name) const;
    uint16_t wordValue(std::string_view name) const;
    double doubleValue(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    void setByte(std::string_view name, uint8_t value);
    void setWord(std::string_view name, uint16_t value);
    void setDouble(std::string_view name, double value);

    // The station around the machine.
    void setLidOpen(bool open);
    void setStopPressed(bool pressed);
    bool safetyCircuitClosed() const { return !lidOpen_ && !stopPressed_; }

    const AxisModel& axis(AxisId id) const { return axes_[size_t(id)]; }
    // Puts an axis somewhere at once (no move), e.g. to start a test at a limit.
    void placeAxis(AxisId id, double position);
    bool needleDown() const { return needleDown_; }
    bool needleContact() const;

    // Where the board's surface lies (Z, millimetres); minus infinity: no board on the bed.
    void setBoardSurfaceZ(double z);
    // The rotary interlock: while on, the PLC refuses to turn the rotary axis.
    void setRotaryInterlock(bool on);
    bool rotaryInterlock() const { return rotaryInterlock_; }

    // Faults: the next `moves` moves of the axis fail at once with its error state (-1: every
    // move, 0: none); a stalled axis accepts moves but never gets anywhere.
    void injectAxisError(AxisId id, int moves);
    void stallAxis(AxisId id, bool stalled);

private:
    void afterWrite(size_t index);
    void axisStateWritten(AxisModel& a, uint16_t state);
    void startMove(AxisModel& a, double target, double velocity, double acceleration);
    void stepAxis(AxisModel& a, double dt);
    void stopAxis(AxisModel& a, uint16_t state);
    void stepNeedle(double dt);
    // Joystick mode: the PLC moves X and Y from the stick, faster the further it is pushed.
    bool joystickDriven(const AxisModel& a) const;
    double joystickVelocity(AxisId id) const;
    void stepJoystick(AxisModel& a, double dt);
    // Writes positions, switches and sensors into their variables.
    void publish();
    size_t indexOf(std::string_view name) const;
    template <typename T> T get(size_t index) const;
    template <typename T> void put(size_t index, T value);

    SimSettings settings_;
    std::vector<std::vector<uint8_t>> values_;
    std::array<AxisModel, 4> axes_ {};
    std::unordered_multimap<size_t, WriteHook> writeHooks_;
    std::vector<TickHook> tickHooks_;
    double clock_ = 0;
    bool lidOpen_ = false;
    bool stopPressed_ = false;
    bool rotaryInterlock_ = false;
    bool needleDown_ = false; // where the needle is
    bool needleMoving_ = false;
    bool needleTargetDown_ = false;
    double needleTimer_ = 0;
};

} // namespace ktv::sim
