// The two timers of the manual programming windows, timStatus (250 ms) and timJoyStick, with the
// held jog keys the status tick reads and the guard that keeps one tick from starting inside
// another (a tick that moves the prober lets window messages run meanwhile).
#pragma once

#include "prober/jog_panel_widget.h"

#include <QObject>

#include <functional>

class QTimer;

namespace ktv
{

class WindowTimers : public QObject
{
public:
    WindowTimers(QObject* owner, int joystickInterval, std::function<void()> joystickTick,
        std::function<void(const JogKeys&)> statusTick);

    // Both on (status, then joystick) or off.
    void switchOn(bool on);
    QTimer* status() const { return timers_.status(); }
    QTimer* joystick() const { return timers_.joystick(); }
    // Where the status tick reads the held keys; by default the keys the application saw.
    void setKeySource(std::function<JogKeys()> source) { keys_ = std::move(source); }

    void joystickTick();
    void statusTick();

private:
    JogTimers timers_;
    std::function<void()> joystickTick_;
    std::function<void(const JogKeys&)> statusTick_;
    std::function<JogKeys()> keys_;
    bool ticking_ = false;
};

} // namespace ktv
