#include "prober/prober_dialog.h"

#include "platform/command_guard.h"

#include <QTimer>

namespace ktv
{

void ProberDialog::done(int result)
{
    if (motionWaitActive()) {
        closeRefusedInWait();
        return;
    }
    if (!queryUnload())
        return;
    unload();
    QDialog::done(result);
}

void ProberDialog::closeWhenFree()
{
    // Each pass of the library's pump hands the request on to the next pass; the first dispatch
    // outside a wait closes the window.
    QTimer::singleShot(0, this, [this] {
        if (motionWaitActive())
            closeWhenFree();
        else
            close();
    });
}

} // namespace ktv
