// Windows open at least as large as their layout needs, and wide enough for their own title with
// a window manager's title-bar buttons beside it; read-out boxes wide enough for their longest
// read-out.
#pragma once

#include <QObject>
#include <QStringList>

class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace ktv
{

// The width a window manager's title bar needs for the window's title: the title in a bold title
// font with room for the window icon and the title-bar buttons.
int titleBarWidth(const QWidget& window);

// Enlarges a top-level window to the room its layout and its title need, within the screen; it
// never shrinks a window, nor grows one past its maximum size.
void fitWindowToContents(QWidget& window);

// Call once the dialog's layout and title are set: its layout keeps at least its minimum size,
// and the dialog takes the room it needs.
void fitDialogToContents(QDialog& dialog);

// A control placed by hand grows to the size its text needs in the interface's font where it has
// less; its place stays. Returns how many pixels wider it became.
int growToText(QWidget& control);

// A read-out box at least wide enough for `longest`, its widest text.
void fitReadoutBox(QLineEdit& box, const QString& longest);
// A label at least wide enough for the widest of the texts it shows in turn.
void fitLabelToTexts(QLabel& label, const QStringList& texts);

// Installed on the application: every dialog fits itself to its contents as it is shown.
class DialogFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one DialogFitter on the application (again: nothing).
void installDialogFitter();

} // namespace ktv
