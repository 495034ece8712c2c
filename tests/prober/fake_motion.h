// Test helper: a motion library made of plain functions that record every call ("ProberHome",
// "ProberShowTesting(1)", ...) and fail or succeed as the test says, with an error record the
// test latches. Install with FakeMotionScope.
#pragma once

#include "prober/motion_binding.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ktv::test
{

// All state is static, so the captureless lambdas in table() can reach it. There is one set per
// process, which is why reset() runs whenever a scope installs the library.
struct FakeMotion {
    // Calls are kept in order. Calls that take a flag are recorded as name(value), for example
    // "ProberShowTesting(1)".
    static inline std::vector<std::string> calls;
    // Result of each call by name; 1 when not named.
    static inline std::map<std::string, int32_t> results;
    // The first failing call latches an error here, and ProberGetLastError reads it and clears it.
    static inline ProberError latched {};
    // ProberGetInputs returns this value as it is, without recording a call.
    static inline int32_t inputs = 0;
    static inline int32_t laserOn = 0;
    // These hold the target of the most recent ProberMoveXYDouble.
    static inline double lastX = 0, lastY = 0;
    // These hold the last offsets handed to ProberSetProbeOffset and ProberSetAdjustmentOffset.
    static inline ProberOffset probeOffset {}, adjustmentOffset {};

    // The call text is recorded first and the result is then looked up by name, defaulting to 1. A
    // result of 0 latches PROBER_TIMEOUT_ERROR only if nothing is latched yet, so the first
    // failure's code survives until it is read.
    static int32_t record(const std::string& call, const std::string& name)
    {
        calls.push_back(call);
        const auto it = results.find(name);
        const int32_t result = it == results.end() ? 1 : it->second;
        if (result == 0 && latched.Code == 0)
            latched.Code = PROBER_TIMEOUT_ERROR;
        return result;
    }
    static int32_t record(const std::string& name) { return record(name, name); }
    // recordFlag("SetMessagePump", 1) records "SetMessagePump(1)" but looks up the result under
    // "SetMessagePump".
    static int32_t recordFlag(const std::string& name, int32_t v)
    {
        return record(name + "(" + std::to_string(v) + ")", name);
    }

    static void reset()
    {
        calls.clear();
        results.clear();
        latched = {};
        inputs = 0;
        laserOn = 0;
        lastX = lastY = 0;
        probeOffset = adjustmentOffset = {};
    }

    // The callback setters ignore their callbacks. The angle, offset, skew, stretch, inputs,
    // limits, laser state and traffic light getters return fixed or stored values and record
    // nothing.
    static MotionFunctions table()
    {
        MotionFunctions f;
        f.KinetraxSetMessagePumpCallback = [](KinetraxMessagePumpFn) {};
        f.KinetraxSetMessageBoxCallback = [](KinetraxMessageBoxFn) {};
        f.ProberLoadOperatingSystem
            = [](int32_t, const char*, int32_t) { return record("ProberLoadOperatingSystem"); };
        f.ProberUnloadOperatingSystem = [] { return record("ProberUnloadOperatingSystem"); };
        f.ProberConfigure = [] { return record("ProberConfigure"); };
        // This records the call, copies the latched error into e when e is not null, clears the
        // latch, and returns the code, which is 0 when nothing failed.
        f.ProberGetLastError = [](ProberError* e) {
            calls.push_back("ProberGetLastError");
            const ProberError copy = latched;
            if (e)
                *e = copy;
            latched = {};
            return copy.Code;
        };
        f.SetMessagePump = [](int32_t m) { return recordFlag("SetMessagePump", m); };
        f.ProberHome = [] { return record("ProberHome"); };
        f.ProberFastHome = [] { return record("ProberFastHome"); };
        f.ProberParkXY = [] { return record("ProberParkXY"); };
        f.ProberParkZ = [] { return record("ProberParkZ"); };
        f.ProberRFParkZ = [] { return record("ProberRFParkZ"); };
        // The target is stored before recording, so tests can read lastX and lastY even when the
        // scripted result is a failure.
        f.ProberMoveXYDouble = [](double x, double y, int32_t slow) {
            lastX = x;
            lastY = y;
            return recordFlag("ProberMoveXYDouble", slow);
        };
        f.ProberMoveZ = [](int32_t z, int32_t, int32_t) { return recordFlag("ProberMoveZ", z); };
        f.ProberProbeDown = [](int32_t d, int32_t) { return recordFlag("ProberProbeDown", d); };
        f.ProberTouchZ = [](int32_t, int32_t, int32_t) { return record("ProberTouchZ"); };
        f.ProberRFTouchZ = [](int32_t) { return record("ProberRFTouchZ"); };
        f.ProberRFMoveZ = [](int32_t) { return record("ProberRFMoveZ"); };
        f.ProberRotate = [](int32_t) { return record("ProberRotate"); };
        f.ProberGetActualAngle = [] { return 0.0; };
        f.ProberSetFiducialOffsets
            = [](const ProberFiducialSet*) { return record("ProberSetFiducialOffsets"); };
        f.ProberClearFiducialOffsets = [] { record("ProberClearFiducialOffsets"); };
        f.ProberEnableFiducialOffsets
            = [](int32_t on) { return recordFlag("ProberEnableFiducialOffsets", on); };
        // A scripted 0 from this call is restored over, so asking whether offsets are on never
        // latches an error.
        f.ProberFiducialOffsetsEnabled = [] {
            // "Off" is an answer, not a failure: nothing is latched.
            const ProberError before = latched;
            const int32_t on = record("ProberFiducialOffsetsEnabled");
            latched = before;
            return on;
        };
        f.ProberGetOffset = [](int32_t) { return 0; };
        f.ProberGetSkew = [](int32_t) { return 0.0; };
        f.ProberGetStretch = [] { return 1.0; };
        f.ProberSetProbeOffset = [](const ProberOffset* o) {
            probeOffset = *o;
            record("ProberSetProbeOffset");
        };
        f.ProberEnableProbeOffset
            = [](int32_t on) { return recordFlag("ProberEnableProbeOffset", on); };
        f.ProberSetAdjustmentOffset = [](const ProberOffset* o) {
            adjustmentOffset = *o;
            record("ProberSetAdjustmentOffset");
        };
        // The position structure is left untouched: callers get back whatever they passed in.
        f.ProberGetPosition = [](ProberPosition*) { record("ProberGetPosition"); };
        f.ProberSetJoystickMode
            = [](int32_t on) { return recordFlag("ProberSetJoystickMode", on); };
        f.ProberServiceJoystick
            = [](ProberJoystickStatus*) { return record("ProberServiceJoystick"); };
        f.ProberReadJoystick = [](ProberJoystickReading*) { return record("ProberReadJoystick"); };
        f.ProberGetInputs = [] { return inputs; };
        f.ProberGetLimits = [] { return 0; };
        f.ProberResetSafetyCircuit = [] { return record("ProberResetSafetyCircuit"); };
        f.ProberShowTesting = [](int32_t on) { return recordFlag("ProberShowTesting", on); };
        f.ProberSetErrorLight = [](int32_t on) { return recordFlag("ProberSetErrorLight", on); };
        // The traffic light reads as all zero, the call succeeds, and nothing is recorded.
        f.ProberReadTrafficLightState = [](ProberTrafficLight* t) {
            *t = {};
            return 1;
        };
        f.ProberSetLaserPointer = [](int32_t on) {
            laserOn = on;
            return recordFlag("ProberSetLaserPointer", on);
        };
        f.ProberGetLaserPointerState = [] { return laserOn; };
        f.ProberSwitchLedRingOnOff
            = [](int32_t, int32_t on) { return recordFlag("ProberSwitchLedRingOnOff", on); };
        f.ProberSetRelayMatrix
            = [](int32_t, int32_t v) { return recordFlag("ProberSetRelayMatrix", v); };
        // The caller receives a malloc'd buffer of four bytes including the terminator, one of
        // them above 0x7F.
        f.ProberReadBarcode = [](char** text) {
            *text = static_cast<char*>(std::malloc(4));
            std::memcpy(*text, "A\xE9Z", 4);
            return record("ProberReadBarcode");
        };
        // The tune calls hand back a null text while still reporting the scripted result.
        f.ProberTuneBarcode = [](char** text) {
            *text = nullptr;
            return record("ProberTuneBarcode");
        };
        f.ProberFocusTuneBarcode = [](char** text) {
            *text = nullptr;
            return record("ProberFocusTuneBarcode");
        };
        f.ProberCamera = [](int32_t) { record("ProberCamera"); };
        f.ProberAutoAlign = [](const char*, int32_t, int32_t, int32_t, int32_t,
                                ProberAlignResult*) { return record("ProberAutoAlign"); };
        return f;
    }
};

// Installs the fake library (fresh) for one scope.
class FakeMotionScope
{
public:
    // A scope resets all static state, builds its own table and installs a pointer to it. That
    // table must live as long as the scope, and the destructor uninstalls it.
    FakeMotionScope()
    {
        FakeMotion::reset();
        table_ = FakeMotion::table();
        setMotionLibrary(&table_);
    }
    ~FakeMotionScope() { setMotionLibrary(nullptr); }
    // Copies are deleted, so only the scope that installed its table can uninstall it.
    FakeMotionScope(const FakeMotionScope&) = delete;
    FakeMotionScope& operator=(const FakeMotionScope&) = delete;

private:
    MotionFunctions table_;
};

} // namespace ktv::test
