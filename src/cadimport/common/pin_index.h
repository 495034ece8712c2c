// Pins looked up by component and pin name, grouped by component: one hash look-up finds the pins
// of a component, which lie together sorted by the hashes of their names, so that looking up the
// pins of a board touches little memory. The names are views of texts that outlive the index.
#pragma once

#include "cadimport/common/view_map.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ktv
{

class CadPinIndex
{
public:
    struct Pin {
        std::size_t hash = 0; // of the name
        std::string_view name;
        std::int32_t value = 0;
        std::uint32_t order = 0; // its component while adding, then its place among the pins
    };

    // Room for `pins` pins of about `components` components.
    void reserve(std::size_t pins, std::size_t components);
    // Adds a pin with its value; pins of one component and name keep the order they came in.
    void add(std::string_view component, std::string_view pin, std::int32_t value);
    // Groups the pins by component: once, after the last pin is added and before a look-up.
    void finish();

    // The pins of the component, empty when it has none.
    std::span<const Pin> pinsOf(std::string_view component) const;
    // The value of the first or the last pin of the name among `pins`, as they came in; -1 when
    // none has the name.
    static std::int32_t first(std::span<const Pin> pins, std::string_view pin);
    static std::int32_t last(std::span<const Pin> pins, std::string_view pin);
    std::int32_t first(std::string_view component, std::string_view pin) const
    {
        return first(pinsOf(component), pin);
    }
    std::int32_t last(std::string_view component, std::string_view pin) const
    {
        return last(pinsOf(component), pin);
    }

private:
    CadViewMap<std::uint32_t> components_;
    std::vector<Pin, HugePageAllocator<Pin>> pins_; // on huge pages when large
    std::vector<std::uint32_t> from_; // the pins of component c: from_[c] .. from_[c + 1]
};

} // namespace ktv
