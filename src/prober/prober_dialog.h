// The closing that every window moving the prober shares. Closing such a window unloads it, and the
// unloading calls the motion library (the joystick mode switched off, the needle raised, the
// testing lamp put out). While the library waits in the middle of a move it runs the program's
// message pump, and the operator's close (its Close or Cancel, the window's close button) would
// call the library again from within that wait: the window stays open then, however it is closed.
#pragma once

#include <QDialog>

namespace ktv
{

class ProberDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Nothing while the motion library waits; otherwise the window unloads and closes.
    void done(int result) final;

protected:
    // The window's unloading when it closes. A window whose unloading must also run when it is
    // destroyed open calls it from its destructor as well: it runs there at most once more.
    virtual void unload() { }
};

} // namespace ktv
