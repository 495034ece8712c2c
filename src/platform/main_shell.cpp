/*
 * Holds the installed shell, which is not owned; it stays null until setMainShell is called.
 */
#include "platform/main_shell.h"

namespace ktv
{

namespace
{
    MainShell* gShell = nullptr;
}

MainShell* mainShell()
{
    return gShell;
}

void setMainShell(MainShell* shell)
{
    gShell = shell;
}

} // namespace ktv
