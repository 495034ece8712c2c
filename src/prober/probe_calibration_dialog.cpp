/*
 * Shows the probe calibration as a modal Qt dialog over a ProbeCalibration, which keeps the steps
 * and the prober moves. The constructor builds the jog panel, the step picture and Cancel, and
 * connects save and Cancel to the logic before loading it. The logic calls refresh after each
 * change and reject when the dialog should close.
 */
#include "prober/probe_calibration_dialog.h"

#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"
#include "prober/safe_fly_height_dialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace ktv
{
namespace
{

    // ilsProberCalibrate: picture 1 for step 1, picture 2 for step 2.
    const std::array<const char*, 2> kCalibrationPictures
        = { ":/prober/calibrate_block.svg", ":/prober/calibrate_indent.svg" };

} // namespace

// jog_ is declared before logic_, so jog_ already exists when the timer callback given to the
// logic is built.
ProbeCalibrationDialog::ProbeCalibrationDialog(CameraSwitch& cameras, QWidget* parent)
    : ProberDialog(parent)
    , jog_(new JogPanelWidget(this))
    , logic_(cameras, [this](bool on) { jog_->setTimersRunning(on); })
{
    setObjectName(QStringLiteral("frmBRProberCalibrate"));
    setWindowTitle(QStringLiteral("Calibrate Probe"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(jog_);
    jog_->leftButton()->setEnabled(false);
    jog_->rightButton()->setEnabled(false);

    picGraphic_ = new QLabel(this);
    picGraphic_->setObjectName(QStringLiteral("picGraphic"));
    layout->addWidget(picGraphic_, 0, Qt::AlignHCenter);

    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    layout->addWidget(cmdCancel_, 0, Qt::AlignRight);
    // Enter triggers the jog panel's save; Cancel has auto-default off, so focusing it does not
    // take Enter away from save.
    jog_->saveButton()->setDefault(true);

    connect(jog_, &JogPanelWidget::saveRequested, this,
        guarded([this] { logic_.cmdJoystickSave_Click(); }));
    connect(jog_, &JogPanelWidget::joystickFailed, this, [this] { reject(); });
    // Cancel closes the dialog: nothing while the motion library waits in the middle of a move.
    connect(cmdCancel_, &QPushButton::clicked, this, guarded([this] { logic_.cmdCancel_Click(); }));
    // This is set before Form_Load, so the step-1 instruction that Form_Load sets already reaches
    // refresh.
    logic_.setViewListener([this] { refresh(); }, [this] { reject(); });

    logic_.Form_Load();
    refresh();
}

ProbeCalibrationDialog::~ProbeCalibrationDialog()
{
    // Form_Unload also runs from unload(), which is the ProberDialog override.
    logic_.Form_Unload();
}

void ProbeCalibrationDialog::unload()
{
    logic_.Form_Unload();
}

void ProbeCalibrationDialog::refresh()
{
    jog_->instruction()->setText(QString::fromLatin1(logic_.instruction().c_str()));
    const int picture = logic_.picture();
    // Picture 0 keeps the last picture, and the pixmap is loaded only when the step changes; for
    // example, step 2 loads kCalibrationPictures[1].
    if (picture != 0 && picture != shownPicture_) {
        picGraphic_->setPixmap(proberPicture(kCalibrationPictures[std::size_t(picture - 1)]));
        shownPicture_ = picture;
    }
    repaint();
}

} // namespace ktv
