/*
 * Builds the camera window's widgets and keeps them in step with the twip-based control records.
 * CameraFrames creates the back frame (a picture plus five red cross-hair bars) and the front
 * frame, and its place() turns each ControlBox into pixel geometry and visibility. CameraView owns
 * one CameraFrames and registers itself as the view that cameraView() returns. Its CAM_ procedures
 * edit the control records, and controlsChanged() then re-places the widgets and fixes the window
 * size. Each CameraPicture wants live pictures only while it is shown, and repaints on the GUI
 * thread from the newest frame.
 */
#include "prober/camera_view.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPainter>

#include <cmath>

namespace ktv
{

namespace
{
    // Set by the newest CameraView constructed, and cleared only by the destructor of that same
    // view, so an older view going away leaves a newer one registered.
    CameraView* gCameraView = nullptr;

    // Rounds to the nearest pixel. At 96 dpi, 1440 twips give 96 pixels and 15 twips give exactly
    // 1, while 7 twips give 0.47, which rounds to 0.
    int toPixels(std::int32_t twips, double dpi)
    {
        return int(std::lround(twips * dpi / 1440.0));
    }

    // Each cross-hair bar is a plain red-filled widget that stays hidden until place() applies its
    // box. Mouse presses pass through it to whatever lies beneath.
    QWidget* crossHairPicture(const char* name, QWidget* parent)
    {
        auto* picture = new QWidget(parent);
        picture->setObjectName(QString::fromLatin1(name));
        picture->setAutoFillBackground(true);
        QPalette palette = picture->palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        picture->setPalette(palette);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->hide();
        return picture;
    }

    void place(QWidget* widget, const ControlBox& box, double dpi)
    {
        // Width and height are clamped to at least one pixel, so a box that rounds to zero still
        // gives a usable geometry. Left and top are not clamped.
        widget->setGeometry(toPixels(box.left, dpi), toPixels(box.top, dpi),
            std::max(1, toPixels(box.width, dpi)), std::max(1, toPixels(box.height, dpi)));
        widget->setVisible(box.visible);
    }
} // namespace

CameraView* cameraView()
{
    return gCameraView;
}

// ------------------------------------------------------------------------------ CameraPicture

CameraPicture::CameraPicture(camera::CameraControl& control, QWidget* parent)
    : QWidget(parent)
    , control_(control)
    , pending_(std::make_shared<std::atomic<bool>>(false))
{
    // Every paint covers all pixels, with either the frame or the dark fill, so Qt need not erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A new picture (or its loss) repaints once; pictures that come while a repaint is pending
    // fold into it, so a slow screen never piles up work.
    control_.setFrameListener([this, pending = pending_] {
        // exchange returns the old flag, so only the call that turns it from false to true posts a
        // repaint. Later calls return here until the GUI thread clears the flag.
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                // The flag is cleared before update(), so a frame that arrives during or after
                // this repaint posts a fresh one instead of being dropped.
                pending->store(false);
                update();
            },
            Qt::QueuedConnection);
    });
    // The picture starts without live pictures; showEvent turns them on once the widget is
    // visible.
    control_.setLiveWanted(false);
}

void CameraPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    control_.setLiveWanted(true);
}

void CameraPicture::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    control_.setLiveWanted(false);
}

void CameraPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Holding the shared pointer keeps this frame alive for the whole paint, even if the control
    // moves on to a newer one.
    const std::shared_ptr<const camera::Frame> frame = control_.liveFrame();
    showedLive_ = frame && !frame->empty();
    if (!showedLive_) {
        painter.fillRect(rect(), QColor(32, 32, 32));
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No Picture"));
        return;
    }
    // The image wraps the frame's BGR bytes at three bytes per pixel with no row padding, so it
    // must not outlive frame.
    const QImage image(
        frame->bgr.data(), frame->width, frame->height, frame->width * 3, QImage::Format_BGR888);
    // The whole frame is stretched to the widget rectangle without keeping its aspect ratio.
    painter.drawImage(rect(), image);
    ++painted_;
}

// ------------------------------------------------------------------------------ CameraFrames

int twipsToPixels(std::int32_t twips, double dpi)
{
    return toPixels(twips, dpi);
}

CameraFrames::CameraFrames(std::shared_ptr<camera::CameraSystem> cameras)
    : system(std::move(cameras))
    , back(system)
    , front(system)
{
}

CameraFrames::~CameraFrames()
{
    // Both controls are stopped before their listeners are cleared and the pictures deleted,
    // because each listener calls back into its picture.
    back.setStart(false);
    front.setStart(false);
    // The pictures go while the controls they report to are still there.
    back.setFrameListener({});
    front.setFrameListener({});
    // The pictures are deleted while back and front still exist, so each picture's control
    // reference stays valid for its whole life. The frames and bars go later with their Qt
    // parents, after this object has been destroyed.
    delete afcBack;
    delete afcFront;
}

