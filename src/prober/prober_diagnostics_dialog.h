// The windows of the prober diagnostics: the service-code entry frmBRProberDiagnosticsPassword
// ("Password Validation") and the panel frmBRProberDiagnostics ("KTV Prober Diagnostic Tool")
// over the logic of prober_diagnostics.h.
#pragma once

#include "prober/jog_panel_widget.h"
#include "prober/prober_diagnostics.h"

#include <QDialog>

#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace ktv
{

// The entry of the service code; each one starts empty.
class ServiceCodeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServiceCodeDialog(QWidget* parent = nullptr);
    QLineEdit* entry() const { return txtPassword_; }
    // Shows the dialog modally: the text typed when OK was pressed, nothing otherwise.
    static std::optional<std::string> ask(QWidget* parent);

private:
    QLineEdit* txtPassword_ = nullptr;
};

class ProberDiagnosticsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProberDiagnosticsDialog(CameraSwitch& cameras, QWidget* parent = nullptr);
    ~ProberDiagnosticsDialog() override;

    ProberDiagnostics& diagnostics() { return logic_; }
    void timJoyStick_Timer();
    void timStatus_Timer();
    QTimer* joystickTimer() const { return timers_.joystick(); }
    QTimer* statusTimer() const { return timers_.status(); }

    void done(int result) override;

private:
    QPushButton* button(const char* name, const char* caption);
    QCheckBox* indicator(const char* name, const char* caption);
    void showProbe();
    void showJoystickMode();

    JogTimers timers_;
    ProberDiagnostics logic_;
    std::map<std::string, QCheckBox*> indicators_;
    QLineEdit* txtJoystickX_ = nullptr;
    QLineEdit* txtJoystickY_ = nullptr;
    QLineEdit* txtProberX_ = nullptr;
    QLineEdit* txtProberY_ = nullptr;
    QLineEdit* txtProberZ_ = nullptr;
    QLineEdit* txtMoveDistance_ = nullptr;
    QSpinBox* updMoveXYZCounts_ = nullptr;
    QLineEdit* txtBarcodeResponse_ = nullptr;
    QGroupBox* frmBarcodeReader_ = nullptr;
    QPushButton* cmdProberUp_ = nullptr;
    QPushButton* cmdJoystickMode_ = nullptr;
    QPushButton* cmdFrontCamera_ = nullptr;
    QPushButton* cmdBackCamera_ = nullptr;
    bool editingDistance_ = false;
};

} // namespace ktv
