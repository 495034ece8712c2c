// Reader of IPC-D-356 bare-board test netlists (menu items "IPC-D-356 Netlist" under "Read
// IPC-D-356", "Read Bartels Auto Engineer" and "Read SuperMax ECAD"). Fills the pad table; it reads
// no tracks. The pads file of the Cadence pair is read by the same passes in Cadence's variant.
#pragma once

#include "cadimport/common/named_layers.h"
#include "cadimport/common/reader_procedure.h"
#include "cadimport/common/view_map.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

// Names are views into the text of the read, which outlives the tables.
using NameMap = CadViewMap<std::string_view>;
using NetNumberMap = CadViewMap<std::int32_t>;

// The reader's own tables, emptied at the start of every read. They refer to the text they were
// read from.
struct Ipcd356Tables {
    // Long net names of the NNAME parameter records: trimmed alias -> trimmed name; the first
    // record of an alias wins.
    NameMap LongNames;
    // Net names of the test records -> net number, 1, 2, 3 ... in order of first appearance.
    NetNumberMap Nets;
    std::int32_t NetCount = 0;
    // The layers the file names, in file order, when the variant reads them.
    std::vector<NamedLayer> Layers;
};

// Where a writer's variant of the netlist departs from the plain reader.
struct Ipcd356Variant {
    // Long net name records: false, column 1 "P" and columns 4-8 "NNAME" with the alias in
    // columns 4-13; true (Cadence), columns 4-8 "NNAME" whatever column 1 holds, with the alias
    // in columns 9-13.
    bool longNamesInAnyRecord = false;
    // A test record without a reference designator becomes the pseudo component G<n> with pin 1
    // and package GER_PACK<n>; otherwise the component stays blank.
    bool pseudoComponents = true;
    // Any drilled hole makes a round pad of the hole's size, whatever sizes the record gives.
    bool holeGivesSize = false;
    // The pass that reads the file's own layer list with the units; none: the layers come from
    // the pads' access codes.
    std::vector<NamedLayer> (*readLayers)(std::string_view text) = nullptr;
};

// The lines of a netlist that the passes read, found in one scan of the text.
struct Ipcd356Lines {
    std::string_view unitsRecord; // the first units record, empty when none
    std::vector<std::string_view> longNames; // NNAME parameter records, in file order
    std::vector<std::string_view> testRecords; // test records, in file order
    bool endRecord = false; // the file holds its end record "999"
};
Ipcd356Lines IP_IPCD356_ScanLines(std::string_view text, const Ipcd356Variant& variant = {});

// The net of each test record as the net-name pass resolved it.
struct Ipcd356RecordNet {
    std::int32_t number; // 0: no net
    std::string_view name; // the resolved name
};

inline constexpr const char* kIpcd356FailureText = " IPC-D-356 file not opened";

void IP_IPCD356_ClearTables(Ipcd356Tables& tables);
// Thou per file unit, from the first units record; 0 when there is none.
double IP_IPCD356_ReadUnits(const Ipcd356Lines& lines);
void IP_IPCD356_ReadLongNetNames(
    const Ipcd356Lines& lines, Ipcd356Tables& tables, const Ipcd356Variant& variant = {});
// The long name of an alias, else the (trimmed) name itself.
std::string_view IP_IPCD356_ResolveNetName(const Ipcd356Tables& tables, std::string_view name);
// Numbers the nets; returns the net of every test record.
std::vector<Ipcd356RecordNet> IP_IPCD356_ReadNetNames(
    const Ipcd356Lines& lines, Ipcd356Tables& tables);
// 0 when the name has no net (N/C, blank).
std::int32_t IP_IPCD356_NetNumberOf(const Ipcd356Tables& tables, std::string_view name);
// Appends one pad per test record.
void IP_IPCD356_ReadPads(const Ipcd356Lines& lines, const std::vector<Ipcd356RecordNet>& nets,
    double factor, GrowableTable<PadRecord>& pads, const Ipcd356Variant& variant = {});

// The reader's passes over the text of a read (after the line-end check).
void IP_IPCD356_ReadPasses(CadRead& read);
// The passes of a variant, up to the pads (without the single-pin nets and the layer list),
// leaving the net and layer tables in `tables`.
void IP_IPCD356_ReadVariantPasses(
    CadRead& read, const Ipcd356Variant& variant, Ipcd356Tables& tables);

// The reader, for readCad.
const CadTextReader& ipcd356Reader();
// The reader entry of the menu items. True when the board was replaced.
bool IP_IPCD356_ReadNetlist(ImportContext& context);

} // namespace ktv
