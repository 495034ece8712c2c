/*
 * Parses the operator's machine commands, already split into words, and applies each one to the
 * simulator's MachineModel through withModel. runMachineCommand dispatches on the first word. A
 * recognised command returns "ok" or a usage error; any other word returns nothing, so the caller
 * can try its other command sets. The word count is checked before any word past the first is
 * read.
 */
#include "simulator/machine_commands.h"

#include <charconv>
#include <limits>

namespace ktv::sim
{

namespace
{
    std::optional<bool> onOff(std::string_view word, std::string_view on, std::string_view off)
    {
        if (word == on)
            return true;
        if (word == off)
            return false;
        return std::nullopt;
    }

    std::optional<AxisId> axisNamed(std::string_view word)
    {
        if (word == "X")
            return AxisId::X;
        if (word == "Y")
            return AxisId::Y;
        if (word == "Z")
            return AxisId::Z;
        if (word == "R")
            return AxisId::Rotate;
        return std::nullopt;
    }

    template <typename T> bool parse(std::string_view text, T& out)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole word must convert: "12abc" fails because end stops short of the text's end.
        return ec == std::errc() && end == text.data() + text.size();
    }

    std::string fault(StationSimulator& sim, const std::vector<std::string_view>& w)
    {
        // The word count is checked first, so w[2] and w[3] below are always present.
        const auto axis = w.size() == 4 ? axisNamed(w[1]) : std::nullopt;
        if (!axis)
            return "error: fault X|Y|Z|R errors N | fault X|Y|Z|R stall on|off";
        if (w[2] == "errors") {
            int moves = 0;
            // -1 means every move fails and 0 clears the fault; anything below -1 is rejected.
            if (!parse(w[3], moves) || moves < -1)
                return "error: fault AXIS errors N (-1: every move)";
            sim.withModel([&](MachineModel& m) { m.injectAxisError(*axis, moves); });
            return "ok";
        }
        const auto stall = onOff(w[3], "on", "off");
        // A third word that is neither "errors" nor "stall" also lands here, with the stall usage.
        if (w[2] != "stall" || !stall)
            return "error: fault AXIS stall on|off";
        sim.withModel([&](MachineModel& m) { m.stallAxis(*axis, *stall); });
        return "ok";
    }
} // namespace

std::optional<std::string> runMachineCommand(
    StationSimulator& sim, const std::vector<std::string_view>& w)
{
    if (w.empty())
        return std::nullopt;
    const std::string_view command = w[0];
    if (command == "lid") {
        const auto open = w.size() == 2 ? onOff(w[1], "open", "closed") : std::nullopt;
        if (!open)
            return "error: lid open|closed";
        sim.withModel([&](MachineModel& m) { m.setLidOpen(*open); });
        return "ok";
    }
    if (command == "interlock") {
        const auto on = w.size() == 2 ? onOff(w[1], "on", "off") : std::nullopt;
        if (!on)
            return "error: interlock on|off";
        sim.withModel([&](MachineModel& m) { m.setRotaryInterlock(*on); });
        return "ok";
    }
    if (command == "board") {
        // "none" leaves z at minus infinity, so no needle height can reach the board and
        // needleContact never reports contact.
        double z = -std::numeric_limits<double>::infinity();
        if (w.size() != 2 || (w[1] != "none" && !parse(w[1], z)))
            return "error: board Z|none";
        sim.withModel([&](MachineModel& m) { m.setBoardSurfaceZ(z); });
        return "ok";
    }
    if (command == "fault")
        return fault(sim, w);
    return std::nullopt;
}

} // namespace ktv::sim
