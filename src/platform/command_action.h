// Binds a QAction to its command: the action carries the row's key (as its data and object
// name), its text and tooltip, and is enabled while its window wants it and the command can
// run.  Every menu item, toolbar button and popup choice of the program is bound through here.
#pragma once

#include "platform/command_row.h"

#include <QString>

class QAction;
class QToolBar;

namespace ktv
{

QString toQString(std::string_view text);

// Key, text and tooltip of the row (pictures come from the window's image list by key).
void bindCommandAction(QAction* action, const CommandRow& row);

// The command key of an action (empty for a separator).
QString toolbarKey(const QAction* button);
// Sets the key; the key is also the action's object name, so tests and the routing find it.
void setToolbarKey(QAction* button, const QString& key);
// The first button of the toolbar with that key, or nullptr.
QAction* toolbarButton(const QToolBar* toolbar, const QString& key);

// Whether the action's window wants it usable (it does until it says otherwise).
void setActionWanted(QAction* action, bool wanted);
bool actionWanted(const QAction* action);
// Enabled while its window wants it and its command is available.
void updateActionEnabled(QAction* action, bool available);

} // namespace ktv
