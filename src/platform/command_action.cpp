/*
 * Ties QActions to command rows. The command key is stored as both the action's data and its
 * object name, so toolbarButton can find a button by key. A "wanted" property set by the window
 * combines with command availability in updateActionEnabled.
 */
#include "platform/command_action.h"

#include <QAction>
#include <QToolBar>
#include <QVariant>

namespace ktv
{

namespace
{

    const char* const kWanted = "ktvWanted";

} // namespace

QString toQString(std::string_view text)
{
    // Passes the length explicitly, so views that are not null-terminated convert correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void bindCommandAction(QAction* action, const CommandRow& row)
{
    setToolbarKey(action, toQString(row.key));
    action->setText(toQString(commandText(row)));
    action->setToolTip(toQString(row.tooltip));
}

QString toolbarKey(const QAction* button)
{
    return button ? button->data().toString() : QString();
}

void setToolbarKey(QAction* button, const QString& key)
{
    button->setData(key);
    button->setObjectName(key);
}

QAction* toolbarButton(const QToolBar* toolbar, const QString& key)
{
    for (QAction* button : toolbar->actions()) {
        // Separators are skipped, and the first match wins when keys repeat.
        if (!button->isSeparator() && toolbarKey(button) == key)
            return button;
    }
    return nullptr;
}

void setActionWanted(QAction* action, bool wanted)
{
    if (action)
        action->setProperty(kWanted, wanted);
}

bool actionWanted(const QAction* action)
{
    const QVariant v = action->property(kWanted);
    // An action whose window never set the property counts as wanted.
    return !v.isValid() || v.toBool();
}

void updateActionEnabled(QAction* action, bool available)
{
    action->setEnabled(actionWanted(action) && available);
}

} // namespace ktv
