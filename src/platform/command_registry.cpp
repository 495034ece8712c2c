/*
 * Keeps the program's table of commands, each key holding its procedure, the keys it needs and
 * whether it is a stop request or closes the main window, beside a table of flag setters and a set
 * of change listeners. Adding, replacing or removing a command and binding a flag call every
 * listener. run and runStep first decide whether the key may run now (availability, a wait of the
 * motion library, a running operation that owns the station, the gate) and then hand the procedure
 * to runGuarded. run lets an error fail an outer command, while runStep contains it and raises
 * stepDepth_ so that commands the step runs pass the gate.
 */
#include "platform/command_registry.h"

#include "platform/command_guard.h"

namespace ktv
{

// An empty key or empty procedure is ignored without a word. Adding a key again replaces its whole
// entry, so a key first added as a stop or window close loses that mark.
void CommandRegistry::add(std::string_view key, CommandProc proc, std::vector<std::string> needs)
{
    if (key.empty() || !proc)
        return;
    commands_[std::string(key)] = Entry { std::move(proc), std::move(needs) };
    changed();
}

void CommandRegistry::addStop(std::string_view key, CommandProc proc)
{
    if (key.empty() || !proc)
        return;
    commands_[std::string(key)] = Entry { std::move(proc), {}, true };
    changed();
}

bool CommandRegistry::isStop(std::string_view key) const
{
    const auto it = commands_.find(key);
    return it != commands_.end() && it->second.stop;
}

void CommandRegistry::addWindowClose(std::string_view key, CommandProc proc)
{
    if (key.empty() || !proc)
        return;
    Entry entry { std::move(proc), {} };
    entry.closesWindow = true;
    commands_[std::string(key)] = std::move(entry);
    changed();
}

bool CommandRegistry::closesWindow(std::string_view key) const
{
    const auto it = commands_.find(key);
    return it != commands_.end() && it->second.closesWindow;
}

void CommandRegistry::remove(std::string_view key)
{
    const auto it = commands_.find(key);
    if (it != commands_.end()) {
        commands_.erase(it);
        changed();
    }
}

bool CommandRegistry::contains(std::string_view key) const
{
    return commands_.find(key) != commands_.end();
}

bool CommandRegistry::available(std::string_view key, int depth) const
{
    // A cycle of requirements makes none of its commands available.
    if (depth > 16)
        return false;
    const auto it = commands_.find(key);
    if (it == commands_.end())
        return false;
    // A needed key that is not registered makes this one unavailable. So does a chain of needs
    // deeper than 16 levels even without a cycle: the key reached at depth 17 returns false.
    for (const auto& needed : it->second.needs) {
        if (!available(needed, depth + 1))
            return false;
    }
    return true;
}

bool CommandRegistry::isAvailable(std::string_view key) const
{
    return available(key, 0);
}

// The result only says whether the procedure was started; it is true also when the procedure
// raised an error. canRun has checked that the key is registered, so the find below always hits.
bool CommandRegistry::run(std::string_view key) const
{
    if (!canRun(key))
        return false;
    // A copy: the procedure may re-register commands while it runs.
    const Entry entry = commands_.find(key)->second;
    // An error ends the command, never the program; run inside another command, it fails that one.
    runGuarded(
        entry.proc, NestedError::FailsOuter, entry.stop ? RunKind::StopRequest : RunKind::Ordinary);
    return true;
}

// The checks go in this order. During a motion wait only stop keys pass. During a running
// operation's message loop only stop and window-close keys pass. The gate is then skipped for a
// window close or inside a step. For example, while a test run gates the table, a key the step's
// procedure runs sees stepDepth_ as 1 and passes.
bool CommandRegistry::canRun(std::string_view key) const
{
    if (motionWaitActive() && !isStop(key))
        return false;
    const bool close = closesWindow(key);
    if (startedDuringExclusiveRun() && !isStop(key) && !close)
        return false;
    return isAvailable(key) && (!gate_ || stepDepth_ > 0 || close || gate_(key));
}

void CommandRegistry::setGate(Gate lets)
{
    gate_ = std::move(lets);
}

// The gate is never consulted here. Unlike canRun, a window-close key is held back while an
// operation owns the station.
bool CommandRegistry::runStep(std::string_view key) const
{
    if (!isAvailable(key) || (motionWaitActive() && !isStop(key))
        || (startedDuringExclusiveRun() && !isStop(key)))
        return false;
    const CommandProc proc = commands_.find(key)->second.proc;
    // The scope lowers stepDepth_ again on every way out, so the gate bypass ends with the step.
    // stepDepth_ is mutable because runStep is const.
    struct StepScope {
        int& depth;
        explicit StepScope(int& d)
            : depth(d)
        {
            ++depth;
        }
        ~StepScope() { --depth; }
    } scope(stepDepth_);
    runGuarded(proc, NestedError::Contained);
    return true;
}

std::vector<std::string> CommandRegistry::keys() const
{
    std::vector<std::string> out;
    out.reserve(commands_.size());
    for (const auto& [key, entry] : commands_)
        out.push_back(key);
    return out;
}

// Binding a name again replaces its setter.
void CommandRegistry::bindFlag(const std::string& name, std::function<void(int16_t)> setter)
{
    if (name.empty() || !setter)
        return;
    flags_[name] = std::move(setter);
    changed();
}

bool CommandRegistry::hasFlag(std::string_view name) const
{
    return flags_.find(name) != flags_.end();
}

bool CommandRegistry::setFlag(std::string_view name, int16_t value) const
{
    const auto it = flags_.find(name);
    if (it == flags_.end())
        return false;
    it->second(value);
    return true;
}

// Ids start at 1, count up and are never handed out twice.
int CommandRegistry::subscribe(std::function<void()> listener)
{
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void CommandRegistry::unsubscribe(int id)
{
    listeners_.erase(id);
}

// Looping over a copy lets a listener subscribe or unsubscribe while it is being called. One
// removed during this round is still called in it.
void CommandRegistry::changed() const
{
    const auto copy = listeners_;
    for (const auto& [id, listener] : copy)
        listener();
}

// A function-local static, built on the first call.
CommandRegistry& commands()
{
    static CommandRegistry registry;
    return registry;
}

} // namespace ktv
