// The instrument behind libhmx.so: it keeps the selected set-up and the last error, asks the
// station what the probe touches and synthesises that node's signature.
#pragma once

#include "platform/hmx/tdx_api.h"
#include "simulator/instrument/signature_model.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace ktv::hmx
{

// Where the instrument learns what its probe touches.
class NodeSource
{
public:
    virtual ~NodeSource() = default;
    // Opens the link; false when the station cannot be reached.
    virtual bool open() = 0;
    // The node under the probe now (not connected when the probe touches nothing); false when the
    // station did not answer.
    virtual bool touchedNode(NodeCircuit& node) = 0;
};

class SimulatedInstrument
{
public:
    explicit SimulatedInstrument(std::unique_ptr<NodeSource> source);

    std::int32_t initComms(std::int16_t port);
    std::int32_t hardwarePresent();
    std::int32_t lastError() const;
    std::int32_t setAsaHardware(std::int16_t range, std::int16_t frequency);
    std::int32_t channelData(std::uint8_t* buffer, std::int32_t count);
    std::int32_t openCircuitReference(
        std::uint8_t* buffer, std::int32_t count, std::int16_t range, std::int16_t frequency);
    std::int32_t enableBusTest(std::int32_t state);
    std::int32_t singleBusValue(std::uint8_t* value, std::uint8_t code);
    std::int32_t multipleValue(std::uint8_t* buffer, std::uint8_t count, std::uint8_t code);
    std::int32_t hardwareInfo(InstrumentHardwareInfo* info);
    // Records `code` as the last error and returns the failure flag 0.
    std::int32_t fail(std::int32_t code);

private:
    std::int32_t succeed();
    // The touched node; false with the reason recorded as the last error.
    bool node(NodeCircuit& out);

    mutable std::mutex mutex_;
    std::unique_ptr<NodeSource> source_;
    bool open_ = false;
    std::int32_t lastError_ = kTdxNoError;
    std::int16_t range_ = 0;
    std::int16_t frequency_ = 0;
    std::uint32_t captures_ = 0;
};

// The instrument the exported functions use, made on first use with the station link.
SimulatedInstrument& theInstrument();
// The station link of the instrument made on first use (defined beside the link).
std::unique_ptr<NodeSource> makeStationNodeSource();

} // namespace ktv::hmx
