/*
 * Builds the Video Sectioning dialog, which walks the board in camera-sized frames. The dialog
 * shows a board picture of the frame cells, a notes line, frame navigation buttons, the learnt
 * image from disk and the live back camera. It owns its own CameraFrames and a VisualCompare, and
 * acts as that object's VisualCompareServices, so VisualCompare calls back for drawing cells,
 * loading images, saving camera pictures and setting notes. Every operator action is refused while
 * learning runs; a close during learning only sets closeWanted_, which stops the next picture save
 * and closes the dialog once learnFrames returns. MDI_Visual_Compare runs the dialog modally,
 * borrowing the camera view's cameras meanwhile.
 */
#include "prober/compare/visual_compare_dialog.h"

#include "database/settings.h"
#include "platform/camera/station_cameras.h"
#include "platform/command_action.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"
#include "platform/toolbar_images.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>

namespace ktv
{

// The board picture picBoardView: a press anywhere picks the nearest frame; A, D and the arrow
// keys go to the visual compare.
class VisualComparePicture : public QWidget
{
public:
    // The widget is fixed to the BoardPicture's size, so widget coordinates and the picture's
    // board mapping agree. StrongFocus lets it receive the arrow keys.
    VisualComparePicture(QSize size, QWidget* parent)
        : QWidget(parent)
        , picture_(size)
    {
        setFixedSize(size);
        setFocusPolicy(Qt::StrongFocus);
        // Whenever the board picture refreshes, it asks Qt for a repaint, and paintEvent then
        // draws the composed board.
        picture_.onRefresh = [this] { update(); };
    }
    BoardPicture& picture() { return picture_; }
    std::function<void(double x, double y)> pressed;
    std::function<void(int keyCode)> key;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        picture_.paint(painter);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        setFocus();
        // Presses are dropped until the picture has a width; after that the widget position is
        // mapped to board coordinates before it is passed on.
        if (pressed && picture_.width() > 0)
            pressed(picture_.mapping().boardX(event->position().x()),
                picture_.mapping().boardY(event->position().y()));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only A, D and the four arrows become compare key codes. Any other key goes to the base
        // class, so it is not swallowed here.
        int code = 0;
        switch (event->key()) {
        case Qt::Key_A:
            code = kVcKeyA;
            break;
        case Qt::Key_D:
            code = kVcKeyD;
            break;
        case Qt::Key_Left:
            code = kVcKeyLeft;
            break;
        case Qt::Key_Up:
            code = kVcKeyUp;
            break;
        case Qt::Key_Right:
            code = kVcKeyRight;
            break;
        case Qt::Key_Down:
            code = kVcKeyDown;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        if (key)
            key(code);
    }

private:
    BoardPicture picture_;
};

namespace
{
    const QRgb kCyan = qRgb(0, 255, 255);
    const QRgb kRed = qRgb(255, 0, 0);
    const QRgb kYellow = qRgb(255, 255, 0);

    QPushButton* button(const char* name, const char* caption, QWidget* parent)
    {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Enter in the notes line clicks none of these buttons.
        b->setAutoDefault(false);
        return b;
    }

