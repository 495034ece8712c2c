/*
 * Builds the Safe Fly Height window around a SafeFlyHeight object. The constructor lays out the
 * jog panel, the Low Profile Flight box, a picture and Cancel, wires each widget to the logic, and
 * then calls Form_Load. The logic's close listener and a joystick failure both reject the dialog,
 * and both the destructor and unload() call Form_Unload. proberPicture renders an SVG resource at
 * its default size onto a transparent pixmap.
 */
#include "prober/safe_fly_height_dialog.h"

#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

static void initProberPictures()
{
    // Q_INIT_RESOURCE has to be called outside any namespace, so it lives in this file-scope
    // helper; it registers the prober_pictures resources before any ":/prober/" path is read.
    Q_INIT_RESOURCE(prober_pictures);
}

namespace ktv
{

QPixmap proberPicture(const char* resource)
{
    initProberPictures();
    QSvgRenderer svg(QString::fromLatin1(resource));
    // A missing or unreadable resource gives a null pixmap, so the label shows nothing.
    if (!svg.isValid())
        return {};
    QPixmap pixmap(svg.defaultSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}

SafeFlyHeightDialog::SafeFlyHeightDialog(CameraSwitch& cameras, QWidget* parent)
    : ProberDialog(parent)
    , jog_(new JogPanelWidget(this))
    , logic_(cameras, gBoardModel, [this](bool on) { jog_->setTimersRunning(on); })
{
    setObjectName(QStringLiteral("frmBRProberSafeFlyHeight"));
    setWindowTitle(QStringLiteral("Safe Fly Height"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(jog_);
    jog_->leftButton()->setEnabled(false);
    jog_->rightButton()->setEnabled(false);

    auto* row = new QHBoxLayout;
    chkLowProfileFlight_ = new QCheckBox(QStringLiteral("Low Profile Flight"), this);
    chkLowProfileFlight_->setObjectName(QStringLiteral("chkLowProfileFlight"));
    imgGraphic_ = new QLabel(this);
    imgGraphic_->setObjectName(QStringLiteral("imgGraphic"));
    imgGraphic_->setPixmap(proberPicture(":/prober/safe_fly_height.svg"));
    row->addWidget(chkLowProfileFlight_);
    row->addStretch();
    row->addWidget(imgGraphic_);
    layout->addLayout(row);

    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel is not auto-default, so Enter goes to the jog panel's save button, which is the
    // dialog's default.
    cmdCancel_->setAutoDefault(false);
    layout->addWidget(cmdCancel_, 0, Qt::AlignRight);
    jog_->saveButton()->setDefault(true);

    connect(chkLowProfileFlight_, &QCheckBox::toggled, this,
        guarded([this](bool on) { logic_.setLowProfileFlight(on); }));
    connect(jog_, &JogPanelWidget::saveRequested, this,
        guarded([this] { logic_.cmdJoystickSave_Click(); }));
    connect(jog_, &JogPanelWidget::joystickFailed, this, [this] { reject(); });
    // Cancel closes the dialog: nothing while the motion library waits in the middle of a move.
    connect(cmdCancel_, &QPushButton::clicked, this, guarded([this] { logic_.cmdCancel_Click(); }));
    logic_.setCloseListener([this] { reject(); });

    // Form_Load runs only after the close listener and the connections are in place. Ticking the
    // box afterwards fires toggled, which writes the same value back to the logic.
    logic_.Form_Load();
    chkLowProfileFlight_->setChecked(logic_.lowProfileFlight());
    jog_->instruction()->setText(QString::fromLatin1(logic_.instruction().c_str()));
}

SafeFlyHeightDialog::~SafeFlyHeightDialog()
{
    logic_.Form_Unload();
}

void SafeFlyHeightDialog::unload()
{
    logic_.Form_Unload();
}

} // namespace ktv
