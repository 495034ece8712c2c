// The program's application object: a QApplication that counts the depth of its event
// deliveries, so that the command handler tells a long operation's own steps from what the
// operator starts inside the message loop the operation lets run (command_guard.h).
#pragma once

#include <QApplication>

namespace ktv
{

class StationApplication : public QApplication
{
public:
    StationApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ktv
