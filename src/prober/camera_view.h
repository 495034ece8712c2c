// The camera view frmKTV_CameraView: a child window of the main window, present from start-up to
// shutdown, with the back camera (the operator's view, with the cross-hair that the laser pointer
// marks on the board) and the front camera (the needle's spot). Only one of the two frames shows
// at a time. Pictures arrive from the camera controls' own threads; the window paints the newest
// one and never waits for one.
#pragma once

#include "prober/screen_cam.h"

#include <QFrame>
#include <QWidget>

#include <atomic>
#include <memory>

namespace ktv
{

inline constexpr const char* kCameraViewName = "frmKTV_CameraView";

// The live picture of one camera control, scaled to the control's size. While the camera is
// stopped or not delivering it shows a dark picture with "No Picture", never an old picture.
class CameraPicture : public QWidget
{
    Q_OBJECT
public:
    // The control must outlive the picture and be stopped before it goes (the camera view sees
    // to both).
    CameraPicture(camera::CameraControl& control, QWidget* parent = nullptr);

    // Pictures painted so far, and whether the last paint showed a live one.
    std::uint64_t paintedFrames() const { return painted_; }
    bool showedLivePicture() const { return showedLive_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden picture takes no live pictures (the other camera's frame is shown meanwhile).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    camera::CameraControl& control_;
    std::shared_ptr<std::atomic<bool>> pending_;
    std::uint64_t painted_ = 0;
    bool showedLive_ = false;
};

// The camera controls of a camera window as widgets, under the names the ScreenCam procedures
// know: the back frame with its picture and cross-hair bars, the front frame with its picture.
// The two frames may sit in different containers of the window.
class CameraFrames
{
public:
    explicit CameraFrames(std::shared_ptr<camera::CameraSystem> system);
    // Stops both cameras and removes the pictures before the controls go.
    ~CameraFrames();
    CameraFrames(const CameraFrames&) = delete;
    CameraFrames& operator=(const CameraFrames&) = delete;

    void build(QWidget* backParent, QWidget* frontParent);
    // Sizes, places and shows the widgets as `controls` says (twips at `dpi`).
    void place(double dpi);

    std::shared_ptr<camera::CameraSystem> system;
    camera::CameraControl back;
    camera::CameraControl front;
    CameraWindowControls controls;
    QFrame* fraBack = nullptr;
    QFrame* fraFront = nullptr;
    CameraPicture* afcBack = nullptr;
    CameraPicture* afcFront = nullptr;

private:
    QWidget* centre_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QWidget* top_ = nullptr;
    QWidget* bottom_ = nullptr;
};

// Twips (1/1440 inch) to pixels at `dpi`.
int twipsToPixels(std::int32_t twips, double dpi);

class CameraView : public QWidget, public CameraWindow
{
    Q_OBJECT
public:
    explicit CameraView(std::shared_ptr<camera::CameraSystem> system, QWidget* parent = nullptr);
    ~CameraView() override;

    // What the window does when it loads: count the cameras, small pictures, sizes, back camera
    // with its cross-hair, cross-hair length.
    void load();

    void CAM_Switch_Front();
    void CAM_Switch_Back();
    void CAM_ChangeCrossHairSize();
    void CAM_Camera_Initialise();

    camera::CameraControl& backCamera() override { return frames_.back; }
    camera::CameraControl& frontCamera() override { return frames_.front; }
    CameraWindowControls& controls() override { return frames_.controls; }
    void controlsChanged() override;

    CameraPicture* backPicture() const { return frames_.afcBack; }
    CameraPicture* frontPicture() const { return frames_.afcFront; }
    // The cameras this view shows, for a window that takes them over for a while.
    std::shared_ptr<camera::CameraSystem> cameraSystem() const { return frames_.system; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CameraFrames frames_;
};

// The camera view of the running program; nullptr while none is open.
CameraView* cameraView();

} // namespace ktv
