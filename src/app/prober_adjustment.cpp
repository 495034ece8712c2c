#include "app/prober_adjustment.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace ktv
{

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
    over->addLayout(buttons, 0, 0, 2, 1);

    auto* distance = new QGroupBox(QStringLiteral("Distance From Origin"), frmOverAdjustment_);
    distance->setObjectName(QStringLiteral("fraDistanceFrom1"));
    auto* dist = new QGridLayout(distance);
    auto label = [](const char* name, const char* caption, QWidget* parent) {
        auto* l = new QLabel(QString::fromLatin1(caption), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    txtOriginX_ = new QLineEdit(distance);
    txtOriginX_->setObjectName(QStringLiteral("txtOriginX"));
    txtOriginY_ = new QLineEdit(distance);
    txtOriginY_->setObjectName(QStringLiteral("txtOriginY"));
    lblOriginXUnits_ = label("lblOriginXUnits", "mm", distance);
    lblOriginYUnits_ = label("lblOriginYUnits", "mm", distance);
    dist->addWidget(label("lblOriginX", "X", distance), 0, 0);
    dist->addWidget(txtOriginX_, 0, 1);
    dist->addWidget(lblOriginXUnits_, 0, 2);
    dist->addWidget(label("lblOriginY", "Y", distance), 1, 0);
    dist->addWidget(txtOriginY_, 1, 1);
    dist->addWidget(lblOriginYUnits_, 1, 2);
    fitJogReadout(*distance);
    over->addWidget(distance, 0, 1);

    auto* units = new QGroupBox(QStringLiteral("Units"), frmOverAdjustment_);
    units->setObjectName(QStringLiteral("fraUnits"));
    auto* unitLayout = new QVBoxLayout(units);
    const std::array<std::tuple<const char*, const char*, ReadoutUnit>, 4> options = { {
        { "optMachine", "Machine", ReadoutUnit::Machine },
        { "optMils", "Mils", ReadoutUnit::Mils },
        { "optInches", "Inches", ReadoutUnit::Inches },
        { "optMillimetres", "Millimetres", ReadoutUnit::Millimetres },
    } };
    for (const auto& [name, caption, unit] : options) {
        auto* option = new QRadioButton(QString::fromLatin1(caption), units);
        option->setObjectName(QString::fromLatin1(name));
        option->setChecked(unit == ReadoutUnit::Millimetres);
        unitLayout->addWidget(option);
        unitOptions_.emplace_back(option, unit);
        connect(option, &QRadioButton::clicked, this, [this, u = unit] {
            // Held back while the library waits: the option of the unit shown is ticked again.
            if (motionWaitActive()) {
                for (const auto& [shown, itsUnit] : unitOptions_)
                    shown->setChecked(itsUnit == unit_);
                return;
            }
            runGuarded([this, u] { setReadoutUnit(u); });
        });
    }
    over->addWidget(units, 1, 1);

    auto* graphic = new QGroupBox(frmOverAdjustment_);
    graphic->setObjectName(QStringLiteral("frmGraphic"));
    auto* graphicLayout = new QVBoxLayout(graphic);
    picGraphic_ = label("picGraphic", "", graphic);
    lblOperatorInstruction_ = label("lblOperatorInstruction", "Operator Instruction", graphic);
    graphicLayout->addWidget(picGraphic_);
    graphicLayout->addWidget(lblOperatorInstruction_);
    over->addWidget(graphic, 0, 2, 2, 1);

    // The joystick's button legend; the two buttons do nothing.
    auto* legend = new QGridLayout;
    auto* left = button("cmdJoystickLeft", "<<");
    auto* right = button("cmdJoystickRight", ">>");
    legend->addWidget(left, 0, 0);
    legend->addWidget(right, 0, 1);
    legend->addWidget(label("lblJoystickLeft", "<<", frmOverAdjustment_), 1, 0);
    legend->addWidget(label("lblJoystickRight", ">>", frmOverAdjustment_), 1, 1);
    legend->addWidget(label("lblJoystickSave", "Save", frmOverAdjustment_), 1, 2);
    over->addLayout(legend, 2, 0, 1, 3);
    layout->addWidget(frmOverAdjustment_);
    layout->addStretch();

    timJoyStick_ = new QTimer(this);
    timJoyStick_->setObjectName(QStringLiteral("timJoyStick"));
    timJoyStick_->setInterval(120);
    timStatus_ = new QTimer(this);
    timStatus_->setObjectName(QStringLiteral("timStatus"));
    timStatus_->setInterval(250);
    // Every handler moves or reads the prober: none runs while the motion library waits in the
    // middle of a move (a click is dispatched then, so that a stop request gets through), and an
    // error is reported with the tab still usable.
    connect(timJoyStick_, &QTimer::timeout, this, guarded([this] { timJoyStick_Timer(); }));
    connect(timStatus_, &QTimer::timeout, this, guarded([this] { timStatus_Timer(); }));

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

    auto* held = new HeldJogKeys(this);
    heldKeys_ = held;
    jogKeys_ = [held] { return held->keys(); };
}

AdjustmentTab::~AdjustmentTab() = default;

void AdjustmentTab::setJogKeySource(std::function<JogKeys()> source)
{
    jogKeys_ = std::move(source);
}

bool AdjustmentTab::adjustmentOn() const
{
    return cbEnableAdjustment_->isChecked();
}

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

void AdjustmentTab::ShowAdjustmentInstruction()
{
    picGraphic_->setPixmap(instructionPicture(true));
    lblOperatorInstruction_->setText(QStringLiteral("Centre Camera on Cal Block"));
    frmOverAdjustment_->setEnabled(false);
    timStatus_Timer();
    setButtons(false, false, false);
    timJoyStick_->stop();
    timStatus_->stop();
}

void AdjustmentTab::AdjustmentJoystickOn()
{
    gJoystickMode = 1;
    PRB_SetJoystickMode(1);
    timStatus_->start();
    timJoyStick_->start();
}

void AdjustmentTab::AdjustmentJoystickOff()
{
    gJoystickMode = 0;
    PRB_SetJoystickMode(0);
    timJoyStick_->stop();
    timStatus_->stop();
}

void AdjustmentTab::SetOtherTabsEnabled(bool enabled)
{
    // The first tab stays usable; the adjustment page itself stays shown and usable.
    const int self = tabs_->indexOf(this);
    for (int i = 1; i < tabs_->count(); ++i) {
        if (i != self)
            tabs_->setTabEnabled(i, enabled);
    }
    tabs_->repaint();
}

void AdjustmentTab::cbEnableAdjustment_Click()
{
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
    PRB_EnableFiducialOffsets(1);
    registry_.run("SC_DisconnectCameras");
    processEvents();
}

void AdjustmentTab::leaveAdjustment()
{
    if (!cbEnableAdjustment_->isChecked())
        return;
    cbEnableAdjustment_->setChecked(false);
    cbEnableAdjustment_Click();
}

void AdjustmentTab::cmdHome_Click()
{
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
    AdjustmentJoystickOff();
    processEvents();
    ProberPosition position {};
    PRB_GetPosition(position);
    const auto next = adjustmentAfterMeasurement({ gCfgAdjustmentX, gCfgAdjustmentY }, position.X,
        position.Y, gCfgPositionAdjustmentCylinderX, gCfgPositionAdjustmentCylinderY);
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
    setButtons(true, false, false);
}

void AdjustmentTab::timJoyStick_Timer()
{
    if (failed_)
        return;
    ProberJoystickStatus status {};
    if (!PRB_ServiceJoystick(status)) {
        // Error 6000: the wrapper has shown why; the dialog closes without a second message.
        failed_ = true;
        timJoyStick_->stop();
        timStatus_->stop();
        emit joystickFailed();
        return;
    }
    if (status.Buttons == 4 && cmdJoystickSave_->isEnabled())
        StoreProberAdjustment();
}

void AdjustmentTab::setReadoutUnit(ReadoutUnit unit)
{
    unit_ = unit;
    timStatus_Timer();
}

void AdjustmentTab::timStatus_Timer()
{
    PRB_GetLimits();
    ProberPosition position {};
    PRB_GetPosition(position);
    const AdjustmentReadout readout = adjustmentReadout(unit_, position.X, position.Y);
    txtOriginX_->setText(QString::fromStdString(readout.x));
    txtOriginY_->setText(QString::fromStdString(readout.y));
    lblOriginXUnits_->setText(QString::fromStdString(readout.unit));
    lblOriginYUnits_->setText(QString::fromStdString(readout.unit));
    CheckJogKeys();
}

void AdjustmentTab::CheckJogKeys()
{
    if (!jogKeys_)
        return;
    for (const auto& [dx, dy] : jogSteps(jogKeys_()))
        JogProberOneMil(dx, dy);
}

void AdjustmentTab::JogProberOneMil(int dx, int dy)
{
    const bool mappingWasOn = PRB_FiducialOffsetsEnabled();
    PRB_EnableFiducialOffsets(0);
    ProberPosition position {};
    PRB_GetPosition(position);
    const double x = PRB_MmToMils(position.X) + dx;
    const double y = PRB_MmToMils(position.Y) + dy;
    AdjustmentJoystickOff();
    PRB_MoveXY(PRB_MilsToMm(x), PRB_MilsToMm(y));
    AdjustmentJoystickOn();
    if (mappingWasOn)
        PRB_EnableFiducialOffsets(1);
}

} // namespace ktv
