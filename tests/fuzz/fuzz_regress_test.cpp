// Every input that ever found a fault in a reader (fuzz/regress/<target>/) and every seed of the
// fuzz corpus (fixtures/<target>/) goes once more through its fuzz entry. An entry ends the process
// on a fault, so a fault that comes back fails this test.
#include "fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using ktv::fuzz::Target;

namespace
{

std::vector<std::uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The files of a folder in name order (none when it does not exist).
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

size_t runAll(const Target& target, const fs::path& folder)
{
    const auto files = filesIn(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const auto bytes = readBytes(file);
        target.entry(ktv::fuzz::Bytes(bytes.data(), bytes.size()));
    }
    return files.size();
}

const fs::path kRegressFolder = fs::path(KTV_SOURCE_DIR) / "fuzz" / "regress";

class FuzzTarget : public testing::TestWithParam<Target>
{
};

TEST_P(FuzzTarget, KeptFaultInputsAndSeedsPass)
{
    const Target& target = GetParam();
    runAll(target, kRegressFolder / target.name);
    EXPECT_GT(runAll(target, fs::path(KTV_FIXTURES_DIR) / target.name), 0u)
        << "no seeds for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(All, FuzzTarget,
    testing::ValuesIn(ktv::fuzz::targets().begin(), ktv::fuzz::targets().end()),
    [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

TEST(FuzzRegress, EveryKeptFolderBelongsToATarget)
{
    for (const auto& entry : fs::directory_iterator(kRegressFolder))
        EXPECT_NE(ktv::fuzz::findTarget(entry.path().filename().string()), nullptr) << entry.path();
}

} // namespace
