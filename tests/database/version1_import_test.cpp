// The reader of version-1.00 job databases on damaged and unusual files: every count is checked
// against what the file still holds, and a refused file converts nothing.
#include "database/binary_io.h"
#include "database/version1_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ktv
{
namespace
{

    // Pads with spaces, or cuts, to the 25-byte name field. "KTV Database Version 1.00" is exactly
    // 25 characters, so the header is one field.
    std::string name(std::string_view s)
    {
        std::string t(s);
        t.resize(25, ' ');
        return t;
    }

    // ByteWriter encodes the count in the same form the reader decodes it.
    std::string i32(std::int32_t v)
    {
        ByteWriter w;
        w.i32(v);
        return w.buffer();
    }

    const std::string kHeader = name("KTV Database Version 1.00");

    // If the fixture cannot be opened, this returns an empty string, which the size assertion
    // below catches.
    std::string fixtureBytes()
    {
        std::ifstream in(
            std::string(KTV_FIXTURES_DIR) + "/jobcommands/v100_board.ktv", std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Each count in a damaged file is larger than the bytes left after it, so the reader must
    // refuse it. A header alone, an unknown section name and trailing stray bytes still read.
    TEST(Version1Import, DamagedFilesAreRefusedAndUnusualOnesRead)
    {
        struct Case {
            const char* what;
            std::string bytes;
            Version1ReadStatus status;
        };
        const std::string whole = fixtureBytes();
        // The cut-short case removes 30 bytes, so the fixture must be comfortably larger than
        // that.
        ASSERT_GT(whole.size(), 1000u);
        const std::vector<Case> cases = {
            { "header only", kHeader, Version1ReadStatus::Read },
            { "current version", name("KTV Database Version 1.10"),
                Version1ReadStatus::WrongVersion },
            { "shorter than a header", "KTV Database", Version1ReadStatus::Failed },
            { "negative pad count", kHeader + name("IPC-D-356") + i32(-1),
                Version1ReadStatus::Failed },
            { "pad count beyond the end", kHeader + name("IPC-D-356") + i32(1000000),
                Version1ReadStatus::Failed },
            { "track count beyond the end", kHeader + name("NTD") + i32(3) + std::string(26, '\0'),
                Version1ReadStatus::Failed },
            { "test-point count beyond the end",
                kHeader + name("TestPoint") + i32(0) + std::string(2253, '\0'),
                Version1ReadStatus::Failed },
            { "key list without its end", kHeader + name("ProberInformation") + name("Prober "),
                Version1ReadStatus::Failed },
            { "layer list without its end", kHeader + name("Layer") + name("1"),
                Version1ReadStatus::Failed },
            { "a name that is no section",
                kHeader + name("Unknown") + name("Layer") + name("3") + name("-999999"),
                Version1ReadStatus::Read },
            { "stray bytes after the last section", whole + "xyz", Version1ReadStatus::Read },
            { "the whole file cut short", whole.substr(0, whole.size() - 30),
                Version1ReadStatus::Failed },
        };
        // A fresh model and job for each case, so no case sees what an earlier one read.
        for (const Case& c : cases) {
            BoardModel model;
            Version1Job job = Version1Job::startingFrom(model);
            EXPECT_EQ(V1_ReadBytes(job, c.bytes).status, c.status) << c.what;
        }
    }

    TEST(Version1Import, TheFixtureReadsWithItsUnknownPadsAndFrames)
    {
        BoardModel model;
        Version1Job job = Version1Job::startingFrom(model);
        ASSERT_EQ(V1_ReadBytes(job, fixtureBytes()).status, Version1ReadStatus::Read);
        EXPECT_EQ(job.Pads.count(), 2);
        EXPECT_EQ(job.TestPoints.count(), 1);
        EXPECT_EQ(job.VisualCompareFrames.count(), 1);
        EXPECT_EQ(job.VisualCompareFrames[0].Notes.trimmedRight(), "frame one");
        EXPECT_EQ(job.LayerList, (std::vector<std::string> { "1", "2" }));

        // The spare element converts too; alternates stored through the caller's procedure.
        int stored = 0;
        // The job is moved into V1_Convert. The callback only counts how many alternates it is
        // handed.
        V1_Convert(std::move(job), model, [&](auto&, std::int32_t, int) { ++stored; });
        EXPECT_EQ(stored, 2 * 5);
        EXPECT_EQ(model.TestPointTable.count(), 1);
        EXPECT_EQ(model.PadTable.count(), 2);
    }

} // namespace
} // namespace ktv
