// The prober position adjustment: the Adjustment tab of the settings dialog, which homes the
// prober, drives it to the nominal position of the adjustment cylinder, lets the operator centre
// the back camera on the calibration block with the joystick (or Ctrl and the arrow keys) and
// stores the difference as the new adjustment offset in ktv.ini and in the motion library.
#pragma once

#include "platform/command_registry.h"
#include "prober/jog_panel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ktv
{

class JogPanelWidget;

inline constexpr const char* kMsgAdjustmentTooFar
    = "Prober Adjustment exceeds a reasonable distance.  Adjustment will not be stored.";

// The adjustment offset (millimetres) after measuring the cylinder at (x, y) against its nominal
// position; nothing when either axis would end below -0.5 mm.
struct AdjustmentOffset {
    double x = 0;
    double y = 0;
    bool operator==(const AdjustmentOffset&) const = default;
};
std::optional<AdjustmentOffset> adjustmentAfterMeasurement(
    AdjustmentOffset current, double x, double y, double nominalX, double nominalY);

// The read-out of the prober position in a unit, with the unit's label: the jog panel's.
using ReadoutUnit = JogUnit;
using AdjustmentReadout = JogReadout;
AdjustmentReadout adjustmentReadout(ReadoutUnit unit, double xMm, double yMm);

// The one-mil steps (dx, dy) of one read-out tick, in the order Up, Down, Left, Right; none
// without Ctrl.
std::vector<std::pair<int, int>> jogSteps(const JogKeys& keys);

class AdjustmentTab : public QWidget
{
    Q_OBJECT
public:
    // `tabs` is the dialog's tab strip (this page is its last tab).
    AdjustmentTab(QTabWidget* tabs, CommandRegistry& registry, QWidget* parent = nullptr);
    ~AdjustmentTab() override;

    // State at opening: instruction shown, frame and buttons disabled, read-out refreshed once.
    void ShowAdjustmentInstruction();

    void cbEnableAdjustment_Click();
    void cmdHome_Click();
    void cmdMoveToCyclinder_Click();
    void cmdJoystickSave_Click();
    void setReadoutUnit(ReadoutUnit unit);
    void timJoyStick_Timer();
    void timStatus_Timer();

    // Ends the adjustment when it is on (joystick mode off, mapping on, cameras released): run
    // whenever the page is left, by another tab or by closing the dialog.
    void leaveAdjustment();
    bool adjustmentOn() const;

    // Where the held keys are read; by default the keys the application saw pressed.
    void setJogKeySource(std::function<JogKeys()> source);

    QTimer* joystickTimer() const;
    QTimer* statusTimer() const;

signals:
    // The joystick service failed (its message has been shown): the dialog closes.
    void joystickFailed();

private:
    void AdjustmentJoystickOn();
    void AdjustmentJoystickOff();
    void StoreProberAdjustment();
    void SetOtherTabsEnabled(bool enabled);
    void setButtons(bool home, bool toCylinder, bool save);
    void processEvents();

    QTabWidget* tabs_;
    CommandRegistry& registry_;
    QCheckBox* cbEnableAdjustment_ = nullptr;
    QGroupBox* frmOverAdjustment_ = nullptr;
    QPushButton* cmdHome_ = nullptr;
    QPushButton* cmdMoveToCyclinder_ = nullptr;
    QPushButton* cmdJoystickSave_ = nullptr;
    // The read-out, the unit options, the joystick legend, the instruction, the timers and the
    // jog keys.
    JogPanelWidget* jog_ = nullptr;
    QLabel* picGraphic_ = nullptr;
    bool failed_ = false;
};

} // namespace ktv
