/*
 * Interprets one operator command line. The line is split into words and dispatched on the first
 * word: bench faults, joystick, buttons, barcode, board placement, lamps and the camera snapshot
 * are handled here, and any other word goes to runMachineCommand. Changes to the model and reads
 * from it go through sim.withModel. The bench commands need a non-null bench: "faults" and "fault
 * N" then answer "error: no bench", while "board" without a bench falls through to the machine
 * commands.
 */
#include "simulator/station_control.h"

#include "simulator/bench.h"
#include "simulator/bench_camera.h"
#include "simulator/machine_commands.h"
#include "simulator/station_io.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace ktv::sim
{

namespace
{
    // The help joins this file's commands with the machine commands' own help text; it is also
    // appended to the unknown-command error.
    const std::string kHelp = std::string("commands: joystick X Y | buttons B | barcode [CODE] | "
                                          "lamps | camera FILE | faults | fault N on|off | "
                                          "board [X Y DEGREES] | ")
        + kMachineCommandsHelp + " | help";

    // Splits on blanks, tabs and carriage returns, skipping runs of them, so "joystick
    // 100\t200\r" gives three words; the views point into `line`, which must outlive the result.
    std::vector<std::string_view> words(std::string_view line)
    {
        std::vector<std::string_view> out;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            if (i > start)
                out.push_back(line.substr(start, i - start));
        }
        return out;
    }

    // The whole text must parse and be at most `max`, so "-5", "+5" and "5x" are all rejected.
    bool toUnsigned(std::string_view text, unsigned max, unsigned& out)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size() && out <= max;
    }

    // The text after the first word (the rest of the line, blanks kept inside).
    std::string_view restAfterFirstWord(std::string_view line, std::string_view first)
    {
        // `first` must be a view into `line`, as words() returns; its end minus the line's start
        // is the offset of the rest, so "barcode AB C" gives "AB C".
        std::string_view rest = line.substr(size_t(first.data() + first.size() - line.data()));
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        return rest;
    }

    bool toNumber(std::string_view text, double& out)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The isfinite check rejects "inf" and "nan", which from_chars would otherwise accept.
        return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
    }

    // Puts all lamps on one line; the bools print as 0 or 1.
    std::string describe(const LampState& l)
    {
        std::ostringstream s;
        s << "operate=" << l.operate << " error=" << l.error << " green=" << l.green
          << " red=" << l.red << " laser=" << l.laser << " ringVertical=" << l.ringVertical
          << " ringOblique=" << l.ringOblique << " COMAP=" << l.comAP;
        for (int i = 0; i < 4; ++i)
            s << " COM" << i + 1 << "=" << l.com[i];
        return s.str();
    }
} // namespace

std::string runControlCommand(StationSimulator& sim, std::string_view line, Bench* bench)
{
    const auto w = words(line);
    if (w.empty())
        return {};
    const std::string_view command = w[0];
    // "fault X|Y|Z|R ..." is the machine's own axis fault; "fault N on|off" switches a bench fault.
    const bool benchFault = command == "fault" && w.size() >= 2 && !w[1].empty()
        && std::isdigit(static_cast<unsigned char>(w[1][0]));
    if (command == "faults" || benchFault) {
        if (!bench)
            return "error: no bench";
        const std::vector<InjectedFault> faults = bench->faults();
        if (command == "faults") {
            std::string list;
            for (std::size_t i = 0; i < faults.size(); ++i)
                list += (i ? "\n" : "") + std::to_string(i + 1) + " "
                    + (faults[i].active ? "on " : "off ") + faultText(faults[i]);
            return faults.empty() ? "no faults" : list;
        }
        unsigned n = 0;
        // N must lie from 1 to the fault count: toUnsigned caps it at the count and zero is
        // refused, so with no faults every N fails.
        if (w.size() != 3 || !toUnsigned(w[1], unsigned(faults.size()), n) || n == 0
            || (w[2] != "on" && w[2] != "off"))
            return "error: fault N on|off (N from 1 to " + std::to_string(faults.size()) + ")";
        // The operator's numbering starts at 1, so it is converted to a zero-based index.
        bench->setFaultActive(n - 1, w[2] == "on");
        return "ok";
    }
    if (command == "help")
        return kHelp;
    if (command == "joystick") {
        unsigned x = 0, y = 0;
        // Values above 65535 are refused before the narrowing to uint16_t, so the cast cannot
        // wrap.
        if (w.size() != 3 || !toUnsigned(w[1], 0xFFFF, x) || !toUnsigned(w[2], 0xFFFF, y))
            return "error: joystick X Y (0..65535)";
        sim.withModel([&](MachineModel& m) { setJoystick(m, uint16_t(x), uint16_t(y)); });
        return "ok";
    }
    if (command == "buttons") {
        unsigned b = 0;
        // Only bits 0-3 are buttons, so 15 is the largest byte accepted.
        if (w.size() != 2 || !toUnsigned(w[1], 15, b))
            return "error: buttons B (0..15)";
        sim.withModel([&](MachineModel& m) { setJoystickButtons(m, uint8_t(b)); });
        return "ok";
    }
    if (command == "barcode") {
        // Takes the rest of the line, so a code may hold blanks inside; an empty rest clears the
        // code (nullopt), and the reader then stays silent.
        const std::string_view code = restAfterFirstWord(line, command);
        if (code.size() > 80)
            return "error: a barcode has at most 80 characters";
        sim.withModel([&](MachineModel&) {
            sim.barcodeReader().setCode(
                code.empty() ? std::nullopt : std::optional<std::string>(code));
        });
        return code.empty() ? "ok: the reader stays silent" : "ok";
    }
    // Lays the bench's board down elsewhere, as an operator puts the next board on the bed: its
    // origin X and Y in millimetres and its turn in degrees.
    if (command == "board" && bench) {
        // With no arguments, replies with the current placement as "X Y DEGREES".
        if (w.size() == 1) {
            const BoardPlacement p = bench->placement();
            std::ostringstream s;
            s << p.originX << " " << p.originY << " " << p.rotationDegrees;
            return s.str();
        }
        BoardPlacement p;
        // The placement is applied only after all three numbers have parsed; on any failure the
        // bench keeps its old placement.
        if (w.size() != 4 || !toNumber(w[1], p.originX) || !toNumber(w[2], p.originY)
            || !toNumber(w[3], p.rotationDegrees))
            return "error: board X Y DEGREES (millimetres and degrees)";
        bench->setPlacement(p);
        return "ok";
    }
    if (command == "lamps")
        return sim.withModel([](MachineModel& m) { return describe(lampState(m)); });
    if (command == "camera") {
        const std::string_view file = restAfterFirstWord(line, command);
        if (file.empty())
            return "error: camera FILE";
        // Renders the image from the model at the current position; the file is then written from
        // that copy.
        const CameraImage image
            = sim.withModel([](MachineModel& m) { return renderBenchCamera(m); });
        // The file name is the rest of the line, so a path with blanks inside works.
        return writeBitmap(std::string(file), image) ? "ok" : "error: cannot write the file";
    }
    // A reply that tests false means the word is not a machine command either, so the
    // unknown-command error follows.
    if (auto reply = runMachineCommand(sim, w))
        return *reply;
    return "error: unknown command; " + kHelp;
}

} // namespace ktv::sim
