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
    path_ = path;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = ".";
    name += path.filename().string();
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
    ::fchmod(fd_, 0644);
    const int fd = fd_;
    fd_ = -1;
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot write " + path_.string());
    }
    if (::close(fd) != 0)
        return fail("cannot write " + path_.string());
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        return fail("cannot replace " + path_.string());
    temp_.clear();
    return true;
}

bool writeFileAtomically(
    const std::filesystem::path& path, std::string_view data, std::string* error)
{
    AtomicFileWriter writer;
    const bool ok = writer.open(path) && writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.error();
    return ok;
}

} // namespace ktv
