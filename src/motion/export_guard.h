// Keeps exceptions inside the library: an export runs its body through guarded(), which turns
// any exception into the export's failure value with TIMEOUT_ERROR latched. An export is one
// sequence of PLC requests: the first that fails because the link failed ends it, and the export
// leaves TIMEOUT_ERROR latched (the link error, in place of whatever the steps that could no
// longer reach the PLC latched; OS_LOAD_ERROR stays).
#pragma once

#include "motion/library_state.h"

#include <exception>

namespace ktv::motion
{

// The PLC requests of one export. An export the host calls from its handlers inside another
// export's wait step (its traffic light reads the lamps there) has a sequence of its own; the
// other export's sequence then goes on as it was, failed when the link failed in either.
class ExportSequence
{
public:
    ExportSequence()
        : outerFailed_(library().link.LinkFailedInSequence())
        , nested_(library().exportDepth++ > 0)
    {
        library().link.BeginSequence();
    }
    ~ExportSequence()
    {
        LibraryState& lib = library();
        --lib.exportDepth;
        if (nested_)
            lib.link.ResumeSequence(outerFailed_);
    }
    ExportSequence(const ExportSequence&) = delete;
    ExportSequence& operator=(const ExportSequence&) = delete;

private:
    bool outerFailed_;
    bool nested_;
};

template <typename Body, typename Result> Result guarded(Body&& body, Result onError) noexcept
{
    try {
        const ExportSequence sequence;
        CTwincatInterface& link = library().link;
        Result result = body();
        if (link.LinkFailedInSequence() && library().error.Code != PROBER_OS_LOAD_ERROR)
            setErrorCode(PROBER_TIMEOUT_ERROR);
        return result;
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
            return errorLatched() || library().link.LinkFailedInSequence() ? 0 : 1;
        },
        0);
}

} // namespace ktv::motion
