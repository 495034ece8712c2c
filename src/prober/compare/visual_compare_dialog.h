// The visual compare frmBRVisualCompare ("Video Sectioning"): the board picture with the frame
// grid, the learnt picture of the selected frame beside the back camera's live picture, and the
// job's marked frames with their notes. The procedures are VisualCompare's; this window draws.
#pragma once

#include "prober/camera_view.h"
#include "prober/screen_cam.h"
#include "prober/visual_compare.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace ktv
{

class VisualComparePicture;

class VisualCompareDialog : public QDialog, public CameraWindow, private VisualCompareServices
{
    Q_OBJECT
public:
    // Loads the dialog over the current board and job: grid, folder, live back camera.
    explicit VisualCompareDialog(
        std::shared_ptr<camera::CameraSystem> cameras, QWidget* parent = nullptr);
    ~VisualCompareDialog() override;

    VisualCompare& compare() { return *compare_; }
    // The board picture with its grid, as shown.
    QImage boardPicture() const;
    // What the learnt view shows (empty before a picture was loaded).
    QImage learntPicture() const { return learnt_; }

    camera::CameraControl& backCamera() override { return frames_.back; }
    camera::CameraControl& frontCamera() override { return frames_.front; }
    CameraWindowControls& controls() override { return frames_.controls; }
    void controlsChanged() override;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // VisualCompareServices
    void outlineCell(const FrameCell& cell, bool current) override;
    void settle(int milliseconds) override;
    bool saveBackCameraImage(const std::filesystem::path& file) override;
    void showLearntImage(const std::filesystem::path& file) override;
    void learningStarted() override;
    void redrawBoard() override;
    void drawMarkedCell(const FrameCell& cell) override;
    void refresh() override;
    void setFramesCaption(const std::string& caption) override;
    void setNotes(const std::string& notes) override;
    std::string notes() const override;
    bool loadLearntImage(const std::filesystem::path& file) override;
    void setNoFileMessage(const std::string& text) override;

    void learnFrames();
    void drawCell(const FrameCell& cell, QRgb colour, bool hatched);
    void run(void (VisualCompare::*proc)());

    CameraFrames frames_;
    std::unique_ptr<VisualCompare> compare_;
    VisualComparePicture* picBoardView_ = nullptr;
    QToolBar* tlbVisualCompare_ = nullptr;
    QLineEdit* txtNotes_ = nullptr;
    QGroupBox* fraFrames_ = nullptr;
    QLabel* imgLearntView_ = nullptr;
    QLabel* lblNoFileMessage_ = nullptr;
    QImage learnt_;
    bool closeWanted_ = false;
};

// MDI_Visual_Compare: takes the cameras from the camera view (`cameraView` may be nullptr), shows
// the visual compare modally and gives them back. Nothing opens while the safety circuit is off.
void MDI_Visual_Compare(CameraView* cameraView, const std::function<void()>& toggleCameraViewSize,
    std::shared_ptr<camera::CameraSystem> cameras, QWidget* parent);

} // namespace ktv
