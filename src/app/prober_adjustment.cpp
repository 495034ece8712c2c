/*
 * Measures how far the prober lands from a calibration cylinder and stores that difference as its
 * adjustment offset. Checking the box disables the other tabs and connects the back camera with a
 * cross-hair. The buttons then unlock in turn: Home, To Cylinder, which moves to the configured
 * cylinder position and starts the joystick, and Save. Save reads the position and adds its
 * deviation from the nominal cylinder position to gCfgAdjustmentX and gCfgAdjustmentY, then saves
 * the settings and sends the offset to the prober. Unchecking the box, directly or through
 * leaveAdjustment, stops the joystick, turns the fiducial offsets back on, disconnects the cameras
 * and re-enables the tabs.
 */
#include "app/prober_adjustment.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ktv
{

// The deviation of the reading from nominal is added to the current offset. For example, current
// (0.1, 0.2), a reading of (10.3, 20.0) and nominal (10.0, 20.1) give (0.4, 0.1). Only a component
// below -0.5 is rejected, with no upper bound: current X -0.3 with a deviation of -0.3 gives -0.6,
// so nullopt is returned.
std::optional<AdjustmentOffset> adjustmentAfterMeasurement(
    AdjustmentOffset current, double x, double y, double nominalX, double nominalY)
{
    const AdjustmentOffset next { current.x + (x - nominalX), current.y + (y - nominalY) };
    if (next.x >= -0.5 && next.y >= -0.5)
        return next;
    return std::nullopt;
}

AdjustmentReadout adjustmentReadout(ReadoutUnit unit, double xMm, double yMm)
{
    return jogReadout(unit, xMm, yMm);
}

// One (dx, dy) pair per key code, in the order jogKeyCodes returns them.
std::vector<std::pair<int, int>> jogSteps(const JogKeys& keys)
{
    std::vector<std::pair<int, int>> steps;
    for (const int code : jogKeyCodes(keys))
        steps.push_back(jogDelta(code));
    return steps;
}

namespace
{

    // The two instruction pictures ("cal1", "cal2"): the cylinder seen from above with the camera's
    // cross-hair off its centre, and centred on it.
    QPixmap instructionPicture(bool centred)
    {
        QPixmap picture(160, 120);
        picture.fill(QColor(32, 32, 40));
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 150, 160), 2));
        p.setBrush(QColor(90, 90, 100));
        p.drawRect(20, 20, 120, 80);
        p.setBrush(QColor(200, 200, 210));
        p.drawEllipse(QPointF(80, 60), 22, 22);
        // When not centred, the cross-hair sits 20 pixels right of and 12 pixels above the
        // cylinder's centre.
        const QPointF cross = centred ? QPointF(80, 60) : QPointF(100, 48);
        p.setPen(QPen(QColor(255, 60, 60), 2));
        p.drawLine(cross - QPointF(30, 0), cross + QPointF(30, 0));
        p.drawLine(cross - QPointF(0, 30), cross + QPointF(0, 30));
        return picture;
    }

} // namespace

