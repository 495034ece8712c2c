#include "signature/instrument_driver.h"

#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"

#include <dlfcn.h>

namespace ktv
{
namespace
{

    struct DriverState {
        TdxFunctions bound;
        const TdxFunctions* override = nullptr;
        void* handle = nullptr;
        bool ok = false;
    };

    DriverState& state()
    {
        static DriverState s;
        return s;
    }

    template <typename Fn>
    bool bindOne(void* handle, const char* name, Fn& out, std::string& missing)
    {
        out = reinterpret_cast<Fn>(::dlsym(handle, name));
        if (out == nullptr)
            missing += missing.empty() ? name : std::string(", ") + name;
        return out != nullptr;
    }

    // Empty when every function was bound, else what went wrong.
    std::string bindLibrary(DriverState& s)
    {
        const std::string path = instrumentDriverPath().string();
        if (s.handle == nullptr)
            s.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (s.handle == nullptr) {
            const char* why = ::dlerror();
            return "The instrument driver could not be loaded:\r" + path + "\r" + (why ? why : "");
        }
        std::string missing;
        TdxFunctions& f = s.bound;
        bindOne(s.handle, "TdxInitComms", f.InitComms, missing);
        bindOne(s.handle, "TdxGetHardwarePresentFlag", f.GetHardwarePresentFlag, missing);
        bindOne(s.handle, "TdxGetDllError", f.GetDllError, missing);
        bindOne(s.handle, "TdxSetAsaHardware", f.SetAsaHardware, missing);
        bindOne(s.handle, "TdxGetAsaChannelData", f.GetAsaChannelData, missing);
        bindOne(s.handle, "TdxGetAsaOCRefData", f.GetAsaOCRefData, missing);
        bindOne(s.handle, "TdxCalculateAsaDeviation", f.CalculateAsaDeviation, missing);
        bindOne(s.handle, "TdxEnableBusTest", f.EnableBusTest, missing);
        bindOne(s.handle, "TdxGetSingleBusValue", f.GetSingleBusValue, missing);
        bindOne(s.handle, "TdxGetMultipleValue", f.GetMultipleValue, missing);
        bindOne(s.handle, "TdxGetHardwareInfo", f.GetHardwareInfo, missing);
        if (!missing.empty())
            return "The instrument driver " + path + " lacks the functions " + missing + ".";
        return {};
    }

} // namespace

std::filesystem::path instrumentDriverPath()
{
    return paths::programFolder() / "libhmx.so";
}

const TdxFunctions* instrumentDriver()
{
    DriverState& s = state();
    if (s.override != nullptr)
        return s.override;
    if (!s.ok) {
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
