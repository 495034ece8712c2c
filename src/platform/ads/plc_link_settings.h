// Where the PLC is: the router's host and TCP port, the PLC's AMS address, this side's Net ID and
// the timeout of one request. Kept in the station folder as "kinetrax-plc.ini" and read by every
// client of the station's PLC link (the motion library and the instrument driver).
#pragma once

#include "platform/ads/ads_client.h"

#include <functional>
#include <string_view>

namespace ktv::ads
{

struct PlcLinkSettings {
    RouterEndpoint endpoint;
    AmsAddr plc { AmsNetId { { 10, 0, 0, 187, 1, 1 } }, 801 };
};

inline constexpr const char* kPlcLinkFileName = "kinetrax-plc.ini";

// Called with each line whose value cannot be read, and with the reason when the file is there but
// cannot be read.
using UnreadableLine = std::function<void(std::string_view line)>;

// Reads "Host=", "TcpPort=", "NetId=", "AdsPort=", "LocalNetId=" and "TimeoutMs=" lines; every
// key that is missing or unreadable keeps its default.
PlcLinkSettings parsePlcLinkSettings(std::string_view text, const UnreadableLine& unreadable = {});
// The file of the station folder; the defaults when there is none.
PlcLinkSettings loadPlcLinkSettings(const UnreadableLine& unreadable = {});

} // namespace ktv::ads
