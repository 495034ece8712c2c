// The station's one table of commands: a command key (the name of a public procedure such as
// "BV_Zoom_In", "TL_TestAll", "MDI_Prober_Home", or of a modal form such as "frmKTV_BoardNotes")
// runs the procedure registered under it.  Menus, toolbars, popup menus, the touch panel and the
// automation class all run commands through it.  Keys are compared whole and case-sensitively; a
// key that is not registered runs nothing and counts as not available, so the controls that name
// it stay disabled until the module that owns the procedure registers it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

using CommandProc = std::function<void()>;

class CommandRegistry
{
public:
    // Registers (or replaces) the procedure of a key.  A command that builds on other commands
    // names them in `needs`: it is available only while all of them are.
    void add(std::string_view key, CommandProc proc, std::vector<std::string> needs = {});
    // Registers a stop request: the one kind of command that runs while the motion library waits
    // inside a call (command_guard.h); every other key runs nothing then.
    void addStop(std::string_view key, CommandProc proc);
    bool isStop(std::string_view key) const;
    // Registers a command that closes the main window (File > Exit): it reaches the window's
    // close also during a test run or an operation that holds every other command back, and the
    // window's close decides, as for its close box.
    void addWindowClose(std::string_view key, CommandProc proc);
    bool closesWindow(std::string_view key) const;
    void remove(std::string_view key);
    bool contains(std::string_view key) const;
    // Registered, and every key it needs is available.
    bool isAvailable(std::string_view key) const;
    // Runs the key's procedure under the command handler (command_guard.h); false (and nothing
    // run) when the key is not available or the gate holds it back.
    bool run(std::string_view key) const;

    // While a gate is set (a test run is on), a key runs only when the gate lets it through or
    // when it is run as a step of the gated command (runStep, and whatever that step runs). A key
    // held back runs nothing and says nothing: its control is disabled for the time being.
    using Gate = std::function<bool(std::string_view key)>;
    void setGate(Gate lets);
    void clearGate() { setGate({}); }
    bool gated() const { return bool(gate_); }
    // Available, let through by the gate, and held back neither by a wait of the motion library
    // nor by a running operation that owns the station (command_guard.h, ExclusiveRun): a
    // control may set its flags and run the key.
    bool canRun(std::string_view key) const;
    // Runs a key as one step of a longer command that keeps what it has done: past the gate, and
    // an error of the step is reported and ends the step only.
    bool runStep(std::string_view key) const;
    std::vector<std::string> keys() const;

    // Process-wide 16-bit flags that a menu item sets around its command (for example the test
    // run's gSlowMotionTest); the module that owns the flag binds its setter here.
    void bindFlag(const std::string& name, std::function<void(int16_t)> setter);
    bool hasFlag(std::string_view name) const;
    bool setFlag(std::string_view name, int16_t value) const;

    // Called after every change of the table (windows re-evaluate their enabled states).
    int subscribe(std::function<void()> listener);
    void unsubscribe(int id);

private:
    struct Entry {
        CommandProc proc;
        std::vector<std::string> needs;
        bool stop = false;
        bool closesWindow = false;
    };
    bool available(std::string_view key, int depth) const;
    void changed() const;

    std::map<std::string, Entry, std::less<>> commands_;
    std::map<std::string, std::function<void(int16_t)>, std::less<>> flags_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
    Gate gate_;
    mutable int stepDepth_ = 0;
};

// The program's registry.
CommandRegistry& commands();

} // namespace ktv
