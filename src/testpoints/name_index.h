// Look-ups by component and by component and pin that the editors build once per command, so
// that no step scans a whole table once per pad.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

struct FixedText20Hash {
    std::size_t operator()(const FixedText<20>& t) const
    {
        return std::hash<std::string_view> {}(t.view());
    }
};

// Component, pin and side of a record, compared as stored.
struct PinKey {
    FixedText<20> Component;
    FixedText<20> Pin;
    LayerCode Access = 0;
    friend bool operator==(const PinKey&, const PinKey&) = default;
};

struct PinKeyHash {
    std::size_t operator()(const PinKey& k) const
    {
        const FixedText20Hash h;
        return h(k.Component) * 31u ^ h(k.Pin) * 7u ^ static_cast<std::size_t>(k.Access);
    }
};

// Index of the first record of each component and pin (sides ignored).
template <class Record>
std::unordered_map<PinKey, std::int32_t, PinKeyHash> firstByComponentPin(
    const GrowableTable<Record>& table)
{
    std::unordered_map<PinKey, std::int32_t, PinKeyHash> first;
    first.reserve(static_cast<std::size_t>(table.count()));
    for (std::int32_t i = 0; i < table.count(); ++i)
        first.try_emplace(PinKey { table[i].Component, table[i].Pin, 0 }, i);
    return first;
}

// Indexes of the records of each component, in table order.
template <class Record>
std::unordered_map<FixedText<20>, std::vector<std::int32_t>, FixedText20Hash> recordsByComponent(
    const GrowableTable<Record>& table)
{
    std::unordered_map<FixedText<20>, std::vector<std::int32_t>, FixedText20Hash> byComponent;
    for (std::int32_t i = 0; i < table.count(); ++i)
        byComponent[table[i].Component].push_back(i);
    return byComponent;
}

} // namespace ktv
