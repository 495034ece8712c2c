// Test helper: a temporary folder made the station folder (XDG_CONFIG_HOME) for one scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace ktv::test
{

// A temporary folder made the station folder (XDG_CONFIG_HOME) until destroyed.
class ScopedStationFolder
{
public:
    ScopedStationFolder()
    {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path()
            / ("ktv-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "KTV730");
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    ~ScopedStationFolder()
    {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScopedStationFolder(const ScopedStationFolder&) = delete;
    ScopedStationFolder& operator=(const ScopedStationFolder&) = delete;

    std::filesystem::path station() const { return root_ / "KTV730"; }

private:
    std::filesystem::path root_;
    std::optional<std::string> old_;
};

} // namespace ktv::test
