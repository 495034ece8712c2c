/*
 * Binds the motion library's functions on first demand and keeps the result in one process-wide
 * BindingState. If binding fails, motionLibrary shows the reason once and reports the prober
 * disabled until rebindMotionLibrary clears the state. An override from setMotionLibrary comes
 * before all of this. Whichever table is in use gets the host's message pump and message box
 * callbacks through connectHost.
 */
#include "prober/motion_binding.h"

#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/runtime_library.h"

#include <optional>

namespace ktv
{
namespace
{

    struct BindingState {
        MotionFunctions bound;
        const MotionFunctions* override = nullptr;
        std::optional<std::filesystem::path> path;
        RuntimeLibrary library { "The motion library" };
        bool ok = false;
        bool disabled = false;
        KinetraxMessagePumpFn pump = nullptr;
    };

    BindingState& state()
    {
        static BindingState s;
        return s;
    }

    // The library's own messages reach the operator through the program's message interface.
    int32_t showLibraryMessage(const char* text, const char* caption, int32_t style)
    {
        // The low three bits of the library's style choose the buttons, and bits 4 to 6 choose the
        // icon.
        const auto buttons = static_cast<MsgButtons>(style & 0x7);
        const auto icon = static_cast<MsgIcon>(style & 0x70);
        return static_cast<int32_t>(
            showMessage(text ? text : "", buttons, icon, caption ? caption : ""));
    }

    // Empty when every function was bound, else what went wrong.
    std::string bindLibrary(BindingState& s)
    {
        if (std::string failure = s.library.load(s.path ? *s.path : motionLibraryPath());
            !failure.empty())
            return failure;
        MotionFunctions& f = s.bound;
// Each function listed in KTV_MOTION_FUNCTIONS is looked up by its own name into the matching
// member of bound.
#define KTV_MOTION_BIND(name) s.library.bind(#name, f.name);
        KTV_MOTION_FUNCTIONS(KTV_MOTION_BIND)
#undef KTV_MOTION_BIND
        return s.library.missingFunctions();
    }

    void connectHost(const MotionFunctions& f, KinetraxMessagePumpFn pump)
    {
        // Each callback setter is optional; a table lacking one still gets the other.
        if (f.KinetraxSetMessagePumpCallback)
            f.KinetraxSetMessagePumpCallback(pump);
        if (f.KinetraxSetMessageBoxCallback)
            f.KinetraxSetMessageBoxCallback(&showLibraryMessage);
    }

} // namespace

std::filesystem::path motionLibraryPath()
{
    return paths::programFolder() / "libkinetrax.so";
}

const MotionFunctions* motionLibrary()
{
    BindingState& s = state();
    if (s.override != nullptr)
        return s.override;
    if (s.disabled)
        return nullptr;
    if (!s.ok) {
        const std::string failure = bindLibrary(s);
        if (!failure.empty()) {
            // Later calls return null at once, without retrying or showing the message again,
            // until rebindMotionLibrary.
            s.disabled = true;
            showMessage(failure + "\r\rThe prober is disabled.", MsgButtons::OK, MsgIcon::Critical);
            return nullptr;
        }
        s.ok = true;
        // The callbacks are connected only once every function is bound; pump is still null if
        // setMotionMessagePump has not run.
        connectHost(s.bound, s.pump);
    }
    return &s.bound;
}

const MotionFunctions* boundMotionLibrary()
{
    const BindingState& s = state();
    if (s.override != nullptr)
        return s.override;
    // This never starts a bind or shows a message, unlike motionLibrary.
    return s.ok ? &s.bound : nullptr;
}

bool motionLibraryDisabled()
{
    // An override hides a failed binding.
    return state().override == nullptr && state().disabled;
}

void setMotionLibrary(const MotionFunctions* functions)
{
    BindingState& s = state();
    s.override = functions;
    if (functions != nullptr)
        connectHost(*functions, s.pump);
}

void rebindMotionLibrary(const std::filesystem::path& path)
{
    BindingState& s = state();
    // A library once loaded stays in the process; only the binding is forgotten.
    s.library.forgetUnless(path);
    // The next motionLibrary call binds from this path instead of the default one.
    s.path = path;
    s.bound = {};
    s.ok = false;
    s.disabled = false;
}

void setMotionMessagePump(KinetraxMessagePumpFn pump)
{
    BindingState& s = state();
    s.pump = pump;
    // The pump is passed on at once only to a table already bound or overriding; otherwise
    // connectHost hands it over when binding succeeds.
    if (const MotionFunctions* f = boundMotionLibrary())
        connectHost(*f, pump);
}

} // namespace ktv
