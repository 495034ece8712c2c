/*
 * Reads and writes PLC variables by name through the ADS client, caching one handle per variable
 * name. CTwincatInterface::Open attaches to the router, waits for the PLC to reach RUN, opens the
 * handle pool and proves the link with one read of the safety circuit. Every later read or write
 * goes through transferByName: check the link, get the cached or newly requested handle, then run
 * the transfer. Each result updates the link-down flag and the sequence-failed flag, and a
 * reconnect drops every cached handle because handles belong to the connection that took them.
 * Close releases the handles while that connection is still up.
 */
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

    // Title of every message box shown by this file.
    constexpr const char* kCaption = "KinetraxDLL";

    // Prefixes each skipped settings line with the settings file name so the log shows where it
    // came from.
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

CTwincatVariablePool::~CTwincatVariablePool() = default;

// Opening twice keeps the first client and address. A failed first reservation leaves the pool
// closed, so GetHandle then returns kErrClientPortNotOpen.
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

// When the table is full it grows by kGrowth (64 → 128). If that allocation fails, the size stays
// equal to capacity_, so rc stays kErrClientInvalidParameter and the refusal messages are shown.
long CTwincatVariablePool::GetHandle(std::string_view name, uint32_t* handle)
{
    if (!open_)
        return ads::kErrClientPortNotOpen;
    if (const auto it = byName_.find(name); it != byName_.end()) {
        *handle = entries_[it->second].handle;
        return 0;
    }
    if (entries_.size() >= capacity_) {
        try {
            entries_.reserve(capacity_ + kGrowth);
            capacity_ += kGrowth;
        } catch (const std::bad_alloc&) {
            // keep the old table
        }
    }
    long rc = ads::kErrClientInvalidParameter;
    if (entries_.size() < capacity_) {
        uint32_t newHandle = 0;
        uint32_t bytesRead = 0;
        // The request carries the name plus its terminating zero, so "abc" is sent as 4 bytes.
        const std::string request(name); // sent with its terminating zero
        rc = client_->syncReadWriteReq(address_, ads::kIndexGroupHandleByName, 0, sizeof newHandle,
            &newHandle, uint32_t(request.size() + 1), request.c_str(), &bytesRead);
        // A reply of the wrong size is treated like a broken answer, so the caller counts it as a
        // link failure.
        if (rc == 0 && bytesRead != sizeof newHandle)
            rc = ads::kErrClientResponseInvalid;
        if (rc == 0) {
            // The index recorded in byName_ is the position the entry is about to take in
            // entries_.
            byName_.emplace(request, entries_.size());
            entries_.push_back(Entry { request, newHandle });
            *handle = newHandle;
            return 0;
        }
    }
    // A link that failed is the caller's link error, not a variable the PLC refused.
    if (!ads::AdsClient::isLinkFailure(rc)) {
        showMessage("TwincatVariablePool: Error in GetHandle()!", MsgButtons::OK, MsgIcon::Critical,
            kCaption);
        showMessage(std::string(name), MsgButtons::OK, MsgIcon::Critical, kCaption);
    }
    return rc;
}

// Removing an entry moves every later entry down one place, so their indices are lowered. Example:
// with a, b, c at 0, 1, 2, forgetting b moves c from 2 to 1.
void CTwincatVariablePool::Forget(std::string_view name)
{
    const auto it = byName_.find(name);
    if (it == byName_.end())
        return;
    const size_t index = it->second;
    byName_.erase(it);
    entries_.erase(entries_.begin() + long(index));
    for (auto& [key, i] : byName_)
        if (i > index)
            --i;
}

void CTwincatVariablePool::Drop()
{
    entries_.clear();
    byName_.clear();
}

// Each release gets only the time left before the deadline as its request timeout, and the
// client's own timeout is put back afterwards. Once the deadline has passed, the remaining handles
// are forgotten without being released.
void CTwincatVariablePool::ReleaseAll(std::chrono::steady_clock::time_point deadline)
{
    if (!open_)
        return;
    const std::chrono::milliseconds timeout = client_->endpoint().timeout;
    // Handles are released newest first.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        client_->setTimeout(left);
        if (client_->syncWriteReq(address_, ads::kIndexGroupReleaseHandle, it->handle, 0, nullptr)
            != 0)
            break;
    }
    client_->setTimeout(timeout);
    entries_.clear();
    entries_.shrink_to_fit();
    byName_.clear();
    capacity_ = 0;
    open_ = false;
}

// Does nothing before Open has stored a client. Otherwise it gives all the releases together one
// endpoint timeout.
void CTwincatVariablePool::ReleaseAll()
{
    if (client_)
        ReleaseAll(std::chrono::steady_clock::now() + client_->endpoint().timeout);
}

// ---------------------------------------------------------------------------------------------

