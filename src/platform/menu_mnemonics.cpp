/*
 * Finds, strips and assigns the "&" accelerator markers of menu captions. mnemonicOf and
 * withoutMnemonic read a single caption, and both treat "&&" as a literal ampersand. withMnemonics
 * first gathers every letter the list already marks, then gives each unmarked caption a letter not
 * yet taken, adding each choice to the same set so later captions avoid it. assignMnemonics runs a
 * menu's actions through withMnemonics and writes back only the captions that changed.
 */
#include "platform/menu_mnemonics.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace ktv
{

QChar mnemonicOf(const QString& caption)
{
    // The loop stops one short of the end, because a trailing "&" has no letter after it and marks
    // nothing. For example, "Save &As" gives 'A', and "R&&D" skips the pair and gives a null
    // character.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // a literal "&"
            continue;
        }
        // The letter is upper-cased so that 'a' and 'A' count as one letter in withMnemonics' set
        // of used letters.
        return caption[i + 1].toUpper();
    }
    return QChar();
}

QString withoutMnemonic(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Each "&" that has a character after it is dropped and that character is kept as is. So
        // "&&" shows as one "&", "&File" shows as "File", and a final lone "&" stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

QStringList withMnemonics(const QStringList& captions)
{
    // This first pass reserves every letter a caption already marks, so an unmarked caption
    // earlier in the list cannot take a letter that a later one owns.
    std::set<QChar> used;
    for (const QString& caption : captions)
        if (const QChar letter = mnemonicOf(caption); !letter.isNull())
            used.insert(letter);
    QStringList marked;
    marked.reserve(captions.size());
    for (const QString& caption : captions) {
        // Empty captions, and captions that already mark a letter, pass through unchanged; any
        // letter they mark is already in `used`.
        if (caption.isEmpty() || !mnemonicOf(caption).isNull()) {
            marked << caption;
            continue;
        }
        auto free = [&](qsizetype i) {
            const QChar c = caption[i];
            // Only ASCII letters and digits whose upper-case form is still unused are candidates.
            return c.isLetterOrNumber() && c.unicode() < 128 && used.count(c.toUpper()) == 0;
        };
        auto wordStart = [&](qsizetype i) { return i == 0 || !caption[i - 1].isLetterOrNumber(); };
        qsizetype chosen = -1;
        for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i)
            if (free(i) && wordStart(i))
                chosen = i;
        for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i)
            if (free(i))
                chosen = i;
        // No free letter left (a menu longer than the alphabet): the first letter of the last
        // word; each press of a shared letter moves to the next of its items.
        for (qsizetype i = caption.size() - 1; i >= 0 && chosen < 0; --i)
            if (caption[i].isLetterOrNumber() && caption[i].unicode() < 128 && wordStart(i))
                chosen = i;
        // A literal "&" of a caption without a letter is written "&&".
        QString text = caption;
        // All existing ampersands are doubled so that they show literally. Example: "R&D Report"
        // becomes "R&&D Report", and if 'R' at index 0 is free, the result is "&R&&D Report".
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (chosen >= 0) {
            used.insert(caption[chosen].toUpper());
            // Every "&" before the chosen index became two characters in `text`, so the insert
            // point moves right by their count. Example: with 'D' at index 2 of "R&D Report", one
            // "&" comes before it, so "&" goes in at index 3, giving "R&&&D Report".
            const qsizetype before = caption.left(chosen).count(QLatin1Char('&'));
            text.insert(chosen + before, QLatin1Char('&'));
        }
        marked << text;
    }
    return marked;
}

void assignMnemonics(QMenu& menu)
{
    QList<QAction*> items;
    QStringList captions;
    for (QAction* action : menu.actions()) {
        // Separators and actions with empty text are skipped, so `items` and `captions` stay
        // aligned by index for the write-back below.
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        items << action;
        captions << action->text();
    }
    const QStringList marked = withMnemonics(captions);
    // Only texts that differ are set again, which leaves already-marked actions untouched.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->text() != marked[i])
            items[i]->setText(marked[i]);
}

} // namespace ktv
