#include "platform/command_guard.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "platform/compat/operator_messages.h"

namespace ktv
{
namespace
{

    std::map<int, StateSnapshot>& enrolled()
    {
        static std::map<int, StateSnapshot> states;
        return states;
    }
    int gNextStateId = 1;
    int gDepth = 0;
    // A command run inside the outer one failed.
    bool gInnerFailed = false;
    // The state kept for the outer command while it runs.
    std::vector<std::unique_ptr<HeldState>>* gHeld = nullptr;

    CommandErrorCapture* gCapture = nullptr;
    int gMotionWaits = 0;
    int gDeliveryDepth = 0;
    // What each delivery under way goes to, outermost first.
    std::vector<DeliveryTarget>& deliveries()
    {
        static std::vector<DeliveryTarget> targets;
        return targets;
    }
    std::uint64_t gLastRunSerial = 0;
    ExclusiveRunStartWatch gRunStartWatch = nullptr;

    struct RunLevel {
        ExclusiveRunKind kind;
        int depth;
        // The operation's serial: the windows it shows carry it.
        std::uint64_t serial;
    };
    std::vector<RunLevel>& runLevels()
    {
        static std::vector<RunLevel> levels;
        return levels;
    }

    struct DepthScope {
        DepthScope() { ++gDepth; }
        ~DepthScope() { --gDepth; }
    };

    void report()
    {
        try {
            showMessage(currentErrorText(), MsgButtons::OK, MsgIcon::Critical);
        } catch (...) {
            // Nothing more can be told.
        }
    }

} // namespace

CommandErrorCapture::CommandErrorCapture()
    : previous_(gCapture)
    , depth_(gDepth)
{
    gCapture = this;
}

CommandErrorCapture::~CommandErrorCapture()
{
    gCapture = previous_;
}

MotionWait::MotionWait()
{
    ++gMotionWaits;
}

MotionWait::~MotionWait()
{
    --gMotionWaits;
}

bool motionWaitActive()
{
    return gMotionWaits > 0;
}

int eventDeliveryDepth()
{
    return gDeliveryDepth;
}

EventDelivery::EventDelivery(DeliveryTarget target)
{
    ++gDeliveryDepth;
    deliveries().push_back(target);
}

EventDelivery::~EventDelivery()
{
    deliveries().pop_back();
    --gDeliveryDepth;
}

std::uint64_t exclusiveRunSerial()
{
    const auto& levels = runLevels();
    return levels.empty() ? 0 : levels.back().serial;
}

bool exclusiveRunAlive(std::uint64_t serial)
{
    return std::ranges::any_of(
        runLevels(), [serial](const RunLevel& level) { return level.serial == serial; });
}

void watchExclusiveRunStarts(ExclusiveRunStartWatch watch)
{
    gRunStartWatch = watch;
}

ExclusiveRun::ExclusiveRun(ExclusiveRunKind kind)
{
    const std::uint64_t serial = ++gLastRunSerial;
    runLevels().push_back({ kind, gDeliveryDepth, serial });
    if (gRunStartWatch)
        gRunStartWatch(serial);
}

ExclusiveRun::~ExclusiveRun()
{
    runLevels().pop_back();
}

ExclusiveRun::OwnPart::OwnPart()
{
    auto& levels = runLevels();
    if (levels.empty())
        return;
    const RunLevel outer = levels.back();
    levels.push_back({ outer.kind, gDeliveryDepth, outer.serial });
    pushed_ = true;
}

ExclusiveRun::OwnPart::~OwnPart()
{
    if (pushed_)
        runLevels().pop_back();
}

bool exclusiveRunActive(ExclusiveRunKind kind)
{
    for (const RunLevel& level : runLevels())
        if (level.kind == kind)
            return true;
    return false;
}

bool startedDuringExclusiveRun()
{
    const auto& levels = runLevels();
    if (levels.empty())
        return false;
    // The innermost delivery below the operation's own level that went to a window tells whose
    // the handler is: a window the operation opened, or one it holds back. A delivery to no
    // window belongs to the one it runs within; with none, it came from the message loop.
    const int from = std::max(levels.back().depth, 0);
    const auto& targets = deliveries();
    for (int depth = std::min(gDeliveryDepth, int(targets.size())); depth > from; --depth) {
        switch (targets[std::size_t(depth - 1)]) {
        case DeliveryTarget::RunWindow:
            return false;
        case DeliveryTarget::OtherWindow:
            return true;
        case DeliveryTarget::NoWindow:
            break;
        }
    }
    return gDeliveryDepth > levels.back().depth;
}

int enrolCommandState(StateSnapshot snapshot)
{
    const int id = gNextStateId++;
    enrolled()[id] = std::move(snapshot);
    return id;
}

void withdrawCommandState(int id)
{
    enrolled().erase(id);
}

void keepCommandChanges()
{
    if (gHeld)
        gHeld->clear();
}

std::string currentErrorText()
{
    std::string what = "Unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    return "Run-time error\n\n" + what;
}

bool runGuarded(const std::function<void()>& proc, NestedError nested, RunKind kind)
{
    if (gMotionWaits > 0 && kind == RunKind::Ordinary)
        return false;
    // The error goes to a capture when this run is the one the capture stands around, or when it
    // fails a run the capture stands around.
    const int depth = gDepth;
    const auto reportOrCapture = [depth, nested] {
        CommandErrorCapture* capture = gCapture;
        if (capture
            && (depth == capture->depth()
                || (depth > capture->depth() && nested == NestedError::FailsOuter))) {
            capture->keep(std::current_exception());
            return;
        }
        report();
    };
    if (gDepth > 0) {
        const bool outerFailed = gInnerFailed;
        bool ok = true;
        try {
            const DepthScope scope;
            proc();
        } catch (...) {
            if (nested == NestedError::FailsOuter)
                gInnerFailed = true;
            reportOrCapture();
            ok = false;
        }
        // Whatever failed inside a contained step stays with the step.
        if (nested == NestedError::Contained)
            gInnerFailed = outerFailed;
        return ok;
    }

    const DepthScope scope;
    gInnerFailed = false;
    std::vector<std::unique_ptr<HeldState>> held;
    struct HeldScope {
        explicit HeldScope(std::vector<std::unique_ptr<HeldState>>* h) { gHeld = h; }
        ~HeldScope() { gHeld = nullptr; }
    } heldScope(&held);
    const auto putBack = [&] {
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            try {
                (*it)->restore();
            } catch (...) {
            }
        }
    };
    try {
        const auto states = enrolled();
        for (const auto& [id, snapshot] : states)
            if (auto state = snapshot())
                held.push_back(std::move(state));
        proc();
    } catch (...) {
        putBack();
        reportOrCapture();
        return false;
    }
    if (gInnerFailed) {
        // Reported where it happened; the command as a whole leaves nothing behind.
        putBack();
        return false;
    }
    return true;
}

} // namespace ktv
