// The station simulator: the machine model served as a PLC over ADS. Runs on its own
// (ktv-stationsim) or inside a test process.
#pragma once

#include "simulator/ads_server.h"
#include "simulator/ads_sum_commands.h"
#include "simulator/machine_model.h"
#include "simulator/sim_settings.h"
#include "simulator/station_io.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ktv::sim
{

class StationSimulator
{
public:
    explicit StationSimulator(const SimSettings& settings = {});
    ~StationSimulator();
    StationSimulator(const StationSimulator&) = delete;
    StationSimulator& operator=(const StationSimulator&) = delete;

    // Starts serving on 127.0.0.1 at the settings' port (0: a free port).
    bool start(std::string* error = nullptr);
    void stop();
    uint16_t port() const { return server_.port(); }
    const SimSettings& settings() const { return settings_; }

    // Runs `f` on the machine model under the simulator's lock, after bringing its clock up to
    // date.
    template <typename F> decltype(auto) withModel(F&& f)
    {
        std::lock_guard lock(mutex_);
        syncClock();
        return f(model_);
    }

    // The barcode reader; change it inside withModel().
    BarcodeReader& barcodeReader() { return barcode_; }

    // The ADS state ReadState answers (RUN = 5).
    void setAdsState(uint16_t state);
    // Variable handles open over all connections.
    size_t openHandles() const;
    // A restart of the simulator: every connection is dropped, every handle forgotten, and it
    // listens again on the same port. restartRuntime() forgets the handles but keeps the
    // connections, as a PLC runtime restarted under a running router does.
    bool restart(std::string* error = nullptr);
    void restartRuntime();
    // A frozen simulator keeps its connections but answers nothing.
    void setFrozen(bool frozen) { server_.setFrozen(frozen); }
    // For tests: while refused, every ADS write to the variable `name` (by handle, by address,
    // alone or inside a sum command) is answered with access denied and leaves its value as it
    // was, as a PLC answers for a variable it keeps read-only. The station's own parts still set
    // it. False when the PLC has no such variable.
    bool refuseWrites(std::string_view name, bool refused = true);
    uint64_t requests() const;
    uint64_t rejectedConnections() const { return server_.rejectedConnections(); }

    // Further station parts answer ADS reads of index groups of their own. The reader runs under
    // the simulator's lock with the model, the index offset and the length asked for; it returns
    // the answer's bytes (at most that length), or nothing for an offset it does not know.
    using GroupReader = std::function<std::optional<std::vector<uint8_t>>(
        MachineModel&, uint32_t offset, uint32_t length)>;
    void addGroupReader(uint32_t indexGroup, GroupReader reader);

    // One request, as the server hands it over (also usable without a socket).
    AdsAnswer handle(
        uint64_t connection, const ads::AmsHeader& header, std::span<const uint8_t> data);
    // The same without a connection of its own (the handles of connection 0).
    AdsAnswer handle(const ads::AmsHeader& header, std::span<const uint8_t> data)
    {
        return handle(0, header, data);
    }

    // The ADS port of the system service, which answers the state and device-info requests.
    static constexpr uint16_t kSystemServicePort = 10000;
    // Handles are numbered from the variable: the same number always names the same variable,
    // in every run of the simulator.
    static constexpr uint32_t kHandleBase = 0x5A000000;

private:
    void syncClock();
    using HandleTable = std::unordered_map<uint32_t, size_t>; // handle -> symbol index
    AdsAnswer read(HandleTable& handles, std::span<const uint8_t> data);
    AdsAnswer write(HandleTable& handles, std::span<const uint8_t> data);
    AdsAnswer readWrite(HandleTable& handles, std::span<const uint8_t> data);
    // One read, write or read-write on an index group and offset, alone or inside a sum command.
    IndexResult readIndex(HandleTable& handles, uint32_t group, uint32_t offset, uint32_t length);
    uint32_t writeIndex(
        HandleTable& handles, uint32_t group, uint32_t offset, std::span<const uint8_t> data);
    IndexResult readWriteIndex(HandleTable& handles, uint32_t group, uint32_t offset,
        uint32_t readLength, std::span<const uint8_t> data);
    IndexResult valueOf(size_t index, uint32_t length) const;
    uint32_t writeValue(size_t index, std::span<const uint8_t> data);
    AdsAnswer systemService(const ads::AmsHeader& header);

    SimSettings settings_;
    mutable std::mutex mutex_;
    BarcodeReader barcode_; // outlives the model, whose hooks use it
    MachineModel model_;
    std::unordered_map<uint64_t, HandleTable> handles_; // by connection
    std::unordered_map<uint32_t, GroupReader> groupReaders_;
    std::unordered_set<size_t> writeRefused_; // symbol indices
    uint16_t boundPort_ = 0;
    uint16_t adsState_;
    uint64_t requests_ = 0;
    std::chrono::steady_clock::time_point lastSync_;
    AdsServer server_;
};

} // namespace ktv::sim