AdjustmentTab::AdjustmentTab(QTabWidget* tabs, CommandRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , tabs_(tabs)
    , registry_(registry)
{
    setObjectName(QStringLiteral("tabAdjustment"));
    auto* layout = new QVBoxLayout(this);
    cbEnableAdjustment_ = new QCheckBox(QStringLiteral("Prober Adjustment"), this);
    cbEnableAdjustment_->setObjectName(QStringLiteral("cbEnableAdjustment"));
    layout->addWidget(cbEnableAdjustment_);

    frmOverAdjustment_ = new QGroupBox(this);
    frmOverAdjustment_->setObjectName(QStringLiteral("frmOverAdjustment"));
    auto* over = new QGridLayout(frmOverAdjustment_);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), frmOverAdjustment_);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdHome_ = button("cmdHome", "Home");
    cmdMoveToCyclinder_ = button("cmdMoveToCyclinder", "To Cylinder");
    cmdJoystickSave_ = button("cmdJoystickSave", "Save");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdHome_);
    buttons->addWidget(cmdMoveToCyclinder_);
    buttons->addWidget(cmdJoystickSave_);
    buttons->addStretch();
    over->addLayout(buttons, 0, 0);

    // The Save of the joystick legend is the one above; the two legend buttons do nothing.
    jog_ = new JogPanelWidget(frmOverAdjustment_,
        { .distanceFrame = "fraDistanceFrom1",
            .unitOrder = { ReadoutUnit::Machine, ReadoutUnit::Mils, ReadoutUnit::Inches,
                ReadoutUnit::Millimetres },
            .saveButton = false,
            .unitShowsAtOnce = true,
            .readLimits = true });
    jog_->rightButton()->setEnabled(true);
    over->addWidget(jog_, 0, 1);

    auto* graphic = new QGroupBox(frmOverAdjustment_);
    graphic->setObjectName(QStringLiteral("frmGraphic"));
    auto* graphicLayout = new QVBoxLayout(graphic);
    picGraphic_ = new QLabel(graphic);
    picGraphic_->setObjectName(QStringLiteral("picGraphic"));
    graphicLayout->addWidget(picGraphic_);
    // The instruction stands under the picture.
    graphicLayout->addWidget(jog_->instruction());
    over->addWidget(graphic, 0, 2);
    layout->addWidget(frmOverAdjustment_);
    layout->addStretch();

    // Every handler moves or reads the prober: none runs while the motion library waits in the
    // middle of a move (a click is dispatched then, so that a stop request gets through), and an
    // error is reported with the tab still usable.
    connect(jog_, &JogPanelWidget::saveRequested, this, [this] {
        // The joystick's save button stores while Save is enabled and leaves the buttons as they
        // are.
        if (cmdJoystickSave_->isEnabled())
            StoreProberAdjustment();
    });
    // failed_ makes timJoyStick_Timer return at once from now on, so the joystick is not polled
    // again.
    connect(jog_, &JogPanelWidget::joystickFailed, this, [this] {
        // Error 6000: the wrapper has shown why; the dialog closes without a second message.
        failed_ = true;
        emit joystickFailed();
    });

    // clicked arrives after the box has already toggled, so setting it to the opposite restores
    // the state it had before the click.
    connect(cbEnableAdjustment_, &QCheckBox::clicked, this, [this] {
        // Held back while the library waits: the box shows again whether the adjustment is on,
        // as leaving the page reads it.
        if (motionWaitActive()) {
            cbEnableAdjustment_->setChecked(!cbEnableAdjustment_->isChecked());
            return;
        }
        runGuarded([this] { cbEnableAdjustment_Click(); });
    });
    connect(cmdHome_, &QPushButton::clicked, this, guarded([this] { cmdHome_Click(); }));
    connect(cmdMoveToCyclinder_, &QPushButton::clicked, this,
        guarded([this] { cmdMoveToCyclinder_Click(); }));
    connect(cmdJoystickSave_, &QPushButton::clicked, this,
        guarded([this] { cmdJoystickSave_Click(); }));
}

AdjustmentTab::~AdjustmentTab() = default;

QTimer* AdjustmentTab::joystickTimer() const
{
    return jog_->joystickTimer();
}

QTimer* AdjustmentTab::statusTimer() const
{
    return jog_->statusTimer();
}

void AdjustmentTab::setJogKeySource(std::function<JogKeys()> source)
{
    jog_->setJogKeySource(std::move(source));
}

bool AdjustmentTab::adjustmentOn() const
{
    return cbEnableAdjustment_->isChecked();
}

// Lets queued events run between steps, such as between the camera switch and the back-camera
// connection.
void AdjustmentTab::processEvents()
{
    QCoreApplication::processEvents();
}

void AdjustmentTab::setButtons(bool home, bool toCylinder, bool save)
{
    cmdHome_->setEnabled(home);
    cmdMoveToCyclinder_->setEnabled(toCylinder);
    cmdJoystickSave_->setEnabled(save);
}

// Shows the centred picture with the instruction, refreshes the readout once, then leaves every
// button, the frame and the panel's timers off.
void AdjustmentTab::ShowAdjustmentInstruction()
{
    picGraphic_->setPixmap(instructionPicture(true));
    jog_->instruction()->setText(QStringLiteral("Centre Camera on Cal Block"));
    frmOverAdjustment_->setEnabled(false);
    timStatus_Timer();
    setButtons(false, false, false);
    jog_->setTimersRunning(false);
}

void AdjustmentTab::AdjustmentJoystickOn()
{
    jog_->panel().start();
}