// The two parents may be the same widget. build must run once before place, because place
// dereferences every pointer set here.
void CameraFrames::build(QWidget* backParent, QWidget* frontParent)
{
    fraBack = new QFrame(backParent);
    fraBack->setObjectName(QStringLiteral("fraCameraBack"));
    afcBack = new CameraPicture(back, fraBack);
    afcBack->setObjectName(QStringLiteral("AFCCameraBack"));
    centre_ = crossHairPicture("picCrossHairCentre", fraBack);
    left_ = crossHairPicture("picCrossHairLeft", fraBack);
    right_ = crossHairPicture("picCrossHairRight", fraBack);
    top_ = crossHairPicture("picCrossHairTop", fraBack);
    bottom_ = crossHairPicture("picCrossHairBottom", fraBack);
    fraFront = new QFrame(frontParent);
    fraFront->setObjectName(QStringLiteral("fraCameraFront"));
    afcFront = new CameraPicture(front, fraFront);
    afcFront->setObjectName(QStringLiteral("AFCCameraFront"));
}

void CameraFrames::place(double dpi)
{
    ktv::place(fraBack, controls.fraCameraBack, dpi);
    ktv::place(fraFront, controls.fraCameraFront, dpi);
    ktv::place(afcBack, controls.AFCCameraBack, dpi);
    ktv::place(afcFront, controls.AFCCameraFront, dpi);
    ktv::place(centre_, controls.picCrossHairCentre, dpi);
    ktv::place(left_, controls.picCrossHairLeft, dpi);
    ktv::place(right_, controls.picCrossHairRight, dpi);
    ktv::place(top_, controls.picCrossHairTop, dpi);
    ktv::place(bottom_, controls.picCrossHairBottom, dpi);
    // Raising keeps the five bars stacked above the back picture, which shares fraBack with them.
    for (QWidget* bar : { centre_, left_, right_, top_, bottom_ })
        bar->raise();
}

// ------------------------------------------------------------------------------ CameraView

CameraView::CameraView(std::shared_ptr<camera::CameraSystem> system, QWidget* parent)
    : QWidget(parent)
    , frames_(std::move(system))
{
    setObjectName(QString::fromLatin1(kCameraViewName));
    setWindowTitle(QStringLiteral("Camera View"));
    frames_.build(this, this);
    gCameraView = this;
}

CameraView::~CameraView()
{
    if (gCameraView == this)
        gCameraView = nullptr;
    SC_DisconnectCameras(*this);
}

// The camera count runs first because it may hide both pictures. The sizing and back-camera switch
// follow, and the cross-hair length goes last, re-placing every widget.
void CameraView::load()
{
    CAM_Camera_Initialise();
    gCameraViewSmall = -1;
    SC_SizeCameraFrames(*this);
    CAM_Switch_Back();
    CAM_ChangeCrossHairSize();
}

void CameraView::CAM_Camera_Initialise()
{
    const std::int32_t n = SC_CountCameras(*this);
    // Exactly two cameras is the only ready case. None, one or three cameras all warn the operator
    // and hide both pictures.
    if (n == 2) {
        gCameraSystemReady = -1;
        return;
    }
    gCameraSystemReady = 0;
    showMessage("The camera system has not initialised correctly.  Check the USB connection to "
                "both the Back and Front cameras.",
        MsgButtons::OK, MsgIcon::Critical);
    // Once controlsChanged applies these flags, the hidden pictures also stop wanting live
    // pictures through hideEvent.
    frames_.controls.AFCCameraFront.visible = false;
    frames_.controls.AFCCameraBack.visible = false;
    controlsChanged();
}

void CameraView::CAM_Switch_Front()
{
    SC_ConnectFrontCamera(*this);
    // The two frame flags are always set as opposites, so only one frame is shown.
    frames_.controls.fraCameraFront.visible = true;
    frames_.controls.fraCameraBack.visible = false;
    SC_HideCrossHair(*this);
}

void CameraView::CAM_Switch_Back()
{
    SC_ConnectBackCamera(*this);
    frames_.controls.fraCameraFront.visible = false;
    frames_.controls.fraCameraBack.visible = true;
    SC_ShowCrossHair(*this);
}

void CameraView::CAM_ChangeCrossHairSize()
{
    CameraWindowControls& c = frames_.controls;
    // Vertical bars take the configured length as their height and horizontal bars as their width.
    // Their other dimension and their positions stay as they were.
    c.picCrossHairBottom.height = gCfgCrosshairLength;
    c.picCrossHairLeft.width = gCfgCrosshairLength;
    c.picCrossHairTop.height = gCfgCrosshairLength;
    c.picCrossHairRight.width = gCfgCrosshairLength;
    controlsChanged();
}

void CameraView::controlsChanged()
{
    // Falls back to 96 dpi when the widget reports none.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    frames_.place(dpi);
    const QSize size(std::max(1, toPixels(frames_.controls.window.width, dpi)),
        std::max(1, toPixels(frames_.controls.window.height, dpi)));
    // The window is resized only when its size or its fixed minimum differs, so repeated calls
    // with unchanged controls leave the layout alone.
    if (size != this->size() || minimumSize() != size) {
        setFixedSize(size);
        // Lets the enclosing MDI sub-window fit itself around the new fixed size.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->adjustSize();
    }
}

void CameraView::closeEvent(QCloseEvent* event)
{
    // The camera view lives as long as the main window; the operator cannot close it.
    event->ignore();
}

} // namespace ktv
