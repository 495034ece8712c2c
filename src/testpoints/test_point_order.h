// Keeps the test-point table in component and pin order: components ascending by the stored
// 20-character name (byte order over the padded field), pins within a component ascending by
// their leading number, records with equal keys in their table order.
#pragma once

#include "platform/compat/fixed_text.h"

#include <cstdint>
#include <vector>

namespace ktv
{

using ComponentNameList = std::vector<FixedText<20>>;

struct PinSortEntry {
    FixedText<20> Component;
    FixedText<20> Pin;
    std::int32_t SortKey = 0;
    std::int32_t TableIndex = 0;
};

// Key of a pin: the leading number of a pin that starts with a digit, rounded half to even;
// 99999 for any other pin. A leading number beyond the 32-bit range saturates, so it sorts last.
std::int32_t pinSortKey(const FixedText<20>& pin);

// True when the test-point table is in component and pin order (0 or 1 records always are).
bool STP_IsSorted();
// Fills `list` with the distinct components of the test-point table, sorted.
void STP_BuildComponentList(ComponentNameList& list);
// Sorts component names ascending.
void STP_SortComponents(ComponentNameList& list);
// Rebuilds the test-point table: the components of `list` in list order, each component's
// records by pin key, ties in table order. Records of components missing from the list are
// dropped and the table keeps its size, its tail left blank.
void STP_RebuildArray(const ComponentNameList& list);
// Stable sort by pin key.
void STP_SortPins(std::vector<PinSortEntry>& entries);

// Puts the test-point table in order when it is not; true when records moved.
bool STP_EnsureSorted();

// Counts every rebuild of the test-point table by the ordering, so that a holder of a table index
// can tell that its index no longer names the same record.
std::uint64_t STP_RebuildGeneration();

} // namespace ktv
