// The PLC link: typed reads and writes of PLC variables by name over ADS, with the cache of
// variable handles. One link object lives as long as the library.
#pragma once

#include "platform/ads/ads_client.h"
#include "platform/ads/plc_link_settings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv::motion
{

using ads::kPlcLinkFileName;
using ads::PlcLinkSettings;

// The station's PLC link settings; an unreadable line is logged and keeps its default.
PlcLinkSettings parsePlcLinkSettings(std::string_view text);
PlcLinkSettings loadPlcLinkSettings();

// How long the open sequence waits for the PLC to reach RUN, by wall clock.
struct RunWaitTimings {
    std::chrono::milliseconds pause { 100 };
    std::chrono::milliseconds reminderAfter { 60000 };
    std::chrono::milliseconds offlineAfter { 120000 };
};

class CTwincatVariablePool
{
public:
    static constexpr size_t kGrowth = 64;

    CTwincatVariablePool() = default;
    virtual ~CTwincatVariablePool();
    CTwincatVariablePool(const CTwincatVariablePool&) = delete;
    CTwincatVariablePool& operator=(const CTwincatVariablePool&) = delete;

    bool Open(ads::AdsClient* client, const ads::AmsAddr& address);
    // The handle of `name`, taken from the PLC when not cached. Returns 0 or the ADS result; the
    // two messages are shown when the PLC refused the name, not when the link failed.
    long GetHandle(std::string_view name, uint32_t* handle);
    // Forgets the cached handle of `name` (the PLC no longer knows it).
    void Forget(std::string_view name);
    // Forgets every handle without telling the PLC (they belonged to a connection that is gone).
    void Drop();
    // Releases every handle, from the last to the first, until `deadline`; stops at the first
    // release that fails. Then forgets them all and closes the table.
    void ReleaseAll(std::chrono::steady_clock::time_point deadline);
    void ReleaseAll();

    bool isOpen() const { return open_; }
    size_t capacity() const { return capacity_; }
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        uint32_t handle;
    };
    ads::AmsAddr address_;
    ads::AdsClient* client_ = nullptr;
    bool open_ = false;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
    size_t capacity_ = 0;
};

class CTwincatInterface
{
public:
    CTwincatInterface() = default;
    virtual ~CTwincatInterface();
    CTwincatInterface(const CTwincatInterface&) = delete;
    CTwincatInterface& operator=(const CTwincatInterface&) = delete;

    // Opens the link with the settings of the station folder (or the ones given).
    bool Open();
    bool Open(const PlcLinkSettings& settings);
    bool Close();

    bool ReadBool(std::string_view name, uint8_t* out, uint8_t defaultValue);
    bool ReadValue(std::string_view name, void* buffer, uint32_t length);
    bool WriteBool(std::string_view name, int32_t value);
    bool WriteValue(std::string_view name, const void* buffer, uint32_t length);

    // Typed short forms of ReadValue/WriteValue.
    bool ReadDouble(std::string_view name, double* out);
    bool WriteDouble(std::string_view name, double value);
    bool ReadWord(std::string_view name, uint16_t* out);
    bool WriteWord(std::string_view name, uint16_t value);

    bool isOpen() const { return open_; }
    const CTwincatVariablePool& pool() const { return pool_; }
    void setRunWaitTimings(const RunWaitTimings& timings) { timings_ = timings; }

    // Whether the PLC still answers: one state request.
    bool CheckAlive();

    // One sequence of requests (one export): after the first request that fails because the link
    // failed, every further request of the sequence fails at once.
    void BeginSequence() { sequenceFailed_ = false; }
    bool LinkFailedInSequence() const { return sequenceFailed_; }
    // Goes on with a sequence that was interrupted by another one: failed when it had failed
    // before or the link failed in the other.
    void ResumeSequence(bool failedBefore) { sequenceFailed_ = sequenceFailed_ || failedBefore; }
    // The last request failed because the link failed (nothing has answered since).
    bool LinkKnownDown() const { return down_; }

private:
    // The common path of reads and writes: the handle of `name` on the current connection, then
    // `transfer` with it. A handle the PLC does not know is taken anew once.
    template <typename Transfer> bool transferByName(std::string_view name, Transfer&& transfer);
    // Connected, with the handles of an earlier connection forgotten; false when the link failed.
    bool connected();
    void noteLinkResult(long result);

    bool open_ = false;
    bool sequenceFailed_ = false;
    bool down_ = false;
    uint64_t connection_ = 0; // the client's connection the pool's handles belong to
    ads::AmsAddr address_;
    CTwincatVariablePool pool_;
    std::unique_ptr<ads::AdsClient> client_;
    RunWaitTimings timings_;
};

} // namespace ktv::motion
