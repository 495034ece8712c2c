// The main window's prober pieces that need Qt: the prober commands entered into the command
// registry, the traffic-light timer of the status bar, the program's message pump for the motion
// library, and the prober's part of the board reset.
#pragma once

#include "database/board_reset.h"
#include "platform/command_registry.h"

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace ktv
{

// "MDI_Prober_Home", "MDI_Prober_FastHome", "MDI_Prober_Options" and "MDI_ToggleLaserPointer".
// `dialogParent` gives the window the options dialog is shown over.
void registerProberCommands(CommandRegistry& registry, std::function<QWidget*()> dialogParent);

// timCheckTrafficLight: every 500 ms reads the machine's lamps and swaps the status bar's
// traffic-light picture (from the start, also while modal dialogs are open and while the motion
// library waits in a pump mode that lets timers through).
class TrafficLightTimer : public QObject
{
    Q_OBJECT
public:
    // `shownKey` gives the key of the picture the panel shows (empty: none); `show` shows the
    // picture of a key.
    TrafficLightTimer(std::function<QString()> shownKey, std::function<void(const QString&)> show,
        QObject* parent = nullptr);

    void tick();
    QTimer* timer() const { return timer_; }

private:
    std::function<QString()> shownKey_;
    std::function<void(const QString&)> show_;
    QTimer* timer_ = nullptr;
    bool ticking_ = false;
};

// Hands the program's event loop to the motion library for its waits. In pump mode 1 only paints
// are dispatched, so no timer or input can call into the library while it waits; in the other
// modes everything is dispatched but key presses and releases. The held jog keys still see every
// key pressed and released, so they follow the keyboard through the wait. Whatever is dispatched
// runs inside a MotionWait (command_guard.h): only stop requests and the traffic light's tick run,
// every other command does nothing.
void installMotionMessagePump();
// The pump itself, as the library calls it between two polls.
void motionMessagePump(std::int32_t mode);

// The prober's part of the board reset: the testing lamp and the board mapping.
class ProberResetServices : public BoardResetServices
{
public:
    void updateTestingLight() override;
    void clearFiducialOffsets() override;
};

} // namespace ktv
