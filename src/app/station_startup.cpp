/*
 * Starts and ends the station program. startStation builds a Station step by step: the single-copy
 * lock, the screen check, the board reset, the main window and its commands, the hardware start-up
 * behind the splash, the default views and automation. The caller keeps the returned Station for
 * the whole run. The main window's close handlers go through MDIForm_QueryUnload, which may save
 * the job, and then Station::MDIForm_Unload; the destructor calls that unload too, and it releases
 * the hardware only once, whichever call comes first. The hooks installed here are process-wide
 * state that other modules read or replace: operator messages, file dialogs, outside programs, the
 * settings-missing handler, the view openers and the close save.
 */
#include "app/station_startup.h"

#include "app/camera_commands.h"
#include "app/external_instruments_dbus.h"
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "app/splash_window.h"
#include "app/station_commands.h"
#include "app/window_layouts.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "database/board_reset.h"
#include "database/job_database.h"
#include "database/settings.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/dialog_fit.h"
#include "platform/file_dialogs.h"
#include "platform/outside_program.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_commands.h"
#include "signature/hmx.h"
#include "signature/view/signature_view_window.h"
#include "testlist/run_state.h"
#include "testlist/test_list_keys.h"
#include "testlist/test_list_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace ktv
{

namespace
{

    // Maps a window name to its opener and is built on first use with the four default views. The
    // transparent comparator lets find take a string_view without building a string.
    std::map<std::string, ChildViewOpener, std::less<>>& viewOpeners()
    {
        static std::map<std::string, ChildViewOpener, std::less<>> openers = {
            { std::string(kCameraView), [](MainWindow& window) { openCameraView(window); } },
            { std::string(kBoardView),
                [](MainWindow& window) { window.addChildView(new BoardView)->show(); } },
            { std::string(kTestListView),
                [](MainWindow& window) { window.addChildView(new TestListWindow)->show(); } },
            { std::string(kSignatureView),
                [](MainWindow& window) { window.addChildView(new SignatureViewWindow)->show(); } },
        };
        return openers;
    }

    // Fallback save, used when neither a close save procedure nor job commands are installed. It
    // writes the board model to the current job path and reports a failed write before answering
    // Failed.
    JobSaveOutcome writeJobToItsPath()
    {
        const JobWriteResult result = MDI_Write_KTVDatabase(gBoardModel, gJobPath);
        if (result.ok)
            return JobSaveOutcome::Saved;
        showMessage(kMsgJobNotSaved, MsgButtons::OK, MsgIcon::Exclamation);
        return JobSaveOutcome::Failed;
    }

    // Empty until setCloseSaveProcedure installs one; MDIForm_QueryUnload tests it before falling
    // back to the job commands.
    std::function<JobSaveOutcome()>& closeSave()
    {
        static std::function<JobSaveOutcome()> save;
        return save;
    }

    // The default child views in the order they are shown.
    constexpr std::array<std::string_view, 4> kDefaultViews
        = { kCameraView, kBoardView, kTestListView, kSignatureView };

} // namespace

bool screenBelowRecommended(int width, int height)
{
    // Either side alone is enough: 1280 x 1024 passes, while 1024 x 1280 fails on its width.
    return width <= 1024 || height <= 768;
}

InstanceLock::InstanceLock(const std::filesystem::path& file)
{
    // If the file cannot be opened, the outcome stays at Unavailable, which startStation does not
    // treat as another running copy.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    // LOCK_NB makes the call return at once instead of waiting for the other holder. The
    // descriptor stays open, and so keeps the lock, until the destructor closes it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::Acquired;
        return;
    }
    // EWOULDBLOCK means another process holds the lock; any other error gives Unavailable. errno
    // is read before close, which could change it.
    outcome_ = errno == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::filesystem::path instanceLockPath()
{
    return paths::runtimeFolder() / "ktv730.lock";
}

void setChildViewOpener(std::string_view windowName, ChildViewOpener opener)
{
    // An empty opener erases the entry, so the default-view loop in startStation skips that
    // window.
    if (opener)
        viewOpeners()[std::string(windowName)] = std::move(opener);
    else if (const auto it = viewOpeners().find(windowName); it != viewOpeners().end())
        viewOpeners().erase(it);
}

void setCloseSaveProcedure(std::function<JobSaveOutcome()> save)
{
    closeSave() = std::move(save);
}

bool MDIForm_QueryUnload(MainWindow& window)
{
    // Closing now would pull the prober, the cameras and the windows away from under the running
    // test or alignment; the operator closes again once it has ended.
    const TestListWindow* list = testListWindow();
    if (window.testRunActive() || (list && list->runActive())) {
        showMessage(kMsgCloseDuringTest, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    if (exclusiveRunActive(ExclusiveRunKind::Alignment)) {
        showMessage(kMsgCloseDuringAlignment, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    // A client's call holds the station until it returns; a box here would hold the call until
    // the operator answered it, so the close is refused as inside a wait of the motion library.
    if (exclusiveRunActive(ExclusiveRunKind::AutomationCall))
        return false;
    // The question is asked on every close. No closes without saving; Cancel, or any other answer,
    // keeps the program open.
    switch (showMessage(kMsgSaveJobOnClose, MsgButtons::YesNoCancel, MsgIcon::Question)) {
    case MsgResult::Yes: {
        JobSaveOutcome saved = JobSaveOutcome::Failed;
        // An installed close save comes first, then the job commands, then the plain write to the
        // job path.
        if (closeSave())
            saved = closeSave()();
        else if (JobCommands* jobs = installedJobCommands())
            saved = jobs->MDI_Save_KTVDatabase() ? JobSaveOutcome::Saved : JobSaveOutcome::Failed;
        else
            saved = writeJobToItsPath();
        // A failed save has been reported; closing now would lose the job.
        if (saved == JobSaveOutcome::Failed)
            return false;
        break;
    }
    case MsgResult::No:
        break;
    default:
        return false;
    }
    window.showMinimized();
    return true;
}

Station::~Station()
{
    // Unload comes first. It does nothing if a close handler has already run it.
    MDIForm_Unload();
    // The installed handler holds a raw pointer to this station; clearing it keeps a later call
    // from reaching a destroyed object.
    setSettingsMissingHandler({});
    window_.reset();
    // Each global hook is cleared only when this station made it, so hooks that a caller installed
    // itself (qtDialogs off) stay in place.
    if (fileDialogs_)
        setFileDialogs(nullptr);
    if (outsidePrograms_)
        setOutsidePrograms(nullptr);
    if (messages_)
        setOperatorMessages(nullptr);
}

void Station::MDIForm_Unload()
{
    // The flag is set before the release, so a call made during the release, or the later one from
    // the destructor, returns at once.
    if (unloaded_)
        return;
    unloaded_ = true;
    unloadMotionLibrary();
    commands().run("SC_DisconnectCameras");
}

std::unique_ptr<Station> startStation(const StationOptions& options)
{
    // Steps are traced only when the caller supplied a trace function.
    auto trace = [&options](const char* step) {
        if (options.trace)
            options.trace(step);
    };
    std::unique_ptr<Station> station(new Station);
    // Every dialog opens large enough for its contents and its title.
    installDialogFitter();
    if (options.qtDialogs) {
        station->messages_ = std::make_unique<QtOperatorMessages>();
        setOperatorMessages(station->messages_.get());
    }

    trace("single instance");
    // Only HeldElsewhere stops the start. Unavailable (the file could not be opened, or locking
    // failed for another reason) carries on as if this were the only copy.
    station->lock_ = std::make_unique<InstanceLock>(instanceLockPath());
    if (station->lock_->outcome() == InstanceLock::Outcome::HeldElsewhere) {
        showMessage(kMsgAnotherInstance, MsgButtons::OK, MsgIcon::Critical);
        // Marked as unloaded so that destroying the unused station on return does not unload the
        // motion library or disconnect cameras that were never started.
        station->unloaded_ = true; // nothing was started
        return nullptr;
    }

    trace("screen check");
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (screenBelowRecommended(size.width(), size.height()))
            showMessage(kMsgSmallScreen);
    }

    trace("board reset");
    Station* running = station.get();
    // Installed before the board reset, which may call it. The window does not exist yet at that
    // point, so the settings dialog then gets a null parent. The trace function is copied because
    // the handler outlives this function.
    setSettingsMissingHandler([running, trace = options.trace] {
        if (trace)
            trace("settings dialog");
        showSettingsDialog(running->window_.get());
    });
    MDI_ResetBoardData();

    trace("toolbar and status bar");
    station->window_ = std::make_unique<MainWindow>();
    MainWindow& window = *station->window_;
    if (station->messages_) {
        station->messages_->setParent(&window);
        station->fileDialogs_ = std::make_unique<QtFileDialogs>(&window);
        setFileDialogs(station->fileDialogs_.get());
        station->outsidePrograms_ = std::make_unique<SystemOutsidePrograms>();
        setOutsidePrograms(station->outsidePrograms_.get());
    }
    registerStationCommands(window);
    // The first handler decides whether the window may close; the second runs the unload once it
    // does.
    window.setCloseHandlers([&window] { return MDIForm_QueryUnload(window); },
        [running] { running->MDIForm_Unload(); });

    trace("splash");
    {
        // The splash runs the prober start-up, then the instrument start-up only when
        // gCfgRfHeadMounted is 0. The splash is destroyed at the end of this block, before the
        // main window is shown.
        SplashWindow splash(
            [&trace] {
                trace("prober");
                MDI_Prober_Initialise();
                if (gCfgRfHeadMounted == 0) {
                    trace("instrument");
                    MDI_HMXTdx_Initialise();
                }
            },
            fromCp1252(gCfgSoftwareName), &window);
        splash.run();
    }

    trace("default views");
    // The layout is worked out from the main window's real size, so the window shows first, over
    // the whole screen also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QCoreApplication::processEvents();
    // Views are opened in the order of kDefaultViews; a view with no registered opener is skipped.
    for (const std::string_view name : kDefaultViews) {
        if (const auto it = viewOpeners().find(name); it != viewOpeners().end())
            it->second(window);
    }
    // Arranged only after every opener has run, so the layout covers all views that were opened.
    window.DefaultLayout();
    commands().run("CAM_Switch_Back");

    trace("auto-align buttons");
    // The auto-align toolbar button starts disabled and its test-list flag is set to 0.
    // gTouchScreenTestRun starts at 0, the value the touch panel's Close also restores.
    window.MDI_DisableOrEnableAutoAlignToolBarButton(false);
    commands().setFlag(keys::TL_DisableOrEnableTestAllAutoAlignToolBarButton, 0);
    gTouchScreenTestRun = 0;

    // Outside programs reach the station once it is up. Without a session bus it runs without them.
    trace("automation");
    QString why;
    // A failed publication only logs the reason given in why; the station is still returned.
    if (!publishExternalInstruments(window, commands(), &why))
        qWarning("KTV730: the automation class is not available (%s)", qPrintable(why));
    return station;
}

} // namespace ktv
