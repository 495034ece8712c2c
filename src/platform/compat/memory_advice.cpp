#include "platform/compat/memory_advice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ktv
{

void adviseHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t { 2 } << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || bytes < kHugePage || begin > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(
            reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a hint: errors ignored
#else
    (void)data;
    (void)bytes;
#endif
}

namespace
{

    // The kept blocks, oldest first, and the blocks lent out larger than asked for (so that their
    // real size is known when they come back). Fixed arrays: giving a block back never allocates.
    struct Block {
        void* data = nullptr;
        std::size_t bytes = 0;
        std::size_t resident = 0; // of `bytes`, in memory: a table's unused room takes none
    };
    constexpr std::size_t kSlots = kKeptHugeBlocks;

    std::atomic<bool> gKeep = !kAddressSanitizerBuild;

    struct Reserve {
        std::mutex mutex;
        std::array<Block, kSlots> kept {};
        std::size_t keptCount = 0;
        std::size_t keptBytes = 0;
        std::array<Block, kSlots> lent {};

        // Removes kept[i], keeping the order of the others.
        Block removeKept(std::size_t i)
        {
            const Block b = kept[i];
            for (std::size_t k = i + 1; k < keptCount; ++k)
                kept[k - 1] = kept[k];
            kept[--keptCount] = {};
            keptBytes -= b.resident;
            return b;
        }
    };

    Reserve& reserve()
    {
        static Reserve* r = new Reserve; // never destroyed: tables may be freed after exit begins
        return *r;
    }

    // The bytes of the block that are in memory. A large table is reserved for its most records
    // and mostly filled far less; only the pages written count against the bound of kept blocks.
    std::size_t residentBytes(void* data, std::size_t bytes) noexcept
    {
#if defined(__linux__)
        static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::array<unsigned char, 4096> inMemory; // a flag a page, a stretch at a time
        std::size_t resident = 0;
        for (std::size_t done = 0; done < bytes;) {
            const std::size_t pages = std::min(inMemory.size(), (bytes - done + page - 1) / page);
            if (mincore(static_cast<char*>(data) + done, pages * page, inMemory.data()) != 0)
                return bytes;
            for (std::size_t p = 0; p < pages; ++p)
                resident += (inMemory[p] & 1) * page;
            done += pages * page;
        }
        return std::min(resident, bytes);
#else
        (void)data;
        return bytes;
#endif
    }

    void freeBlock(const Block& b) noexcept
    {
        ::operator delete(b.data, b.bytes, std::align_val_t(kHugePageBytes));
    }

} // namespace

bool hugeBlocksKept() noexcept
{
    return gKeep.load();
}

void keepHugeBlocks(bool keep) noexcept
{
    gKeep = keep;
    if (!keep)
        releaseKeptHugeBlocks();
}

void* takeKeptHugeBlock(std::size_t bytes) noexcept
{
    Reserve& r = reserve();
    const std::lock_guard lock(r.mutex);
    // The smallest kept block that holds `bytes` and wastes at most an eighth more.
    std::size_t best = kSlots;
    for (std::size_t i = 0; i < r.keptCount; ++i)
        if (r.kept[i].bytes >= bytes && r.kept[i].bytes - bytes <= bytes / 8
            && (best == kSlots || r.kept[i].bytes < r.kept[best].bytes))
            best = i;
    if (best == kSlots)
        return nullptr;
    if (r.kept[best].bytes != bytes) {
        Block* slot = nullptr;
        for (Block& l : r.lent)
            if (!l.data) {
                slot = &l;
                break;
            }
        if (!slot)
            return nullptr;
        *slot = r.kept[best];
    }
    return r.removeKept(best).data;
}

void giveBackHugeBlock(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    Reserve& r = reserve();
    Block given { block, bytes };
    std::array<Block, kSlots> dropped {};
    std::size_t droppedCount = 0;
    {
        const std::lock_guard lock(r.mutex);
        for (Block& l : r.lent)
            if (l.data == block) {
                given = l;
                l = {};
                break;
            }
        const bool keep = gKeep.load();
        given.resident = keep ? residentBytes(given.data, given.bytes) : 0;
        if (!keep || given.resident > kKeptHugeBlockBytes) {
            dropped[droppedCount++] = given;
        } else {
            while (r.keptCount == kSlots || r.keptBytes + given.resident > kKeptHugeBlockBytes)
                dropped[droppedCount++] = r.removeKept(0);
            r.kept[r.keptCount++] = given;
            r.keptBytes += given.resident;
        }
    }
    for (std::size_t i = 0; i < droppedCount; ++i)
        freeBlock(dropped[i]);
}

std::size_t keptHugeBlockBytes() noexcept
{
    Reserve& r = reserve();
    const std::lock_guard lock(r.mutex);
    return r.keptBytes;
}

void releaseKeptHugeBlocks() noexcept
{
    Reserve& r = reserve();
    std::array<Block, kSlots> dropped {};
    std::size_t droppedCount = 0;
    {
        const std::lock_guard lock(r.mutex);
        while (r.keptCount > 0)
            dropped[droppedCount++] = r.removeKept(0);
    }
    for (std::size_t i = 0; i < droppedCount; ++i)
        freeBlock(dropped[i]);
}

} // namespace ktv
