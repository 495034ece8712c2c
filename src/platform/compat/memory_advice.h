// Hints to the system about how large blocks of memory are used.
#pragma once

#include <cstddef>
#include <vector>

namespace ktv
{

// Asks for the block to be backed by huge pages where the system offers them, so that filling a
// large table takes one page fault per two megabytes instead of one per four kilobytes. Only the
// whole huge pages inside the block are advised; a small block, or a system without huge pages,
// is left as it is. The contents never change.
void adviseHugePages(void* data, std::size_t bytes);

// Room for `count` elements in `v`, advised for huge pages: for a large vector filled next.
template <class T> void reserveForFilling(std::vector<T>& v, std::size_t count)
{
    v.reserve(count);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

} // namespace ktv
