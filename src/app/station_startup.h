// The life of the station program: the start-up that main runs (one running copy, the screen
// check, the board reset with ktv.ini, the hardware behind the splash, the default views), the
// close question that offers to save the job, and the release of the PLC link and the cameras.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace ktv
{

class MainWindow;
class OutsidePrograms;
class QtFileDialogs;
class QtOperatorMessages;

inline constexpr const char* kMsgAnotherInstance
    = "Another instance of KTV730 is already running.\r\nRunning multiple copies of KTV730 with "
      "hardware can lead to instability and could result in damage.";
inline constexpr const char* kMsgSmallScreen
    = "Recommended Minimum Monitor Resolution is 1280 x 1024.\r\nKTV730 will still work at the "
      "current resolution but some dialog screens may not display correctly.";
inline constexpr const char* kMsgSaveJobOnClose
    = "Do you want to save the changes you have made to a KTV730 Database?";
inline constexpr const char* kMsgCloseDuringTest
    = "A test is running.  Stop the test before closing KTV730.";
inline constexpr const char* kMsgCloseDuringAlignment
    = "An alignment is running.  Wait until it has ended before closing KTV730.";

// The screen check: true when the screen is at most 1024 pixels wide or at most 768 high.
bool screenBelowRecommended(int width, int height);

// One running copy per user: an exclusive lock on a file in the private runtime folder, held
// while the object lives and released by the system when the process ends in any way.
class InstanceLock
{
public:
    enum class Outcome { Acquired, HeldElsewhere, Unavailable };
    explicit InstanceLock(const std::filesystem::path& file);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    Outcome outcome() const { return outcome_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unavailable;
};
std::filesystem::path instanceLockPath();

// The four default views are opened by the opener of their window name, in the order camera
// view, board view, test list, signature view; a view without an opener is left out until its
// module provides one. An empty opener removes the view's.
using ChildViewOpener = std::function<void(MainWindow&)>;
void setChildViewOpener(std::string_view windowName, ChildViewOpener opener);

// The save that "Yes" to the close question runs. By default the job commands' Save KTV Database
// (its dialog, then the write; a cancelled dialog keeps the program open like a failed write), or,
// without job commands, the job database written to the job path.
enum class JobSaveOutcome { Saved, Cancelled, Failed };
void setCloseSaveProcedure(std::function<JobSaveOutcome()> save);

// The close question, asked every time whether or not the job changed: true when the program may
// close. Refused while a test run is in progress; a save that failed or whose dialog was cancelled
// keeps the program open.
bool MDIForm_QueryUnload(MainWindow& window);

struct StationOptions {
    // Operator messages in message boxes and file dialogs of Qt; off when the caller installed its
    // own (tests).
    bool qtDialogs = true;
    // Told the name of each start-up step as it begins.
    std::function<void(const std::string&)> trace;
};

// The running program: its main window, its messages and its single-copy lock.
class Station
{
public:
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    MainWindow& window() { return *window_; }

    // The unload: the motion library's PLC link closed, the cameras disconnected. Runs once.
    void MDIForm_Unload();

private:
    Station() = default;
    friend std::unique_ptr<Station> startStation(const StationOptions& options);

    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<QtOperatorMessages> messages_;
    std::unique_ptr<QtFileDialogs> fileDialogs_;
    std::unique_ptr<OutsidePrograms> outsidePrograms_;
    std::unique_ptr<MainWindow> window_;
    bool unloaded_ = false;
};

// The start-up `main` runs. Nothing when the program must end at once (another copy runs).
std::unique_ptr<Station> startStation(const StationOptions& options = {});

} // namespace ktv
