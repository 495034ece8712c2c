#include "platform/command_guard.h"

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

    struct RunLevel {
        ExclusiveRunKind kind;
        int depth;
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

EventDelivery::EventDelivery()
{
    ++gDeliveryDepth;
}

EventDelivery::~EventDelivery()
{
    --gDeliveryDepth;
}

ExclusiveRun::ExclusiveRun(ExclusiveRunKind kind)
{
    runLevels().push_back({ kind, gDeliveryDepth });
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
    levels.push_back({ levels.back().kind, gDeliveryDepth });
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
    return !levels.empty() && gDeliveryDepth > levels.back().depth;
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
