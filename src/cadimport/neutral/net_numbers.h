// The net numbers of the export-script and Kades-G readers: names numbered 1, 2, 3 ... in the
// order of the file's net list, each name found at its first number.
#pragma once

#include "cadimport/common/view_map.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ktv
{

// Names (as the reader stores them, views of texts that outlive the table) numbered in the order
// they are entered. Records of one net that follow one another name the net found last, and
// records that follow the net list's order name the one after it: those look-ups compare one
// name and leave the hash table, whose slots are far apart in memory, untouched.
class OrderedNetNumbers
{
public:
    // Gives `key` the next number; a key entered before keeps its first.
    void append(std::string_view key)
    {
        const bool added = numbers_.try_emplace(key, count() + 1).second;
        firstNames_.push_back(added ? key : std::string_view {});
    }
    // The number of the key, 0 when it was never entered or is empty.
    std::int32_t find(std::string_view key)
    {
        if (key.empty())
            return 0;
        const auto next = static_cast<std::size_t>(last_);
        if (next > 0 && firstNames_[next - 1] == key)
            return last_;
        if (next < firstNames_.size() && firstNames_[next] == key)
            return last_ = static_cast<std::int32_t>(next + 1);
        const auto it = numbers_.find(key);
        if (it == numbers_.end())
            return 0;
        return last_ = it->second;
    }
    std::int32_t count() const { return static_cast<std::int32_t>(firstNames_.size()); }

private:
    CadViewMap<std::int32_t> numbers_;
    std::vector<std::string_view> firstNames_; // by number from 1; empty where not the first
    std::int32_t last_ = 0; // the number found last
};

} // namespace ktv
