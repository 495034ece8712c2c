// Exports: configuration, inputs and limit switches, lamps and lights, the serial-port switch, the
// barcode reader on the PLC's serial line, and the calls of the older interface.
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_wait.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/operator_messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace ktv::motion;
namespace var = ktv::ads::var;

namespace
{

constexpr const char* kCaption = "KinetraxDLL";
constexpr size_t kBarcodeTextSize = 80;

bool readInput(std::string_view name, uint8_t& value)
{
    return library().link.ReadBool(name, &value, 0);
}

uint8_t readInputOr0(std::string_view name)
{
    uint8_t value = 0;
    library().link.ReadBool(name, &value, 0);
    return value;
}

bool writeFlag(std::string_view name, int32_t on)
{
    return library().link.WriteBool(name, on != 0 ? 1 : 0);
}

// The operate and error lamps share the test-speed selector: the last value given to either.
int32_t switchLampWithTestSpeed(std::string_view lamp, int32_t on)
{
    library().testSpeedSelector = on;
    return writeFlag(lamp, on) ? 1 : 0;
}

// The serial-port switch: COMAP on when the low byte of `value` is above 15, COM1 to COM4 from
// bits 3 to 0. Latched; the first failed write leaves TIMEOUT_ERROR.
void switchSerialPorts(int32_t value)
{
    if (errorLatched())
        return;
    setErrorCode(PROBER_TIMEOUT_ERROR);
    const struct {
        std::string_view name;
        bool on;
    } writes[] = {
        { var::kComAP, uint8_t(value) > 15 },
        { var::kCom1, (value & 0x8) != 0 },
        { var::kCom2, (value & 0x4) != 0 },
        { var::kCom3, (value & 0x2) != 0 },
        { var::kCom4, (value & 0x1) != 0 },
    };
    for (const auto& w : writes)
        if (!writeFlag(w.name, w.on))
            return;
    setErrorCode(0);
}

// Text for an attached debugger (shown nowhere otherwise).
void debuggerOutput(const char* text)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            if (std::atoi(line.c_str() + 10) != 0)
                std::fputs(text, stderr);
            return;
        }
    }
}

// A copy of the zero-terminated text in `buffer` (at most its size) that the caller frees with
// free().
char* newAnswerString(const char* buffer, size_t size)
{
    const size_t length = strnlen(buffer, size);
    char* text = static_cast<char*>(std::malloc(length + 1));
    if (text) {
        std::memcpy(text, buffer, length);
        text[length] = '\0';
    }
    return text;
}

// Sends `command` to the barcode reader and waits, through the wait step and for at most the
// library's barcode wait, for the PLC to report an answer. A reader that does not answer in time,
// or a link that fails while waiting, latches TIMEOUT_ERROR and gives an empty answer. The PLC's
// answer flag is cleared before each request and after giving up, and the answer text is read only
// once the flag is set again, so an answer that comes too late is never taken for the answer to a
// later request. The answer text belongs to the PLC, which may keep it read-only: it is never
// written here.
int32_t barcodeExchange(const char* command, char** answerOut)
{
    LibraryState& lib = library();
    char commandText[kBarcodeTextSize] = {};
    char answer[kBarcodeTextSize] = {};
    std::strncpy(commandText, command, kBarcodeTextSize - 1);
    auto clearReceived = [&lib] { return lib.link.WriteBool(var::kBarcodeReceived, 0); };
    int32_t result = 0;
    if (clearReceived() && lib.link.WriteValue(var::kBarcodeCommand, commandText, kBarcodeTextSize)
        && lib.link.WriteBool(var::kBarcodeSend, 1)) {
        const bool received = waitUntil(Deadline(lib.barcodeWait), Yield::WaitStep, [&lib] {
            uint8_t flag = 0;
            if (!lib.link.ReadBool(var::kBarcodeReceived, &flag, 0))
                return Poll::LinkFailed;
            return flag != 0 ? Poll::Done : Poll::Waiting;
        }) == WaitResult::Finished;
        if (received) {
            if (!lib.link.ReadValue(var::kBarcodeAnswer, answer, kBarcodeTextSize))
                std::memset(answer, 0, sizeof answer);
            clearReceived();
            result = 1;
        } else {
            setErrorCode(PROBER_TIMEOUT_ERROR);
            clearReceived();
        }
    }
    if (answerOut)
        *answerOut = newAnswerString(answer, kBarcodeTextSize);
    return result;
}

int32_t legacyCall(const char* text)
{
    return int32_t(ktv::showMessage(text, ktv::MsgButtons::OK, ktv::MsgIcon::Critical, kCaption));
}

} // namespace

