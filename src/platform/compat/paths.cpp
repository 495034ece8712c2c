/*
 * Finds the station's folders on Linux and checks names and paths from outside before files are
 * built from them. The folder lookups read environment variables on every call and create missing
 * folders, ignoring any creation error, so a returned folder may not exist. isSafeBareName guards
 * joinSafe. outputFileRefusal compares a target's real folder against the station, runtime and
 * program folders. The two name helpers cut only the part after the last '/', so a dot in a folder
 * name is never taken.
 */
#include "platform/compat/paths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ktv::paths
{

fs::path programFolder()
{
    std::error_code ec;
    // /proc/self/exe links to the running executable. When it cannot be read, the current folder
    // is used instead, and that is empty when it too fails.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

fs::path stationFolder()
{
    fs::path base;
    // A relative or empty XDG_CONFIG_HOME is ignored. With neither variable set, the station
    // folder falls in the temporary folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = tempFolder();
    fs::path folder = base / kAppName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

fs::path runtimeFolder()
{
    std::error_code ec;
    fs::path folder;
    // Without a usable XDG_RUNTIME_DIR the folder is named per user, so user id 1000 gets
    // /tmp/ktv730-1000 and users do not share one.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && fs::is_directory(xdg, ec))
        folder = fs::path(xdg) / kAppName;
    else
        folder = tempFolder() / ("ktv730-" + std::to_string(::getuid()));
    fs::create_directories(folder, ec);
    // Replacing the permissions with owner_all leaves 0700 even on a folder that already existed
    // with wider rights.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

fs::path shiftPointImagePath()
{
    return runtimeFolder() / "ShiftPoint.bmp";
}

fs::path tempFolder()
{
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}

bool isSafeBareName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The view is given a length of three so that it includes NUL, which a plain C string could
    // not list.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    // Any "..", not only a whole name of "..", is refused: "a..b" fails.
    return name.find("..") == std::string_view::npos;
}

std::optional<fs::path> joinSafe(const fs::path& folder, std::string_view name)
{
    if (!isSafeBareName(name))
        return std::nullopt;
    return folder / fs::path(std::string(name));
}

std::optional<std::string> outputFileRefusal(const fs::path& path)
{
    const std::string shown = "\"" + path.string() + "\"";
    if (path.empty() || !path.has_filename() || path.filename() == "." || path.filename() == "..")
        return shown + " names no file.";
    if (!path.is_absolute())
        return shown + " is not a full path.";
    std::error_code ec;
    const fs::file_status target = fs::status(path, ec);
    if (fs::exists(target) && !fs::is_regular_file(target))
        return shown + " is not a file.";
    // weakly_canonical resolves links, so the folder compared is the real one. equivalent then
    // matches an own folder however it is spelled, and an own folder that does not exist matches
    // nothing.
    const fs::path folder = fs::weakly_canonical(path, ec).parent_path();
    if (ec || !fs::is_directory(folder, ec))
        return "The folder of " + shown + " does not exist.";
    // Only a file directly in one of these folders is refused; their subfolders are not.
    for (const fs::path& own : { stationFolder(), runtimeFolder(), programFolder() }) {
        std::error_code same;
        if (fs::equivalent(folder, own, same))
            return shown + " is in the station's own folder " + own.string() + ".";
    }
    return std::nullopt;
}

std::string completeBaseName(const fs::path& path)
{
    return path.filename().stem().string();
}

std::string beforeFirstDotOfName(const std::string& path, bool* hadDot)
{
    const auto slash = path.find_last_of('/');
    // Only '/' ends a folder. "/jobs.old/Board.rev.ktv" is searched from index 10, the dot is
    // found at 15, and the result is "/jobs.old/Board".
    const auto dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (hadDot)
        *hadDot = dot != std::string::npos;
    return dot == std::string::npos ? path : path.substr(0, dot);
}

} // namespace ktv::paths
