/*
 * Parses "Key=value" settings text over the SimSettings defaults. Each line is trimmed and skipped
 * if blank or a comment; its key is looked up in a map of setters, each of which parses the value
 * into one field of the local SimSettings. A line that has no '=', has an unknown key or has an
 * unreadable value is reported with its line number and trimmed text. Parsing then goes on, so
 * later lines still apply, and a key given twice keeps its last readable value.
 */
#include "simulator/sim_settings.h"

#include "platform/compat/line_reader.h"

#include <charconv>
#include <functional>
#include <map>

namespace ktv::sim
{
namespace
{

    // Strips blanks and tabs at both ends and carriage returns at the end, so CRLF files and keys
    // padded around '=' still match; "  Port = 851\r" becomes "Port = 851" before it is split.
    std::string_view trimmed(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    }

    // Succeeds only when from_chars consumes the whole text: "1.5" passes, while "1.5mm", "+1.5"
    // and "" fail.
    bool toDouble(std::string_view text, double& out)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }

    bool toU16(std::string_view text, uint16_t& out)
    {
        // Parsed as unsigned and then range-checked: "70000" parses but fails the 65535 limit, and
        // "-1" fails because from_chars rejects a minus sign for unsigned types.
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v > 65535)
            return false;
        out = uint16_t(v);
        return true;
    }

} // namespace

SimSettings parseSimSettings(std::string_view text, std::vector<std::string>* errors)
{
    SimSettings s;
    using Setter = std::function<bool(std::string_view)>;
    // Builds a setter that writes one field of `s` by reference; `s` is declared before the map,
    // so it outlives every setter.
    auto number = [](double& field) {
        return Setter([&field](std::string_view v) { return toDouble(v, field); });
    };
    // Keys compare by content with the trimmed view of the line and are case-sensitive, so "port"
    // is an unknown key.
    const std::map<std::string_view, Setter> setters = {
        { "Port", [&](std::string_view v) { return toU16(v, s.tcpPort); } },
        { "NetId",
            [&](std::string_view v) {
                const auto id = ads::AmsNetId::parse(v);
                if (id)
                    s.netId = *id;
                return id.has_value();
            } },
        { "AdsPort", [&](std::string_view v) { return toU16(v, s.adsPort); } },
        { "AdsState", [&](std::string_view v) { return toU16(v, s.adsState); } },
        { "TimeScale", number(s.timeScale) },
        { "SecondsPerRequest", number(s.secondsPerRequest) },
        { "XMin", number(s.travelX.min) },
        { "XMax", number(s.travelX.max) },
        { "YMin", number(s.travelY.min) },
        { "YMax", number(s.travelY.max) },
        { "ZMin", number(s.travelZ.min) },
        { "ZMax", number(s.travelZ.max) },
        { "HomeX", number(s.homeX) },
        { "HomeY", number(s.homeY) },
        { "StartZ", number(s.startZ) },
        { "HomingVelocity", number(s.homingVelocity) },
        { "DefaultAcceleration", number(s.defaultAcceleration) },
        { "ResetSeconds", number(s.resetSeconds) },
        { "BoardSurfaceZ", number(s.boardSurfaceZ) },
        { "NeedleStroke", number(s.needleStroke) },
        { "NeedleStrokeSeconds", number(s.needleStrokeSeconds) },
        { "RfHeadMounted",
            [&](std::string_view v) {
                s.rfHeadMounted = v == "1";
                // Only "0" and "1" count as readable values here.
                return v == "0" || v == "1";
            } },
        { "NeedleOffsetX", number(s.needleOffsetX) },
        { "NeedleOffsetY", number(s.needleOffsetY) },
        { "JoystickSpeed", number(s.joystickSpeed) },
        { "CylinderX", number(s.cylinderX) },
        { "CylinderY", number(s.cylinderY) },
        { "CalBlockX", number(s.calBlockX) },
        { "CalBlockY", number(s.calBlockY) },
        { "Barcode",
            [&](std::string_view v) {
                // A longer barcode is cut to its first 80 characters and the line still counts as
                // read; an empty value gives an empty string, which the header takes to mean the
                // reader never answers.
                s.barcode = std::string(v.substr(0, 80));
                return true;
            } },
    };
    LineReader reader(text);
    while (auto line = reader.next()) {
        const std::string_view l = trimmed(*line);
        // A comment sign counts only at the start of the trimmed line; a '#' after a value stays
        // part of that value.
        if (l.empty() || l.front() == '#' || l.front() == ';')
            continue;
        // The line is split at the first '=', so the value may itself hold '=': "Barcode=A=B" sets
        // "A=B".
        const size_t eq = l.find('=');
        bool ok = false;
        if (eq != std::string_view::npos) {
            const auto it = setters.find(trimmed(l.substr(0, eq)));
            ok = it != setters.end() && it->second(trimmed(l.substr(eq + 1)));
        }
        // With no `errors` vector, unreadable lines are passed over without any report.
        if (!ok && errors)
            errors->push_back(
                "line " + std::to_string(reader.lineNumber()) + ": " + std::string(l));
    }
    return s;
}

} // namespace ktv::sim
