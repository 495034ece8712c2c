// The instrument's link to the station: it reads what the probe touches from the station's PLC
// link (the address the motion library uses, from its settings file in the station folder).
#include "platform/ads/ads_client.h"
#include "platform/ads/plc_link_settings.h"
#include "platform/hmx/node_wire.h"
#include "simulator/instrument/simulated_instrument.h"

namespace ktv::hmx
{
namespace
{

    class StationNodeSource : public NodeSource
    {
    public:
        bool open() override
        {
            const ads::PlcLinkSettings address = ads::loadPlcLinkSettings();
            plc_ = address.plc;
            client_.setEndpoint(address.endpoint);
            client_.portClose();
            client_.portOpen();
            std::uint16_t adsState = 0, deviceState = 0;
            return client_.syncReadStateReq(plc_, &adsState, &deviceState) == 0;
        }

        bool touchedNode(NodeCircuit& node) override
        {
            std::uint8_t bytes[kNodeRecordSize] = {};
            std::uint32_t read = 0;
            if (client_.syncReadReq(plc_, kTouchedNodeIndexGroup, kTouchedNodeIndexOffset,
                    kNodeRecordSize, bytes, &read)
                != 0)
                return false;
            const auto decoded = decodeNode(std::span<const std::uint8_t>(bytes, read));
            if (!decoded)
                return false;
            node = *decoded;
            return true;
        }

    private:
        ads::AdsClient client_;
        ads::AmsAddr plc_;
    };

} // namespace

std::unique_ptr<NodeSource> makeStationNodeSource()
{
    return std::make_unique<StationNodeSource>();
}

} // namespace ktv::hmx
