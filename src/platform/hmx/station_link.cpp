// The instrument's link to the station: it reads what the probe touches from the station's PLC
// link (the address the motion library uses, from its settings file in the station folder).
#include "platform/ads/ads_client.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"
#include "platform/hmx/node_wire.h"
#include "platform/hmx/simulated_instrument.h"

#include <charconv>

namespace ktv::hmx
{
namespace
{

    constexpr const char* kPlcLinkFile = "kinetrax-plc.ini";

    struct StationAddress {
        ads::RouterEndpoint endpoint;
        ads::AmsAddr plc { ads::AmsNetId { { 10, 0, 0, 187, 1, 1 } }, 801 };
    };

    std::string_view trimmed(std::string_view s)
    {
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    bool toPort(std::string_view text, std::uint16_t& out)
    {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
            return false;
        out = static_cast<std::uint16_t>(value);
        return true;
    }

    // The keys of the PLC link file that say where the station is; anything unreadable keeps its
    // default.
    StationAddress loadStationAddress()
    {
        StationAddress a;
        const auto text = readWholeFile((paths::stationFolder() / kPlcLinkFile).string());
        if (!text)
            return a;
        LineReader reader(*text);
        while (auto line = reader.next()) {
            const std::size_t eq = line->find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view key = trimmed(line->substr(0, eq));
            const std::string_view value = trimmed(line->substr(eq + 1));
            if (key == "Host" && !value.empty())
                a.endpoint.host = std::string(value);
            else if (key == "TcpPort")
                toPort(value, a.endpoint.tcpPort);
            else if (key == "AdsPort")
                toPort(value, a.plc.port);
            else if (key == "NetId" || key == "LocalNetId")
                if (const auto id = ads::AmsNetId::parse(value))
                    (key == "NetId" ? a.plc.netId : a.endpoint.localNetId) = *id;
        }
        return a;
    }

    class StationNodeSource : public NodeSource
    {
    public:
        bool open() override
        {
            const StationAddress address = loadStationAddress();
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
