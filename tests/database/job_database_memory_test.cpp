// What reading a job takes from the heap, counted by replacing the global allocation functions of
// this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "database/job_database.h"

namespace
{

std::atomic<long long> gLive { 0 };
std::atomic<long long> gPeak { 0 };

void* allocate(std::size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p) {
        const long long now = gLive += static_cast<long long>(malloc_usable_size(p));
        long long peak = gPeak.load();
        while (now > peak && !gPeak.compare_exchange_weak(peak, now)) { }
    }
    return p;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    gLive -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n)
{
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

namespace ktv
{
namespace
{

    std::string name25(std::string_view s)
    {
        std::string out(s);
        out.resize(25, ' ');
        return out;
    }

    std::string le32(std::int32_t v)
    {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[static_cast<std::size_t>(i)]
                = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return out;
    }

    // The heap a read takes at its peak stays within a small multiple of the file it reads.
    TEST(JobDatabaseMemory, AReadTakesNoMoreThanASmallMultipleOfTheFile)
    {
        // A million empty critical-net entries: two bytes of file each.
        constexpr std::int32_t kEntries = 1000000;
        std::string bytes = name25(kJobDatabaseHeader) + name25("CriticalNetTestList")
            + le32(kEntries - 1) + std::string(2 * kEntries, '\0');
        BoardModel m;
        const long long before = gLive.load();
        gPeak = before;
        const JobReadResult r = decodeJobDatabase(m, bytes);
        const long long peak = gPeak.load() - before;
        ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
        EXPECT_EQ(m.CriticalNets.size(), std::size_t(kEntries));
        EXPECT_LE(peak, 3 * static_cast<long long>(bytes.size()));
        EXPECT_GE(peak, 4LL * kEntries) << "the list itself is counted";
    }

} // namespace
} // namespace ktv
