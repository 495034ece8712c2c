#include "prober/board_alignment.h"

#include "database/model_keeper.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <system_error>
#include <utility>

namespace ktv
{
namespace
{

    bool fileExists(const std::filesystem::path& path)
    {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }

    bool folderExists(const std::filesystem::path& path)
    {
        std::error_code error;
        return std::filesystem::is_directory(path, error);
    }

    // A note without its surrounding blanks; a note never written holds NUL characters, which
    // count as blanks too.
    std::string trimmedNote(std::string_view text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\0'; };
        std::size_t first = 0;
        std::size_t last = text.size();
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        return std::string(text.substr(first, last - first));
    }

    // The alignment commands must not start again from inside their own message loop.
    bool gAlignmentRunning = false;

    class RunOnce
    {
    public:
        RunOnce()
            : first_(!gAlignmentRunning)
        {
            gAlignmentRunning = true;
        }
        ~RunOnce()
        {
            if (first_)
                gAlignmentRunning = false;
        }
        RunOnce(const RunOnce&) = delete;
        RunOnce& operator=(const RunOnce&) = delete;
        explicit operator bool() const { return first_; }

    private:
        bool first_;
    };

} // namespace

std::filesystem::path alignmentImageFolder(
    const std::string& jobPath, const std::string& configuredFolder)
{
    const std::filesystem::path job(jobPath);
    const std::string name = paths::completeBaseName(job) + "_KTV_AL_Images";
    if (!configuredFolder.empty())
        return std::filesystem::path(configuredFolder) / name;
    return job.parent_path() / name;
}

std::string alignmentImageName(int point)
{
    return "AlignPoint" + std::to_string(point) + ".bmp";
}

bool autoAlignImagesPresent(const std::filesystem::path& folder)
{
    return folderExists(folder) && fileExists(folder / alignmentImageName(1))
        && fileExists(folder / alignmentImageName(2));
}

bool allAlignmentImagesPresent(const std::filesystem::path& folder)
{
    return autoAlignImagesPresent(folder) && fileExists(folder / alignmentImageName(3));
}

bool alignmentPointsDefined(const BoardModel& model)
{
    for (const AlignmentPoint& p : model.ProberAlignment)
        if (p.X == 0 && p.Y == 0)
            return false;
    return true;
}

void shiftBoard(BoardModel& model, double dx, double dy)
{
    for (PadRecord& pad : model.PadTable.records()) {
        pad.X += dx;
        pad.Y += dy;
    }
    TrackSegmentArrays& t = model.Tracks;
    for (std::int32_t i = 0; i < t.count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        t.TrackX1[at] = toInt32(t.TrackX1[at] + dx);
        t.TrackY1[at] = toInt32(t.TrackY1[at] + dy);
        t.TrackX2[at] = toInt32(t.TrackX2[at] + dx);
        t.TrackY2[at] = toInt32(t.TrackY2[at] + dy);
    }
    for (TestPointRecord& point : model.TestPointTable.records()) {
        point.X += dx;
        point.Y += dy;
    }
    for (AlignmentPoint& p : model.ProberAlignment) {
        p.X += dx;
        p.Y += dy;
    }
}

ProberFiducialSet fiducialSet(const BoardModel& model, std::int32_t boardZ)
{
    ProberFiducialSet set {};
    for (std::size_t i = 0; i < 3; ++i) {
        const AlignmentPoint& p = model.ProberAlignment[i];
        set.Points[i]
            = ProberPosition { PRB_MilsToMm(p.X), PRB_MilsToMm(p.Y), double(p.Z), 0, 0, 0 };
        set.Points[i + 3] = ProberPosition { PRB_MilsToMm(p.MachineX), PRB_MilsToMm(p.MachineY),
            double(boardZ), 0, 0, 0 };
    }
    return set;
}

// ------------------------------------------------------------------------------ the dialog

BoardAlignment::BoardAlignment(
    AlignmentServices& services, BoardModel& model, std::function<void(bool)> setTimers)
    : services_(services)
    , model_(model)
    , jog_(std::move(setTimers))
{
}

void BoardAlignment::setViewListener(std::function<void()> changed, std::function<void()> close)
{
    changed_ = std::move(changed);
    close_ = std::move(close);
}

void BoardAlignment::changed()
{
    if (changed_)
        changed_();
}

void BoardAlignment::Form_Load()
{
    prepare(false);
}

void BoardAlignment::AL_PrepareAlignment()
{
    prepare(true);
}

void BoardAlignment::prepare(bool createFolder)
{
    // From here the board mapping is off and the model is the alignment's: nothing a failure of
    // the command around it puts back may claim more than the library holds.
    keepAlignmentChanges(AlignmentChange::Alignment);
    loaded_ = true;
    closed_ = false;
    AL_InitMachinePoints();
    // The tracking choice found at the start is the one put back at the end, however often the
    // alignment starts again from point 1 meanwhile.
    if (!trackCursorKept_) {
        trackCursor_ = gProberTrackCursor;
        trackCursorKept_ = true;
    }
    gProberTrackCursor = 0;
    PRB_UpdateTestingLight();
    PRB_EnableFiducialOffsets(0);
    model_.BoardNotAligned = -1;
    current_ = 1;
    folder_ = alignmentImageFolder(model_.JobPath, gGlobalSettings.PathToAutoAlignImages);
    if (folderExists(folder_)) {
        autoAlignEnabled_ = autoAlignImagesPresent(folder_);
    } else {
        autoAlignEnabled_ = false;
        if (createFolder) {
            std::error_code error;
            std::filesystem::create_directories(folder_, error);
        }
    }
    AL_GoToAlignPoint();
}

void BoardAlignment::AL_InitMachinePoints()
{
    bool anyZero = false;
    for (const AlignmentPoint& p : model_.ProberAlignment)
        anyZero = anyZero || p.MachineX == 0 || p.MachineY == 0;
    if (!anyZero)
        return;
    for (std::size_t i = 0; i < model_.ProberAlignment.size(); ++i) {
        AlignmentPoint& p = model_.ProberAlignment[i];
        p.MachineX = p.X;
        p.MachineY = p.Y;
        copied_[i] = true;
    }
}

void BoardAlignment::AL_GoToAlignPoint()
{
    AlignmentPoint& p = point(current_);
    instruction_ = "Align on Point " + std::to_string(current_);
    services_.showPointOnBoardView(p.X, p.Y);
    const std::string note = trimmedNote(p.Desc.view());
    description_ = note.empty() ? std::string(kDefaultAlignmentNote) : note;
    changed();
    PRB_ParkZ();
    jog_.stop();
    services_.switchCameraBack();
    // An automatic alignment ended while Z parked goes no further.
    if (autoAlignEnded())
        return;
    // The mapping is off: this is a machine position. A refused move has shown its message and
    // the operator jogs from where the prober is.
    PRB_MoveXY(PRB_MilsToMm(p.MachineX), PRB_MilsToMm(p.MachineY));
    jog_.start();
}

void BoardAlignment::AL_SavePointImage()
{
    std::error_code error;
    if (!folderExists(folder_))
        std::filesystem::create_directories(folder_, error);
    services_.saveBackCameraImage(folder_ / alignmentImageName(current_));
    const bool all = allAlignmentImagesPresent(folder_);
    autoAlignEnabled_ = all;
    services_.setAutoAlignButtons(all);
    changed();
}

void BoardAlignment::cmdJoystickSave_Click()
{
    // The automatic alignment saves its points itself: a save in between would store the
    // picture of wherever the prober stands in the middle of a correction.
    if (autoAligning_ || current_ < 1 || current_ > 3)
        return;
    AL_SavePointImage();
    AL_SavePointAndAdvance();
    if (current_ == 3) {
        autoAlignEnabled_ = false;
        services_.setAutoAlignButtons(false);
        changed();
    }
}

void BoardAlignment::AL_SavePointAndAdvance()
{
    const int n = current_;
    jog_.stop();
    ProberPosition position {};
    PRB_GetPosition(position);
    point(n).MachineX = PRB_MmToMils(position.X);
    point(n).MachineY = PRB_MmToMils(position.Y);
    copied_.at(static_cast<std::size_t>(n - 1)) = false;
    if (n == 1) {
        AL_ShiftBoard();
        current_ = 2;
    } else if (n == 2) {
        current_ = 3;
    } else {
        if (gGlobalSettings.RfHeadMounted == 0
            && (gGlobalSettings.LearnZHeight == 0 || gZHeightLearned == 0)) {
            gZHeightLearned = 1;
            AL_TouchBoardZ();
        }
        AL_ComputeFiducialOffsets();
    }

    std::string note = trimmedNote(description_);
    if (note.size() > 100)
        note.resize(100);
    if (note.rfind("*** ", 0) == 0)
        note.clear();
    point(n).Desc = note;

    if (n < 3) {
        AL_GoToAlignPoint();
        return;
    }
    bool missing = false;
    for (const AlignmentPoint& p : model_.ProberAlignment)
        missing = missing || trimmedNote(p.Desc.view()).empty();
    if (missing) {
        showMessage(kMsgAlignmentNotesMissing, MsgButtons::OK, MsgIcon::Exclamation);
        changed();
    }
    model_.BoardNotAligned = 0;
    current_ = 0;
    cmdCancel_Click();
}

void BoardAlignment::AL_ShiftBoard()
{
    const AlignmentPoint& p = point(1);
    shiftBoard(model_, p.MachineX - p.X, p.MachineY - p.Y);
}

void BoardAlignment::AL_TouchBoardZ()
{
    services_.switchCameraFront();
    services_.pumpMessages();
    PRB_EnableProbeOffset(1);
    const AlignmentPoint& p = point(3);
    PRB_MoveXY(PRB_MilsToMm(p.MachineX), PRB_MilsToMm(p.MachineY));
    PRB_TouchZ(-1, 0, 0);
    ProberPosition position {};
    PRB_GetPosition(position);
    gBoardZ = toInt32(position.Z);
    PRB_ParkZ();
    services_.switchCameraBack();
    services_.pumpMessages();
    PRB_EnableProbeOffset(0);
    PRB_MoveXY(PRB_MilsToMm(p.MachineX), PRB_MilsToMm(p.MachineY));
}

void BoardAlignment::AL_ComputeFiducialOffsets()
{
    auto& points = model_.ProberAlignment;
    if (points[0].Z == 0 && points[1].Z == 0 && points[2].Z == 0)
        for (AlignmentPoint& p : points)
            p.Z = gBoardZ;
    PRB_SetFiducialOffsets(fiducialSet(model_, gBoardZ));
    PRB_EnableFiducialOffsets(1);
}

void BoardAlignment::cmdJoystickLeft_Click()
{
    if (autoAligning_)
        return;
    AL_BackToFirstPoint();
}

void BoardAlignment::AL_BackToFirstPoint()
{
    if (current_ != 2 && current_ != 3)
        return;
    current_ = 1;
    AL_GoToAlignPoint();
}

void BoardAlignment::cmdCancel_Click()
{
    closed_ = true;
    if (close_)
        close_();
}

void BoardAlignment::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    jog_.stop();
    // The board positions copied as expected machine positions were never measured: an alignment
    // left before it measured them leaves them unset, so the next one copies the points afresh.
    // Measured positions stay for the next alignment to start from.
    for (std::size_t i = 0; i < copied_.size(); ++i)
        if (copied_[i]) {
            model_.ProberAlignment[i].MachineX = model_.ProberAlignment[i].MachineY = 0;
            copied_[i] = false;
        }
    if (trackCursorKept_) {
        gProberTrackCursor = trackCursor_;
        trackCursorKept_ = false;
    }
    PRB_UpdateTestingLight();
    current_ = 0;
}