    QLabel* pictureLabel(const char* name, QWidget* parent)
    {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    }
} // namespace

VisualCompareDialog::VisualCompareDialog(
    std::shared_ptr<camera::CameraSystem> cameras, QWidget* parent)
    : QDialog(parent)
    , frames_(std::move(cameras))
{
    setObjectName(QStringLiteral("frmBRVisualCompare"));
    setWindowTitle(QStringLiteral("Video Sectioning"));

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("File"));
    QAction* close = file->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("mnuVC_Close"));
    QMenu* framesMenu = menus->addMenu(QStringLiteral("Frames"));
    QAction* learn = framesMenu->addAction(QStringLiteral("Learn Frames"));
    learn->setObjectName(QStringLiteral("VC_Learn_Frames"));
    framesMenu->addSeparator();
    QAction* add = framesMenu->addAction(QStringLiteral("Add Frame - [A]"));
    add->setObjectName(QStringLiteral("VC_AddFrame"));
    QAction* remove = framesMenu->addAction(QStringLiteral("Delete Frame - [D]"));
    remove->setObjectName(QStringLiteral("VC_DeleteFrame"));

    tlbVisualCompare_ = new QToolBar(this);
    tlbVisualCompare_->setObjectName(QStringLiteral("tlbVisualCompare"));
    tlbVisualCompare_->setIconSize(QSize(24, 24));
    tlbVisualCompare_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct ToolbarButton {
        const char* key;
        const char* caption;
        const char* mark;
        QColor colour;
    };
    const ToolbarButton toolbarButtons[] = {
        { "VC_Learn_Frames", "Learn Frames", "L", QColor(60, 120, 60) },
        { "VC_AddFrame", "Add Frame - A", "A", QColor(70, 110, 180) },
        { "VC_DeleteFrame", "Delete Frame - D", "D", QColor(170, 60, 60) },
    };
    // Images are stored under the same strings as setToolbarKey gives the actions, which is how
    // GLB_BindToolbarImages pairs them at the end of the constructor.
    ImageList ilsVC_ToolbarImages;
    std::vector<QAction*> toolbarActions;
    for (const ToolbarButton& b : toolbarButtons) {
        // toolbarActions keeps the order of toolbarButtons: index 0 learns, 1 adds and 2 deletes,
        // which the connections below rely on.
        QAction* action = tlbVisualCompare_->addAction(QString::fromLatin1(b.caption));
        setToolbarKey(action, QString::fromLatin1(b.key));
        toolbarActions.push_back(action);
        ilsVC_ToolbarImages.add(QString::fromLatin1(b.key), markTile(b.mark, b.colour));
    }

    picBoardView_ = new VisualComparePicture(QSize(560, 420), this);
    picBoardView_->setObjectName(QStringLiteral("picBoardView"));

    auto* fraNotes
        = new QGroupBox(QStringLiteral("Notes    (Enter Note before selecting Add Frame)"), this);
    fraNotes->setObjectName(QStringLiteral("fraNotes"));
    txtNotes_ = new QLineEdit(fraNotes);
    txtNotes_->setObjectName(QStringLiteral("txtVisualCompareFrameNotes"));
    // Limited to 50 characters in the editor; notes() hands them on as Windows-1252 bytes.
    txtNotes_->setMaxLength(50);
    (new QVBoxLayout(fraNotes))->addWidget(txtNotes_);

    fraFrames_ = new QGroupBox(this);
    fraFrames_->setObjectName(QStringLiteral("fraFrames"));
    auto* first = button("cmdFirstSelectedFrame", "| <", fraFrames_);
    auto* previous = button("cmdPreviousSelectedFrame", "<<", fraFrames_);
    auto* next = button("cmdNextSelectedFrame", ">>", fraFrames_);
    auto* last = button("cmdLastSelectedFrame", "> |", fraFrames_);
    auto* frameButtons = new QHBoxLayout(fraFrames_);
    for (QPushButton* b : { first, previous, next, last })
        frameButtons->addWidget(b);

    // Both pictures take the size of the front camera's small picture.
    CameraWindowControls& c = frames_.controls;
    // Both pictures are forced to the small picture size, so the current view matches the learnt
    // view. pictureSize can then be read from the front box alone.
    c.AFCCameraFront.width = c.AFCCameraBack.width = kCameraPictureSmallWidth;
    c.AFCCameraFront.height = c.AFCCameraBack.height = kCameraPictureSmallHeight;
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const QSize pictureSize(
        twipsToPixels(c.AFCCameraFront.width, dpi), twipsToPixels(c.AFCCameraFront.height, dpi));

    auto* fraLearntView = new QGroupBox(QStringLiteral("Learnt View"), this);
    fraLearntView->setObjectName(QStringLiteral("fraLearntView"));
    auto* learntArea = new QWidget(fraLearntView);
    learntArea->setFixedSize(pictureSize);
    imgLearntView_ = pictureLabel("imgLearntView", learntArea);
    imgLearntView_->setScaledContents(true);
    // The learnt image and the no-file message cover the same rectangle; setNoFileMessage raises
    // the message above the image when it has text.
    imgLearntView_->setGeometry(QRect(QPoint(), pictureSize));
    lblNoFileMessage_ = pictureLabel("lblNoFIleMessage", learntArea);
    lblNoFileMessage_->setGeometry(QRect(QPoint(), pictureSize));
    lblNoFileMessage_->setAlignment(Qt::AlignCenter);
    lblNoFileMessage_->setWordWrap(true);
    lblNoFileMessage_->hide();
    (new QVBoxLayout(fraLearntView))->addWidget(learntArea);

    auto* fraCurrentView = new QGroupBox(QStringLiteral("Current View"), this);
    fraCurrentView->setObjectName(QStringLiteral("fraCurrentView"));
    auto* currentArea = new QWidget(fraCurrentView);
    currentArea->setFixedSize(pictureSize);
    (new QVBoxLayout(fraCurrentView))->addWidget(currentArea);
    // Both frames share one area, so the front and back pictures sit on the same spot and the
    // visibility flags decide which one is seen.
    frames_.build(currentArea, currentArea);

    auto* cmdClose = button("cmdClose", "Close", this);

    auto* left = new QVBoxLayout;
    left->addWidget(picBoardView_);
    left->addWidget(fraNotes);
    left->addWidget(fraFrames_);
    auto* views = new QVBoxLayout;
    views->addWidget(fraLearntView);
    views->addWidget(fraCurrentView);
    views->addStretch();
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(cmdClose);
    views->addLayout(closeRow);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(views);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(tlbVisualCompare_);
    layout->addLayout(body);

    // Close and Learn are wrapped with guarded. The compare procedures go through run(), which
    // refuses them during learning and wraps the call with runGuarded.
    connect(close, &QAction::triggered, this, guarded([this] { reject(); }));
    connect(cmdClose, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(learn, &QAction::triggered, this, guarded([this] { learnFrames(); }));
    connect(add, &QAction::triggered, this, [this] { run(&VisualCompare::VC_AddFrame); });
    connect(remove, &QAction::triggered, this, [this] { run(&VisualCompare::VC_DeleteFrame); });
    connect(toolbarActions[0], &QAction::triggered, this, guarded([this] { learnFrames(); }));
    connect(
        toolbarActions[1], &QAction::triggered, this, [this] { run(&VisualCompare::VC_AddFrame); });
    connect(toolbarActions[2], &QAction::triggered, this,
        [this] { run(&VisualCompare::VC_DeleteFrame); });
    connect(first, &QPushButton::clicked, this, [this] { run(&VisualCompare::VC_FirstFrame); });
    connect(
        previous, &QPushButton::clicked, this, [this] { run(&VisualCompare::VC_PreviousFrame); });
    connect(next, &QPushButton::clicked, this, [this] { run(&VisualCompare::VC_NextFrame); });
    connect(last, &QPushButton::clicked, this, [this] { run(&VisualCompare::VC_LastFrame); });
    // The board press and the keys check learning themselves, as run() does, so the selected frame
    // cannot change while learning is in progress.
    picBoardView_->pressed = [this](double x, double y) {
        if (!compare_->learning())
            runGuarded([&] { compare_->VC_ShowFrame(x, y); });
    };
    picBoardView_->key = [this](int code) {
        if (!compare_->learning())
            runGuarded([&] { compare_->keyPressed(code); });
    };

    // The board picture over the whole of the board's data.
    ViewContext& view = gVisualCompareViewContext;
    // The shared view context is reset to defaults, so nothing from an earlier opening carries
    // over, and then aimed at this dialog's board picture.
    view = ViewContext {};
    view.Picture = &picBoardView_->picture();
    fillDisplayState(view, gBoardModel);
    view.HighlightAllLayers = 0;
    GE_ComputeExtents(view);
    zoomToDataExtents(view);

    // The grid is built from the data extents in view, bounded by the configured table size. Every
    // handler wired above dereferences compare_, which is first set here.
    compare_ = std::make_unique<VisualCompare>(
        VC_ComputeGrid(view.DataXMin, view.DataXMax, view.DataYMin, view.DataYMax, gCfgTableMaxX,
            gCfgTableMaxY),
        visualCompareImageFolder(gJobPath), gVisualCompareFrames,
        static_cast<VisualCompareServices&>(*this));
    compare_->VC_Redraw();

    SC_ConnectBackCamera(*this);
    // Both frames take the picture size, so each frame exactly holds its picture.
    c.fraCameraBack.width = c.fraCameraFront.width = c.AFCCameraFront.width;
    c.fraCameraBack.height = c.fraCameraFront.height = c.AFCCameraFront.height;
    SC_HideCrossHair(*this);

    // When learnt frames already exist the first one is selected; otherwise no frame is selected.
    if (!gVisualCompareFrames.empty())
        compare_->VC_FirstFrame();
    GLB_BindToolbarImages(tlbVisualCompare_, ilsVC_ToolbarImages);
    picBoardView_->setFocus();
}

