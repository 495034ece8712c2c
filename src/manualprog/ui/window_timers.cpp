/*
 * Wraps a JogTimers pair so that each timeout goes through joystickTick or statusTick, which drop
 * a tick arriving while another is still running and give the status callback the held jog keys.
 */
#include "manualprog/ui/window_timers.h"

namespace ktv
{

WindowTimers::WindowTimers(QObject* owner, int joystickInterval, std::function<void()> joystickTick,
    std::function<void(const JogKeys&)> statusTick)
    : QObject(owner)
    , timers_(
          owner, [this] { this->joystickTick(); }, [this] { this->statusTick(); }, joystickInterval)
    , joystickTick_(std::move(joystickTick))
    , statusTick_(std::move(statusTick))
{
    auto* held = new HeldJogKeys(this);
    // The key reader is parented to this object; setKeySource replaces this default.
    keys_ = [held] { return held->keys(); };
}

void WindowTimers::switchOn(bool on)
{
    timers_.setRunning(on);
}

void WindowTimers::joystickTick()
{
    if (ticking_)
        return;
    ticking_ = true;
    joystickTick_();
    ticking_ = false;
}

void WindowTimers::statusTick()
{
    if (ticking_)
        return;
    ticking_ = true;
    // An empty key source gives the status tick an empty JogKeys.
    statusTick_(keys_ ? keys_() : JogKeys {});
    ticking_ = false;
}

} // namespace ktv
