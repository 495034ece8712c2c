/*
 * Builds the lists behind the fault and net information windows straight from a BoardModel's pad
 * table. faultListRows turns the pads of one net into display rows. buildNetList counts the pads
 * of each distinct net name in one pass and reports progress in two phases, which
 * netListProgressText formats. Header sorting takes two calls: nextNetListSort picks the new sort
 * code from the pressed column and the previous code, and sortNetList then applies that code to
 * rows already built.
 */
#include "boardview/info/net_lists.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "database/board_query.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

namespace ktv
{

std::vector<FaultListRow> faultListRows(
    const BoardModel& model, std::int32_t netNumber, LayerCode displayLayer)
{
    IndexTable pads;
    QRY_GetPadsOfNet(model, netNumber, pads);
    std::vector<FaultListRow> rows;
    for (std::int32_t i = 0; i < pads.count(); ++i) {
        const PadRecord& pad = model.PadTable[static_cast<std::size_t>(pads[i])];
        // The component name is trimmed of blanks first, so "VIA" padded to the field's width
        // still matches and the via gets no row.
        if (trimBlanks(pad.Component.view()) == "VIA")
            continue;
        FaultListRow row;
        row.component = pad.Component.str();
        row.pin = pad.Pin.str();
        row.package = pad.PackageDescription.str();
        row.access = pad.Access;
        // Access 0 is reachable from either side; any other access must equal the displayed layer,
        // so access 2 shown on layer 1 is unreachable.
        row.reachable = pad.Access == 0 || pad.Access == displayLayer;
        // The lookup gets only the component and pin, no layer, so a test point on either side
        // counts.
        row.testPoint = QRY_FindTestPointByComponentPin(model, pad.Component.view(), pad.Pin.view())
            != kNotFound;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<NetListRow> buildNetList(const BoardModel& model, const NetListProgress& progress)
{
    const std::int32_t n = model.PadTable.count();
    // One pass with a map from name to row in place of comparing every pad with every name.
    std::unordered_map<std::string_view, std::size_t> rowOf;
    std::vector<NetListRow> rows;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string_view name = model.PadTable[static_cast<std::size_t>(i)].NetName.view();
        // try_emplace keeps the first row index found for a name, so rows come out in first-pad
        // order: pads on nets A, B, A give rows A with 2 points and B with 1.
        const auto [at, added] = rowOf.try_emplace(name, rows.size());
        if (added)
            rows.push_back({ std::string(name), 0 });
        ++rows[at->second].points;
        // Phase 1 is reported after every pad with done running 0 to n-1, so it stops at (n-1)/n
        // rather than 100%.
        if (progress)
            progress(1, i, n);
    }
    const auto m = static_cast<std::int32_t>(rows.size());
    // The counts are already complete here; this loop only reports each name so that a progress
    // display also passes through phase 2.
    if (progress)
        for (std::int32_t j = 0; j < m; ++j)
            progress(2, j, m);
    return rows;
}

std::string netListProgressText(int phase, std::int32_t done, std::int32_t count)
{
    // A count of 0 gives 0% instead of dividing by zero. Done 1 of count 2 gives 50, padded to
    // three digits as "050%".
    const double percent = count > 0 ? static_cast<double>(done) / count * 100.0 : 0.0;
    return std::string(phase == 1 ? "Phase 1 : Building CAD Nets : "
                                  : "Phase 2 : Counting Points On Net : ")
        + formatZeroPadded(percent, 3) + "%";
}

NetListSort nextNetListSort(int column, NetListSort previous)
{
    // Column 1 toggles between numeric descending and ascending, and the first press after none or
    // a text sort gives descending. Every other column is treated as the name column.
    if (column == 1)
        return previous == kNetSortNumberDescending ? kNetSortNumberAscending
                                                    : kNetSortNumberDescending;
    return previous == kNetSortTextDescending ? kNetSortTextAscending : kNetSortTextDescending;
}

void sortNetList(std::vector<NetListRow>& rows, NetListSort sort)
{
    // The stable sort keeps equal names or equal counts in their current order, which for fresh
    // rows is first-pad order.
    const auto by = [&rows](auto less) { std::stable_sort(rows.begin(), rows.end(), less); };
    switch (sort) {
    case kNetSortNumberAscending:
        by([](const NetListRow& a, const NetListRow& b) { return a.points < b.points; });
        break;
    case kNetSortNumberDescending:
        by([](const NetListRow& a, const NetListRow& b) { return a.points > b.points; });
        break;
    case kNetSortTextAscending:
        by([](const NetListRow& a, const NetListRow& b) { return a.name < b.name; });
        break;
    case kNetSortTextDescending:
        by([](const NetListRow& a, const NetListRow& b) { return a.name > b.name; });
        break;
    case kNetSortNone:
        break;
    }
}

} // namespace ktv
