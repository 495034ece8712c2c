// The station's folders, shared by the program and the motion library (which links no Qt).
//   program folder: the folder of the running executable (read-only resources, shared libraries)
//   station folder: $XDG_CONFIG_HOME/KTV730 or ~/.config/KTV730 (files the station writes)
//   runtime folder: $XDG_RUNTIME_DIR/KTV730, else a 0700 folder in the temporary folder
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ktv::paths
{

inline constexpr const char* kAppName = "KTV730";

std::filesystem::path programFolder();
// Created when missing.
std::filesystem::path stationFolder();
// Created when missing, readable only by this user.
std::filesystem::path runtimeFolder();
// The image the program saves from the back camera and the motion library's auto-alignment reads.
std::filesystem::path shiftPointImagePath();
std::filesystem::path tempFolder();

// A bare file name from outside (automation client, barcode, typed name): no separators, no "..",
// not empty, no NUL.
bool isSafeBareName(std::string_view name);
// `folder`/`name` when `name` is a safe bare name, else nothing.
std::optional<std::filesystem::path> joinSafe(
    const std::filesystem::path& folder, std::string_view name);

// Why a file named by the operator or from outside (a save dialog, a typed name, an automation
// client) must not be written, or nothing when it may be. Refused: a path that is not absolute (it
// would depend on the current folder), that names no file, whose folder does not exist, that names
// something other than a file (a folder, a device, a pipe), or a file directly in the station's own
// folders (station, runtime and program folder), which only the station's own commands write.
std::optional<std::string> outputFileRefusal(const std::filesystem::path& path);

// The file name up to its own last extension ("Board.v2.ktv" -> "Board.v2"), never cut at a dot in
// a folder name.
std::string completeBaseName(const std::filesystem::path& path);

// The path up to the first "." of its file name ("/jobs.old/Board.rev.ktv" -> "/jobs.old/Board"),
// never cut at a dot in a folder name; the whole path when the file name has none. `hadDot` says
// which.
std::string beforeFirstDotOfName(const std::string& path, bool* hadDot = nullptr);

} // namespace ktv::paths
