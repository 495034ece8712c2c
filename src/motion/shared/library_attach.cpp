// Start-up of the shared library: when it is attached to a process its messages go to the host's
// message box and its state is created (error record, mapping, axis speeds, motor speed settings).
// The state is destroyed when the library is unloaded, closing the PLC link if it is still open.
#include "motion/library_state.h"

namespace
{

__attribute__((constructor)) void attachLibrary()
{
    ktv::motion::installHostMessages();
    ktv::motion::library();
}

} // namespace
