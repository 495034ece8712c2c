#include "testpoints/test_point_order.h"

#include "database/board_model.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace ktv
{

namespace
{

    constexpr std::int32_t kNonNumericPinKey = 99999;

    std::uint64_t gRebuildGeneration = 0;

    PinSortEntry entryFor(const TestPointRecord& record, std::int32_t index)
    {
        return { record.Component, record.Pin, pinSortKey(record.Pin), index };
    }

    // Moves the records into the given order in place, one spare record at a time (records are
    // large; a second table of them would double the memory of the largest jobs). Places beyond the
    // order are left blank.
    void placeRecords(std::span<TestPointRecord> records, const std::vector<std::int32_t>& order)
    {
        const std::size_t placed = order.size();
        if (placed < records.size()) {
            // A partial list drops records: take the survivors in order into a fresh table.
            std::vector<TestPointRecord> kept;
            kept.reserve(placed);
            for (std::int32_t from : order)
                kept.push_back(records[static_cast<std::size_t>(from)]);
            std::fill(records.begin(), records.end(), TestPointRecord {});
            std::copy(kept.begin(), kept.end(), records.begin());
            return;
        }
        std::vector<bool> done(records.size(), false);
        for (std::size_t start = 0; start < records.size(); ++start) {
            if (done[start] || order[start] == static_cast<std::int32_t>(start)) {
                done[start] = true;
                continue;
            }
            TestPointRecord held = records[start];
            std::size_t d = start;
            for (;;) {
                done[d] = true;
                const auto from = static_cast<std::size_t>(order[d]);
                if (from == start) {
                    records[d] = held;
                    break;
                }
                records[d] = records[from];
                d = from;
            }
        }
    }

} // namespace

std::int32_t pinSortKey(const FixedText<20>& pin)
{
    const char first = pin.view().front();
    if (first < '0' || first > '9')
        return kNonNumericPinKey;
    double value = 0.0;
    try {
        value = roundHalfEven(Val(pin.view()));
    } catch (const OverflowError&) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (!(value < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

bool STP_IsSorted()
{
    const auto& table = gTestPointTable;
    const std::int32_t n = table.count();
    for (std::int32_t i = 0; i + 1 < n; ++i)
        if (table[i + 1].Component < table[i].Component)
            return false;
    std::int32_t previousKey = n > 0 ? pinSortKey(table[0].Pin) : 0;
    for (std::int32_t k = 0; k + 1 < n; ++k) {
        const std::int32_t nextKey = pinSortKey(table[k + 1].Pin);
        if (table[k].Component == table[k + 1].Component && nextKey < previousKey)
            return false;
        previousKey = nextKey;
    }
    return true;
}

void STP_BuildComponentList(ComponentNameList& list)
{
    const auto& table = gTestPointTable;
    list.clear();
    list.reserve(static_cast<std::size_t>(table.count()));
    for (std::int32_t i = 0; i < table.count(); ++i)
        list.push_back(table[i].Component);
    STP_SortComponents(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void STP_SortComponents(ComponentNameList& list)
{
    std::sort(list.begin(), list.end());
}

void STP_SortPins(std::vector<PinSortEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](const PinSortEntry& a, const PinSortEntry& b) { return a.SortKey < b.SortKey; });
}

void STP_RebuildArray(const ComponentNameList& list)
{
    auto& table = gTestPointTable;
    const std::int32_t n = table.count();

    // One bucket of entries per listed name, filled in table order by a single pass; a name listed
    // twice gets its records in its first place only, as the table holds each record once.
    std::vector<std::int32_t> byName(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        byName[i] = static_cast<std::int32_t>(i);
    std::stable_sort(byName.begin(), byName.end(),
        [&](std::int32_t a, std::int32_t b) { return list[a] < list[b]; });
    std::vector<std::vector<PinSortEntry>> buckets(list.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const auto& component = table[i].Component;
        const auto it = std::lower_bound(byName.begin(), byName.end(), component,
            [&](std::int32_t slot, const FixedText<20>& name) { return list[slot] < name; });
        if (it != byName.end() && list[*it] == component)
            buckets[*it].push_back(entryFor(table[i], i));
    }

    // order[d] = the table index of the record that goes to place d.
    std::vector<std::int32_t> order;
    order.reserve(static_cast<std::size_t>(n));
    for (auto& bucket : buckets) {
        STP_SortPins(bucket);
        for (const auto& entry : bucket)
            order.push_back(entry.TableIndex);
    }
    placeRecords(table.records(), order);
    ++gRebuildGeneration;
}

bool STP_EnsureSorted()
{
    if (STP_IsSorted())
        return false;
    ComponentNameList list;
    STP_BuildComponentList(list);
    STP_RebuildArray(list);
    return true;
}

std::uint64_t STP_RebuildGeneration()
{
    return gRebuildGeneration;
}

} // namespace ktv
