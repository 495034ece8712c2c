// frmBRProberPitchandPinsCount, "Pitch and Pin Count Information": the modal measuring tool of
// pin pitch and pin count. The logic is PitchPinCount (pitch_pin_count.h); the window shows it and
// runs its two timers.
#pragma once

#include "manualprog/pitch_pin_count.h"
#include "prober/prober_dialog.h"

#include <functional>

class QTimer;

namespace ktv
{
class WindowTimers;
}

namespace ktv
{

class PitchPinCountWindow : public ProberDialog, private PitchToolHost
{
    Q_OBJECT
public:
    PitchPinCountWindow(std::function<void()> switchCameraBack, QWidget* parent = nullptr);
    ~PitchPinCountWindow() override;

    PitchPinCount& logic() { return logic_; }
    QTimer* statusTimer() const;
    QTimer* joystickTimer() const;
    // The pause of the walk at each pin; by default the thread sleeps.
    void setWait(std::function<void(int ms)> wait);
    void setJogKeySource(std::function<JogKeys()> source);

    void refresh();
    void timJoyStick_Timer();
    void timStatus_Timer();

private:
    // Closing ends the joystick mode.
    void unload() override;
    void setTimers(bool on) override;
    void switchCameraBack() override;
    void repaintAndWait(int ms) override;
    void closeWindow() override;
    void run(const std::function<void()>& action);

    PitchPinCount logic_;
    std::function<void()> switchCameraBack_;
    std::function<void(int)> wait_;
    WindowTimers* timers_ = nullptr;
    bool unloaded_ = false;
};

} // namespace ktv
