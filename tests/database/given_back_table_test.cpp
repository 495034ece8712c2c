// A table read through a span kept from before it was given back: the sanitizer build reports the
// read, also when the next table of the same size has been made since.
#include "database/growable_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>

namespace ktv
{
namespace
{

    // A table on whole huge pages, every record `value`.
    GrowableTable<std::int64_t> largeTable(std::int64_t value)
    {
        GrowableTable<std::int64_t> table;
        table.resizeUpperBound(
            static_cast<std::int32_t>(3 * kHugePageBytes / sizeof(std::int64_t)));
        for (std::int64_t& record : table.records())
            record = value;
        return table;
    }

    std::int64_t readStale(std::span<const std::int64_t> stale)
    {
        const volatile std::int64_t* record = stale.data() + 1000;
        return *record;
    }

    TEST(GivenBackTable, AReadThroughAStaleSpanIsReported)
    {
        if (!kAddressSanitizerBuild)
            GTEST_SKIP() << "only the address sanitizer sees a read of memory given back";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(
            {
                std::span<const std::int64_t> stale;
                {
                    const GrowableTable<std::int64_t> table = largeTable(1);
                    stale = table.records();
                }
                const GrowableTable<std::int64_t> next = largeTable(2);
                std::printf("read %lld\n", static_cast<long long>(readStale(stale)));
            },
            "heap-use-after-free");
    }

} // namespace
} // namespace ktv