bool BoardAlignment::cmdAutoAlign_Click()
{
    // Pressed again while it runs: the alignment under way goes on alone.
    if (autoAligning_)
        return false;
    const bool aligned = AL_AutoAlignProber(true);
    // A close kept while the library moved the prober closes the dialog now (a finished
    // alignment has closed it already).
    if (std::exchange(closeKept_, false)) {
        if (loaded_)
            cmdCancel_Click();
        return aligned;
    }
    if (aligned)
        return true;
    // Closed by the operator meanwhile: leaving was the choice, there is nothing to tell.
    if (loaded_)
        showMessage(kMsgProberNotAligned, MsgButtons::OK, MsgIcon::Critical);
    return false;
}

void BoardAlignment::keepCloseForAutoAlign()
{
    if (autoAligning_ && autoAligningInDialog_)
        closeKept_ = true;
}

bool BoardAlignment::autoAlignEnded() const
{
    if (!autoAligning_)
        return false;
    if (autoAligningInDialog_)
        return !loaded_ || closeKept_;
    return services_.runStopRequested();
}

bool BoardAlignment::AL_AutoAlignProber(bool viewDialogWindow)
{
    // The alignment owns the job and the machine until it returns: what the operator starts in
    // its message loop runs nothing.
    const ExclusiveRun run(ExclusiveRunKind::Alignment);
    struct Aligning {
        explicit Aligning(bool& flag)
            : flag_(flag)
        {
            flag_ = true;
        }
        ~Aligning() { flag_ = false; }
        Aligning(const Aligning&) = delete;
        Aligning& operator=(const Aligning&) = delete;
        bool& flag_;
    } aligning(autoAligning_);
    autoAligningInDialog_ = viewDialogWindow;
    closeKept_ = false;
    const std::int16_t trackCursor = gProberTrackCursor;
    gProberTrackCursor = 0;
    if (!viewDialogWindow) {
        // The tracking choice is this call's to put back.
        trackCursor_ = trackCursor;
        trackCursorKept_ = true;
        AL_PrepareAlignment();
    }
    jog_.stop();

    // The loop lets messages run before each picture and after each match: the operator may
    // have closed the dialog (its unloading has run, or the close is kept for later), or,
    // without the dialog, a stop may have been asked of the test run this alignment serves.
    const AutoAlignGoOn goOn = [this] { return loaded_ && !autoAlignEnded(); };

    // All three images or none: an alignment from the first two would map by a third point
    // measured at another time. Image 1 serves the dialog's current point; the alignment ends
    // with its third point, whichever image completed it.
    bool aligned = allAlignmentImagesPresent(folder_);
    for (int image = 1; aligned && image <= 3 && current_ != 0; ++image) {
        aligned = services_.autoAlign(folder_ / alignmentImageName(image), goOn) && goOn();
        if (!aligned)
            break;
        AL_SavePointAndAdvance();
        jog_.stop();
    }
    // The last point ends the alignment; anything less is a failure.
    aligned = aligned && model_.BoardNotAligned == 0 && current_ == 0;
    // Ended from outside: an abandoned alignment, left as it stands. A closed dialog is not
    // prepared again, and its unloading has put back the tracking choice it found.
    const bool ended = !aligned && !goOn();
    if (ended && viewDialogWindow)
        return false;

    if (viewDialogWindow && !aligned) {
        AL_PrepareAlignment();
        jog_.start();
    }
    if (!viewDialogWindow)
        Form_Unload();
    gProberTrackCursor = trackCursor;
    return aligned;
}