CTwincatInterface::~CTwincatInterface()
{
    Close();
}

bool CTwincatInterface::Open()
{
    // Settings are loaded from the station only when the link is not already open.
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
    // getLocalAddress also connects to the router, so a failure here means the router cannot be
    // reached. address_ is then replaced by the PLC's address, which every later request targets.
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
    // Polls the PLC state every timings_.pause. The reminder is shown once after reminderAfter (60
    // s by default), and the open gives up after offlineAfter (120 s). Elapsed time is measured
    // after each pause.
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
    // Open must already be true here: ReadValue refuses to run on a closed link. A fresh open also
    // clears the failure flags left by an earlier session.
    open_ = true;
    sequenceFailed_ = false;
    down_ = false;
    connection_ = client_->connectionNumber();

    uint8_t safety = 0;
    // The first real transfer proves that handles and reads work. If it fails, everything opened
    // so far is undone.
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
        // The handles are released on the connection that took them, within one request
        // timeout in all; not at all when the link is known to be down.
        if (!down_ && client_->connected() && client_->connectionNumber() == connection_)
            pool_.ReleaseAll();
        else
            pool_.Drop();
        // After a full release the pool is already closed and this returns at once. After Drop it
        // closes the empty table.
        pool_.ReleaseAll(std::chrono::steady_clock::now()); // closes the table
        client_->portClose();
        open_ = false;
    }
    return true;
}

bool CTwincatInterface::CheckAlive()
{
    if (!open_)
        return false;
    uint16_t adsState = 0, deviceState = 0;
    const long rc = client_->syncReadStateReq(address_, &adsState, &deviceState);
    noteLinkResult(rc);
    return rc == 0;
}

// Only a transport failure sets the flags. A PLC error answer counts as the link being up.
// sequenceFailed_ is cleared only by BeginSequence or Open, never here.
void CTwincatInterface::noteLinkResult(long result)
{
    if (ads::AdsClient::isLinkFailure(result)) {
        sequenceFailed_ = true;
        down_ = true;
    } else {
        down_ = false;
    }
}

bool CTwincatInterface::connected()
{
    // connect opens a new socket when the old one has closed. That raises the client's connection
    // number, which is how a reconnect is detected below.
    const long rc = client_->connect();
    noteLinkResult(rc);
    if (rc != 0)
        return false;
    // Handles belong to the connection that took them: after a reconnect every name is asked
    // for anew.
    if (client_->connectionNumber() != connection_) {
        pool_.Drop();
        connection_ = client_->connectionNumber();
    }
    return true;
}

template <typename Transfer>
bool CTwincatInterface::transferByName(std::string_view name, Transfer&& transfer)
{
    // Once a request in the current sequence has failed on the link, later requests fail without
    // touching the network.
    if (!open_ || sequenceFailed_ || !connected())
        return false;
    // Makes at most two attempts. The second happens only when the PLC answers that the symbol is
    // not found, and Forget makes GetHandle request a new handle for the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t handle = 0;
        long rc = pool_.GetHandle(name, &handle);
        if (rc != 0) {
            noteLinkResult(rc);
            return false;
        }
        rc = transfer(handle);
        noteLinkResult(rc);
        if (rc == 0)
            return true;
        if (rc != long(ads::kErrSymbolNotFound) || attempt > 0)
            return false;
        // A handle the PLC no longer knows: take it anew once.
        pool_.Forget(name);
    }
    return false;
}

bool CTwincatInterface::ReadValue(std::string_view name, void* buffer, uint32_t length)
{
    return transferByName(name, [&](uint32_t handle) {
        uint32_t bytesRead = 0;
        const long rc = client_->syncReadReq(
            address_, ads::kIndexGroupValueByHandle, handle, length, buffer, &bytesRead);
        // A short read is reported as kErrInvalidSize, which is not a link failure.
        return rc == 0 && bytesRead != length ? long(ads::kErrInvalidSize) : rc;
    });
}

bool CTwincatInterface::WriteValue(std::string_view name, const void* buffer, uint32_t length)
{
    return transferByName(name, [&](uint32_t handle) {
        return client_->syncWriteReq(
            address_, ads::kIndexGroupValueByHandle, handle, length, buffer);
    });
}

bool CTwincatInterface::ReadBool(std::string_view name, uint8_t* out, uint8_t defaultValue)
{
    uint8_t byte = 0;
    // On failure *out gets defaultValue. Any nonzero byte read is stored as 1.
    if (!ReadValue(name, &byte, 1)) {
        *out = defaultValue;
        return false;
    }
    *out = byte != 0 ? 1 : 0;
    return true;
}

bool CTwincatInterface::WriteBool(std::string_view name, int32_t value)
{
    // Only the low 8 bits of value are sent, so 0x102 is written as 2.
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
