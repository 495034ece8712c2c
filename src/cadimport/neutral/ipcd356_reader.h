// Reader of IPC-D-356 bare-board test netlists (menu items "IPC-D-356 Netlist" under "Read
// IPC-D-356", "Read Bartels Auto Engineer" and "Read SuperMax ECAD"). Fills the pad table; it reads
// no tracks.
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

// Names are views into the text of the read, which outlives the tables.
using NameMap = std::unordered_map<std::string_view, std::string_view>;
using NetNumberMap = std::unordered_map<std::string_view, std::int32_t>;

// The reader's own tables, emptied at the start of every read. They refer to the text they were
// read from.
struct Ipcd356Tables {
    // Long net names of the NNAME parameter records: trimmed alias -> trimmed name; the first
    // record of an alias wins.
    NameMap LongNames;
    // Net names of the test records -> net number, 1, 2, 3 ... in order of first appearance.
    NetNumberMap Nets;
    std::int32_t NetCount = 0;
};

// The lines of a netlist that the passes read, found in one scan of the text.
struct Ipcd356Lines {
    std::string_view unitsRecord; // the first units record, empty when none
    std::vector<std::string_view> longNames; // NNAME parameter records, in file order
    std::vector<std::string_view> testRecords; // test records, in file order
    bool endRecord = false; // the file holds its end record "999"
};
Ipcd356Lines IP_IPCD356_ScanLines(std::string_view text);

// The net of each test record as the net-name pass resolved it.
struct Ipcd356RecordNet {
    std::int32_t number; // 0: no net
    std::string_view name; // the resolved name
};

inline constexpr const char* kIpcd356FailureText = " IPC-D-356 file not opened";

void IP_IPCD356_ClearTables(Ipcd356Tables& tables);
// Thou per file unit, from the first units record; 0 when there is none.
double IP_IPCD356_ReadUnits(const Ipcd356Lines& lines);
void IP_IPCD356_ReadLongNetNames(const Ipcd356Lines& lines, Ipcd356Tables& tables);
// The long name of an alias, else the (trimmed) name itself.
std::string_view IP_IPCD356_ResolveNetName(const Ipcd356Tables& tables, std::string_view name);
// Numbers the nets; returns the net of every test record.
std::vector<Ipcd356RecordNet> IP_IPCD356_ReadNetNames(
    const Ipcd356Lines& lines, Ipcd356Tables& tables);
// 0 when the name has no net (N/C, blank).
std::int32_t IP_IPCD356_NetNumberOf(const Ipcd356Tables& tables, std::string_view name);
// Appends one pad per test record.
void IP_IPCD356_ReadPads(const Ipcd356Lines& lines, const std::vector<Ipcd356RecordNet>& nets,
    double factor, GrowableTable<PadRecord>& pads);

// The reader's passes over the text of a read (after the line-end check).
void IP_IPCD356_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& ipcd356Reader();
// The reader entry of the menu items. True when the board was replaced.
bool IP_IPCD356_ReadNetlist(ImportContext& context);

} // namespace ktv
