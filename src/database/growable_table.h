// Growable tables of the board model: 0-based arrays that always keep one spare, empty element at
// their end. The record count is the upper bound; records sit at 0 .. count - 1 and the element
// at the upper bound is the spare. Appending fills the spare and grows the table by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/compat/memory_advice.h"
#include "platform/compat/numbers.h"

namespace ktv
{

// Source of table revisions: every change of any table takes a fresh, never reused number, so a
// cache keyed on revisions cannot mistake one table's state for another's.
std::uint64_t nextTableRevision();

// While a command runs, the tables a journal watches save their contents at their first change, so
// that a failed command can put them back (model_keeper.h arms it for the board model).
class TableJournal
{
public:
    virtual ~TableJournal() = default;
    // True, once, for a watched table that has not been saved yet.
    virtual bool firstChange(const void* table) = 0;
    // Keeps what puts the table back.
    virtual void keep(std::function<void()> undo) = 0;
};
inline TableJournal*& activeTableJournal()
{
    static TableJournal* journal = nullptr;
    return journal;
}

template <class T> class GrowableTable
{
public:
    // The elements; a large table lies on huge pages.
    using Elements = std::vector<T, HugePageAllocator<T>>;

    GrowableTable()
        : items_(1)
    {
    }
    GrowableTable(const GrowableTable& other)
        : items_(other.items_)
    {
    }
    GrowableTable(GrowableTable&& other) noexcept
        : items_(std::move(other.items_))
    {
        other.items_.assign(1, T {});
        other.touch();
    }
    GrowableTable& operator=(const GrowableTable& other)
    {
        if (this == &other)
            return *this;
        Elements copy = other.items_;
        replaceItems(std::move(copy));
        touch();
        return *this;
    }
    GrowableTable& operator=(GrowableTable&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (activeTableJournal()) {
            replaceItems(std::move(other.items_));
            other.items_.assign(1, T {});
        } else {
            items_.swap(other.items_);
        }
        touch();
        other.touch();
        return *this;
    }

    // Number of records, which is also the upper bound (index of the spare element).
    std::int32_t count() const { return static_cast<std::int32_t>(items_.size() - 1); }
    std::int32_t upperBound() const { return count(); }
    bool empty() const { return items_.size() == 1; }

    // Element access, spare included (index 0 .. upper bound). Non-const access counts as a
    // change: it moves the revision on, so searches never use an index older than the data.
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& operator[](std::size_t i)
    {
        willChange();
        touch();
        return items_[i];
    }
    const T& at(std::int32_t i) const { return items_.at(checked(i)); }
    T& at(std::int32_t i)
    {
        willChange();
        touch();
        return items_.at(checked(i));
    }
    const T& spare() const { return items_.back(); }
    T& spare()
    {
        willChange();
        touch();
        return items_.back();
    }

    // Fill the spare with `record` and grow by one empty element. Returns the new record's index.
    std::int32_t append(const T& record)
    {
        willChange();
        items_.back() = record;
        items_.emplace_back();
        touch();
        return count() - 1;
    }
    // Fill the spare in place through `fill(T&)` and grow by one empty element, as one change of
    // the table. Returns the new record's index.
    template <class Fill> std::int32_t appendInPlace(Fill&& fill)
    {
        willChange();
        fill(items_.back());
        items_.emplace_back();
        touch();
        return count() - 1;
    }
    // Grow by one empty element after the spare has been filled in place.
    void grow()
    {
        willChange();
        items_.emplace_back();
        touch();
    }
    // Move the later records down one place and shrink the table by one.
    void removeAt(std::int32_t i)
    {
        willChange();
        items_.erase(items_.begin() + checked(i));
        if (items_.empty())
            items_.emplace_back();
        touch();
    }
    // Room for `records` records without moving the table again while they are appended.
    void reserve(std::int32_t records)
    {
        if (records <= 0)
            return;
        const std::size_t needed = static_cast<std::size_t>(records) + 1;
        if (needed <= items_.capacity())
            return;
        // Room for a few more records on a large table grows it by half, as appending would:
        // reserving the exact size every time would copy the whole table at each small addition.
        const std::size_t grown = std::max(needed, items_.capacity() + items_.capacity() / 2);
        items_.reserve(items_.size() > 1 ? grown : needed);
    }
    // Back to the single empty element.
    void clear()
    {
        willChange();
        items_.assign(1, T {});
        touch();
    }
    // Size to elements 0 .. upperBound, keeping the contents; new elements are empty.
    void resizeUpperBound(std::int32_t upperBound)
    {
        willChange();
        if (upperBound < 0)
            throw SubscriptError();
        items_.resize(static_cast<std::size_t>(upperBound) + 1);
        touch();
    }

    // The records without the spare.
    std::span<const T> records() const { return { items_.data(), items_.size() - 1 }; }
    std::span<T> records()
    {
        willChange();
        touch();
        return { items_.data(), items_.size() - 1 };
    }
    auto begin() const { return records().begin(); }
    auto end() const { return records().end(); }
    auto begin() { return records().begin(); }
    auto end() { return records().end(); }

    // All elements, spare included (what the job database stores).
    const Elements& elements() const { return items_; }

    // Changes through references kept from an earlier access are not seen; call touch() after them.
    void touch() { revision_ = nextTableRevision(); }
    std::uint64_t revision() const { return revision_; }

private:
    bool firstJournalledChange() const
    {
        TableJournal* j = activeTableJournal();
        return j && j->firstChange(this);
    }
    // Saves the contents once per journal before the first change.
    void willChange()
    {
        if (firstJournalledChange())
            activeTableJournal()->keep(
                [this, saved = std::make_shared<Elements>(items_)] { restore(*saved); });
    }
    // Takes `items` as the new contents, the old ones kept by the journal when there is one.
    void replaceItems(Elements&& items)
    {
        if (firstJournalledChange()) {
            auto saved = std::make_shared<Elements>(std::move(items_));
            activeTableJournal()->keep([this, saved] { restore(*saved); });
        }
        items_ = std::move(items);
    }
    void restore(Elements& saved)
    {
        items_.swap(saved);
        touch();
    }

    std::size_t checked(std::int32_t i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size())
            throw SubscriptError();
        return static_cast<std::size_t>(i);
    }

    Elements items_;
    std::uint64_t revision_ = nextTableRevision();
};

} // namespace ktv