// ------------------------------------------------------------------------ main window commands

void MDI_Prober_Align(AlignmentServices& services, BoardModel& model)
{
    RunOnce once;
    if (!once)
        return;
    gBusyAligning = -1;
    PRB_UpdateTestingLight();
    if (!PRB_CheckSafetyCircuit()) {
        // The lamp goes out again: nothing is being aligned.
        gBusyAligning = 0;
        PRB_UpdateTestingLight();
        return;
    }
    if (alignmentPointsDefined(model)) {
        services.showAlignmentDialog();
        gBusyAligning = 0;
        PRB_UpdateTestingLight();
        services.testListAllViews();
        return;
    }
    showMessage(kMsgAlignmentPointsNotDefined, MsgButtons::OK, MsgIcon::Critical);
    gBusyAligning = 0;
    PRB_UpdateTestingLight();
}

bool MDI_Prober_Auto_Align_SelectOpenManualAlign(
    AlignmentServices& services, bool openManualAlignAfterFail, BoardModel& model)
{
    bool aligned = false;
    {
        RunOnce once;
        if (!once)
            return false;
        // The alignment owns the job and the machine from here, its safety check included; the
        // Align Board opened after a failure is the operator's own again.
        const ExclusiveRun run(ExclusiveRunKind::Alignment);
        gBusyAligning = -1;
        PRB_UpdateTestingLight();
        if (!PRB_CheckSafetyCircuit()) {
            gBusyAligning = 0;
            PRB_UpdateTestingLight();
            return false;
        }
        if (!alignmentPointsDefined(model)) {
            showMessage(kMsgAlignmentPointsNotDefined, MsgButtons::OK, MsgIcon::Critical);
            gBusyAligning = 0;
            PRB_UpdateTestingLight();
            return false;
        }
        BoardAlignment alignment(services, model);
        aligned = alignment.AL_AutoAlignProber(false);
        gBusyAligning = 0;
        PRB_UpdateTestingLight();
    }
    if (!aligned && openManualAlignAfterFail)
        MDI_Prober_Align(services, model);
    return aligned;
}

void MDI_Prober_Auto_Align(AlignmentServices& services, BoardModel& model)
{
    MDI_Prober_Auto_Align_SelectOpenManualAlign(services, true, model);
}

bool MDI_DisableOrEnableAutoAlign(AlignmentServices& services, BoardModel& model)
{
    const bool available = autoAlignImagesPresent(
        alignmentImageFolder(model.JobPath, gGlobalSettings.PathToAutoAlignImages));
    services.setAutoAlignButtons(available);
    services.pumpMessages();
    return available;
}

} // namespace ktv
