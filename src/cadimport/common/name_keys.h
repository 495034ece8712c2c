// Keys of the readers' look-up tables: names looked up by views of another text, and a component
// and pin named by views into texts that outlive the table, hashed without a copy of either name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ktv
{

// Names held as strings and looked up by views (with std::equal_to<>), no string made per look-up.
struct CadNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        return std::hash<std::string_view> {}(name);
    }
};

struct CadPinKey {
    std::string_view component;
    std::string_view pin;
    friend bool operator==(const CadPinKey&, const CadPinKey&) = default;
};

struct CadPinKeyHash {
    std::size_t operator()(const CadPinKey& k) const
    {
        const std::size_t a = std::hash<std::string_view> {}(k.component);
        const std::size_t b = std::hash<std::string_view> {}(k.pin);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

// A component and pin held as strings and looked up by a CadPinKey of views, with no string made
// per look-up (both as std::unordered_map's hash and equality).
using CadPinNames = std::pair<std::string, std::string>;
struct CadPinNamesHash {
    using is_transparent = void;
    std::size_t operator()(const CadPinKey& k) const { return CadPinKeyHash {}(k); }
    std::size_t operator()(const CadPinNames& k) const
    {
        return (*this)(CadPinKey { k.first, k.second });
    }
};
struct CadPinNamesEqual {
    using is_transparent = void;
    static CadPinKey key(const CadPinKey& k) { return k; }
    static CadPinKey key(const CadPinNames& k) { return { k.first, k.second }; }
    template <class A, class B> bool operator()(const A& a, const B& b) const
    {
        return key(a) == key(b);
    }
};

} // namespace ktv
