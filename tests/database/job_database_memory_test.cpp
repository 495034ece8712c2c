// What reading a job takes from the heap, counted by replacing the global allocation functions of
// this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <new>
#include <utility>

#include "database/job_database.h"
#include "platform/compat/memory_advice.h"
#include "temp_folder.h"

namespace
{

std::atomic<long long> gLive { 0 };
std::atomic<long long> gPeak { 0 };

void* allocate(std::size_t n, std::size_t alignment = 0)
{
    void* p = nullptr;
    if (alignment == 0)
        p = std::malloc(n == 0 ? 1 : n);
    else if (::posix_memalign(&p, alignment, n == 0 ? 1 : n) != 0)
        p = nullptr;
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
void* operator new(std::size_t n, std::align_val_t a)
{
    if (void* p = allocate(n, static_cast<std::size_t>(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return operator new(n, a);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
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

    // The most heap that `read` held at once beyond what was held before, and its result. Blocks
    // kept from earlier tables go back first, so that the read takes all it needs afresh.
    template <class Read> std::pair<JobReadResult, long long> peakOf(Read read)
    {
        releaseKeptHugeBlocks();
        const long long before = gLive.load();
        gPeak = before;
        JobReadResult r = read();
        return { std::move(r), gPeak.load() - before };
    }

    // The heap a read takes at its peak stays within a small multiple of the file it reads.
    TEST(JobDatabaseMemory, AReadTakesNoMoreThanASmallMultipleOfTheFile)
    {
        // A million empty critical-net entries: two bytes of file each.
        constexpr std::int32_t kEntries = 1000000;
        std::string bytes = name25(kJobDatabaseHeader) + name25("CriticalNetTestList")
            + le32(kEntries - 1) + std::string(2 * kEntries, '\0');
        BoardModel m;
        const auto [r, peak] = peakOf([&] { return decodeJobDatabase(m, bytes); });
        ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
        EXPECT_EQ(m.CriticalNets.size(), std::size_t(kEntries));
        EXPECT_LE(peak, 3 * static_cast<long long>(bytes.size()));
        EXPECT_GE(peak, 4LL * kEntries) << "the list itself is counted";
    }

    // A job of 20,000 pads and 300 test points read from its file: the file is read a piece at a
    // time, so that the tables are the only large thing the read keeps.
    TEST(JobDatabaseMemory, ReadingAFileTakesNoMoreThanASmallMultipleOfIt)
    {
        test::TempFolder temp;
        const std::filesystem::path path = temp.path() / "job.ktv";
        {
            BoardModel board;
            for (int i = 0; i < 20000; ++i) {
                PadRecord p;
                p.NetNumber = i / 4;
                p.Component = "U" + std::to_string(i / 50);
                p.X = i;
                board.PadTable.append(p);
            }
            for (int i = 0; i < 300; ++i) {
                TestPointRecord t;
                t.X = i;
                t.Slot[0].Reference.LearntCurve.fill(static_cast<std::uint8_t>(i));
                board.TestPointTable.append(t);
            }
            ASSERT_TRUE(MDI_Write_KTVDatabase(board, path).ok);
        }
        const auto fileSize = static_cast<long long>(std::filesystem::file_size(path));
        BoardModel m;
        const auto [r, peak] = peakOf([&] { return MDI_Read_KTVDatabase(m, path); });
        ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
        EXPECT_EQ(m.PadTable.count(), 20000);
        EXPECT_LE(peak, 3 * fileSize);
        EXPECT_GE(peak, fileSize) << "the tables themselves are counted";
    }

} // namespace
} // namespace ktv
