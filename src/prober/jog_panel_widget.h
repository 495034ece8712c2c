// The jog panel's controls, as each prober dialog carries its own copy: the read-out frame
// fraDistanceFrom, the unit options, the joystick buttons with their legend, the operator
// instruction and the two timers timJoyStick (120 ms) and timStatus (250 ms). The panel's logic
// is JogPanel (jog_panel.h); the held keys come from an application-wide key filter.
#pragma once

#include "prober/jog_panel.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <set>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ktv
{

// The read-out of a "Distance From Origin" frame (its txtOriginX and txtOriginY boxes and their
// unit labels) made wide enough for the widest read-out and unit caption, so that no unit's text
// is ever cut.
void fitJogReadout(QWidget& distanceFrame);

// The keys the application has seen pressed and not yet released, with Ctrl as the keyboard
// reports it now. Installed on the application while it exists.
class HeldJogKeys : public QObject
{
public:
    explicit HeldJogKeys(QObject* parent = nullptr);
    ~HeldJogKeys() override;
    JogKeys keys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<int> held_;
};

class JogPanelWidget : public QWidget
{
    Q_OBJECT
public:
    // `pumpFirst`: each tick lets pending window messages run first (the alignment's copy).
    explicit JogPanelWidget(QWidget* parent = nullptr, JogMapping mapping = JogMapping::Restore,
        bool pumpFirst = false);
    ~JogPanelWidget() override;

    JogPanel& panel() { return panel_; }
    JogUnit unit() const { return unit_; }
    void setUnit(JogUnit unit);

    void timJoyStick_Timer();
    void timStatus_Timer();

    // Where the held keys are read; by default the keys the application saw pressed.
    void setJogKeySource(std::function<JogKeys()> source);

    // Both timers on (status, then joystick) or off, as the panel's start and stop switch them.
    void setTimersRunning(bool on);

    QTimer* joystickTimer() const { return timJoyStick_; }
    QTimer* statusTimer() const { return timStatus_; }
    QPushButton* saveButton() const { return cmdJoystickSave_; }
    QPushButton* leftButton() const { return cmdJoystickLeft_; }
    QPushButton* rightButton() const { return cmdJoystickRight_; }
    QLabel* instruction() const { return lblOperatorInstruction_; }

signals:
    // The joystick's save (4) or back (8) button, or the buttons cmdJoystickSave and
    // cmdJoystickLeft.
    void saveRequested();
    void backRequested();
    // The joystick service failed; its message has been shown and the dialog closes.
    void joystickFailed();

private:
    JogPanel panel_;
    bool pumpFirst_;
    JogUnit unit_ = JogUnit::Millimetres;
    std::function<JogKeys()> jogKeys_;
    QLineEdit* txtOriginX_ = nullptr;
    QLineEdit* txtOriginY_ = nullptr;
    QLabel* lblOriginXUnits_ = nullptr;
    QLabel* lblOriginYUnits_ = nullptr;
    QPushButton* cmdJoystickSave_ = nullptr;
    QPushButton* cmdJoystickLeft_ = nullptr;
    QPushButton* cmdJoystickRight_ = nullptr;
    QLabel* lblOperatorInstruction_ = nullptr;
    QTimer* timJoyStick_ = nullptr;
    QTimer* timStatus_ = nullptr;
};

} // namespace ktv
