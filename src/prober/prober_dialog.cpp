#include "prober/prober_dialog.h"

#include "platform/command_guard.h"

namespace ktv
{

void ProberDialog::done(int result)
{
    if (motionWaitActive())
        return;
    unload();
    QDialog::done(result);
}

} // namespace ktv
