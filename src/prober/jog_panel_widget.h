// The jog panel's controls, as each prober dialog and the settings dialog's Adjustment tab carry
// their own copy: the read-out frame fraDistanceFrom, the unit options, the joystick buttons with
// their legend, the operator instruction and the two timers timJoyStick (120 ms) and timStatus
// (250 ms). The panel's logic is JogPanel (jog_panel.h); the held keys come from an
// application-wide key filter.
#pragma once

#include "prober/jog_panel.h"

#include <QObject>
#include <QWidget>

#include <array>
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

    // Lets every record see a key event that is held back from the program's handlers (the
    // message pump of a motion-library wait), so that a key released meanwhile does not stay held.
    static void observe(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void note(const QEvent& event);

    std::set<int> held_;
};

// The two timers of a prober window: timJoyStick (120 ms unless told) and timStatus (250 ms),
// children of `owner`, each tick run guarded (none while the motion library waits in the middle
// of a move).
class JogTimers
{
public:
    JogTimers(QObject* owner, std::function<void()> joystickTick, std::function<void()> statusTick,
        int joystickInterval = 120);

    // Both on (status, then joystick) or off.
    void setRunning(bool on);
    QTimer* joystick() const { return joystick_; }
    QTimer* status() const { return status_; }

private:
    QTimer* joystick_ = nullptr;
    QTimer* status_ = nullptr;
};

// How a window's copy of the panel differs from the prober dialogs' one.
struct JogPanelOptions {
    JogMapping mapping = JogMapping::Restore;
    // Each tick lets pending window messages run first (the alignment's copy).
    bool pumpFirst = false;
    // The object name of the read-out frame.
    const char* distanceFrame = "fraDistanceFrom";
    // The unit options from the top; Millimetres is chosen at first.
    std::array<JogUnit, 4> unitOrder
        = { JogUnit::Millimetres, JogUnit::Inches, JogUnit::Mils, JogUnit::Machine };
    // The legend carries the Save button (cmdJoystickSave); without it the window has a Save
    // of its own and saveRequested comes from the joystick only.
    bool saveButton = true;
    // A unit option shows the read-out in its unit at once (a whole status tick); while the
    // motion library waits the option of the unit shown stays ticked.
    bool unitShowsAtOnce = false;
    // Each status tick reads the limit switches first (the value is not used).
    bool readLimits = false;
};

class JogPanelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit JogPanelWidget(QWidget* parent = nullptr, const JogPanelOptions& options = {});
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

    QTimer* joystickTimer() const { return timers_.joystick(); }
    QTimer* statusTimer() const { return timers_.status(); }
    // Nothing when the options leave the Save button out.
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
    void unitClicked(JogUnit unit);

    JogPanel panel_;
    JogPanelOptions options_;
    JogUnit unit_ = JogUnit::Millimetres;
    std::array<std::pair<QRadioButton*, JogUnit>, 4> unitOptions_ {};
    std::function<JogKeys()> jogKeys_;
    QLineEdit* txtOriginX_ = nullptr;
    QLineEdit* txtOriginY_ = nullptr;
    QLabel* lblOriginXUnits_ = nullptr;
    QLabel* lblOriginYUnits_ = nullptr;
    QPushButton* cmdJoystickSave_ = nullptr;
    QPushButton* cmdJoystickLeft_ = nullptr;
    QPushButton* cmdJoystickRight_ = nullptr;
    QLabel* lblOperatorInstruction_ = nullptr;
    JogTimers timers_;
};

} // namespace ktv
