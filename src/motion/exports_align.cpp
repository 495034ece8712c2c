// Exports: Image auto-alignment. Not available in this build yet: each refuses with TIMEOUT_ERROR
// latched.
#include "motion/kinetrax.h"
#include "motion/library_state.h"

using namespace ktv::motion;

extern "C" {
int32_t ProberAutoAlign(const char*, int32_t, int32_t, int32_t, int32_t, ProberAlignResult*)
{
    return refuseUnavailable();
}

} // extern "C"
