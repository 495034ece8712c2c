/*
 * Wraps each motion-library function in a PRB_ call that fails quietly when motionLibrary() is
 * null. Three helpers cover most calls: contract, where 0 means failure and the library's latched
 * error is reported; alwaysTrue; and passThrough, which gives a neutral value without a library.
 * Shared globals tie the calls together. The gBusy flags and related modes decide the testing
 * lamp. gProbeOffsetEnabled mirrors the library's probe-offset switch for the table check in
 * PRB_MoveXY. gLastErrorCode keeps the last reported error code until PRB_TakeLastErrorText takes
 * it.
 */
#include "prober/prober.h"

#include "database/board_model.h"
#include "database/model_keeper.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/motion_binding.h"
#include "prober/prober_state.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ktv
{
namespace
{

    constexpr const char* kTableAreaMessage = "Prober trying to Move outside Table Area.  Please "
                                              "ensure data is inside Table Area before "
                                              "continuing.";
    constexpr const char* kSafetyResetMessage = "Prober - Unable to Cycle Power.\rIs Lid fully "
                                                "closed ?\rPush and release 'Stop' switch on "
                                                "Prober to Reset.";
    // Input bit of the lid and stop safety circuit: set while the circuit is off.
    constexpr std::int32_t kSafetyCircuitOffBit = 0x800;

    // Calls the library function `fn`; on 0 reports the latched error. False without a library.
    template <typename Fn, typename... Args> bool contract(Fn MotionFunctions::*fn, Args... args)
    {
        // Without a library the call is skipped, and there is nothing latched to report.
        const MotionFunctions* lib = motionLibrary();
        if (lib == nullptr)
            return false;
        // A nonzero library result counts as success; on 0, PRB_ReportLastError reads the latched
        // error, shows it and may reconfigure.
        if ((lib->*fn)(args...) != 0)
            return true;
        PRB_ReportLastError();
        return false;
    }

    // For the functions that cannot fail: true whenever the library is there.
    template <typename Fn, typename... Args> bool alwaysTrue(Fn MotionFunctions::*fn, Args... args)
    {
        const MotionFunctions* lib = motionLibrary();
        if (lib == nullptr)
            return false;
        (lib->*fn)(args...);
        return true;
    }

    // The value of a library function unchanged; `none` without a library.
    template <typename R, typename Fn, typename... Args>
    R passThrough(R none, Fn MotionFunctions::*fn, Args... args)
    {
        const MotionFunctions* lib = motionLibrary();
        if (lib == nullptr)
            return none;
        // The library's return value is converted to the caller's type R, for example int32 or
        // double.
        return static_cast<R>((lib->*fn)(args...));
    }

    // Homing and parking light the testing lamp while they run, and put it back also on failure.
    template <typename Fn> bool whileBusyTesting(Fn MotionFunctions::*fn)
    {
        // The flag is set before the lamp update, so the lamp is on, and test speeds apply, for
        // the whole call.
        gBusyTesting = -1;
        PRB_UpdateTestingLight();
        const bool ok = contract(fn);
        // The flag is cleared whatever the result, so a failed home or park does not leave the
        // lamp on.
        gBusyTesting = 0;
        PRB_UpdateTestingLight();
        return ok;
    }

    bool barcodeCall(std::int32_t (*MotionFunctions::*fn)(char**), std::string& text)
    {
        const MotionFunctions* lib = motionLibrary();
        if (lib == nullptr)
            return false;
        char* answer = nullptr;
        const std::int32_t result = (lib->*fn)(&answer);
        // The text is copied before the answer is freed; a null answer gives an empty text.
        text = answer != nullptr ? std::string(answer) : std::string();
        std::free(answer);
        // A reader that did not answer latches an error; it is collected here without a report
        // so that the next prober call does not fail on it.
        if (result == 0) {
            ProberError discarded {};
            lib->ProberGetLastError(&discarded);
        }
        return result != 0;
    }

} // namespace

double PRB_MilsToMm(double mils)
{
    return mils * kMillimetresPerThou;
}
double PRB_MmToMils(double mm)
{
    return mm / kMillimetresPerThou;
}

// The text's pointer is valid only for the duration of the call.
bool PRB_LoadOperatingSystem(std::int32_t a, const std::string& text, std::int32_t b)
{
    return contract(&MotionFunctions::ProberLoadOperatingSystem, a, text.c_str(), b);
}

bool PRB_Configure()
{
    return contract(&MotionFunctions::ProberConfigure);
}
bool PRB_Home()
{
    return whileBusyTesting(&MotionFunctions::ProberHome);
}
bool PRB_ParkXY()
{
    return whileBusyTesting(&MotionFunctions::ProberParkXY);
}
bool PRB_FastHome()
{
    return whileBusyTesting(&MotionFunctions::ProberFastHome);
}
bool PRB_ParkZ()
{
    return contract(&MotionFunctions::ProberParkZ);
}
bool PRB_RFParkZ()
{
    return contract(&MotionFunctions::ProberRFParkZ);
}

bool PRB_MoveXY(double x, double y)
{
    double cx = x;
    double cy = y;
    // With the probe offset on, the point checked against the table is shifted back by the
    // calibration. For example, x = PRB_MilsToMm(2000) with gCfgCalibrationX = 500 gives cx =
    // PRB_MilsToMm(1500), up to rounding.
    if (gProbeOffsetEnabled != 0) {
        cx = x - PRB_MilsToMm(gCfgCalibrationX);
        cy = y - PRB_MilsToMm(gCfgCalibrationY);
    }
    // The table limits are exclusive: a point on a limit is refused.
    if (PRB_MilsToMm(gCfgTableMinX) >= cx || cx >= PRB_MilsToMm(gCfgTableMaxX)
        || PRB_MilsToMm(gCfgTableMinY) >= cy || cy >= PRB_MilsToMm(gCfgTableMaxY)) {
        // The refusal happens before any library call, so no library error is latched for it.
        showMessage(kTableAreaMessage, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    // The library gets the unshifted x and y, which it treats like any other target.
    return PRB_MoveXYUnchecked(x, y);
}

bool PRB_MoveXYUnchecked(double x, double y)
{
    return contract(&MotionFunctions::ProberMoveXYDouble, x, y, std::int32_t(gSlowMotionMode));
}

bool PRB_MoveZ(std::int32_t z, std::int32_t gateTouch)
{
    return contract(&MotionFunctions::ProberMoveZ, z, gateTouch, std::int32_t(gSlowMotionTest));
}

bool PRB_ProbeDown(std::int32_t down, std::int32_t b)
{
    return contract(&MotionFunctions::ProberProbeDown, down, b);
}

bool PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return contract(&MotionFunctions::ProberTouchZ, a, b, c);
}

bool PRB_RFTouchZ(std::int32_t lift)
{
    return contract(&MotionFunctions::ProberRFTouchZ, lift);
}

bool PRB_SetRelayMatrix(std::int32_t a, std::int32_t b)
{
    return contract(&MotionFunctions::ProberSetRelayMatrix, a, b);
}

bool PRB_SetJoystickMode(std::int32_t on)
{
    // The flag and the lamp follow the requested mode before the library call, whether or not that
    // call succeeds: -1 for on, 0 for off.
    gBusyJoystick = on != 0 ? -1 : 0;
    PRB_UpdateTestingLight();
    return contract(&MotionFunctions::ProberSetJoystickMode, on);
}

bool PRB_ServiceJoystick(ProberJoystickStatus& status)
{
    return contract(&MotionFunctions::ProberServiceJoystick, &status);
}

bool PRB_ReadJoystick(ProberJoystickReading& reading)
{
    return contract(&MotionFunctions::ProberReadJoystick, &reading);
}

bool PRB_FiducialOffsetsEnabled()
{
    const MotionFunctions* lib = motionLibrary();
    if (lib == nullptr)
        return false;
    if (lib->ProberFiducialOffsetsEnabled() != 0)
        return true;
    // Off is no failure: the report shows something only when an error is pending.
    PRB_ReportLastError();
    return false;
}

bool PRB_ClearFiducialOffsets()
{
    return alwaysTrue(&MotionFunctions::ProberClearFiducialOffsets);
}

bool PRB_EnableFiducialOffsets(std::int32_t flag)
{
    return alwaysTrue(&MotionFunctions::ProberEnableFiducialOffsets, flag);
}

bool PRB_SetFiducialOffsets(const ProberFiducialSet& set)
{
    return alwaysTrue(&MotionFunctions::ProberSetFiducialOffsets, &set);
}

bool PRB_SetProbeOffset(const ProberOffset& offset)
{
    return alwaysTrue(&MotionFunctions::ProberSetProbeOffset, &offset);
}

bool PRB_SetAdjustmentOffset(const ProberOffset& offset)
{
    return alwaysTrue(&MotionFunctions::ProberSetAdjustmentOffset, &offset);
}

bool PRB_EnableProbeOffset(std::int32_t flag)
{
    // The mirror is stored first, so PRB_MoveXY checks the table the same way even when the
    // library is missing.
    gProbeOffsetEnabled = flag;
    return alwaysTrue(&MotionFunctions::ProberEnableProbeOffset, flag);
}

bool PRB_GetPosition(ProberPosition& position)
{
    return alwaysTrue(&MotionFunctions::ProberGetPosition, &position);
}

std::int32_t PRB_GetOffset(std::int32_t which)
{
    return passThrough<std::int32_t>(0, &MotionFunctions::ProberGetOffset, which);
}

double PRB_GetSkew(std::int32_t radians)
{
    return passThrough<double>(0.0, &MotionFunctions::ProberGetSkew, radians);
}

double PRB_GetStretch()
{
    // Without a library the values are neutral: 0 for skew, offsets, inputs and limits, and 1.0
    // for stretch. With inputs at 0, PRB_CheckSafetyCircuit sees the circuit as on.
    return passThrough<double>(1.0, &MotionFunctions::ProberGetStretch);
}

std::int32_t PRB_GetInputs()
{
    return passThrough<std::int32_t>(0, &MotionFunctions::ProberGetInputs);
}
std::int32_t PRB_GetLimits()
{
    return passThrough<std::int32_t>(0, &MotionFunctions::ProberGetLimits);
}

bool PRB_ResetSafetyCircuit()
{
    const MotionFunctions* lib = motionLibrary();
    if (lib == nullptr)
        return false;
    if (lib->ProberResetSafetyCircuit() != 0)
        return true;
    // The latched error is collected without a report, and PRB_CheckSafetyCircuit shows its own
    // message instead.
    ProberError discarded {};
    lib->ProberGetLastError(&discarded);
    return false;
}

bool PRB_Camera(std::int32_t n)
{
    return alwaysTrue(&MotionFunctions::ProberCamera, n);
}

bool PRB_ReadTrafficLightState()
{
    // The state is read into the global gTrafficLight.
    return alwaysTrue(&MotionFunctions::ProberReadTrafficLightState, &gTrafficLight);
}

std::int32_t PRB_SetMessagePump(std::int32_t mode)
{
    return passThrough<std::int32_t>(0, &MotionFunctions::SetMessagePump, mode);
}

std::int32_t PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on)
{
    // The result is reduced to 1 or 0; it is 0 without a library.
    return passThrough<std::int32_t>(0, &MotionFunctions::ProberSwitchLedRingOnOff, which, on) != 0
        ? 1
        : 0;
}

bool PRB_SetLaserPointer(std::int32_t on)
{
    // Callers rely on the state read back (PRB_GetLaserPointerState), never on this result.
    alwaysTrue(&MotionFunctions::ProberSetLaserPointer, on);
    return false;
}

bool PRB_GetLaserPointerState()
{
    return passThrough<std::int32_t>(0, &MotionFunctions::ProberGetLaserPointerState) != 0;
}

bool PRB_ReadBarcode(std::string& text)
{
    return barcodeCall(&MotionFunctions::ProberReadBarcode, text);
}

bool PRB_TuneBarcode(std::string& text)
{
    return barcodeCall(&MotionFunctions::ProberTuneBarcode, text);
}

bool PRB_FocusTuneBarcode(std::string& text)
{
    return barcodeCall(&MotionFunctions::ProberFocusTuneBarcode, text);
}

bool PRB_IsHoodClosed()
{
    // Answers false on every call, and no input is read.
    return false;
}

bool PRB_IsBitSet(std::int32_t value, std::int32_t bit)
{
    // Bit n tests the value 2^n; for example, bit 11 tests 2048, which equals
    // kSafetyCircuitOffBit.
    return (value & toInt32(std::pow(2.0, bit))) > 0;
}

void PRB_EncodeFlags4(
    std::int16_t& result, std::int16_t f1, std::int16_t f2, std::int16_t f3, std::int16_t f4)
{
    // Only a flag equal to 1 counts, with weights 8, 4, 2 and 1. For example, flags (1,0,1,1) give
    // 11.
    result = static_cast<std::int16_t>(
        (f1 == 1 ? 8 : 0) + (f2 == 1 ? 4 : 0) + (f3 == 1 ? 2 : 0) + (f4 == 1 ? 1 : 0));
}

void PRB_DecodeFlags4(
    std::int16_t value, std::int16_t& o1, std::int16_t& o2, std::int16_t& o3, std::int16_t& o4)
{
    // Outputs are only ever set to 1, so callers start them at 0. For 11: 11/8 = 1 sets o1 and
    // leaves 3; 3/4 = 0; 3/2 = 1 sets o3 and leaves 1; then o4 is set. This matches the range 0 to
    // 15 that PRB_EncodeFlags4 produces.
    if (value / 8 == 1) {
        o1 = 1;
        value -= 8;
    }
    if (value / 4 == 1) {
        o2 = 1;
        value -= 4;
    }
    if (value / 2 == 1) {
        o3 = 1;
        value -= 2;
    }
    if (value == 1)
        o4 = 1;
}

void PRB_UpdateTestingLight()
{
    const MotionFunctions* lib = motionLibrary();
    if (lib == nullptr)
        return;
    // The library takes the lamp's state as its choice of the test speed set as well, so every
    // move made while one of these is on runs at the test speeds.
    const bool on = gBusyJoystick != 0 || gBusyTesting != 0 || gBusyAligning != 0
        || gBusyVisualCompare != 0 || gBusyInspection != 0 || gProberTrackCursor != 0
        || gExternalInstrumentsMode != 0;
    lib->ProberShowTesting(on ? 1 : 0);
}

void PRB_SetErrorLight(bool on)
{
    // Without status lights mounted, the error light is never driven.
    if (gCfgStatusLightsMounted == 0)
        return;
    if (const MotionFunctions* lib = motionLibrary())
        lib->ProberSetErrorLight(on ? 1 : 0);
}

namespace
{

    // The code of the library error read last, until it is taken.
    std::int32_t gLastErrorCode = 0;

    // The name of a library error code; null for none.
    const char* proberErrorName(std::int32_t code)
    {
        // The index is the library error code, and index 0 (no error) has no name.
        static const std::array<const char*, 23> names = {
            nullptr,
            "SET_DEVICE_ERROR",
            "OS_LOAD_ERROR",
            "OS_NOT_LOADED_ERROR",
            "TIMEOUT_ERROR",
            "INVALID_PARAMETER_ERROR",
            "FINE_HOME_ERROR",
            "PROBE_ERROR",
            "LIMIT_ERROR",
            "LID_OR_STOP_ERROR",
            "ZTOUCH_ERROR",
            "ZTOUCH_PROBE_ERROR",
            "SERVICE_JOYSTICK_ERROR",
            "RESET_SAFETY_ERROR",
            "MOVEAXIS_TIMEOUT_ERROR",
            "XYMOVE_ERROR",
            "HOMEZ_TIMEOUT_ERROR",
            "HOMEXY_TIMEOUT_ERROR",
            "PORT_TIMEOUT_ERROR",
            "NVRAM_TIMEOUT_ERROR",
            "TOUCHZ_TIMEOUT_ERROR",
            "HOMES_TIMEOUT_ERROR",
            "FAILED_PROBE_CAL_ERROR",
        };
        // Codes outside the table give null, like code 0.
        if (code < 0 || code >= static_cast<std::int32_t>(names.size()))
            return nullptr;
        return names[code];
    }

} // namespace

std::optional<ProberErrorMessage> proberErrorMessage(std::int32_t code)
{
    const char* known = proberErrorName(code);
    // A failed XY move is not shown.
    if (known == nullptr || code == PROBER_XYMOVE_ERROR)
        return std::nullopt;
    const std::string name = known;
    // Lid-or-stop and reset-safety errors add connection hints and use the exclamation icon; every
    // other named code shows only "Prober Error NAME" with no icon.
    if (code == PROBER_LID_OR_STOP_ERROR || code == PROBER_RESET_SAFETY_ERROR)
        return ProberErrorMessage {
            "Is the Prober Connected ?\rIs the Prober Powered Up ?\r[Prober Error " + name + "]",
            true
        };
    return ProberErrorMessage { "Prober Error " + name, false };
}

void PRB_ReportLastError()
{
    const MotionFunctions* lib = motionLibrary();
    if (lib == nullptr)
        return;
    ProberError error {};
    lib->ProberGetLastError(&error);
    const std::int32_t code = error.Code;
    // Code 0 means nothing is pending: no code is kept and no message is shown.
    if (code != 0) {
        gLastErrorCode = code;
        // The error light is lit before the message and switched off after showMessage returns;
        // the switch-off runs even when there was no error.
        PRB_SetErrorLight(true);
    }
    if (const auto message = proberErrorMessage(code))
        showMessage(message->text, MsgButtons::OK,
            message->exclamation ? MsgIcon::Exclamation : MsgIcon::None);
    PRB_SetErrorLight(false);
    // ProberConfigure is called on the library directly, not through PRB_Configure, so a failure
    // of it is not reported again from here.
    if (error.RehomeFlag == 1)
        lib->ProberConfigure();
}

std::string PRB_TakeLastErrorText()
{
    // Reading also clears the code, so each error gives its text once. A second call returns
    // empty, and a code without a name is given as its number.
    const std::int32_t code = std::exchange(gLastErrorCode, 0);
    if (code == 0)
        return {};
    const char* name = proberErrorName(code);
    return "Prober Error " + (name ? std::string(name) : std::to_string(code));
}

bool PRB_CheckSafetyCircuit()
{
    // With the off bit clear, the circuit is on: no reset is tried, and the alignment is left as
    // it was.
    if ((PRB_GetInputs() & kSafetyCircuitOffBit) == 0)
        return true;
    const bool reset = PRB_ResetSafetyCircuit();
    if (!reset)
        showMessage(kSafetyResetMessage, MsgButtons::OK, MsgIcon::Critical);
    // The circuit was off: the board may have moved and must be aligned again.
    gBoardNotAligned = -1;
    keepAlignmentChanges(AlignmentChange::NotAlignedFlag);
    return reset;
}

void PRB_FollowCursor(double cursorX, double cursorY)
{
    if (!PRB_CheckSafetyCircuit())
        return;
    // Z is parked before the XY move, and its result does not stop the move. The cursor position
    // in thou then goes through PRB_MoveXY's table check.
    PRB_ParkZ();
    PRB_MoveXY(PRB_MilsToMm(cursorX), PRB_MilsToMm(cursorY));
}

} // namespace ktv
