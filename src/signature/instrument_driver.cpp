/*
 * Loads the driver library once and binds its functions into a process-wide table through which
 * every instrument call goes. A table set by setInstrumentDriver takes precedence and bypasses the
 * library entirely. While loading or binding has failed, each request tries again and shows the
 * failure again.
 */
#include "signature/instrument_driver.h"

#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/runtime_library.h"

namespace ktv
{
namespace
{

    // ok records a complete bind. override is not owned, so the caller's table must outlive its
    // use.
    struct DriverState {
        TdxFunctions bound;
        const TdxFunctions* override = nullptr;
        RuntimeLibrary library { "The instrument driver" };
        bool ok = false;
    };

    DriverState& state()
    {
        static DriverState s;
        return s;
    }

    // Empty when every function was bound, else what went wrong.
    std::string bindLibrary(DriverState& s)
    {
        // A load failure returns before any bind, so its text is the only failure reported.
        if (std::string failure = s.library.load(instrumentDriverPath()); !failure.empty())
            return failure;
        TdxFunctions& f = s.bound;
        RuntimeLibrary& l = s.library;
        l.bind("TdxInitComms", f.InitComms);
        l.bind("TdxGetHardwarePresentFlag", f.GetHardwarePresentFlag);
        l.bind("TdxGetDllError", f.GetDllError);
        l.bind("TdxSetAsaHardware", f.SetAsaHardware);
        l.bind("TdxGetAsaChannelData", f.GetAsaChannelData);
        l.bind("TdxGetAsaOCRefData", f.GetAsaOCRefData);
        l.bind("TdxCalculateAsaDeviation", f.CalculateAsaDeviation);
        l.bind("TdxEnableBusTest", f.EnableBusTest);
        l.bind("TdxGetSingleBusValue", f.GetSingleBusValue);
        l.bind("TdxGetMultipleValue", f.GetMultipleValue);
        l.bind("TdxGetHardwareInfo", f.GetHardwareInfo);
        // The library object collects each failed bind; an empty result, meaning every function
        // was bound, is what marks success.
        return l.missingFunctions();
    }

} // namespace

std::filesystem::path instrumentDriverPath()
{
    return paths::programFolder() / "libhmx.so";
}

const TdxFunctions* instrumentDriver()
{
    DriverState& s = state();
    // Checked first, so a test table never causes the library to load.
    if (s.override != nullptr)
        return s.override;
    if (!s.ok) {
        // Runs again on every call until it succeeds, and each failure shows its message again.
        const std::string failure = bindLibrary(s);
        s.ok = failure.empty();
        if (!s.ok) {
            showMessage(failure, MsgButtons::OK, MsgIcon::Critical);
            return nullptr;
        }
    }
    return &s.bound;
}

void setInstrumentDriver(const TdxFunctions* functions)
{
    state().override = functions;
}

} // namespace ktv
