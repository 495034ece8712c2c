// Writes a whole file safely: into a temporary file in the same folder, flushed, then renamed over
// the old one. A failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ktv {

// True when `path` now holds exactly `data`; on failure `error` (when given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::string* error = nullptr);

}  // namespace ktv
