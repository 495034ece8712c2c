// Handlers of controls that run under the command handler (command_guard.h): a button, timer, list
// or key handler made with guarded() reports its error instead of ending the program, puts the
// enrolled state back, and runs nothing while the motion library waits in the middle of a move.
// A stop request (the stop of a window that runs a sequence of moves) is made with stopRequest()
// and runs also then.
#pragma once

#include "platform/command_guard.h"

#include <type_traits>
#include <utility>

namespace ktv
{

// A callable for QObject::connect: the signal's arguments go to `handler` when it takes them.
template <class Handler> auto guarded(Handler handler, RunKind kind = RunKind::Ordinary)
{
    return [handler = std::move(handler), kind](const auto&... args) {
        runGuarded(
            [&] {
                if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            },
            NestedError::Report, kind);
    };
}

template <class Handler> auto stopRequest(Handler handler)
{
    return guarded(std::move(handler), RunKind::StopRequest);
}

} // namespace ktv
