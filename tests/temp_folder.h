// Temporary folders of the tests: a fresh folder removed afterwards, and the same folder made the
// station's (XDG_CONFIG_HOME) for one scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace ktv::test
{

// A fresh folder only this user can open, removed with everything in it when the scope ends.
class TempFolder
{
public:
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "ktv-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = name;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The bytes of a file as written (empty when it cannot be read).
inline std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A temporary folder made XDG_CONFIG_HOME, with the station folder below it, until the scope
// ends; the old value comes back then.
class TempStationFolder
{
public:
    TempStationFolder()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        std::filesystem::create_directories(station());
    }
    ~TempStationFolder()
    {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    TempStationFolder(const TempStationFolder&) = delete;
    TempStationFolder& operator=(const TempStationFolder&) = delete;

    // The folder XDG_CONFIG_HOME names.
    const std::filesystem::path& home() const { return folder_.path(); }
    // The station folder below it.
    std::filesystem::path station() const { return home() / "KTV730"; }

private:
    TempFolder folder_;
    std::optional<std::string> old_;
};

} // namespace ktv::test