void AdjustmentTab::AdjustmentJoystickOff()
{
    jog_->panel().stop();
}

void AdjustmentTab::SetOtherTabsEnabled(bool enabled)
{
    // The first tab stays usable; the adjustment page itself stays shown and usable.
    const int self = tabs_->indexOf(this);
    // Starting at 1 leaves tab 0 alone, and the tab's own index is skipped. The repaint then shows
    // the change at once, before the camera commands that follow.
    for (int i = 1; i < tabs_->count(); ++i) {
        if (i != self)
            tabs_->setTabEnabled(i, enabled);
    }
    tabs_->repaint();
}

void AdjustmentTab::cbEnableAdjustment_Click()
{
    // On enabling, only Home is unlocked, which starts the Home, To Cylinder, Save order.
    if (cbEnableAdjustment_->isChecked()) {
        SetOtherTabsEnabled(false);
        registry_.run("CAM_Switch_Back");
        processEvents();
        registry_.run("SC_ConnectBackCamera");
        registry_.run("SC_ShowCrossHair");
        setButtons(true, false, false);
        frmOverAdjustment_->setEnabled(true);
        return;
    }
    SetOtherTabsEnabled(true);
    frmOverAdjustment_->setEnabled(false);
    AdjustmentJoystickOff();
    // Turns the fiducial offsets back on; cmdHome_Click turned them off for the measurement.
    PRB_EnableFiducialOffsets(1);
    registry_.run("SC_DisconnectCameras");
    processEvents();
}

// Does nothing while the adjustment is off. setChecked does not emit clicked, so the click handler
// is called directly to run the switch-off steps.
void AdjustmentTab::leaveAdjustment()
{
    if (!cbEnableAdjustment_->isChecked())
        return;
    cbEnableAdjustment_->setChecked(false);
    cbEnableAdjustment_Click();
}

void AdjustmentTab::cmdHome_Click()
{
    // Fiducial offsets are off before homing, so the position read at Save is not shifted by them.
    // Without a motion library the homing is skipped, but the buttons still advance.
    PRB_EnableFiducialOffsets(0);
    if (const MotionFunctions* lib = motionLibrary())
        lib->ProberHome();
    timStatus_Timer();
    cmdHome_->setEnabled(false);
    cmdMoveToCyclinder_->setEnabled(true);
}

void AdjustmentTab::cmdMoveToCyclinder_Click()
{
    PRB_MoveXY(gCfgPositionAdjustmentCylinderX, gCfgPositionAdjustmentCylinderY);
    cmdMoveToCyclinder_->setEnabled(false);
    AdjustmentJoystickOn();
    cmdJoystickSave_->setEnabled(true);
}

void AdjustmentTab::StoreProberAdjustment()
{
    // The joystick is stopped and pending events are handled before the position is read, so the
    // reading is of a still prober.
    AdjustmentJoystickOff();
    processEvents();
    ProberPosition position {};
    PRB_GetPosition(position);
    const auto next = adjustmentAfterMeasurement({ gCfgAdjustmentX, gCfgAdjustmentY }, position.X,
        position.Y, gCfgPositionAdjustmentCylinderX, gCfgPositionAdjustmentCylinderY);
    // When the offset is too far, nothing is stored and the joystick stays off.
    if (!next) {
        showMessage(kMsgAdjustmentTooFar, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    gCfgAdjustmentX = next->x;
    gCfgAdjustmentY = next->y;
    CFG_SaveGlobalSettings();
    ProberOffset offset {};
    offset.X = next->x;
    offset.Y = next->y;
    PRB_SetAdjustmentOffset(offset);
}

void AdjustmentTab::cmdJoystickSave_Click()
{
    StoreProberAdjustment();
    // Back to Home only, whether or not the store was accepted.
    setButtons(true, false, false);
}

void AdjustmentTab::timJoyStick_Timer()
{
    if (failed_)
        return;
    jog_->timJoyStick_Timer();
}

// The readout is refreshed at once in the new unit, not on the next status tick.
void AdjustmentTab::setReadoutUnit(ReadoutUnit unit)
{
    jog_->setUnit(unit);
    timStatus_Timer();
}

void AdjustmentTab::timStatus_Timer()
{
    jog_->timStatus_Timer();
}

} // namespace ktv
