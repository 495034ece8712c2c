/*
 * Keeps the library's one LibraryState, built lazily by library() and replaced by reloadLibrary(),
 * together with the host hooks. The message pump and message box are plain function pointers and
 * the pause handler is a std::function; each stays null or empty until it is set. Operator
 * messages go to the host box once installHostMessages has run, and to the log while no box is
 * set.
 */
#include "motion/library_state.h"

#include "motion/logging.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"

#include <memory>
#include <thread>

namespace ktv::motion
{

namespace
{

    std::unique_ptr<LibraryState>& instance()
    {
        static std::unique_ptr<LibraryState> state;
        return state;
    }

    KinetraxMessagePumpFn gPump = nullptr;
    KinetraxMessageBoxFn gBox = nullptr;

    std::function<void(std::chrono::milliseconds)>& pauseHandler()
    {
        static std::function<void(std::chrono::milliseconds)> handler;
        return handler;
    }

    class HostMessages : public OperatorMessages
    {
    public:
        MsgResult show(const OperatorMessage& m) override
        {
            // Without a host box the message only reaches the log, and the caller gets the
            // message's default answer.
            if (!gBox) {
                logWarning("message (" + m.caption + "): " + m.text);
                return defaultAnswer(m);
            }
            const int32_t style = int32_t(m.buttons) | int32_t(m.icon);
            const int32_t answer = gBox(m.text.c_str(), m.caption.c_str(), style);
            // Only answers 1 to 7 become a MsgResult; anything else from the host box, such as 0,
            // counts as the default answer.
            return answer >= 1 && answer <= 7 ? MsgResult(answer) : defaultAnswer(m);
        }
    };

    constexpr ProberAxisSpeed builtInAxisSpeed(
        uint8_t axis, int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return ProberAxisSpeed { axis, { 0, 0, 0 }, { a, b, c, d } };
    }

} // namespace

void LibraryState::startUp()
{
    error = ProberError {};
    joystickMode = false;
    mapping = ProberMapping { 0, 0, 0, 0, 0, 1.0 };
    fiducialZOffset = 0;
    mappingOn = 0;
    probeOffsetOn = 0;
    xyLockValue = 0;
    axisSpeeds = { builtInAxisSpeed(0, 300, 20, 50, 20), builtInAxisSpeed(1, 300, 20, 50, 20),
        builtInAxisSpeed(2, 200, 25, 0, 0), builtInAxisSpeed(3, 300, 20, 50, 20) };
    // May show an operator message when the file exists but cannot be read; a missing file is
    // written with the defaults.
    speeds = loadMotorSpeedSettings(paths::stationFolder() / kMotorSpeedFileName);
    speedsChanged = false;
}

LibraryState& library()
{
    auto& state = instance();
    if (!state) {
        // The pointer is set before startUp runs, so a call to library() made during start-up
        // returns this state instead of building another.
        state = std::make_unique<LibraryState>();
        state->startUp();
    }
    return *state;
}

void reloadLibrary()
{
    instance().reset();
    library();
}

int32_t refuseUnavailable()
{
    // An error already latched is kept; only an empty latch gets the timeout code.
    if (!errorLatched())
        setErrorCode(PROBER_TIMEOUT_ERROR);
    return 0;
}

void waitStep()
{
    if (gPump)
        gPump(library().messagePumpMode);
    // Goes through pauseFor so that a pause handler also governs the wait step.
    pauseFor(std::chrono::milliseconds(1));
}

void pauseFor(std::chrono::milliseconds duration)
{
    if (pauseHandler())
        pauseHandler()(duration);
    else
        std::this_thread::sleep_for(duration);
}

void setPauseHandler(std::function<void(std::chrono::milliseconds)> handler)
{
    pauseHandler() = std::move(handler);
}

void setHostMessagePump(KinetraxMessagePumpFn pump)
{
    gPump = pump;
}

void setHostMessageBox(KinetraxMessageBoxFn box)
{
    gBox = box;
}

void installHostMessages()
{
    // Static so the pointer handed over stays valid for the life of the process.
    static HostMessages messages;
    setOperatorMessages(&messages);
}

} // namespace ktv::motion
