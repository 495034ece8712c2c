// Runs an outside program (a converter or a helper of another system) without holding up the
// station: the event loop goes on while the program runs, so the station's windows repaint and its
// timers tick; the busy pointer shows meanwhile, and a program that outlives its time limit is
// ended.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ktv
{

struct OutsideProgramRun {
    enum class End {
        Finished, // ended by itself: see exitCode
        NotStarted, // could not be started: see error
        Crashed, // stopped by a signal: see error
        TimedOut, // still running at the time limit, and ended then
    };
    End end = End::NotStarted;
    int exitCode = 0;
    std::string error;
};

// Starts `program` (an absolute path) with `arguments`, no shell between, and returns when it has
// ended or has been ended at `timeLimit`; ending it ends the programs it started too. Callers keep
// their own controls from starting it again while it runs.
OutsideProgramRun runOutsideProgram(const std::string& program,
    const std::vector<std::string>& arguments, std::chrono::milliseconds timeLimit);

} // namespace ktv
