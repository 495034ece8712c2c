// A hash table of names that are views of texts outliving the table (the text of a read, names
// held by the reader's own tables), for the readers' large look-ups: net names, component names,
// shape names. The entries lie in one open-addressed array, so that a look-up touches one or two
// cache lines instead of a bucket and a node; the table grows only when a reserve fell short.
// Its interface is the part of std::unordered_map the readers use:
//     CadViewMap<std::int32_t> nets;
//     nets.reserve(count);
//     nets.try_emplace(name, number);
//     const auto it = nets.find(name);
//     return it == nets.end() ? 0 : it->second;
#pragma once

#include "platform/compat/memory_advice.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace ktv
{

// A 64-bit hash of a name, quick for the short names of CAD files and well mixed in every bit.
inline std::uint64_t cadNameHash(std::string_view name)
{
    constexpr std::uint64_t k0 = 0x9e3779b97f4a7c15ULL, k1 = 0xbf58476d1ce4e5b9ULL;
    const auto load64 = [](const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto load32 = [](const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return std::uint64_t(v);
    };
    const auto mix = [](std::uint64_t a, std::uint64_t b) {
        __extension__ using Wide = unsigned __int128;
        const Wide product = Wide(a) * b;
        return std::uint64_t(product) ^ std::uint64_t(product >> 64);
    };
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t seed = k0 ^ n;
    std::uint64_t a = 0, b = 0;
    if (n <= 16) {
        if (n >= 8) {
            a = load64(p);
            b = load64(p + n - 8);
        } else if (n >= 4) {
            a = load32(p);
            b = load32(p + n - 4);
        } else if (n > 0) {
            a = std::uint64_t(static_cast<unsigned char>(p[0])) << 16
                | std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8
                | static_cast<unsigned char>(p[n - 1]);
        }
    } else {
        std::size_t i = 0;
        for (; i + 16 < n; i += 16)
            seed = mix(load64(p + i) ^ k1, load64(p + i + 8) ^ seed);
        a = load64(p + n - 16);
        b = load64(p + n - 8);
    }
    return mix(a ^ k1, b ^ seed);
}

// An entry of CadViewMap, taken apart as a name and its value like those of std::unordered_map.
template <class V> struct CadViewEntry {
    std::string_view first;
    V second {};
    std::uint32_t hash = 0; // 0: the slot is free

    template <std::size_t I> const auto& get() const
    {
        if constexpr (I == 0)
            return first;
        else
            return second;
    }
    template <std::size_t I> auto& get()
    {
        if constexpr (I == 0)
            return first;
        else
            return second;
    }
};

template <class V> class CadViewMap
{
public:
    using Entry = CadViewEntry<V>;

    template <class E> class Iter
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;

        Iter() = default;
        Iter(E* at, E* end)
            : at_(at)
            , end_(end)
        {
            skipFree();
        }
        E& operator*() const { return *at_; }
        E* operator->() const { return at_; }
        Iter& operator++()
        {
            ++at_;
            skipFree();
            return *this;
        }
        Iter operator++(int)
        {
            Iter before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }
        operator Iter<const E>() const { return { at_, end_ }; }

    private:
        void skipFree()
        {
            while (at_ != end_ && at_->hash == 0)
                ++at_;
        }
        E* at_ = nullptr;
        E* end_ = nullptr;
    };
    using iterator = Iter<Entry>;
    using const_iterator = Iter<const Entry>;

    // Room for `count` names without growing.
    void reserve(std::size_t count)
    {
        if (count * 2 > slots_.size())
            rehash(std::bit_ceil(std::max<std::size_t>(count * 2, 16)));
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear()
    {
        slots_.clear();
        size_ = 0;
    }

    iterator begin() { return { slots_.data(), slots_.data() + slots_.size() }; }
    iterator end() { return { slots_.data() + slots_.size(), slots_.data() + slots_.size() }; }
    const_iterator begin() const { return { slots_.data(), slots_.data() + slots_.size() }; }
    const_iterator end() const
    {
        return { slots_.data() + slots_.size(), slots_.data() + slots_.size() };
    }

    iterator find(std::string_view name)
    {
        const std::size_t i = slotOf(name, hashOf(name));
        return i < slots_.size() && slots_[i].hash
            ? iterator(&slots_[i], slots_.data() + slots_.size())
            : end();
    }
    const_iterator find(std::string_view name) const
    {
        const std::size_t i = slotOf(name, hashOf(name));
        return i < slots_.size() && slots_[i].hash
            ? const_iterator(&slots_[i], slots_.data() + slots_.size())
            : end();
    }
    bool contains(std::string_view name) const { return find(name) != end(); }

    // Enters the name with `value` when it is not in the table; the entry of the name either way.
    std::pair<iterator, bool> try_emplace(std::string_view name, V value = {})
    {
        if ((size_ + 1) * 2 > slots_.size())
            rehash(std::max<std::size_t>(slots_.size() * 2, 16));
        const std::uint32_t hash = hashOf(name);
        Entry* e = &slots_[slotOf(name, hash)];
        const bool added = e->hash == 0;
        if (added) {
            *e = { name, std::move(value), hash };
            ++size_;
        }
        return { iterator(e, slots_.data() + slots_.size()), added };
    }
    V& operator[](std::string_view name) { return try_emplace(name).first->second; }

private:
    static std::uint32_t hashOf(std::string_view name)
    {
        return static_cast<std::uint32_t>(cadNameHash(name) >> 32) | 1;
    }
    // The slot that holds the name, or the free slot where it belongs; past the end in an empty
    // table. The slot to start from takes the hash's bits spread over the table's size.
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const
    {
        if (slots_.empty())
            return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = (hash * std::uint64_t(0x9e3779b97f4a7c15ULL)) >> shift_;;
             i = (i + 1) & mask) {
            const Entry& e = slots_[i];
            if (e.hash == 0 || (e.hash == hash && e.first == name))
                return i;
        }
    }
    void rehash(std::size_t capacity)
    {
        std::vector<Entry, HugePageAllocator<Entry>> old(capacity);
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(capacity);
        for (Entry& e : old)
            if (e.hash)
                slots_[slotOf(e.first, e.hash)] = std::move(e);
    }

    std::vector<Entry, HugePageAllocator<Entry>> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
};

} // namespace ktv

template <class V> struct std::tuple_size<ktv::CadViewEntry<V>> {
    static constexpr std::size_t value = 2;
};
template <class V> struct std::tuple_element<0, ktv::CadViewEntry<V>> {
    using type = std::string_view;
};
template <class V> struct std::tuple_element<1, ktv::CadViewEntry<V>> {
    using type = V;
};
