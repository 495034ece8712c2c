/*
 * Reads a bench text file line by line: each line is trimmed, blank lines and lines starting with
 * ";" or "#" are skipped, and the rest is split at its first "=" into a key and a value. A Board
 * line loads a board and hands it to the bench. A job database is chosen by its extension; any
 * other file goes to the CAD reader given. A Placement line parses three comma-separated numbers,
 * and a Fault line is parsed by readFault into an InjectedFault. Each line that cannot be used
 * adds one text to `errors` and reading goes on.
 */
#include "simulator/bench_file.h"

#include "database/job_database.h"
#include "platform/compat/line_reader.h"

#include <charconv>
#include <sstream>

namespace ktv::sim
{
namespace
{

    bool toDouble(const std::string& text, double& out)
    {
        // The whole text must be one number: "1.5x" fails because `end` stops before the "x", and
        // an empty text fails with an error code. from_chars also refuses leading spaces and a
        // leading "+".
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }

    std::string trimmed(std::string_view text)
    {
        // Only spaces and tabs count as blank. For "  ab \t", first is 2 and the last non-blank is
        // 3, so the length is 2 and the result is "ab"; an all-blank text gives "".
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return {};
        return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    }

    // The non-empty pieces of `text` between separators, trimmed.
    std::vector<std::string> words(std::string_view text, char separator)
    {
        std::vector<std::string> out;
        // Pieces that are empty after trimming are dropped, so "1,,2" gives {"1","2"} rather than
        // three words.
        std::istringstream in { std::string(text) };
        std::string word;
        while (std::getline(in, word, separator))
            if (std::string w = trimmed(word); !w.empty())
                out.push_back(std::move(w));
        return out;
    }

    bool readFault(std::string_view value, InjectedFault& fault)
    {
        // A trailing "on" or "off" sets `active` and is removed before the kind is read. Without
        // one, `active` keeps its default. For example, "Open R1 2 on" leaves {"Open","R1","2"}
        // with active true.
        std::vector<std::string> w = words(value, ' ');
        // A last word "off": the bench carries the fault switched off until it is switched on.
        if (!w.empty() && (w.back() == "off" || w.back() == "on")) {
            fault.active = w.back() == "on";
            w.pop_back();
        }
        // Every kind needs at least its name, a component and a pin.
        if (w.size() < 3)
            return false;
        fault.component = w[1];
        fault.pin = w[2];
        if (w[0] == "Open" || w[0] == "ShortToGround") {
            fault.kind = w[0] == "Open" ? FaultKind::Open : FaultKind::ShortToGround;
            return w.size() == 3;
        }
        if (w[0] == "ShortToNet" && w.size() == 4) {
            fault.kind = FaultKind::ShortToNet;
            fault.otherNet = w[3];
            return true;
        }
        // Any other first word lands here. The kind is set even when false is returned, but the
        // caller drops such a fault. The factor must parse and be above zero, so 0, negatives and
        // "nan" are refused.
        fault.kind = FaultKind::ChangedValue;
        return w[0] == "ChangedValue" && w.size() == 4 && toDouble(w[3], fault.valueFactor)
            && fault.valueFactor > 0;
    }

    bool readBoard(const std::filesystem::path& path, BoardModel& board, std::string& why,
        const CadBoardReader& cadReader)
    {
        const std::string extension = path.extension().string();
        // Only these four exact spellings count as a job database; ".Ktv" goes to the CAD reader.
        if (extension == ".ktv" || extension == ".kta" || extension == ".KTV"
            || extension == ".KTA") {
            const JobReadResult read = MDI_Read_KTVDatabase(board, path);
            why = read.detail;
            return read.status == JobReadStatus::Read;
        }
        // With the default empty reader, every file that is not a job database is refused.
        if (!cadReader) {
            why = "not a job database";
            return false;
        }
        return cadReader(path, board, why);
    }

} // namespace

bool loadBenchFile(const std::filesystem::path& path, Bench& bench,
    std::vector<std::string>& errors, const CadBoardReader& cadReader)
{
    const auto text = readWholeFile(path.string());
    if (!text) {
        errors.push_back("cannot read " + path.string());
        return false;
    }
    LineReader reader(*text);
    bool ok = true;
    while (auto line = reader.next()) {
        const std::string l = trimmed(*line);
        // Trimming comes first, so an indented ";" or "#" line is skipped too.
        if (l.empty() || l.front() == ';' || l.front() == '#')
            continue;
        // Only the first "=" splits, so a value may itself hold "=". A line without "=" gets an
        // empty key and ends up reported as an unknown line.
        const std::size_t eq = l.find('=');
        const std::string key = eq == std::string::npos ? std::string() : trimmed(l.substr(0, eq));
        const std::string value
            = eq == std::string::npos ? std::string() : trimmed(l.substr(eq + 1));
        // "Board=" with no value fails this test and is reported as an unknown line.
        if (key == "Board" && !value.empty()) {
            std::filesystem::path board = value;
            // A relative board path is taken from the bench file's folder, not the working
            // directory.
            if (board.is_relative())
                board = path.parent_path() / board;
            BoardModel model;
            std::string why;
            if (!readBoard(board, model, why, cadReader)) {
                errors.push_back("cannot read the board " + board.string() + ": " + why);
                // A board that cannot be read makes the result false, but the remaining lines are
                // still read.
                ok = false;
                continue;
            }
            bench.setBoard(model);
        } else if (key == "Placement") {
            const std::vector<std::string> v = words(value, ',');
            BoardPlacement p;
            // A placement needs exactly three numbers. An unreadable one is only reported and does
            // not make the result false.
            if (v.size() == 3 && toDouble(v[0], p.originX) && toDouble(v[1], p.originY)
                && toDouble(v[2], p.rotationDegrees))
                bench.setPlacement(p);
            else
                errors.push_back("unreadable placement: " + l);
        } else if (key == "Fault") {
            InjectedFault fault;
            if (readFault(value, fault))
                bench.addFault(fault);
            else
                errors.push_back("unreadable fault: " + l);
        } else {
            errors.push_back("unknown line: " + l);
        }
    }
    // Only an unreadable board makes this false; bad placements, faults and unknown lines just add
    // to `errors`.
    return ok;
}

} // namespace ktv::sim
