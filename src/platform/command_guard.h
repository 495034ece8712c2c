// The one handler every command runs under, whether the command registry, a timer or a dialog
// button starts it: an error the command raises never ends the program. It is shown to the operator
// as the program's error message, and every piece of state enrolled here (the board model among
// them) goes back to what it was before the command.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace ktv
{

// What a snapshot of enrolled state keeps: restore() puts the state back after a failed command;
// the snapshot is dropped when the command ends either way.
class HeldState
{
public:
    virtual ~HeldState() = default;
    virtual void restore() = 0;
};
using StateSnapshot = std::function<std::unique_ptr<HeldState>()>;

// Enrols state to be kept around every command; returns the id to withdraw it with.
int enrolCommandState(StateSnapshot snapshot);
void withdrawCommandState(int id);

// How a guarded run inside another one treats an error. It is always reported where it happens and
// never passes on (it could be crossing the event loop of a dialog or a wait). A command the
// registry runs from within another command also fails that one: when the outer command ends, its
// state is put back as a whole. A timer tick or button only reports. A contained step reports its
// error and ends there: the outer command goes on and keeps what it has done (a test run keeps
// its results whatever one of its steps met).
enum class NestedError { FailsOuter, Report, Contained };

// For a command whose changes are final as they come (a test run keeps every result it measured,
// whatever stops it): the state kept for the running command is dropped, so nothing of it is put
// back and no copy of a table is taken for it from here on.
void keepCommandChanges();

// While the motion library waits inside a call it runs the program's message pump, so the
// program's handlers run in the middle of that call; one that moved or switched something through
// the library again would re-enter it. Whatever runs then runs inside a MotionWait, and the
// command handler runs only stop requests and handlers that only show state: every other command,
// button, timer or key handler started meanwhile does nothing.
class MotionWait
{
public:
    MotionWait();
    ~MotionWait();
    MotionWait(const MotionWait&) = delete;
    MotionWait& operator=(const MotionWait&) = delete;
};
bool motionWaitActive();

// The depth of event deliveries the program is in: the application counts every event it hands
// to a receiver (StationApplication, station_application.h). A handler that runs inside a
// message loop some operation lets run lies deeper than the operation itself.
int eventDeliveryDepth();

// Where a delivery goes, as the application tells it while an operation owns the station: to a
// window the operation opened for the operator (its dialogs, its questions), to another window
// (the main window, its views, the touch panel), or to no window at all (the bus, a free timer,
// a queued call), which belongs to whatever delivery it runs within.
enum class DeliveryTarget { NoWindow, RunWindow, OtherWindow };
class EventDelivery
{
public:
    explicit EventDelivery(DeliveryTarget target = DeliveryTarget::NoWindow);
    ~EventDelivery();
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;
};

// Every operation that owns the station gets a serial of its own, never given to another: the
// application marks the windows the operation shows with it (station_application.h), so a window
// is an operation's own exactly while that operation is the innermost one running. A part of an
// operation handled from its message loop (ExclusiveRun::OwnPart) shares its serial.

// The innermost running operation's serial; 0 while none runs.
std::uint64_t exclusiveRunSerial();
// Whether the operation with that serial still runs (at any level).
bool exclusiveRunAlive(std::uint64_t serial);
// Called with each operation's serial as it starts, before any of its code runs: the application
// marks the windows open at that moment as the operator's, outside the operation for its whole
// length. One watcher; null removes it.
using ExclusiveRunStartWatch = void (*)(std::uint64_t serial);
void watchExclusiveRunStarts(ExclusiveRunStartWatch watch);

// A long operation that lets window messages run as it goes, and that owns the job and the
// machine until it returns: an automatic alignment, a CAD read, a client's call that acts on the
// station. While one lives, a command started from those messages (menu, toolbar, key, pop-up
// menu, touch-panel button) runs nothing and says nothing, as during a wait of the motion
// library; stop requests and the main window's close still reach the program, which decides
// about them itself. What the operation runs from its own code (its steps, at the delivery depth
// where it started) runs as usual, and so does what the windows it opened for the operator run.
enum class ExclusiveRunKind { Alignment, CadRead, AutomationCall };
class ExclusiveRun
{
public:
    explicit ExclusiveRun(ExclusiveRunKind kind);
    ~ExclusiveRun();
    ExclusiveRun(const ExclusiveRun&) = delete;
    ExclusiveRun& operator=(const ExclusiveRun&) = delete;

    // A part of the running operation handled from its message loop (a button of its own form,
    // the main window's close it lets through, a client's mode switch served meanwhile): what
    // this part runs from its own code runs as a step of the operation. Nothing when no
    // operation runs.
    class OwnPart
    {
    public:
        OwnPart();
        ~OwnPart();
        OwnPart(const OwnPart&) = delete;
        OwnPart& operator=(const OwnPart&) = delete;

    private:
        bool pushed_ = false;
    };
};
// Whether an operation of that kind runs (at any level).
bool exclusiveRunActive(ExclusiveRunKind kind);
// Whether the handler running now was started from the message loop of a running operation
// rather than by the operation's own code or one of the windows it opened.
bool startedDuringExclusiveRun();

// Whether a guarded run is a stop request (the test run's stop, the touch panel's Stop, the stop
// of a window running a sequence of moves) or only reads and shows the station's state (the
// traffic light's tick): both run also while the motion library waits.
enum class RunKind { Ordinary, StopRequest, ShowsState };

// Runs `proc` under the handler; false when it raised an error (reported, state put back) or when
// it was held back because the motion library waits (nothing run).
bool runGuarded(const std::function<void()>& proc, NestedError nested = NestedError::Report,
    RunKind kind = RunKind::Ordinary);
// A stop request under the handler.
inline bool runStopRequest(const std::function<void()>& proc)
{
    return runGuarded(proc, NestedError::Report, RunKind::StopRequest);
}

// While one lives, the error that ends the guarded run started at its level (and an error of a
// command run inside that one, which fails it) is kept here instead of being shown to the
// operator: the automation class hands it to its client. State is put back as usual. Errors of
// contained steps and of timers are still shown. Captures nest; the innermost one takes the error.
class CommandErrorCapture
{
public:
    CommandErrorCapture();
    ~CommandErrorCapture();
    CommandErrorCapture(const CommandErrorCapture&) = delete;
    CommandErrorCapture& operator=(const CommandErrorCapture&) = delete;
    // The first error kept, or null.
    std::exception_ptr error() const { return error_; }
    // The guard's depth of commands where the capture was made.
    int depth() const { return depth_; }
    void keep(std::exception_ptr error)
    {
        if (!error_)
            error_ = std::move(error);
    }

private:
    std::exception_ptr error_;
    CommandErrorCapture* previous_ = nullptr;
    int depth_ = 0;
};

// The text of the program's error message for the error being handled.
std::string currentErrorText();

} // namespace ktv
