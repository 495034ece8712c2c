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

    camera::CameraControl& backCamera() override { return back_; }
    camera::CameraControl& frontCamera() override { return front_; }
    CameraWindowControls& controls() override { return controls_; }
    void controlsChanged() override;

    CameraPicture* backPicture() const { return afcBack_; }
    CameraPicture* frontPicture() const { return afcFront_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls outlive the pictures that show them (the destructor deletes the pictures).
    camera::CameraControl back_;
    camera::CameraControl front_;
    CameraWindowControls controls_;
    QFrame* fraBack_ = nullptr;
    QFrame* fraFront_ = nullptr;
    CameraPicture* afcBack_ = nullptr;
    CameraPicture* afcFront_ = nullptr;
    QWidget* centre_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QWidget* top_ = nullptr;
    QWidget* bottom_ = nullptr;
};

// The camera view of the running program; nullptr while none is open.
CameraView* cameraView();

} // namespace ktv
