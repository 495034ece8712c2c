/*
 * Reads the station's PLC link file into PlcLinkSettings. loadPlcLinkSettings finds the file in
 * the station folder and reads it whole. parsePlcLinkSettings then takes it line by line, splits
 * each line at its first '=' and stores the value of each known key over the defaults. Lines
 * without '=' and unknown keys are passed over silently. A known key whose value fails its check
 * keeps what it held before, and the whole line goes to the optional callback; a repeated key is
 * overwritten by its last readable value.
 */
#include "platform/ads/plc_link_settings.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"

#include <charconv>
#include <filesystem>

namespace ktv::ads
{
namespace
{

    // Strips only spaces and tabs from both ends; other characters stay part of the key or value.
    std::string_view trimmed(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    }

    // Takes only a whole decimal text up to `max`: an empty text, a sign, trailing characters or
    // "70000" with max 65535 all fail. `out` is written only on success, and the cast is exact
    // because callers pass a `max` that fits T.
    template <typename T> bool parseUnsigned(std::string_view text, T& out, unsigned long long max)
    {
        unsigned long long v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v > max)
            return false;
        out = T(v);
        return true;
    }

} // namespace

PlcLinkSettings parsePlcLinkSettings(std::string_view text, const UnreadableLine& unreadable)
{
    PlcLinkSettings s;
    LineReader reader(text);
    while (auto line = reader.next()) {
        // Splitting at the first '=' lets a value itself contain '='.
        const size_t eq = line->find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line->substr(0, eq));
        const std::string_view value = trimmed(line->substr(eq + 1));
        bool ok = true;
        if (key == "Host") {
            ok = !value.empty();
            if (ok)
                s.endpoint.host = std::string(value);
        } else if (key == "TcpPort") {
            // Port 0 is refused before it is stored: the default stays.
            std::uint16_t port = 0;
            ok = parseUnsigned(value, port, 65535) && port != 0;
            if (ok)
                s.endpoint.tcpPort = port;
        } else if (key == "NetId") {
            const auto id = AmsNetId::parse(value);
            ok = id.has_value();
            if (ok)
                s.plc.netId = *id;
        } else if (key == "AdsPort") {
            // Parsed straight into plc.port, which stays as it was on failure; unlike TcpPort,
            // AdsPort 0 is accepted.
            ok = parseUnsigned(value, s.plc.port, 65535);
        } else if (key == "LocalNetId") {
            const auto id = AmsNetId::parse(value);
            ok = id.has_value();
            if (ok)
                s.endpoint.localNetId = *id;
        } else if (key == "TimeoutMs") {
            unsigned ms = 0;
            // The timeout must lie from 1 ms to 3600000 ms, one hour.
            ok = parseUnsigned(value, ms, 3600000) && ms > 0;
            if (ok)
                s.endpoint.timeout = std::chrono::milliseconds(ms);
        } else {
            // Unknown keys skip the report below.
            continue;
        }
        // The callback is optional; an empty one means failures are dropped silently.
        if (!ok && unreadable)
            unreadable(*line);
    }
    return s;
}

PlcLinkSettings loadPlcLinkSettings(const UnreadableLine& unreadable)
{
    const std::filesystem::path path = paths::stationFolder() / kPlcLinkFileName;
    std::error_code ec;
    // symlink_status counts a link as present even when its target is missing, so the read below
    // reports it instead of quietly giving the defaults.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return {}; // no file: the defaults
    std::string error;
    const auto text = readWholeFile(path.string(), &error);
    if (!text) {
        // Present but unreadable (a folder, a device, no permission): said, then the defaults.
        if (unreadable)
            unreadable(error);
        return {};
    }
    return parsePlcLinkSettings(*text, unreadable);
}

} // namespace ktv::ads
