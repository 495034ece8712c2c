/*
 * Provides the Qt windows of the prober diagnostics. ServiceCodeDialog asks for the service code
 * in a masked box and hands back the text only on OK. ProberDiagnosticsDialog builds the panel's
 * group boxes and buttons, passes each click through guarded() to its ProberDiagnostics member
 * logic_, and draws the results back. Two timers owned by timers_ run the joystick and status
 * ticks; logic_ starts and stops them through the callback it is given. The ticks refresh check
 * boxes that they look up by object name in indicators_. Form_Load runs at the end of
 * construction, and Form_Unload runs from done() and again from the destructor, where logic_
 * ignores the second call.
 */
#include "prober/prober_diagnostics_dialog.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/guarded_handler.h"
#include "platform/interface_numbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace ktv
{
namespace
{

    QLabel* namedLabel(const char* name, const char* caption, QWidget* parent)
    {
        auto* label = new QLabel(QString::fromLatin1(caption), parent);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    }

    QLineEdit* namedBox(const char* name, QWidget* parent)
    {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    }

    // The light grey of a switched-on toggle; the button face otherwise.
    void showToggle(QPushButton* button, bool on, const char* caption)
    {
        button->setText(QString::fromLatin1(caption));
        // An empty style sheet returns the button to its ordinary face.
        button->setStyleSheet(
            on ? QStringLiteral("background-color: rgb(224, 224, 224);") : QString());
    }

} // namespace

// ------------------------------------------------------------------ service code

ServiceCodeDialog::ServiceCodeDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBRProberDiagnosticsPassword"));
    setWindowTitle(QStringLiteral("Password Validation"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(
        "lblMessage", "A password is required for the operation that you have attempted.", this));
    layout->addWidget(namedLabel("lblMessage2", "Please enter a password: ", this));
    txtPassword_ = namedBox("txtPassword", this);
    // The typed code is masked on screen.
    txtPassword_->setEchoMode(QLineEdit::Password);
    layout->addWidget(txtPassword_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter accepts the entry; Cancel never becomes the default.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::string> ServiceCodeDialog::ask(QWidget* parent)
{
    ServiceCodeDialog dialog(parent);
    // Closing the window counts as rejected, just like Cancel, so nothing is returned.
    const bool ok = dialog.exec() == QDialog::Accepted;
    std::optional<std::string> entered;
    // Taken only on OK, and before the box is cleared.
    if (ok)
        entered = dialog.txtPassword_->text().toStdString();
    // The box is emptied whether the dialog was accepted or not.
    dialog.txtPassword_->clear();
    return entered;
}

// ------------------------------------------------------------------ panel

QPushButton* ProberDiagnosticsDialog::button(const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // No panel button becomes the dialog's default, so pressing Enter in a text box fires none of
    // them.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* ProberDiagnosticsDialog::indicator(const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    // Shown by the program; the operator changes nothing through it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Together with the mouse transparency, this keeps the box from being changed by keyboard or
    // mouse.
    box->setFocusPolicy(Qt::NoFocus);
    // The tick handlers look boxes up by these same names, so every name in their tables must also
    // appear in the builder tables here.
    indicators_[name] = box;
    return box;
}

// timers_ receives the two tick handlers, and logic_ receives a callback that starts and stops
// those timers; Form_Load and Form_Unload switch the ticks through it.
ProberDiagnosticsDialog::ProberDiagnosticsDialog(CameraSwitch& cameras, QWidget* parent)
    : QDialog(parent)
    , timers_(
          this, [this] { timJoyStick_Timer(); }, [this] { timStatus_Timer(); })
    , logic_(cameras, [this](bool on) { timers_.setRunning(on); })
{
    setObjectName(QStringLiteral("frmBRProberDiagnostics"));
    setWindowTitle(QStringLiteral("KTV Prober Diagnostic Tool"));
    setModal(true);
    auto* layout = new QGridLayout(this);

    auto* joystick = new QGroupBox(QStringLiteral("Joystick"), this);
    joystick->setObjectName(QStringLiteral("fraJoystick"));
    auto* j = new QGridLayout(joystick);
    txtJoystickX_ = namedBox("txtJoystickX", joystick);
    txtJoystickY_ = namedBox("txtJoystickY", joystick);
    j->addWidget(namedLabel("lblJoystickX", "X", joystick), 0, 0);
    j->addWidget(txtJoystickX_, 0, 1);
    j->addWidget(namedLabel("lblJoystickY", "Y", joystick), 1, 0);
    j->addWidget(txtJoystickY_, 1, 1);
    int row = 2;
    for (const auto& [name, caption] : std::array<std::pair<const char*, const char*>, 4> { {
             { "chkLeftButton", "Left Button" },
             { "chkMiddleButton", "Middle Button" },
             { "chkRightButton", "Right Button" },
             { "chkFineButton", "Fine" },
         } })
        j->addWidget(indicator(name, caption), row++, 0, 1, 2);
    layout->addWidget(joystick, 0, 0);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    status->setObjectName(QStringLiteral("fraStatus"));
    auto* s = new QGridLayout(status);
    txtProberX_ = namedBox("txtProberX", status);
    txtProberY_ = namedBox("txtProberY", status);
    txtProberZ_ = namedBox("txtProberZ", status);
    s->addWidget(namedLabel("lblProberX", "X", status), 0, 0);
    s->addWidget(txtProberX_, 0, 1);
    s->addWidget(namedLabel("lblProberY", "Y", status), 1, 0);
    s->addWidget(txtProberY_, 1, 1);
    s->addWidget(namedLabel("lblProberZ", "Z", status), 2, 0);
    s->addWidget(txtProberZ_, 2, 1);
    row = 3;
    for (const auto& [name, caption] : std::array<std::pair<const char*, const char*>, 15> { {
             { "chkXLimitPlus", "X Limit +" },
             { "chkXLimitNeg", "X Limit -" },
             { "chkYLimitPlus", "Y Limit +" },
             { "chkYLimitNeg", "Y Limit -" },
             { "chkZLimitPlus", "Z Limit +" },
             { "chkZLimitNeg", "Z Limit -" },
             { "chkXHome", "X Home" },
             { "chkYHome", "Y Home" },
             { "chkZHome", "Z Home" },
             { "chkXFine", "X Fine" },
             { "chkYFine", "Y Fine" },
             { "chkZTouchSensor", "Z Touch Sensor" },
             { "chkInterlockOverride", "Interlock Override" },
             { "chkProbeUp", "Probe Up" },
             { "chk40VMotorPower", "40V Motor Power" },
         } }) {
        // Two boxes per grid row. Row 3 goes to grid row 3, column 1 (beside nothing, under the Z
        // read-out); row 4 goes to (4, 0); the fifteenth, row 17, goes to (10, 1).
        s->addWidget(indicator(name, caption), row / 2 + 2, row % 2);
        ++row;
    }
    layout->addWidget(status, 0, 1);

    auto* move = new QGroupBox(QStringLiteral("Move Axis"), this);
    move->setObjectName(QStringLiteral("fraMoveAxis"));
    auto* m = new QGridLayout(move);
    const std::array<std::tuple<const char*, const char*, DiagnosticAxis>, 4> axes = { {
        { "optX", "X", DiagnosticAxis::X },
        { "optY", "Y", DiagnosticAxis::Y },
        { "optZ", "Z", DiagnosticAxis::Z },
        { "optXYPath", "XY Path", DiagnosticAxis::XYPath },
    } };
    int column = 0;
    for (const auto& [name, caption, axis] : axes) {
        auto* option = new QRadioButton(QString::fromLatin1(caption), move);
        option->setObjectName(QString::fromLatin1(name));
        // X starts checked, matching logic_.axis's default. This is set before the connection, so
        // no toggle is sent for it.
        option->setChecked(axis == DiagnosticAxis::X);
        connect(option, &QRadioButton::toggled, this, [this, axis = axis](bool on) {
            // Both the radio turning on and the one turning off emit toggled; only the one turning
            // on writes the axis.
            if (on)
                logic_.axis = axis;
        });
        m->addWidget(option, 0, column++);
    }
    txtMoveDistance_ = namedBox("txtMoveDistance", move);
    // Matches logic_.distanceText's default. It is set before the textChanged connection, so this
    // text is not normalised.
    txtMoveDistance_->setText(QStringLiteral("1.0"));
    updMoveXYZCounts_ = new QSpinBox(move);
    updMoveXYZCounts_->setObjectName(QStringLiteral("upd_MoveXYZCounts"));
    // The spin box steps the distance in whole counts within ±100000.
    updMoveXYZCounts_->setRange(-100000, 100000);
    m->addWidget(txtMoveDistance_, 1, 0, 1, 2);
    m->addWidget(updMoveXYZCounts_, 1, 2);
    auto* goPlus = button("cmdGoPlus", "Go +");
    auto* goNegative = button("cmdGoNegative", "Go -");
    m->addWidget(goPlus, 2, 0, 1, 2);
    m->addWidget(goNegative, 2, 2, 1, 2);
    layout->addWidget(move, 1, 0);

    frmBarcodeReader_ = new QGroupBox(QStringLiteral("Barcode Reader"), this);
    frmBarcodeReader_->setObjectName(QStringLiteral("frmBarcodeReader"));
    auto* b = new QGridLayout(frmBarcodeReader_);
    auto* read = button("cmdReadBarcode", "Read");
    auto* tune = button("cmdTune", "Tune");
    auto* focus = button("cmdFocusTune", "Focus Tune");
    b->addWidget(read, 0, 0);
    b->addWidget(tune, 0, 1);
    b->addWidget(focus, 0, 2);
    b->addWidget(namedLabel("lblBarcodeResponse", "Barcode Response", frmBarcodeReader_), 1, 0);
    txtBarcodeResponse_ = namedBox("txtBarcodeResponse", frmBarcodeReader_);
    b->addWidget(txtBarcodeResponse_, 1, 1, 1, 2);
    layout->addWidget(frmBarcodeReader_, 1, 1);

    auto* buttons = new QGridLayout;
    auto* home = button("cmdHome", "Home");
    auto* fastHome = button("cmdFastHome", "FastHome");
    auto* configure = button("cmdConfigure", "Configure");
    auto* cyclePower = button("cmdCyclePower", "Cycle Power");
    auto* zUp = button("cmdZUp", "Z Up");
    auto* touchZ = button("cmdTouchZ", "Touch Z");
    cmdProberUp_ = button("cmdProberUp", "Prober Up");
    cmdJoystickMode_ = button("cmdJoystickMode", "Joystick Mode Off");
    cmdFrontCamera_ = button("cmdFrontCamera", "Front Camera");
    cmdBackCamera_ = button("cmdBackCamera", "Back Camera");
    auto* ok = button("cmdOK", "OK");
    column = 0;
    for (QPushButton* each : { home, fastHome, configure, cyclePower, zUp, touchZ, cmdProberUp_,
             cmdJoystickMode_, cmdFrontCamera_, cmdBackCamera_, ok }) {
        // Eleven buttons fill rows of six: column/6 is the row and column%6 the column, so OK, the
        // eleventh, lands at row 1, column 4.
        buttons->addWidget(each, column / 6, column % 6);
        ++column;
    }
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(home, &QPushButton::clicked, this, guarded([this] { logic_.cmdHome_Click(); }));
    connect(fastHome, &QPushButton::clicked, this, guarded([this] { logic_.cmdFastHome_Click(); }));
    connect(
        configure, &QPushButton::clicked, this, guarded([this] { logic_.cmdConfigure_Click(); }));
    connect(
        cyclePower, &QPushButton::clicked, this, guarded([this] { logic_.cmdCyclePower_Click(); }));
    connect(zUp, &QPushButton::clicked, this, guarded([this] { logic_.cmdZUp_Click(); }));
    connect(touchZ, &QPushButton::clicked, this, guarded([this] {
        logic_.cmdTouchZ_Click();
        // The touch also toggles the probe, so the probe button is redrawn in the same way as
        // after Prober Up.
        showProbe();
    }));
    connect(cmdProberUp_, &QPushButton::clicked, this, guarded([this] {
        logic_.cmdProberUp_Click();
        showProbe();
    }));
    connect(cmdJoystickMode_, &QPushButton::clicked, this, guarded([this] {
        logic_.cmdJoystickMode_Click();
        // Redraws the caption and shade and enables or disables the camera buttons for the new
        // mode.
        showJoystickMode();
    }));
    connect(cmdFrontCamera_, &QPushButton::clicked, this,
        guarded([this] { logic_.cmdFrontCamera_Click(); }));
    connect(cmdBackCamera_, &QPushButton::clicked, this,
        guarded([this] { logic_.cmdBackCamera_Click(); }));
    connect(goPlus, &QPushButton::clicked, this, guarded([this] { logic_.cmdGo(true); }));
    connect(goNegative, &QPushButton::clicked, this, guarded([this] { logic_.cmdGo(false); }));
    connect(read, &QPushButton::clicked, this, guarded([this] {
        txtBarcodeResponse_->setText(QString::fromStdString(logic_.cmdReadBarcode_Click()));
    }));
    connect(tune, &QPushButton::clicked, this, guarded([this] {
        txtBarcodeResponse_->setText(QString::fromStdString(logic_.cmdTune_Click()));
    }));
    connect(focus, &QPushButton::clicked, this, guarded([this] {
        txtBarcodeResponse_->setText(QString::fromStdString(logic_.cmdFocusTune_Click()));
    }));
    connect(ok, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(txtMoveDistance_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Set while the handler rewrites the box, because setText emits textChanged again; the
        // nested call returns here.
        if (editingDistance_)
            return;
        const std::string typed = text.toStdString();
        // Example: typing "2,5" rewrites the box to "2.5", and typing "x" empties it. The cursor
        // is moved to the end of the new text.
        if (const auto normal = normalisedDistanceText(typed)) {
            editingDistance_ = true;
            txtMoveDistance_->setText(QString::fromStdString(*normal));
            txtMoveDistance_->setCursorPosition(int(normal->size()));
            editingDistance_ = false;
        }
        // Copied from the box after any rewrite, so logic_ always jogs by the text the operator
        // sees.
        logic_.distanceText = txtMoveDistance_->text().toStdString();
    });
    connect(updMoveXYZCounts_, &QSpinBox::valueChanged, this,
        [this](int value) { txtMoveDistance_->setText(QString::number(value)); });

    // Runs after every widget exists, because it starts the timers whose ticks write into those
    // widgets.
    logic_.Form_Load();
    {
        // Blocked so that syncing the spin box to the distance does not write back and turn "1.0"
        // into "1".
        const QSignalBlocker quiet(updMoveXYZCounts_);
        updMoveXYZCounts_->setValue(toInt32(typedDistance(logic_.distanceText)));
    }
    // The barcode group is hidden unless a reader is configured as mounted.
    frmBarcodeReader_->setVisible(gCfgBarcodeReaderMounted != 0);
}

ProberDiagnosticsDialog::~ProberDiagnosticsDialog()
{
    // Covers a dialog destroyed without done(); if done() already unloaded the panel, loaded_
    // makes this call do nothing.
    logic_.Form_Unload();
}

void ProberDiagnosticsDialog::done(int result)
{
    // Unloads before closing, so the timers stop and joystick mode is off before the dialog
    // returns from exec().
    logic_.Form_Unload();
    QDialog::done(result);
}

void ProberDiagnosticsDialog::showProbe()
{
    // When the probe is down the button reads "Probe Down" in the switched-on grey.
    showToggle(cmdProberUp_, logic_.probeDown(), logic_.probeDown() ? "Probe Down" : "Probe Up");
}

void ProberDiagnosticsDialog::showJoystickMode()
{
    const bool on = logic_.joystickOn();
    showToggle(cmdJoystickMode_, on, on ? "Joystick Mode On" : "Joystick Mode Off");
    // The camera buttons are unusable while joystick mode is on.
    cmdFrontCamera_->setEnabled(!on);
    cmdBackCamera_->setEnabled(!on);
}

void ProberDiagnosticsDialog::timJoyStick_Timer()
{
    ProberJoystickReading reading {};
    if (!logic_.joystickTick(reading)) {
        // Error 6000: the wrapper has shown why; the panel closes without a second message.
        reject();
        return;
    }
    // Only a single pressed button checks a box; a combination clears all four.
    const JoystickButtonBoxes boxes = joystickButtonBoxes(reading.Buttons);
    indicators_["chkLeftButton"]->setChecked(boxes.left);
    indicators_["chkMiddleButton"]->setChecked(boxes.middle);
    indicators_["chkRightButton"]->setChecked(boxes.right);
    indicators_["chkFineButton"]->setChecked(boxes.fine);
    txtJoystickX_->setText(interfaceGeneralNumber(reading.AxisX));
    txtJoystickY_->setText(interfaceGeneralNumber(reading.AxisY));
}

void ProberDiagnosticsDialog::timStatus_Timer()
{
    std::string x, y, z;
    const DiagnosticIndicators d = logic_.statusTick(x, y, z);
    // The table pairs each object name with its indicator; every name must have been registered by
    // indicator() in the constructor.
    const std::pair<const char*, bool> shown[] = {
        { "chkYLimitPlus", d.yLimitPlus },
        { "chkYLimitNeg", d.yLimitNeg },
        { "chkXLimitPlus", d.xLimitPlus },
        { "chkXLimitNeg", d.xLimitNeg },
        { "chkZLimitPlus", d.zLimitPlus },
        { "chkZLimitNeg", d.zLimitNeg },
        { "chkYHome", d.yHome },
        { "chkXHome", d.xHome },
        { "chkZHome", d.zHome },
        { "chk40VMotorPower", d.motorPower40V },
        { "chkProbeUp", d.probeUp },
        { "chkInterlockOverride", d.interlockOverride },
        { "chkZTouchSensor", d.zTouchSensor },
        { "chkYFine", d.yFine },
        { "chkXFine", d.xFine },
    };
    for (const auto& [name, on] : shown)
        indicators_[name]->setChecked(on);
    // The three read-outs come from statusTick as already formatted text.
    txtProberX_->setText(QString::fromStdString(x));
    txtProberY_->setText(QString::fromStdString(y));
    txtProberZ_->setText(QString::fromStdString(z));
}

} // namespace ktv
