// kinetrax-plc.ini: the PLC's address and the router's, as the motion library and the instrument
// driver read it.
#include "platform/ads/plc_link_settings.h"
#include "fuzz/fuzz_targets.h"

namespace ktv::fuzz
{

void plcLinkSettings(Bytes input)
{
    std::size_t unreadable = 0;
    const ads::PlcLinkSettings settings
        = ads::parsePlcLinkSettings(asText(input), [&](std::string_view) { ++unreadable; });
    // A value the reader refuses leaves the default, which is usable.
    require(settings.endpoint.tcpPort != 0, "router TCP port 0");
    require(settings.endpoint.timeout.count() > 0, "a request timeout of no time");
    require(!settings.endpoint.host.empty(), "no router host");
    (void)settings.plc.netId.toString();
}

} // namespace ktv::fuzz
