// The lists of the fault information and net information windows without their windows: the
// pads of a fault net as rows, and every net name of the pad table with the number of its pads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/board_model.h"

namespace ktv
{

// One row of a fault list.
struct FaultListRow {
    std::string component; // the 20-character field
    std::string pin; // 20 characters
    std::string package; // 40 characters
    LayerCode access = 0;
    bool reachable = true; // access 0 or the displayed layer: the access cell keeps its colours
    bool testPoint = false; // a test point with this component and pin, on any side
};

// The pads of the net in table order, vias (component "VIA") left out.
std::vector<FaultListRow> faultListRows(
    const BoardModel& model, std::int32_t netNumber, LayerCode displayLayer);

// One row of the net list: a 50-character net name and the number of pads carrying it.
struct NetListRow {
    std::string name;
    std::int32_t points = 0;
};

// Progress of the two phases: phase 1 after each pad i of n, phase 2 after each name j of m.
using NetListProgress = std::function<void(int phase, std::int32_t done, std::int32_t count)>;

// Every distinct net name of the pad table (spare excluded) in the order of its first pad, with
// its count over the whole table, vias and keep-outs included.
std::vector<NetListRow> buildNetList(const BoardModel& model, const NetListProgress& progress = {});

// "Phase 1 : Building CAD Nets : 050%" and "Phase 2 : Counting Points On Net : 050%".
std::string netListProgressText(int phase, std::int32_t done, std::int32_t count);

// Sort codes of the net list: numeric ascending 3, descending 4, text ascending 7, descending 8.
enum NetListSort : int {
    kNetSortNone = 0,
    kNetSortNumberAscending = 3,
    kNetSortNumberDescending = 4,
    kNetSortTextAscending = 7,
    kNetSortTextDescending = 8,
};
// The sort a press on header column 0 ("Netname") or 1 ("Points") applies after `previous`.
NetListSort nextNetListSort(int column, NetListSort previous);
// Sorts the rows stably: names as byte strings (case-sensitive), points as numbers.
void sortNetList(std::vector<NetListRow>& rows, NetListSort sort);

} // namespace ktv
