// Board alignment: ties the board data to the machine's frame through the three alignment points.
// For each point the prober brings the back camera over the point's expected position, the
// operator centres the cross-hair with the jog panel and saves (storing a camera image of the
// point); the first point translates the board data by its measured offset, the last measures the
// board height and hands the three pairs of board and machine positions to the motion library.
// With the stored images a later alignment runs without the operator (auto-alignment).
//
// BoardAlignment is the alignment dialog frmBRProberAlignment without its window: the dialog
// (alignment_dialog.h) shows it, and the automatic path runs it without showing anything.
#pragma once

#include "database/board_model.h"
#include "motion/kinetrax.h"
#include "prober/auto_align_loop.h"
#include "prober/jog_panel.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ktv
{

inline constexpr const char* kMsgAlignmentPointsNotDefined
    = "Alignment Points have not been defined.  Please use the Set Alignment Point options before "
      "using Align Board.";
inline constexpr const char* kMsgAlignmentNotesMissing
    = "Prober Alignment Point Descriptions have not been entered.  This may cause a problem with "
      "future Alignment.";
inline constexpr const char* kMsgProberNotAligned = "Prober not aligned, please try it manually!";
inline constexpr const char* kDefaultAlignmentNote
    = "*** DELETE THIS NOTE ***  Please enter a descriptive note for the Alignment Point";

// The folder of the job's alignment images: the job's file name up to its extension followed by
// "_KTV_AL_Images", beside the job or, when the setting names one, in that folder.
std::filesystem::path alignmentImageFolder(
    const std::string& jobPath, const std::string& configuredFolder);
// "AlignPoint1.bmp" to "AlignPoint3.bmp".
std::string alignmentImageName(int point);
// The folder exists and holds the images of points 1 and 2.
bool autoAlignImagesPresent(const std::filesystem::path& folder);
// The folder exists and holds the images of all three points.
bool allAlignmentImagesPresent(const std::filesystem::path& folder);
// Each of the three points has X or Y other than zero.
bool alignmentPointsDefined(const BoardModel& model);
// Moves every pad, track segment, test point and the three alignment points by (dx, dy) thou;
// track ends are whole thou, rounded half to even.
void shiftBoard(BoardModel& model, double dx, double dy);
// The set the library maps by: the three board points, then the three measured ones (mm).
ProberFiducialSet fiducialSet(const BoardModel& model, std::int32_t boardZ);

// What the alignment asks of the other windows of the program.
class AlignmentServices
{
public:
    virtual ~AlignmentServices() = default;
    // Puts the board view's cursor on a board point, centres the view on it and redraws it.
    virtual void showPointOnBoardView(double x, double y) = 0;
    virtual void switchCameraBack() = 0;
    virtual void switchCameraFront() = 0;
    // Saves the back camera's present picture as a bitmap; false (with its message shown) when it
    // could not.
    virtual bool saveBackCameraImage(const std::filesystem::path& file) = 0;
    // The test list's and the main window's auto-align buttons.
    virtual void setAutoAlignButtons(bool enable) = 0;
    virtual void pumpMessages() = 0;
    // The auto-align loop on one reference image; `goOn` is asked before each picture.
    virtual bool autoAlign(const std::filesystem::path& reference, const AutoAlignGoOn& goOn) = 0;
    // Whether a stop was asked of the test run the alignment is a step of (false outside a run).
    // Only the automatic alignment without the dialog heeds it: it ends before its next picture.
    virtual bool runStopRequested() const { return false; }
    // Shows the alignment dialog modally and returns when it has closed.
    virtual void showAlignmentDialog() = 0;
    // The test list's TL_Display_AllViews.
    virtual void testListAllViews() = 0;
};

class BoardAlignment
{
public:
    // `setTimers` runs the dialog's jog-panel timers (nothing without a window).
    BoardAlignment(AlignmentServices& services, BoardModel& model = gBoardModel,
        std::function<void(bool)> setTimers = {});

    // The dialog's start (Form_Load); the same without creating the image folder.
    void Form_Load();
    void Form_Unload();
    void AL_PrepareAlignment();

    void cmdJoystickSave_Click();
    void cmdJoystickLeft_Click();
    // The dialog's "Auto Align" button: false after the message shown.
    bool cmdAutoAlign_Click();
    void cmdCancel_Click();

    // The auto-alignment from the stored images, from the dialog's current point on; True only
    // when the alignment completed. A failure without the dialog (`viewDialogWindow` false) is an
    // abandoned alignment: the board unmapped and to be aligned, the first point's translation
    // and the points measured so far kept. The previous alignment is never put back: the board
    // on the bench may not be the one it was made for. The dialog closed while the pictures are
    // taken, or (without the dialog) a stop of the test run it serves, ends it the same way
    // before the next picture, with nothing more moved or saved.
    bool AL_AutoAlignProber(bool viewDialogWindow);
    // From the start to the return of AL_AutoAlignProber; the dialog's Auto Align, Save and "<<"
    // do nothing meanwhile.
    bool autoAligning() const { return autoAligning_; }
    // The dialog closed while its Auto Align waits for the motion library, where the dialog
    // cannot unload: the close is kept, the alignment ends at its next look (the move under way
    // finishes; no further picture, move or save), and the dialog closes once it has returned.
    // Nothing outside an Auto Align.
    void keepCloseForAutoAlign();

    JogPanel& jogPanel() { return jog_; }
    int currentPoint() const { return current_; }
    const std::filesystem::path& imageFolder() const { return folder_; }

    // What the dialog shows.
    const std::string& instruction() const { return instruction_; }
    const std::string& description() const { return description_; }
    void setDescription(std::string text) { description_ = std::move(text); }
    bool autoAlignEnabled() const { return autoAlignEnabled_; }
    // Set once the alignment has closed the dialog (finished or cancelled).
    bool closed() const { return closed_; }
    // Called after each change of what the dialog shows; `close` when the dialog should close.
    void setViewListener(std::function<void()> changed, std::function<void()> close);

private:
    void AL_GoToAlignPoint();
    void AL_SavePointAndAdvance();
    void prepare(bool createFolder);
    void AL_InitMachinePoints();
    void AL_SavePointImage();
    void AL_ShiftBoard();
    void AL_TouchBoardZ();
    void AL_ComputeFiducialOffsets();
    void AL_BackToFirstPoint();
    // An automatic alignment that the operator's close or the stop of its test run has ended.
    bool autoAlignEnded() const;
    void changed();
    AlignmentPoint& point(int n)
    {
        return model_.ProberAlignment.at(static_cast<std::size_t>(n - 1));
    }

    AlignmentServices& services_;
    BoardModel& model_;
    JogPanel jog_;
    int current_ = 0;
    std::int16_t trackCursor_ = 0;
    std::filesystem::path folder_;
    std::string instruction_ = "Operator Instruction";
    std::string description_;
    bool autoAlignEnabled_ = false;
    bool closed_ = false;
    bool loaded_ = false;
    bool trackCursorKept_ = false;
    bool autoAligning_ = false;
    bool autoAligningInDialog_ = false;
    bool closeKept_ = false;
    // Points whose machine position is still the copy of their board position made at the start,
    // not yet measured.
    std::array<bool, 3> copied_ {};
    std::function<void()> changed_;
    std::function<void()> close_;
};

// The main window's alignment commands.
void MDI_Prober_Align(AlignmentServices& services, BoardModel& model = gBoardModel);
// The auto-alignment without the dialog; on failure, the manual alignment when
// `openManualAlignAfterFail`. True when the board was aligned.
bool MDI_Prober_Auto_Align_SelectOpenManualAlign(
    AlignmentServices& services, bool openManualAlignAfterFail, BoardModel& model = gBoardModel);
void MDI_Prober_Auto_Align(AlignmentServices& services, BoardModel& model = gBoardModel);
// Whether the job's images allow auto-alignment; both auto-align buttons are set to it.
bool MDI_DisableOrEnableAutoAlign(AlignmentServices& services, BoardModel& model = gBoardModel);

} // namespace ktv
