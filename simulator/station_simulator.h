// The station simulator: the machine model served as a PLC over ADS. Runs on its own
// (ktv-stationsim) or inside a test process.
#pragma once

#include "simulator/ads_server.h"
#include "simulator/machine_model.h"
#include "simulator/sim_settings.h"
#include "simulator/station_io.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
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
    size_t openHandles() const;
    uint64_t requests() const;
    uint64_t rejectedConnections() const { return server_.rejectedConnections(); }

    // Further station parts answer ADS reads of index groups of their own. The reader runs under
    // the simulator's lock with the model, the index offset and the length asked for; it returns
    // the answer's bytes (at most that length), or nothing for an offset it does not know.
    using GroupReader = std::function<std::optional<std::vector<uint8_t>>(
        MachineModel&, uint32_t offset, uint32_t length)>;
    void addGroupReader(uint32_t indexGroup, GroupReader reader);

    // One request, as the server hands it over (also usable without a socket).
    AdsAnswer handle(const ads::AmsHeader& header, std::span<const uint8_t> data);

private:
    void syncClock();
    AdsAnswer read(std::span<const uint8_t> data);
    AdsAnswer write(std::span<const uint8_t> data);
    AdsAnswer readWrite(std::span<const uint8_t> data);

    SimSettings settings_;
    mutable std::mutex mutex_;
    BarcodeReader barcode_; // outlives the model, whose hooks use it
    MachineModel model_;
    std::unordered_map<uint32_t, size_t> handles_; // handle -> symbol index
    std::unordered_map<uint32_t, GroupReader> groupReaders_;
    uint32_t nextHandle_ = 0x1000;
    uint16_t adsState_;
    uint64_t requests_ = 0;
    std::chrono::steady_clock::time_point lastSync_;
    AdsServer server_;
};

} // namespace ktv::sim
