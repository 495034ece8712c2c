// Points the station folder of a test at a fresh temporary folder, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace ktv::testing
{

class TempStationFolder
{
public:
    TempStationFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ktv-station-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temporary folder";
        home_ = tmpl;
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    ~TempStationFolder() { std::filesystem::remove_all(home_); }
    TempStationFolder(const TempStationFolder&) = delete;
    TempStationFolder& operator=(const TempStationFolder&) = delete;

    // The folder XDG_CONFIG_HOME names; the station folder is below it.
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};

} // namespace ktv::testing
