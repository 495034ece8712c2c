// The IPC-D-356A export: the pad table as a fixed-column netlist (*.ipc) for other test and
// manufacturing tools. The text is made by plain functions; the menu command adds the file dialog,
// the overwrite question, the status text and the write.
//
//     const std::string text = ipcd356Text(gPadTable, gJobPath, ipcd356Stamp());
#pragma once

#include "database/board_model.h"
#include "platform/command_registry.h"
#include "platform/compat/fixed_text.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

inline constexpr int kProgramMajorVersion = 1;
inline constexpr int kProgramMinorVersion = 0;
inline constexpr int kProgramRevision = 0;
inline constexpr const char* kProductHomePage = "https://www.vorlo.com/ktv730";

inline constexpr const char* kMsgIpcNotExported = "IPC-D-356 file not exported";
inline constexpr const char* kIpcExportTitle = "Save IPC-D-356 File";
inline constexpr const char* kIpcExportFilter = "IPC (*.ipc)|*.ipc";

// One long net name and the short alias the pad records carry instead.
struct IpcNetNameAlias {
    FixedText<10> Alias; // "NNAME" and five digits
    FixedText<50> NetName; // the pad's net name field as stored
};

// The alias table of the last export, in the order of the first pad of each long net name.
struct IpcNetNameMap {
    std::vector<IpcNetNameAlias> entries;
    std::unordered_map<std::string, std::size_t> byName; // 50-character field -> entry
};
inline IpcNetNameMap gIpcNetNameMap;

// The header's program and clock texts.
struct Ipcd356Stamp {
    std::string version; // "1.0.0"
    std::string dateTime; // the system's date format, a blank, its time format
};
// The running program's version and the current date and time.
Ipcd356Stamp ipcd356Stamp();

// Appends `field` left-justified, padded with blanks and cut to `width`.
void EXP_IPCD356_AppendField(std::string& record, std::string_view field, std::size_t width);

void EXP_IPCD356_ResetNetNameMap(IpcNetNameMap& map);
void EXP_IPCD356_BuildNetNameMap(const GrowableTable<PadRecord>& pads, IpcNetNameMap& map);
// The alias of a 50-character net name field, empty when the name has none.
std::string EXP_IPCD356_LookupAlias(const IpcNetNameMap& map, std::string_view netName50);

// One pad record (74 characters, without the line end).
std::string ipcd356PadRecord(const PadRecord& pad, const IpcNetNameMap& map);

// The whole file, every line ended by CR LF; rebuilds `map` from the pads.
std::string ipcd356Text(const GrowableTable<PadRecord>& pads, const std::string& jobPath,
    const Ipcd356Stamp& stamp, IpcNetNameMap& map = gIpcNetNameMap);

// The proposal of the save dialog: the job path before its first dot, empty without a dot.
std::string ipcd356DefaultName(const std::string& jobPath);

// What the export asks of the windows.
class ExportViews
{
public:
    virtual ~ExportViews() = default;
    virtual void status(const std::string& /*text*/) { }
    virtual void busy(bool /*on*/) { }
};

// The menu command: file dialog, overwrite question, the write and its message. True when the
// file was written.
bool EXP_Write_IPCD356(const BoardModel& board, ExportViews& views);

} // namespace ktv
