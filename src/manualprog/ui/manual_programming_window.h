// frmBRProberManualProgramming, "Manual Programming": the modal window in which the operator
// describes a device, saves the positions of its prescribed pins with the prober camera and
// creates it. The logic is ManualProgramming (manual_programming.h); this window shows its control
// states, runs its two timers and passes the operator's events in.
#pragma once

#include "manualprog/manual_programming.h"
#include "prober/prober_dialog.h"

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace ktv
{

class WindowTimers;

// What the window asks of the rest of the program.
struct ManualProgrammingLinks {
    std::function<void()> switchCameraBack;
    // After a device was added: board view redrawn, test list rebuilt.
    std::function<void()> boardChanged;
};

class ManualProgrammingWindow : public ProberDialog, private ManualProgrammingHost
{
    Q_OBJECT
public:
    explicit ManualProgrammingWindow(
        ManualProgrammingLinks links, QWidget* parent = nullptr, BoardModel& board = gBoardModel);
    ~ManualProgrammingWindow() override;

    ManualProgramming& logic() { return logic_; }
    QTimer* statusTimer() const;
    QTimer* joystickTimer() const;
    QWidget* preview() const { return picDeviceGraphic_; }
    // Where the status tick reads the held keys; by default the keys the application saw.
    void setJogKeySource(std::function<JogKeys()> source);

    // The controls shown again from the logic's states.
    void refresh();

    void timJoyStick_Timer();
    void timStatus_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // However the window is closed (Close, Escape, the window's close button, a failing joystick
    // service), it asks first when points are stored.
    bool queryUnload() override;
    void unload() override;

    // ManualProgrammingHost
    void setTimers(bool on) override;
    void switchCameraBack() override;
    void redrawPreview() override;
    void erasePreview() override;
    void boardChanged() override;
    void pumpEvents() override;
    void closeWindow() override;
    void focus(std::string_view control, bool selectAll) override;
    double cursorX() const override;
    double cursorY() const override;
    LayerCode displayLayer() const override;

    void build();
    void connectEvents();
    // Runs an event of the logic and shows the result.
    void run(const std::function<void()>& event);

    ManualProgrammingLinks links_;
    ManualProgramming logic_;
    WindowTimers* timers_ = nullptr;
    QWidget* picDeviceGraphic_ = nullptr;
    bool refreshing_ = false;
    bool unloaded_ = false;
};

} // namespace ktv
