/*
 * Simulates the station's PLC: one byte buffer per PLC symbol, read and written by name or index,
 * with axis, needle and safety state behind it. write() copies the bytes, lets afterWrite turn
 * start, enable, state and needle-output writes into model changes, then runs any write hooks for
 * that symbol. advance() steps motion in slices of at most kMaxStep while anything is busy,
 * otherwise jumps the clock, then runs the tick hooks and publishes. publish() copies axis states,
 * positions, limit switches and sensors back into the symbols, so readers see model changes only
 * after a write, an advance or an operator change.
 */
#include "simulator/machine_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ktv::sim
{

using ads::findPlcSymbol;
using ads::plcSymbols;
namespace var = ads::var;

namespace
{
    constexpr double kMaxStep = 0.001; // seconds of one integration step
    // Tolerance for arriving at a target and for needle contact with the board.
    constexpr double kEpsilon = 1e-9;

    // X and Y home on their switches at the low end of travel, then go to their home positions.
    bool searchesHomeSwitch(const AxisModel& a)
    {
        return (a.id == AxisId::X || a.id == AxisId::Y) && !a.homeSwitchFound;
    }
} // namespace

double joystickSpeedAt(double deflection, double fullSpeed)
{
    const double d = std::clamp(deflection, -1.0, 1.0);
    // A small dead band keeps a released stick still. Beyond it the gantry creeps at a speed that
    // grows in proportion to the push (a twentieth of full speed at full deflection), so that a
    // small push moves it slowly and evenly enough to centre a pad by eye; the fourth power takes
    // over towards a full push, for crossing the bed.
    constexpr double kDeadBand = 0.04;
    constexpr double kCreep = 0.05;
    // Example: deflection 0.52 gives b = 0.48 / 0.96 = 0.5, so speed = full x (0.05 x 0.5 + 0.95 x
    // 0.0625), about 0.084 of full. A full push gives b = 1 and exactly full speed; anything under
    // 0.04 gives 0.
    const double b = std::max(0.0, std::abs(d) - kDeadBand) / (1.0 - kDeadBand);
    const double speed = fullSpeed * (kCreep * b + (1.0 - kCreep) * b * b * b * b);
    return d < 0 ? -speed : speed;
}

MachineModel::MachineModel(const SimSettings& settings)
    : settings_(settings)
{
    // The buffers follow plcSymbols() order, so a findPlcSymbol index is also an index into
    // values_.
    for (const auto& symbol : plcSymbols())
        values_.emplace_back(symbol.width(), uint8_t(0));
    // In axis order: Y, X, Z, rotary.
    const AxisTravel travel[]
        = { settings_.travelY, settings_.travelX, settings_.travelZ, { 0, 0 } };
    // The rotary axis starts at 0 and is unlimited, so its zero travel is never used for clamping.
    const double start[] = { settings_.homeY, settings_.homeX, settings_.startZ, 0.0 };
    for (size_t i = 0; i < axes_.size(); ++i) {
        AxisModel& a = axes_[i];
        a.id = AxisId(i);
        a.limited = a.id != AxisId::Rotate;
        a.travel = travel[i];
        a.position = a.target = start[i];
        auto member
            = [this, i](ads::AxisMember m) { return indexOf(ads::axisVariable(int32_t(i), m)); };
        a.iEnable = member(ads::AxisMember::Enable);
        a.iState = member(ads::AxisMember::State);
        a.iStateError = member(ads::AxisMember::StateError);
        a.iPosition = member(ads::AxisMember::PositionMoveTo);
        a.iVelocity = member(ads::AxisMember::VelocityMoveTo);
        a.iAcceleration = member(ads::AxisMember::AccelerationMoveTo);
        a.iJerk = member(ads::AxisMember::JerkMoveTo);
        a.iStart = member(ads::AxisMember::StartMoveTo);
        // put bypasses write, so no afterWrite or hooks run here; the symbol simply reads 1.
        put<uint8_t>(a.iEnable, 1);
    }
    // These setters go through write, so afterWrite sees the needle-up output.
    setBool(var::kNeedleUpOutput, true);
    setBool(var::kKeySwitch, true);
    // The hand joystick rests in the middle of its travel.
    setWord(var::kJoystickX, 0x8000);
    setWord(var::kJoystickY, 0x8000);
    publish();
}

size_t MachineModel::indexOf(std::string_view name) const
{
    const auto index = findPlcSymbol(name);
    // Unknown names map to one past the end, an index every accessor rejects without error.
    return index ? *index : values_.size();
}

template <typename T> T MachineModel::get(size_t index) const
{
    T v {};
    // A missing symbol, or one narrower than T, reads as a zero-initialised T.
    if (index < values_.size() && values_[index].size() >= sizeof v)
        std::memcpy(&v, values_[index].data(), sizeof v);
    return v;
}

template <typename T> void MachineModel::put(size_t index, T value)
{
    // Unlike write, put never triggers afterWrite or hooks; the model uses it to publish its own
    // state.
    if (index < values_.size() && values_[index].size() >= sizeof value)
        std::memcpy(values_[index].data(), &value, sizeof value);
}

bool MachineModel::boolValue(std::string_view name) const
{
    return get<uint8_t>(indexOf(name)) != 0;
}
uint8_t MachineModel::byteValue(std::string_view name) const
{
    return get<uint8_t>(indexOf(name));
}
uint16_t MachineModel::wordValue(std::string_view name) const
{
    return get<uint16_t>(indexOf(name));
}
double MachineModel::doubleValue(std::string_view name) const
{
    return get<double>(indexOf(name));
}

void MachineModel::setBool(std::string_view name, bool value)
{
    const uint8_t b = value ? 1 : 0;
    write(indexOf(name), std::span(&b, 1));
}
void MachineModel::setByte(std::string_view name, uint8_t value)
{
    write(indexOf(name), std::span(&value, 1));
}
void MachineModel::setWord(std::string_view name, uint16_t value)
{
    write(indexOf(name), std::span(reinterpret_cast<const uint8_t*>(&value), sizeof value));
}
void MachineModel::setDouble(std::string_view name, double value)
{
    write(indexOf(name), std::span(reinterpret_cast<const uint8_t*>(&value), sizeof value));
}

uint32_t MachineModel::write(size_t index, std::span<const uint8_t> data)
{
    if (index >= values_.size())
        return ads::kErrSymbolNotFound;
    // Shorter data overwrites only the leading bytes and leaves the rest of the symbol as it was.
    if (data.size() > values_[index].size())
        return ads::kErrInvalidSize;
    std::copy(data.begin(), data.end(), values_[index].begin());
    // afterWrite runs before the hooks, so hooks see the model already updated by this write.
    afterWrite(index);
    const auto [first, last] = writeHooks_.equal_range(index);
    for (auto it = first; it != last; ++it)
        it->second(*this, index);
    return ads::kErrNoError;
}

void MachineModel::addWriteHook(std::string_view name, WriteHook hook)
{
    const size_t index = indexOf(name);
    // Hooks on an unknown name are dropped. Several hooks on one symbol run in the order they were
    // added.
    if (index < values_.size())
        writeHooks_.emplace(index, std::move(hook));
}

void MachineModel::addTickHook(TickHook hook)
{
    tickHooks_.push_back(std::move(hook));
}

void MachineModel::afterWrite(size_t index)
{
    for (AxisModel& a : axes_) {
        if (index == a.iStart) {
            // Start works as a trigger: a non-zero write is reset to 0 and starts one move, and a
            // zero write does nothing. Target, velocity and acceleration are read at this moment,
            // so they must be written before start.
            if (get<uint8_t>(index) != 0) {
                put<uint8_t>(index, 0);
                startMove(a, get<double>(a.iPosition), get<double>(a.iVelocity),
                    get<double>(a.iAcceleration));
            }
        } else if (index == a.iEnable) {
            a.enabled = get<uint8_t>(index) != 0;
            if (!a.enabled && a.moving)
                a.moving = false;
        } else if (index == a.iState) {
            axisStateWritten(a, get<uint16_t>(index));
        } else {
            // This index belongs to no member of this axis; try the next axis. A match publishes
            // and returns, skipping the needle check.
            continue;
        }
        publish();
        return;
    }
    // Computed once on the first call and shared by every model.
    static const size_t upOut = indexOf(var::kNeedleUpOutput);
    static const size_t downOut = indexOf(var::kNeedleDownOutput);
    if (index == upOut || index == downOut) {
        const bool up = get<uint8_t>(upOut) != 0;
        const bool down = get<uint8_t>(downOut) != 0;
        // A stroke starts only when exactly one output is on and it asks for a position other than
        // the current target. Example: up 0, down 1 while the target is up starts a
        // needleStrokeSeconds stroke downward.
        if (up != down && down != needleTargetDown_) {
            needleTargetDown_ = down;
            needleMoving_ = true;
            needleTimer_ = settings_.needleStrokeSeconds;
            publish();
        }
    }
}

void MachineModel::axisStateWritten(AxisModel& a, uint16_t state)
{
    namespace st = axis_state;
    a.state = state;
    switch (state) {
    case st::kIdle:
        a.moving = a.homing = a.resetPending = false;
        break;
    case st::kResetRequest: {
        a.moving = a.homing = false;
        a.resetPending = true;
        a.resetTimer = settings_.resetSeconds;
        // X and Y carry one gantry: resetting one stops the other and leaves it ready.
        if (a.id == AxisId::X || a.id == AxisId::Y) {
            AxisModel& other = axes_[size_t(a.id == AxisId::X ? AxisId::Y : AxisId::X)];
            // An axis in Error or already resetting is left alone.
            if (other.state != st::kError && !other.resetPending)
                stopAxis(other, st::kReady);
        }
        break;
    }
    case st::kHomingRequest:
        a.moving = a.resetPending = false;
        a.homing = true;
        a.homeSwitchFound = false;
        break;
    case st::kJoystickEnter:
        // Enter and leave requests are stored as the state they lead to. Abort and unknown values
        // are stored as written.
        a.state = st::kJoystickActive;
        break;
    case st::kJoystickLeave:
        a.state = st::kReady;
        break;
    case st::kAbort:
        a.moving = a.homing = false;
        break;
    default:
        break;
    }
}

void MachineModel::startMove(AxisModel& a, double target, double velocity, double acceleration)
{
    // errorMoves 0 lets moves through. A positive count fails that many moves, counting down; -1
    // never counts down, so every move fails. Example: injectAxisError(X, 2) makes the next two
    // moves end in Error and lets the third run. A refusal for any other reason leaves the count
    // unchanged.
    const bool refused = !a.enabled || !safetyCircuitClosed() || !(velocity > 0)
        || !std::isfinite(target) || a.errorMoves != 0
        || (a.id == AxisId::Rotate && rotaryInterlock_);
    if (refused) {
        if (a.errorMoves > 0)
            --a.errorMoves;
        stopAxis(a, axis_state::kError);
        return;
    }
    // Limited axes are clamped to travel, so a target beyond the travel ends at the end of travel
    // and is reported as Error on arrival.
    a.target = a.limited ? std::clamp(target, a.travel.min, a.travel.max) : target;
    a.maxSpeed = velocity;
    a.acceleration = acceleration > 0 ? acceleration : settings_.defaultAcceleration;
    a.speed = 0;
    a.moving = true;
    a.state = axis_state::kMoving;
}

void MachineModel::stopAxis(AxisModel& a, uint16_t state)
{
    a.moving = a.homing = false;
    a.speed = 0;
    a.state = state;
}

void MachineModel::stepAxis(AxisModel& a, double dt)
{
    // Priority order: a pending reset, then starting a homing leg, then the joystick, then
    // ordinary motion. A disabled axis keeps its reset pending.
    if (a.resetPending && a.enabled) {
        a.resetTimer -= dt;
        if (a.resetTimer <= 0) {
            a.resetPending = false;
            a.state = safetyCircuitClosed() ? axis_state::kReady : axis_state::kError;
        }
        return;
    }
    if (a.homing && a.enabled && !a.moving) {
        const double homes[] = { settings_.homeY, settings_.homeX, settings_.startZ, 0.0 };
        // X and Y first drive to travel.min to find their switch, then to their home position; Z
        // and the rotary axis go straight home.
        const double target = searchesHomeSwitch(a) ? a.travel.min : homes[size_t(a.id)];
        startMove(a, target, settings_.homingVelocity, settings_.defaultAcceleration);
        // A refused homing move leaves moving false, which ends homing here with the axis in
        // Error.
        a.homing = a.moving;
        return;
    }
    if (joystickDriven(a)) {
        stepJoystick(a, dt);
        return;
    }
    if (!a.moving || a.stalled)
        return;
    const double remaining = a.target - a.position;
    const double distance = std::abs(remaining);
    const double direction = remaining < 0 ? -1.0 : 1.0;
    // Braking distance is v squared over 2a. While braking, speed never falls below min(maxSpeed,
    // a x dt), so the axis keeps creeping in and lands rather than stopping short. Example:
    // acceleration 100 and dt 0.001 give a floor of 0.1 per second.
    const double braking = a.speed * a.speed / (2 * a.acceleration);
    if (braking >= distance)
        a.speed
            = std::max(a.speed - a.acceleration * dt, std::min(a.maxSpeed, a.acceleration * dt));
    else
        a.speed = std::min(a.maxSpeed, a.speed + a.acceleration * dt);
    const double step = a.speed * dt;
    if (step + kEpsilon >= distance) {
        a.position = a.target;
        const bool atLimit
            = a.limited && (a.position <= a.travel.min || a.position >= a.travel.max);
        if (a.homing && searchesHomeSwitch(a)) {
            a.homeSwitchFound = true; // back to the home position next
            // Homing stays set, so the next step starts the leg to the home position.
            a.moving = false;
            a.speed = 0;
        } else if (a.homing) {
            stopAxis(a, axis_state::kReady);
        } else {
            stopAxis(a, atLimit ? axis_state::kError : axis_state::kFinished);
        }
        return;
    }
    a.position += direction * step;
    // With gate touch on, a downward Z move stops where the needle meets the board.
    static const size_t gateTouch = indexOf(var::kGateTouch);
    // The Z move ends Finished at the contact point, short of its target.
    if (a.id == AxisId::Z && direction < 0 && get<uint8_t>(gateTouch) != 0 && needleContact())
        stopAxis(a, axis_state::kFinished);
}

bool MachineModel::joystickDriven(const AxisModel& a) const
{
    return (a.id == AxisId::X || a.id == AxisId::Y) && a.state == axis_state::kJoystickActive
        && a.enabled;
}

double MachineModel::joystickVelocity(AxisId id) const
{
    static const size_t stickX = indexOf(var::kJoystickX);
    static const size_t stickY = indexOf(var::kJoystickY);
    // 0 .. 0xFFFF with the centre at 0x8000.
    const double raw = get<uint16_t>(id == AxisId::X ? stickX : stickY);
    // Example: raw 0x8000 gives 0 and 0xFFFF gives 1; raw 0 gives slightly below -1, which
    // joystickSpeedAt clamps.
    return joystickSpeedAt((raw - 32768.0) / 32767.0, settings_.joystickSpeed);
}

void MachineModel::stepJoystick(AxisModel& a, double dt)
{
    // Speed is zeroed first, so a centred stick or an open safety circuit leaves the axis reading
    // zero speed.
    a.speed = 0;
    if (!safetyCircuitClosed())
        return;
    const double velocity = joystickVelocity(a.id);
    if (velocity == 0)
        return;
    // The PLC stops the stick's move at the ends of travel instead of running into the limits.
    a.position = std::clamp(a.position + velocity * dt, a.travel.min, a.travel.max);
    a.speed = std::abs(velocity);
}

void MachineModel::stepNeedle(double dt)
{
    if (!needleMoving_)
        return;
    needleTimer_ -= dt;
    if (needleTimer_ <= 0) {
        needleMoving_ = false;
        // The needle position flips only when the stroke timer has run out.
        needleDown_ = needleTargetDown_;
    }
}

bool MachineModel::needleContact() const
{
    // Example: Z at 10 with stroke 4 and the needle down puts the tip at 6, which is in contact
    // with a board surface at 6.
    const double tip
        = axes_[size_t(AxisId::Z)].position - (needleDown_ ? settings_.needleStroke : 0.0);
    return tip <= settings_.boardSurfaceZ + kEpsilon;
}

void MachineModel::advance(double seconds)
{
    const double total = seconds;
    while (seconds > 0) {
        const bool busy = needleMoving_
            || std::any_of(axes_.begin(), axes_.end(),
                [](const AxisModel& a) {
                    // A stalled axis alone does not count as busy, so it never forces the fine
                    // stepping.
                    return (a.moving && !a.stalled) || ((a.homing || a.resetPending) && a.enabled);
                })
            || std::any_of(axes_.begin(), axes_.end(), [this](const AxisModel& a) {
                   return joystickDriven(a) && joystickVelocity(a.id) != 0;
               });
        if (!busy) {
            // Once nothing is busy, the rest of the interval passes in a single jump.
            clock_ += seconds;
            break;
        }
        const double dt = std::min(seconds, kMaxStep);
        stepNeedle(dt);
        for (AxisModel& a : axes_)
            stepAxis(a, dt);
        clock_ += dt;
        seconds -= dt;
    }
    // Each tick hook runs once per advance, with the full requested interval and after all
    // stepping.
    for (const TickHook& hook : tickHooks_)
        hook(*this, total);
    publish();
}

void MachineModel::setLidOpen(bool open)
{
    lidOpen_ = open;
    // Only axes that are moving are put into Error; idle axes keep their state.
    if (!safetyCircuitClosed())
        for (AxisModel& a : axes_)
            if (a.moving)
                stopAxis(a, axis_state::kError);
    publish();
}

void MachineModel::setStopPressed(bool pressed)
{
    stopPressed_ = pressed;
    // Re-runs setLidOpen's safety check with the lid unchanged.
    setLidOpen(lidOpen_);
}

void MachineModel::setBoardSurfaceZ(double z)
{
    // Only the model's own copy of the settings changes.
    settings_.boardSurfaceZ = z;
    publish();
}

void MachineModel::setRotaryInterlock(bool on)
{
    rotaryInterlock_ = on;
    publish();
}

void MachineModel::injectAxisError(AxisId id, int moves)
{
    axes_[size_t(id)].errorMoves = moves;
}

void MachineModel::stallAxis(AxisId id, bool stalled)
{
    axes_[size_t(id)].stalled = stalled;
}

void MachineModel::placeAxis(AxisId id, double position)
{
    // Moves the axis at once, with no motion; its state is left as it was.
    AxisModel& a = axes_[size_t(id)];
    a.moving = false;
    a.position = a.target = position;
    publish();
}

void MachineModel::publish()
{
    for (const AxisModel& a : axes_)
        put<uint16_t>(a.iState, a.state);
    const AxisModel& x = axes_[size_t(AxisId::X)];
    const AxisModel& y = axes_[size_t(AxisId::Y)];
    const AxisModel& z = axes_[size_t(AxisId::Z)];
    const AxisModel& r = axes_[size_t(AxisId::Rotate)];
    static const size_t iXSet = indexOf(var::kSetPosX);
    static const size_t iYSet = indexOf(var::kSetPosY);
    static const size_t iXAct = indexOf(var::kActPosX);
    static const size_t iYAct = indexOf(var::kActPosY);
    static const size_t iZAct = indexOf(var::kActPosZ);
    static const size_t iAngle = indexOf(var::kActualAngle);
    // The set position is published as the actual position, not the move target.
    put(iXSet, x.position);
    put(iYSet, y.position);
    put(iXAct, x.position);
    put(iYAct, y.position);
    put(iZAct, z.position);
    put(iAngle, r.position);

    // Within 1e-6 of a travel end counts as touching that limit switch.
    auto atMin = [](const AxisModel& a) { return a.position <= a.travel.min + 1e-6; };
    auto atMax = [](const AxisModel& a) { return a.position >= a.travel.max - 1e-6; };
    struct Switch {
        std::string_view name;
        bool on;
    };
    const Switch switches[] = {
        { var::kLimitXLeft, atMin(x) },
        { var::kLimitXRight, atMax(x) },
        { var::kLimitYFront, atMin(y) },
        { var::kLimitYBack, atMax(y) },
        { var::kLimitZTop, atMax(z) },
        { var::kLimitZBottom, atMin(z) },
        { var::kSafetyCircuit, safetyCircuitClosed() },
        // The pneumatic needle spends its stroke time waiting on the valve and the air; its short
        // stroke itself is over at once, so the up sensor clears as the lowered needle lands.
        { var::kNeedleUpSensor, !needleDown_ },
        { var::kNeedleContact, needleContact() && !settings_.rfHeadMounted },
        { var::kRotaryInterlock, rotaryInterlock_ },
    };
    for (const Switch& s : switches)
        put<uint8_t>(indexOf(s.name), s.on ? 1 : 0);
}

} // namespace ktv::sim
