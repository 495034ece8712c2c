// Hints to the system about how large blocks of memory are used.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace ktv
{

// Whether the build runs under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

// Asks for the block to be backed by huge pages where the system offers them, so that filling a
// large table takes one page fault per two megabytes instead of one per four kilobytes. Only the
// whole huge pages inside the block are advised; a small block, or a system without huge pages,
// is left as it is. The contents never change.
void adviseHugePages(void* data, std::size_t bytes);

inline constexpr std::size_t kHugePageBytes = std::size_t(1) << 21;

// Blocks of whole huge pages that large tables gave back are kept for the next table of about
// their size (a job read again, the tables of the next board), so that filling it writes pages
// already in memory instead of pages the system has to clear first. At most kKeptHugeBlocks
// blocks holding kKeptHugeBlockBytes of memory together are kept (room of a block never written
// takes none); the oldest go back to the system first.
inline constexpr std::size_t kKeptHugeBlocks = 64;
inline constexpr std::size_t kKeptHugeBlockBytes = std::size_t(256) << 20;
// Whether blocks given back are kept; by default in every build but one under AddressSanitizer.
// There a table given back goes to the heap at once: the sanitizer then reports a read through a
// span or pointer still held into it, which a kept block, lent to the next table, would hide.
// Switched off, everything kept goes back to the system.
bool hugeBlocksKept() noexcept;
void keepHugeBlocks(bool keep) noexcept;
// A kept block of at least `bytes` (whole huge pages) and not much more, or nullptr.
void* takeKeptHugeBlock(std::size_t bytes) noexcept;
// A block of `bytes` (whole huge pages) from takeKeptHugeBlock or an aligned operator new, kept
// for reuse or given back to the system.
void giveBackHugeBlock(void* block, std::size_t bytes) noexcept;
// Bytes of memory kept now; everything kept back to the system.
std::size_t keptHugeBlockBytes() noexcept;
void releaseKeptHugeBlocks() noexcept;

// Allocator of large tables. A block of a huge page or more is laid on whole huge pages and
// advised for them, so that filling it takes one page fault per two megabytes even at its ends,
// and is kept for reuse when given back (above); smaller blocks come from the ordinary heap.
template <class T> struct HugePageAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T) - kHugePageBytes)
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageBytes)
            return static_cast<T*>(::operator new(bytes));
        if (void* kept = takeKeptHugeBlock(wholePages(bytes)))
            return static_cast<T*>(kept);
        void* p = ::operator new(wholePages(bytes), std::align_val_t(kHugePageBytes));
        adviseHugePages(p, wholePages(bytes));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageBytes)
            ::operator delete(p, bytes);
        else
            giveBackHugeBlock(p, wholePages(bytes));
    }

    template <class U> friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&)
    {
        return true;
    }

private:
    static std::size_t wholePages(std::size_t bytes)
    {
        return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    }
};

// A vector of a large table: its block, once given back, is kept for the next table of its size.
template <class T> using HugePageVector = std::vector<T, HugePageAllocator<T>>;

} // namespace ktv
