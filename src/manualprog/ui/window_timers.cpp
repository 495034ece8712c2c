#include "manualprog/ui/window_timers.h"

#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"

#include <QTimer>

namespace ktv
{

WindowTimers::WindowTimers(QObject* owner, int joystickInterval, std::function<void()> joystickTick,
    std::function<void(const JogKeys&)> statusTick)
    : QObject(owner)
    , joystickTick_(std::move(joystickTick))
    , statusTick_(std::move(statusTick))
{
    status_ = new QTimer(owner);
    status_->setObjectName(QStringLiteral("timStatus"));
    status_->setInterval(250);
    joystick_ = new QTimer(owner);
    joystick_->setObjectName(QStringLiteral("timJoyStick"));
    joystick_->setInterval(joystickInterval);
    connect(status_, &QTimer::timeout, this, guarded([this] { this->statusTick(); }));
    connect(joystick_, &QTimer::timeout, this, guarded([this] { this->joystickTick(); }));
    auto* held = new HeldJogKeys(this);
    keys_ = [held] { return held->keys(); };
}

void WindowTimers::switchOn(bool on)
{
    if (on) {
        status_->start();
        joystick_->start();
    } else {
        status_->stop();
        joystick_->stop();
    }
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
    statusTick_(keys_ ? keys_() : JogKeys {});
    ticking_ = false;
}

} // namespace ktv
