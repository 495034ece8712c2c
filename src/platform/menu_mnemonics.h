// Keyboard access to menus: every item of a menu gets an accelerator letter of its own (shown
// underlined), so that Alt and the menu's letter, then the item's letter, run it.
#pragma once

#include <QString>
#include <QStringList>

class QMenu;

namespace ktv
{

// The captions with an "&" before the letter each one is reached by: a letter an item already
// marks is kept; the others take, in menu order, the first free letter or digit that starts a
// word, else the first free one anywhere, else (more items than letters) the first letter of its
// last word.
QStringList withMnemonics(const QStringList& captions);

// The letter a caption is reached by, or a null character when it has none.
QChar mnemonicOf(const QString& caption);

// The caption as shown, without its "&" markers.
QString withoutMnemonic(const QString& caption);

// Gives every action of `menu` (its submenus' titles included, not their items) its letter.
void assignMnemonics(QMenu& menu);

} // namespace ktv
