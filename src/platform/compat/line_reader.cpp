#include "platform/compat/line_reader.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktv
{

std::optional<std::string_view> LineReader::next()
{
    if (pos_ >= buffer_.size())
        return std::nullopt;
    const std::size_t start = pos_;
    // The line ends at the first LF or at a CR before it.
    const char* begin = buffer_.data() + start;
    const std::size_t rest = buffer_.size() - start;
    const void* lf = std::memchr(begin, '\n', rest);
    std::size_t i = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data())
                       : buffer_.size();
    if (const void* cr = std::memchr(begin, '\r', i - start))
        i = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data());
    std::string_view line = buffer_.substr(start, i - start);
    if (i < buffer_.size()) {
        if (buffer_[i] == '\r' && i + 1 < buffer_.size() && buffer_[i + 1] == '\n')
            i += 2;
        else
            i += 1;
    }
    pos_ = i;
    ++lineNumber_;
    return line;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error)
{
    const auto fail = [&](const char* why) -> std::optional<std::string> {
        if (error)
            *error = path + ": " + why;
        return std::nullopt;
    };
    // Opened without blocking, so that a FIFO or a device cannot hold the program here; only a
    // regular file is read, and no further than the data it really holds.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer { fd };
    struct stat st {
    };
    if (::fstat(fd, &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    std::string data;
    try {
        data.reserve(static_cast<std::size_t>(st.st_size));
    } catch (const std::exception&) {
        return fail("too large to read");
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(std::strerror(errno));
        }
        if (n == 0)
            break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    return data;
}

} // namespace ktv
