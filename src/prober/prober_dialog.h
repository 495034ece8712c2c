// The closing that every window moving the prober shares. Closing such a window unloads it, and the
// unloading calls the motion library (the joystick mode switched off, the needle raised, the
// testing lamp put out). While the library waits in the middle of a move it runs the program's
// message pump, and the operator's close (its Close or Cancel, the window's close button) would
// call the library again from within that wait: the window stays open then, however it is closed,
// and asks nothing.
#pragma once

#include <QDialog>

namespace ktv
{

class ProberDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Nothing while the motion library waits; otherwise the window's closing question and, unless
    // the operator keeps the window, its unloading and closing.
    void done(int result) final;

    // A close refused because the motion library waits in the middle of a move (Escape, whose key
    // the wait drops, the title bar's close, a Cancel): nothing unless the window keeps it for
    // later.
    virtual void closeRefusedInWait() { }

protected:
    // The window's closing question: false keeps the window open as it is.
    virtual bool queryUnload() { return true; }
    // The window's unloading when it closes. A window whose unloading must also run when it is
    // destroyed open calls it from its destructor as well: it runs there at most once more.
    virtual void unload() { }
    // A close the window asks for itself (its joystick service failed): it happens once the event
    // that asks for it has returned and, when that was within a wait of the motion library, once
    // the library no longer waits.
    void closeWhenFree();
};

} // namespace ktv
