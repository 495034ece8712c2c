/*
 * Builds the IPC-D-356A netlist text from the pad table and writes it through the save command.
 * ipcd356Text first rebuilds the alias map from the pads. It then writes the header, one alias
 * line per long net name, one fixed-column record per pad and the trailer, each line ended by CR
 * LF. ipcd356PadRecord reads the same map, so the map must be built from the same pads before any
 * record is made. EXP_Write_IPCD356 asks for the file, checks for a refused path and an existing
 * file, then builds and writes the text in one step, leaving the aliases in gIpcNetNameMap.
 */
#include "app/ipc_export.h"

#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "platform/compat/text_codec.h"
#include "platform/file_dialogs.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ktv
{

namespace
{
    constexpr std::string_view kCrLf = "\r\n";

    void line(std::string& out, std::string_view text)
    {
        out += text;
        out += kCrLf;
    }

    // Sign letter and the absolute value times 10 as six digits, cut with the field at 8.
    void appendCoordinate(std::string& record, char axis, double thou)
    {
        // Example: axis 'X' and -12.5 give 'X', '-', then 125 as six digits, so "X-000125",
        // exactly the 8 columns; a value needing more digits is cut at the field width.
        std::string field(1, axis);
        field += thou >= 0 ? '+' : '-';
        field += formatZeroPadded(std::fabs(thou) * 10.0, 6);
        EXP_IPCD356_AppendField(record, field, 8);
    }

    // The key stored here must equal what EXP_IPCD356_LookupAlias builds with padText(..., 50)
    // from the same field, or every lookup misses and the pad's net field stays blank.
    std::string netFieldKey(const FixedText<50>& name)
    {
        return name.str();
    }
} // namespace

Ipcd356Stamp ipcd356Stamp()
{
    // Qt hands the date and time over as UTF-8, in the system's short formats; they are converted
    // to CP1252 before they go into the header.
    const QLocale locale = QLocale::system();
    Ipcd356Stamp stamp;
    stamp.version = std::to_string(kProgramMajorVersion) + "."
        + std::to_string(kProgramMinorVersion) + "." + std::to_string(kProgramRevision);
    stamp.dateTime
        = utf8ToCp1252(locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString())
        + " "
        + utf8ToCp1252(locale.toString(QTime::currentTime(), QLocale::ShortFormat).toStdString());
    return stamp;
}

void EXP_IPCD356_AppendField(std::string& record, std::string_view field, std::size_t width)
{
    record += padText(field, width);
}

void EXP_IPCD356_ResetNetNameMap(IpcNetNameMap& map)
{
    // Both parts are cleared together, because byName holds indices into entries that would be
    // stale if only one of them were emptied.
    map.entries.clear();
    map.byName.clear();
}

void EXP_IPCD356_BuildNetNameMap(const GrowableTable<PadRecord>& pads, IpcNetNameMap& map)
{
    EXP_IPCD356_ResetNetNameMap(map);
    long counter = 1;
    for (std::int32_t i = 0; i < pads.count(); ++i) {
        const PadRecord& pad = pads[static_cast<std::size_t>(i)];
        // A trimmed name of at most 14 characters fits the record's net name field as it is and
        // gets no alias.
        if (pad.NetName.trimmed().size() <= 14)
            continue;
        std::string key = netFieldKey(pad.NetName);
        // Only the first pad of each long name makes an entry, so aliases are numbered in pad
        // order: the first long name gets NNAME00001, the next distinct one NNAME00002.
        if (map.byName.contains(key))
            continue;
        char digits[32];
        // Taken modulo 100000, so the number always has five digits and the alias fills exactly
        // its 10-character field.
        std::snprintf(digits, sizeof digits, "%05ld", counter % 100000);
        IpcNetNameAlias alias;
        alias.Alias = std::string("NNAME") + digits;
        alias.NetName = pad.NetName;
        map.byName.emplace(std::move(key), map.entries.size());
        map.entries.push_back(alias);
        ++counter;
    }
}

std::string EXP_IPCD356_LookupAlias(const IpcNetNameMap& map, std::string_view netName50)
{
    const auto it = map.byName.find(padText(netName50, 50));
    if (it == map.byName.end())
        return {};
    return map.entries[it->second].Alias.str();
}

std::string ipcd356PadRecord(const PadRecord& pad, const IpcNetNameMap& map)
{
    // A pad with a hole gives a 317 (through-hole) record with its drill size; any other pad gives
    // a 327 (surface) record with the drill columns blank.
    const bool drilled = pad.HoleSize > 0;
    std::string r;
    // The fields below add up to the 74 columns: 3, 14, 3, 6, 1, 4, 1, 1, 4, 1, 3, 8, 8, 5, 5, 4,
    // 1 and 2.
    r.reserve(74);
    EXP_IPCD356_AppendField(r, drilled ? "317" : "327", 3);
    const std::string_view net = pad.NetName.trimmed();
    EXP_IPCD356_AppendField(r,
        net.size() <= 14 ? std::string(net) : EXP_IPCD356_LookupAlias(map, pad.NetName.view()), 14);
    EXP_IPCD356_AppendField(r, "", 3);
    EXP_IPCD356_AppendField(r, pad.Component.view().substr(0, 6), 6);
    EXP_IPCD356_AppendField(r, "-", 1);
    EXP_IPCD356_AppendField(r, pad.Pin.view().substr(0, 4), 4);
    EXP_IPCD356_AppendField(r, "", 1);
    EXP_IPCD356_AppendField(r, drilled ? "D" : "", 1);
    // The size is written times 10 in four digits: a hole size of 35 becomes "0350".
    EXP_IPCD356_AppendField(r, drilled ? formatZeroPadded(pad.HoleSize * 10.0, 4) : "", 4);
    EXP_IPCD356_AppendField(r, "", 1);
    EXP_IPCD356_AppendField(r, "A" + formatZeroPadded(pad.Access, 2), 3);
    appendCoordinate(r, 'X', pad.X);
    appendCoordinate(r, 'Y', pad.Y);
    EXP_IPCD356_AppendField(r, "X" + formatZeroPadded(pad.FeatureSizeX * 10.0, 4), 5);
    // Only feature shapes 2 and 6 carry a Y size; any other shape writes a bare "Y", padded to
    // five columns.
    const bool squared = pad.FeatureShape == 2 || pad.FeatureShape == 6;
    EXP_IPCD356_AppendField(
        r, squared ? "Y" + formatZeroPadded(pad.FeatureSizeY * 10.0, 4) : "Y", 5);
    EXP_IPCD356_AppendField(r, "R000", 4);
    EXP_IPCD356_AppendField(r, "", 1);
    EXP_IPCD356_AppendField(r, "", 2);
    return r;
}

std::string ipcd356Text(const GrowableTable<PadRecord>& pads, const std::string& jobPath,
    const Ipcd356Stamp& stamp, IpcNetNameMap& map)
{
    // Rebuilt first so that the alias lines and the pad records below use the same aliases.
    EXP_IPCD356_BuildNetNameMap(pads, map);
    std::string out;
    out.reserve(static_cast<std::size_t>(pads.count()) * 76 + 1024);
    // Header.
    line(out, "C  Vorlo KTV730 Marlinth v" + stamp.version);
    line(out, std::string("C  ") + kProductHomePage);
    line(out, "C  KTV Database : " + jobPath);
    line(out, "C  Date / Time  : " + stamp.dateTime);
    line(out, "C  ");
    line(out, "P  JOB " + jobPath);
    line(out, "P  CODE 00");
    line(out, "P  UNITS CUST 0");
    line(out, "P  VER IPC-D-356A");
    line(out, "P  IMAGE PRIMARY");
    // Aliases of the long net names.
    line(out, "C  ");
    line(out, "C  Short to Long Net Name Map");
    line(out, "C  ");
    for (const IpcNetNameAlias& entry : map.entries) {
        std::string r;
        EXP_IPCD356_AppendField(r, "P  ", 3);
        EXP_IPCD356_AppendField(r, entry.Alias.view(), 10);
        EXP_IPCD356_AppendField(r, "", 1);
        EXP_IPCD356_AppendField(r, entry.NetName.view(), 50);
        line(out, r);
    }
    // Pads.
    line(out, "C  ");
    line(out, "C  Component Pad Information");
    line(out, "C  ");
    for (std::int32_t i = 0; i < pads.count(); ++i)
        line(out, ipcd356PadRecord(pads[static_cast<std::size_t>(i)], map));
    // Trailer.
    line(out, "C  ");
    line(out, "C  End of file");
    line(out, "C  ");
    // 999 is the IPC-D-356 end-of-file record and must stay the last line.
    line(out, "999");
    return out;
}

std::string ipcd356DefaultName(const std::string& jobPath)
{
    // The first dot of the whole path is used: "jobs/board.ktv" gives "jobs/board".
    const auto dot = jobPath.find('.');
    return dot == std::string::npos ? std::string() : jobPath.substr(0, dot);
}

bool EXP_Write_IPCD356(const BoardModel& board, ExportViews& views)
{
    const std::optional<std::string> name = fileDialogs().save(
        { kIpcExportTitle, kIpcExportFilter, ipcd356DefaultName(board.JobPath) });
    // No name means the operator cancelled: nothing is written and no message is shown.
    if (!name)
        return false;
    const std::filesystem::path path(*name);
    // A path the export must not take fails as a write there would, before any question.
    if (paths::outputFileRefusal(path)) {
        views.status("");
        showMessage(kMsgIpcNotExported);
        return false;
    }
    std::error_code ec;
    // symlink_status counts a link as existing even when its target is missing, and an error
    // reading the status counts as no file. Any answer but Yes ends the export without a message.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))
        && showMessage(path.filename().string() + " already exists.  Do you want to replace it?",
               MsgButtons::YesNo, MsgIcon::Exclamation, {}, 2)
            != MsgResult::Yes)
        return false;

    views.status("Exporting IPC-D-356 File\"");
    views.busy(true);
    bool written = false;
    try {
        // An exception from building the text or from the write counts as a failed write, so busy
        // is switched off before the failure message appears.
        written = writeFileAtomically(
            path, ipcd356Text(board.PadTable, board.JobPath, ipcd356Stamp(), gIpcNetNameMap));
    } catch (const std::exception&) {
        written = false;
    }
    views.busy(false);
    views.status("");
    if (!written)
        showMessage(kMsgIpcNotExported);
    return written;
}

} // namespace ktv