extern "C" {

int32_t ProberConfigure(void)
{
    return guarded(
        [] {
            LibraryState& lib = library();
            lib.error.Code = 0;
            lib.joystickMode = false;
            const uint8_t safety = readInputOr0(var::kSafetyCircuit);
            lib.speedsChanged = false;
            if (safety == 0)
                setErrorCode(PROBER_RESET_SAFETY_ERROR);
            switchSerialPorts(15);
            writeFlag(var::kRingLightVertical, 1);
            writeFlag(var::kRingLightOblique, 1);
            return lib.error.Code == 0 ? 1 : 0;
        },
        0);
}

int32_t ProberGetInputs(void)
{
    return guarded(
        [] {
            const LibraryState& lib = library();
            auto multipleOf400 = [](double v) { return std::fmod(std::trunc(v), 400.0) == 0; };
            int32_t flags = 0;
            if (multipleOf400(lib.cachedY))
                flags |= 0x1;
            if (multipleOf400(lib.cachedX))
                flags |= 0x2;
            const struct {
                std::string_view name;
                int32_t bitWhenOff;
            } inputs[] = {
                { var::kSafetyCircuit, 0x800 },
                { var::kKeySwitch, 0x400 },
                { var::kNeedleUpSensor, 0x8 },
                { var::kNeedleContact, 0x1000 },
            };
            int32_t inputBits = 0;
            for (const auto& in : inputs) {
                uint8_t value = 0;
                if (!readInput(in.name, value))
                    return flags;
                if (value == 0)
                    inputBits |= in.bitWhenOff;
            }
            return flags | inputBits;
        },
        0);
}

int32_t ProberGetLimits(void)
{
    return guarded(
        [] {
            const struct {
                std::string_view name;
                int32_t bitWhenOff;
                int32_t bitWhenOn;
            } switches[] = {
                { var::kLimitXLeft, 0x8, 0 },
                { var::kLimitXRight, 0x4, 0x200 },
                { var::kLimitYFront, 0x1, 0x100 },
                { var::kLimitYBack, 0x2, 0 },
                { var::kLimitZTop, 0x20, 0x400 },
                { var::kLimitZBottom, 0x10, 0 },
            };
            int32_t flags = 0;
            for (const auto& sw : switches) {
                uint8_t value = 0;
                if (!readInput(sw.name, value))
                    return 0;
                flags |= value == 0 ? sw.bitWhenOff : sw.bitWhenOn;
            }
            return flags;
        },
        0);
}

int32_t ProberResetSafetyCircuit(void)
{
    return guarded(
        [] {
            if (errorLatched())
                return 0;
            if (readInputOr0(var::kSafetyCircuit) == 0)
                setErrorCode(PROBER_RESET_SAFETY_ERROR);
            return errorLatched() ? 0 : 1;
        },
        0);
}

int32_t ProberIsSaftyCircuitActive(void)
{
    return guarded([] { return int32_t(readInputOr0(var::kSafetyCircuit)); }, 0);
}

int32_t ProberShowTesting(int32_t on)
{
    return guarded([on] { return switchLampWithTestSpeed(var::kOperateLamp, on); }, 0);
}

int32_t ProberSetErrorLight(int32_t on)
{
    return guarded([on] { return switchLampWithTestSpeed(var::kErrorLamp, on); }, 0);
}

int32_t ProberReadTrafficLightState(ProberTrafficLight* light)
{
    return guarded(
        [light] {
            LibraryState& lib = library();
            ProberTrafficLight t {};
            t.Green = readInputOr0(var::kGreenLed);
            t.Orange = readInputOr0(var::kOperateLamp);
            t.Red = readInputOr0(var::kRedLed);
            if (t.Green)
                debuggerOutput("Green\n");
            if (t.Orange)
                debuggerOutput("Orange\n");
            if (t.Red)
                debuggerOutput("Red\n");
            lib.lastTrafficLight = t;
            if (light)
                *light = t;
            return 1;
        },
        1);
}

int32_t ProberSetLaserPointer(int32_t on)
{
    return guarded([on] { return writeFlag(var::kLaserPointer, on) ? 1 : 0; }, 0);
}

int32_t ProberGetLaserPointerState(void)
{
    return guarded([] { return int32_t(readInputOr0(var::kLaserPointer)); }, 0);
}

int32_t ProberSwitchLedRingOnOff(int32_t which, int32_t on)
{
    return guarded(
        [which, on] {
            switch (which) {
            case 1:
                return writeFlag(var::kRingLightOblique, on) ? 1 : 0;
            case 2:
                return writeFlag(var::kRingLightVertical, on) ? 1 : 0;
            case 3:
                writeFlag(var::kRingLightVertical, on);
                return writeFlag(var::kRingLightOblique, on) ? 1 : 0;
            default:
                return 0;
            }
        },
        0);
}

int32_t ProberSetRelayMatrix(int32_t, int32_t value)
{
    return guarded(
        [value] {
            if (errorLatched())
                return 0;
            switchSerialPorts(value);
            return errorLatched() ? 0 : 1;
        },
        0);
}

int32_t ProberReadBarcode(char** text)
{
    return guarded([text] { return barcodeExchange("LON", text); }, 0);
}

int32_t ProberTuneBarcode(char** text)
{
    return guarded([text] { return barcodeExchange("TUNE", text); }, 0);
}

int32_t ProberFocusTuneBarcode(char** text)
{
    return guarded([text] { return barcodeExchange("FTUNE", text); }, 0);
}

void ProberCamera(int32_t) { }

int32_t ProberIsProberPresent(void)
{
    return 1;
}

int32_t ProberSendBlock(int32_t)
{
    return guarded(
        [] {
            legacyCall("Call in ProberSendBlock()!");
            return 0;
        },
        0);
}

int32_t ProberReceiveBlock(int32_t)
{
    return guarded(
        [] {
            legacyCall("Call in ProberReceiveBlock()!");
            return 0;
        },
        0);
}

int32_t ProberSetPortBits(int32_t, int32_t)
{
    return guarded([] { return legacyCall("Call in ProberSetPortBits()!"); }, 0);
}

int32_t ProberSetPortBit(int32_t, int32_t, int32_t)
{
    return guarded([] { return legacyCall("Call in ProberSetPortBit()!"); }, 0);
}

} // extern "C"