VisualCompareDialog::~VisualCompareDialog()
{
    // Clears the shared context's pointer into this dialog's board picture.
    gVisualCompareViewContext.Picture = nullptr;
}

QImage VisualCompareDialog::boardPicture() const
{
    return picBoardView_->picture().composed();
}

// Unlike CameraView, the dialog keeps its own layout size. It only re-places the camera widgets
// and raises the back frame above the front frame, which shares its parent.
void VisualCompareDialog::controlsChanged()
{
    frames_.place(logicalDpiX() > 0 ? logicalDpiX() : 96.0);
    frames_.fraBack->raise();
}

void VisualCompareDialog::done(int result)
{
    // Close, the close button, Escape and learnFrames all end up here; while learning runs, the
    // close is only recorded.
    if (compare_->learning()) {
        // The learning stops after the frame it is on, then the dialog closes.
        closeWanted_ = true;
        return;
    }
    // The cameras are released before the dialog ends, so the opener can reconnect the camera
    // view.
    SC_DisconnectCameras(*this);
    QDialog::done(result);
}

void VisualCompareDialog::closeEvent(QCloseEvent* event)
{
    // A title-bar close during learning is held back the same way as done().
    if (compare_->learning()) {
        closeWanted_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void VisualCompareDialog::run(void (VisualCompare::*proc)())
{
    // The pointer to member lets every frame procedure share the learning check and the guard.
    if (!compare_->learning())
        runGuarded([&] { ((*compare_).*proc)(); });
}

void VisualCompareDialog::learnFrames()
{
    // Re-entry is refused here because the menu's Learn stays enabled while the toolbar is
    // disabled.
    if (compare_->learning())
        return;
    tlbVisualCompare_->setEnabled(false);
    fraFrames_->setEnabled(false);
    // The whole learning pass runs inside this call.
    const bool learnt = compare_->VC_Learn_Frames();
    // A successful pass shows the front frame again, which learningStarted hid.
    if (learnt)
        frames_.controls.fraCameraFront.visible = true;
    controlsChanged();
    tlbVisualCompare_->setEnabled(true);
    fraFrames_->setEnabled(true);
    // A close asked for during learning is carried out now that learning has ended.
    if (closeWanted_)
        done(QDialog::Rejected);
}

// ------------------------------------------------------------------------------ drawing

void VisualCompareDialog::drawCell(const FrameCell& cell, QRgb colour, bool hatched)
{
    BoardPicture& picture = picBoardView_->picture();
    // Nothing is drawn before the picture has a size.
    if (picture.width() <= 0)
        return;
    const PictureMapping& m = picture.mapping();
    // Cells are in board units measured from their bottom-left corner. The first point is the
    // top-left (bottom plus kFrameHeight), and normalized() fixes the corner order whatever
    // direction the mapping gives y.
    const QRectF rect(m.point(cell.left, cell.bottom + kFrameHeight),
        m.point(cell.left + kFrameWidth, cell.bottom));
    QPainter painter(&picture.board());
    // Marked cells get a yellow cross-hatch under their outline.
    if (hatched)
        painter.fillRect(rect.normalized(), QBrush(QColor(kYellow), Qt::DiagCrossPattern));
    painter.setPen(QColor(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.normalized());
}

void VisualCompareDialog::outlineCell(const FrameCell& cell, bool current)
{
    // The current cell is outlined in red and any other in cyan. Only the current outline
    // refreshes the picture at once, so many plain outlines can be drawn before a single refresh.
    drawCell(cell, current ? kRed : kCyan, false);
    if (current)
        picBoardView_->picture().refresh();
}

void VisualCompareDialog::drawMarkedCell(const FrameCell& cell)
{
    drawCell(cell, kCyan, true);
}

void VisualCompareDialog::redrawBoard()
{
    GE_Redraw(gVisualCompareViewContext);
}

void VisualCompareDialog::refresh()
{
    picBoardView_->picture().refresh();
}

// ------------------------------------------------------------------------------ frames and notes

void VisualCompareDialog::setFramesCaption(const std::string& caption)
{
    fraFrames_->setTitle(QString::fromStdString(caption));
}

void VisualCompareDialog::setNotes(const std::string& notes)
{
    // Notes pass to and from VisualCompare as Windows-1252 bytes.
    txtNotes_->setText(fromCp1252(notes));
}

std::string VisualCompareDialog::notes() const
{
    return toCp1252(txtNotes_->text());
}

// ------------------------------------------------------------------------------ pictures

bool VisualCompareDialog::loadLearntImage(const std::filesystem::path& file)
{
    QImage image;
    // If loading fails, the previous learnt image and pixmap stay as they were.
    if (!image.load(QString::fromStdString(file.string())))
        return false;
    learnt_ = image;
    imgLearntView_->setPixmap(QPixmap::fromImage(image));
    return true;
}

void VisualCompareDialog::setNoFileMessage(const std::string& text)
{
    lblNoFileMessage_->setText(QString::fromStdString(text));
    // An empty text hides the message, which uncovers the learnt image beneath it.
    lblNoFileMessage_->setVisible(!text.empty());
    if (!text.empty())
        lblNoFileMessage_->raise();
}

void VisualCompareDialog::settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // Keeps the dialog responsive for the given time. Events, including a close, are handled
    // during the wait, which is how closeWanted_ can be set in the middle of learning.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}

bool VisualCompareDialog::saveBackCameraImage(const std::filesystem::path& file)
{
    // Closing the dialog during the learning ends it before the next picture.
    if (closeWanted_)
        return false;
    // Camera errors are shown to the operator and turned into false, so the caller sees a failed
    // save instead of an exception.
    try {
        SC_SaveBackCameraImage(*this, file.string());
        return true;
    } catch (const camera::CameraError& e) {
        showMessage("The camera picture could not be saved.\r\n\r\n" + std::to_string(e.number())
                + " : " + e.what(),
            MsgButtons::OK, MsgIcon::Exclamation, "Visual Compare");
        return false;
    }
}

void VisualCompareDialog::showLearntImage(const std::filesystem::path& file)
{
    compare_->VC_ShowLearntImage(file);
}

void VisualCompareDialog::learningStarted()
{
    // The front frame is hidden for the learning pass so the back camera's picture is the one
    // seen, and any no-file message is cleared.
    frames_.controls.fraCameraFront.visible = false;
    controlsChanged();
    setNoFileMessage("");
}

// ------------------------------------------------------------------------------ opener

void MDI_Visual_Compare(CameraView* cameraView, const std::function<void()>& toggleCameraViewSize,
    std::shared_ptr<camera::CameraSystem> cameras, QWidget* parent)
{
    // The busy flag is raised and the lamp updated before the safety check runs.
    gBusyVisualCompare = -1;
    PRB_UpdateTestingLight();
    if (!PRB_CheckSafetyCircuit()) {
        // Nothing opened: the lamp does not go on counting the tool as busy.
        gBusyVisualCompare = 0;
        PRB_UpdateTestingLight();
        return;
    }
    if (gCameraViewSmall == 0 && toggleCameraViewSize)
        toggleCameraViewSize();
    if (cameraView) {
        // The view's cameras are disconnected so the dialog can connect them itself. The dialog
        // reuses the view's camera system unless one was passed in.
        SC_DisconnectCameras(*cameraView);
        if (!cameras)
            cameras = cameraView->cameraSystem();
    }
    // With neither a view nor a system, a station camera system is made for this dialog alone.
    if (!cameras)
        cameras = camera::makeStationCameraSystem();
    {
        // The inner scope destroys the dialog, stopping its camera controls, before the view
        // reconnects its back camera.
        VisualCompareDialog dialog(std::move(cameras), parent);
        dialog.exec();
    }
    if (cameraView)
        SC_ConnectBackCamera(*cameraView);
    // The flag is cleared only after the dialog is gone, so the lamp counts the tool as busy for
    // the whole session.
    gBusyVisualCompare = 0;
    PRB_UpdateTestingLight();
}

} // namespace ktv
