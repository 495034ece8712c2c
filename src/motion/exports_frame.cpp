// Exports of the library frame and the PLC link: load and unload, the error record, the message
// pump mode and the host's callbacks.
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {

void KinetraxSetMessagePumpCallback(KinetraxMessagePumpFn pump)
{
    setHostMessagePump(pump);
}

void KinetraxSetMessageBoxCallback(KinetraxMessageBoxFn box)
{
    setHostMessageBox(box);
}

int32_t ProberLoadOperatingSystem(int32_t, const char*, int32_t)
{
    return guarded(
        [] {
            LibraryState& lib = library();
            lib.error.Code = 0;
            // A link marked open may have lost its PLC: it is asked once and opened anew
            // when it does not answer.
            if (lib.link.isOpen() && !lib.link.CheckAlive())
                lib.link.Close();
            if (!lib.link.Open())
                lib.error.Code = PROBER_OS_LOAD_ERROR;
            return lib.error.Code == 0 ? 1 : 0;
        },
        0);
}

int32_t ProberUnloadOperatingSystem(void)
{
    return guarded(
        [] {
            library().link.Close();
            return 1;
        },
        1);
}

int32_t ProberGetLastError(ProberError* error)
{
    LibraryState& lib = library();
    const ProberError copy = lib.error;
    if (error)
        *error = copy;
    lib.error = ProberError {};
    return copy.Code;
}

int32_t ProberIsErrorPending(void)
{
    return library().error.Code > 0 ? 1 : 0;
}

int32_t SetMessagePump(int32_t mode)
{
    LibraryState& lib = library();
    const int32_t previous = lib.messagePumpMode;
    lib.messagePumpMode = mode;
    return previous;
}

} // extern "C"
