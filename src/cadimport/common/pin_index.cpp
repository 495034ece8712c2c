/*
 * Builds a pin look-up in two phases: add records each pin under its component's number, and
 * finish groups the pins by component with a counting sort and sorts each group by name hash. Only
 * after finish may pinsOf, first and last be called.
 */
#include "cadimport/common/pin_index.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace ktv
{

namespace
{
    std::size_t nameHash(std::string_view name)
    {
        return std::hash<std::string_view> {}(name);
    }

    bool byHashThenOrder(const CadPinIndex::Pin& a, const CadPinIndex::Pin& b)
    {
        return std::tie(a.hash, a.order) < std::tie(b.hash, b.order);
    }
} // namespace

void CadPinIndex::reserve(std::size_t pins, std::size_t components)
{
    pins_.reserve(pins);
    components_.reserve(components);
}

void CadPinIndex::add(std::string_view component, std::string_view pin, std::int32_t value)
{
    // A new component takes the next number; a repeated one keeps its own.
    const auto [it, added]
        = components_.try_emplace(component, static_cast<std::uint32_t>(components_.size()));
    pins_.push_back({ nameHash(pin), pin, value, it->second });
}

void CadPinIndex::finish()
{
    // Counted out by component, which keeps the order of adding within each component.
    from_.assign(components_.size() + 1, 0);
    // Pins of components 0, 1, 0 give from_ = {0, 2, 3}: component 0's two pins take places 0 and
    // 1 in the order they came.
    for (const Pin& p : pins_)
        ++from_[p.order + 1];
    for (std::size_t c = 1; c < from_.size(); ++c)
        from_[c] += from_[c - 1];
    decltype(pins_) grouped(pins_.size());
    std::vector<std::uint32_t> next(from_.begin(), from_.end() - 1);
    for (const Pin& p : pins_)
        grouped[next[p.order]++] = p;
    // Renumbering before the sort makes order the tie-break, keeping pins of one name in adding
    // order.
    for (std::size_t i = 0; i < grouped.size(); ++i)
        grouped[i].order = static_cast<std::uint32_t>(i);
    for (std::size_t c = 0; c + 1 < from_.size(); ++c)
        std::sort(grouped.begin() + from_[c], grouped.begin() + from_[c + 1], byHashThenOrder);
    pins_ = std::move(grouped);
}

std::span<const CadPinIndex::Pin> CadPinIndex::pinsOf(std::string_view component) const
{
    const auto it = components_.find(component);
    if (it == components_.end())
        return {};
    return { pins_.data() + from_[it->second], pins_.data() + from_[it->second + 1] };
}

std::int32_t CadPinIndex::first(std::span<const Pin> pins, std::string_view pin)
{
    const std::size_t hash = nameHash(pin);
    auto it = std::lower_bound(
        pins.begin(), pins.end(), hash, [](const Pin& p, std::size_t h) { return p.hash < h; });
    // Equal hashes may belong to other names, so each name is compared. The first match is the
    // earliest pin added; last, walking back from the end of the hash's run, finds the latest.
    for (; it != pins.end() && it->hash == hash; ++it)
        if (it->name == pin)
            return it->value;
    return -1;
}

std::int32_t CadPinIndex::last(std::span<const Pin> pins, std::string_view pin)
{
    const std::size_t hash = nameHash(pin);
    auto it = std::upper_bound(
        pins.begin(), pins.end(), hash, [](std::size_t h, const Pin& p) { return h < p.hash; });
    for (; it != pins.begin() && (it - 1)->hash == hash; --it)
        if ((it - 1)->name == pin)
            return (it - 1)->value;
    return -1;
}

} // namespace ktv
