/*
 * Implements write-to-a-temporary-then-rename with POSIX calls. open creates a hidden temporary
 * file beside the target, write appends to it, and commit applies the old file's permissions,
 * flushes, closes and renames it over the target. Every failure goes through fail, which records
 * the message and calls discard to close and delete the temporary file. A failed writer must
 * therefore be opened again before it is used further.
 */
#include "platform/compat/safe_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktv
{

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::fail(const std::string& what)
{
    // errno is saved first because close and unlink in discard may change it. It is restored
    // afterwards so callers still see the original cause.
    const int saved = errno;
    error_ = what + ": " + std::strerror(saved);
    discard();
    errno = saved;
    return false;
}

void AtomicFileWriter::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFileWriter::open(const std::filesystem::path& path)
{
    discard();
    // A file reached through a symbolic link is replaced where the link points; the link stays.
    path_ = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (ec) {
            errno = ec.value();
            return fail("cannot follow the link " + path.string());
        }
        path_ = target;
    }
    // The replacement keeps the old file's permissions (and, where allowed, its owner).
    struct stat old {
    };
    // Only an existing regular file lends its mode, owner and group; otherwise commit uses 0644.
    keepMode_ = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (keepMode_) {
        mode_ = old.st_mode & 07777;
        uid_ = old.st_uid;
        gid_ = old.st_gid;
    }
    const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    // The temporary file sits in the target's own folder, named like ".Board.ktv.XXXXXX" with the
    // X's replaced by mkstemp, so the final rename stays on one file system.
    std::string name = ".";
    name += path_.filename().string();
    name += ".XXXXXX";
    std::string tmpl = (folder / name).string();
    fd_ = ::mkstemp(tmpl.data());
    if (fd_ < 0)
        return fail("cannot create a temporary file in " + folder.string());
    temp_ = tmpl;
    return true;
}

bool AtomicFileWriter::write(std::string_view data)
{
    if (fd_ < 0) {
        error_ = "no file open";
        return false;
    }
    std::size_t written = 0;
    while (written < data.size()) {
        // ::write may write fewer bytes than asked, and an interrupted call writes none, so the
        // loop resumes from `written`.
        const ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write " + path_.string());
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0) {
        error_ = "no file open";
        return false;
    }
    // The mode is set explicitly because mkstemp creates the file readable only by its owner.
    if (keepMode_) {
        if (::fchown(fd_, uid_, gid_) != 0) {
            // Another owner cannot be kept by an ordinary user: the file becomes ours.
        }
        ::fchmod(fd_, mode_);
    } else {
        ::fchmod(fd_, 0644);
    }
    const int fd = fd_;
    // fd_ is cleared before closing, so that fail, through discard, does not close the same
    // descriptor a second time.
    fd_ = -1;
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot write " + path_.string());
    }
    if (::close(fd) != 0)
        return fail("cannot write " + path_.string());
    // rename replaces the target in one step. temp_ is cleared afterwards so that discard does not
    // unlink what is now the target.
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        return fail("cannot replace " + path_.string());
    temp_.clear();
    return true;
}

bool writeFileAtomically(
    const std::filesystem::path& path, std::string_view data, std::string* error)
{
    AtomicFileWriter writer;
    // Short-circuiting stops at the first failing step, and that step's message is the one
    // reported.
    const bool ok = writer.open(path) && writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.error();
    return ok;
}

} // namespace ktv
