// The program's application object: a QApplication that counts the depth of its event
// deliveries and, while an operation owns the station, tells for each delivery whether it goes to
// a window the operation opened, so that the command handler tells a long operation's own steps
// (and what its own windows run) from what the operator starts elsewhere inside the message loop
// the operation lets run (command_guard.h).
#pragma once

#include "platform/command_guard.h"

#include <QApplication>

namespace ktv
{

class StationApplication : public QApplication
{
public:
    StationApplication(int& argc, char** argv);
    ~StationApplication() override;
    StationApplication(const StationApplication&) = delete;
    StationApplication& operator=(const StationApplication&) = delete;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Whether a delivery to `receiver` goes to a window the innermost running operation showed, to
// another window, or to none (NoWindow too while no operation runs). A pop-up belongs to the
// window it pops up from.
DeliveryTarget deliveryTargetOf(const QObject* receiver);

} // namespace ktv
