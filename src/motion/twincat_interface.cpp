#include "motion/twincat_interface.h"

#include "motion/logging.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/operator_messages.h"

#include <new>
#include <thread>

namespace ktv::motion
{

namespace
{

    constexpr const char* kCaption = "KinetraxDLL";

    void logUnreadable(std::string_view line)
    {
        logWarning(
            std::string(kPlcLinkFileName) + ": unreadable line ignored: " + std::string(line));
    }

} // namespace

PlcLinkSettings parsePlcLinkSettings(std::string_view text)
{
    return ads::parsePlcLinkSettings(text, logUnreadable);
}

PlcLinkSettings loadPlcLinkSettings()
{
    return ads::loadPlcLinkSettings(logUnreadable);
}

// ---------------------------------------------------------------------------------------------

CTwincatVariablePool::~CTwincatVariablePool()
{
    ReleaseAll();
}

bool CTwincatVariablePool::Open(ads::AdsClient* client, const ads::AmsAddr& address)
{
    if (open_)
        return true;
    try {
        entries_.reserve(kGrowth);
    } catch (const std::bad_alloc&) {
        showMessage(
            "TwincatVariablePool: Error in Open()!", MsgButtons::OK, MsgIcon::Critical, kCaption);
        return false;
    }
    capacity_ = kGrowth;
    client_ = client;
    address_ = address;
    open_ = true;
    return true;
}

bool CTwincatVariablePool::GetHandle(std::string_view name, uint32_t* handle)
{
    if (!open_)
        return false;
    if (const auto it = byName_.find(name); it != byName_.end()) {
        *handle = entries_[it->second].handle;
        return true;
    }
    if (entries_.size() >= capacity_) {
        try {
            entries_.reserve(capacity_ + kGrowth);
            capacity_ += kGrowth;
        } catch (const std::bad_alloc&) {
            // keep the old table
        }
    }
    bool ok = false;
    if (entries_.size() < capacity_) {
        uint32_t newHandle = 0;
        uint32_t bytesRead = 0;
        const std::string request(name); // sent with its terminating zero
        const long rc
            = client_->syncReadWriteReq(address_, ads::kIndexGroupHandleByName, 0, sizeof newHandle,
                &newHandle, uint32_t(request.size() + 1), request.c_str(), &bytesRead);
        if (rc == 0 && bytesRead == sizeof newHandle) {
            byName_.emplace(std::string(name), entries_.size());
            entries_.push_back(Entry { std::string(name), newHandle });
            *handle = newHandle;
            ok = true;
        }
    }
    if (!ok) {
        showMessage("TwincatVariablePool: Error in GetHandle()!", MsgButtons::OK, MsgIcon::Critical,
            kCaption);
        showMessage(std::string(name), MsgButtons::OK, MsgIcon::Critical, kCaption);
    }
    return ok;
}

void CTwincatVariablePool::ReleaseAll()
{
    if (!open_)
        return;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        client_->syncWriteReq(address_, ads::kIndexGroupReleaseHandle, it->handle, 0, nullptr);
    entries_.clear();
    entries_.shrink_to_fit();
    byName_.clear();
    capacity_ = 0;
    open_ = false;
}

// ---------------------------------------------------------------------------------------------

CTwincatInterface::~CTwincatInterface()
{
    Close();
}

bool CTwincatInterface::Open()
{
    return open_ || Open(loadPlcLinkSettings());
}

bool CTwincatInterface::Open(const PlcLinkSettings& settings)
{
    if (open_)
        return true;
    logInfo("Open ads port");
    client_ = std::make_unique<ads::AdsClient>(settings.endpoint);
    const long port = client_->portOpen();
    ads::AmsAddr scratch;
    client_->getLocalAddress(&scratch);
    logInfo(std::to_string(port));
    if (client_->getLocalAddress(&address_) != 0) {
        client_->portClose();
        return false;
    }
    address_ = settings.plc;

    uint16_t adsState = 11;
    uint16_t deviceState = 0;
    logInfo("AdsState " + std::to_string(adsState));
    // The wait counts wall-clock time, pauses included, so the messages come when promised.
    const auto start = std::chrono::steady_clock::now();
    bool reminded = false;
    while (adsState != ads::kAdsStateRun) {
        const long rc = client_->syncReadStateReq(address_, &adsState, &deviceState);
        logInfo("AdsSyncReadStateReq return value: " + std::to_string(rc));
        logInfo("nDeviceState: " + std::to_string(deviceState));
        logInfo("nAdsState: " + std::to_string(adsState));
        if (adsState == ads::kAdsStateRun)
            break;
        std::this_thread::sleep_for(timings_.pause);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= timings_.offlineAfter) {
            showMessage("Could not find KTV730 - launching in offline mode.", MsgButtons::OK,
                MsgIcon::None, kCaption);
            client_->portClose();
            return false;
        }
        if (elapsed >= timings_.reminderAfter && !reminded) {
            showMessage(
                "Please check the KTV730 is powered up and network connection is established.",
                MsgButtons::OK, MsgIcon::None, kCaption);
            reminded = true;
        }
    }

    if (!pool_.Open(client_.get(), address_)) {
        client_->portClose();
        return false;
    }
    logInfo("xVariablePool opened");
    open_ = true;

    uint8_t safety = 0;
    if (!ReadValue(ads::var::kSafetyCircuit, &safety, 1)) {
        open_ = false;
        pool_.ReleaseAll();
        client_->portClose();
        return false;
    }
    return true;
}

bool CTwincatInterface::Close()
{
    if (open_) {
        pool_.ReleaseAll();
        client_->portClose();
        open_ = false;
    }
    return true;
}

bool CTwincatInterface::ReadValue(std::string_view name, void* buffer, uint32_t length)
{
    if (!open_)
        return false;
    uint32_t handle = 0;
    if (!pool_.GetHandle(name, &handle))
        return false;
    uint32_t bytesRead = 0;
    return client_->syncReadReq(
               address_, ads::kIndexGroupValueByHandle, handle, length, buffer, &bytesRead)
        == 0
        && bytesRead == length;
}

bool CTwincatInterface::WriteValue(std::string_view name, const void* buffer, uint32_t length)
{
    if (!open_)
        return false;
    uint32_t handle = 0;
    if (!pool_.GetHandle(name, &handle))
        return false;
    return client_->syncWriteReq(address_, ads::kIndexGroupValueByHandle, handle, length, buffer)
        == 0;
}

bool CTwincatInterface::ReadBool(std::string_view name, uint8_t* out, uint8_t defaultValue)
{
    uint8_t byte = 0;
    if (!ReadValue(name, &byte, 1)) {
        *out = defaultValue;
        return false;
    }
    *out = byte != 0 ? 1 : 0;
    return true;
}

bool CTwincatInterface::WriteBool(std::string_view name, int32_t value)
{
    const uint8_t byte = uint8_t(value & 0xFF);
    return WriteValue(name, &byte, 1);
}

bool CTwincatInterface::ReadDouble(std::string_view name, double* out)
{
    return ReadValue(name, out, sizeof *out);
}

bool CTwincatInterface::WriteDouble(std::string_view name, double value)
{
    return WriteValue(name, &value, sizeof value);
}

bool CTwincatInterface::ReadWord(std::string_view name, uint16_t* out)
{
    return ReadValue(name, out, sizeof *out);
}

bool CTwincatInterface::WriteWord(std::string_view name, uint16_t value)
{
    return WriteValue(name, &value, sizeof value);
}

} // namespace ktv::motion
