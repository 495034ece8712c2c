// Keeps exceptions inside the library: an export runs its body through guarded(), which turns
// any exception into the export's failure value with TIMEOUT_ERROR latched.
#pragma once

#include "motion/library_state.h"

#include <exception>

namespace ktv::motion
{

template <typename Body, typename Result> Result guarded(Body&& body, Result onError) noexcept
{
    try {
        return body();
    } catch (...) {
        try {
            if (!errorLatched())
                setErrorCode(PROBER_TIMEOUT_ERROR);
        } catch (...) {
        }
        return onError;
    }
}

// An export that refuses while an error is latched: runs `body` guarded and returns 1 when no
// error is latched afterwards, else 0.
template <typename Body> int32_t latchedExport(Body&& body) noexcept
{
    return guarded(
        [&body] {
            if (errorLatched())
                return 0;
            body();
            return errorLatched() ? 0 : 1;
        },
        0);
}

} // namespace ktv::motion
