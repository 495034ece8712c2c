// The names of the critical nets, kept compactly: all names in one buffer and the end of each in a
// second array, so that a long list of short names costs little more than its text. Entries are
// numbered 0 .. size() - 1; an empty entry names no net.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

class CriticalNetList
{
public:
    CriticalNetList() = default;
    // Names are appended in list order. A too-long total throws std::length_error, just as
    // push_back does.
    CriticalNetList(std::initializer_list<std::string_view> names)
    {
        for (std::string_view n : names)
            push_back(n);
    }

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Entry i runs from the previous entry's end (0 for the first) up to ends_[i]. For example,
    // "A" then "BC" give text_ "ABC" and ends_ {1, 3}, so entry 1 is substr(1, 2) = "BC". i must
    // be below size().
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

    void clear()
    {
        text_.clear();
        ends_.clear();
    }
    // Room for `count` entries of `textBytes` bytes in all.
    void reserve(std::size_t count, std::size_t textBytes)
    {
        ends_.reserve(count);
        text_.reserve(textBytes);
    }
    // Ends are stored as 32-bit offsets. The total is checked before anything is appended, so a
    // throw leaves the list unchanged.
    void push_back(std::string_view name)
    {
        if (text_.size() + name.size() > UINT32_MAX)
            throw std::length_error("critical-net list too long");
        text_.append(name);
        // Records the cumulative length. An empty name repeats the previous end and so reads back
        // as "".
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    // `count` entries, each `name`.
    void assign(std::size_t count, std::string_view name)
    {
        clear();
        reserve(count, count * name.size());
        for (std::size_t i = 0; i < count; ++i)
            push_back(name);
    }

    // A position in a list, read through the list's operator[]. The views it yields point into
    // text_ and can be invalidated when the list grows.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const CriticalNetList* list, std::size_t i)
            : list_(list)
            , i_(i)
        {
        }
        std::string_view operator*() const { return (*list_)[i_]; }
        std::string_view operator[](difference_type n) const
        {
            return (*list_)[i_ + static_cast<std::size_t>(n)];
        }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        const_iterator& operator--()
        {
            --i_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --i_;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            i_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            i_ -= static_cast<std::size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        // Only positions are compared, so comparing iterators is meaningful only within one list.
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.i_ == b.i_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.i_ <=> b.i_;
        }

    private:
        const CriticalNetList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

    // Compares both text_ and ends_. "A", "BC" and "AB", "C" share the same text_ but are not
    // equal.
    friend bool operator==(const CriticalNetList&, const CriticalNetList&) = default;

private:
    // All names back to back, with no separators.
    std::string text_;
    // End offset of each entry in text_, non-decreasing. Its size is the entry count.
    std::vector<std::uint32_t> ends_;
};

} // namespace ktv
