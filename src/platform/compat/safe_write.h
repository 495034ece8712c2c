// Writes a whole file safely: into a temporary file in the same folder, flushed, then renamed over
// the old one. A failed write leaves the old file as it was. The new file keeps the old one's
// permissions, and a path that is a symbolic link is written where the link points.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ktv
{

// True when `path` now holds exactly `data`; on failure `error` (when given) says why.
bool writeFileAtomically(
    const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// The same for data written piece by piece: open(), write() as often as needed, then commit().
// Until commit() succeeds the old file stays as it was; a writer destroyed without a commit
// removes its temporary file.
class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool open(const std::filesystem::path& path);
    bool write(std::string_view data);
    // Flushes to disk and renames over the target.
    bool commit();
    // Why the last operation failed.
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    void discard();

    std::filesystem::path path_;
    std::string temp_;
    int fd_ = -1;
    std::string error_;
    bool keepMode_ = false;
    unsigned mode_ = 0;
    unsigned uid_ = 0;
    unsigned gid_ = 0;
};

} // namespace ktv
