/*
 * Cuts text into lines and reads whole regular files into memory. firstLineEnd finds the next CR
 * or LF, sixteen bytes at a time where SSE2 is available, and LineReader::next uses it to hand out
 * lines as views into its buffer. RegularFileReader opens a path only for reading, keeps the
 * file's size, and turns a read error other than an interruption into a runtime_error carrying the
 * path. readWholeFile fills a std::string from it, and readWholeFileBytes fills a FileBytes block
 * taken from HugePageAllocator. Both report any failure as an empty optional plus a text.
 */
#include "platform/compat/line_reader.h"

#include "platform/compat/memory_advice.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

// Returns the index of the first CR or LF at or after from, or text.size() when there is none. The
// mask has one bit per byte, lowest first. Bytes "ab\n…" at i give mask 0b100, countr_zero 2,
// result i+2. Fewer than 16 remaining bytes go through the byte loop.
std::size_t firstLineEnd(std::string_view text, std::size_t from)
{
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (ends != 0)
            return i + static_cast<std::size_t>(std::countr_zero(ends));
    }
#endif
    while (i < n && p[i] != '\r' && p[i] != '\n')
        ++i;
    return i;
}

// The view stays valid only while buffer_ does. An empty buffer yields no line. "a\n" yields "a"
// and then nullopt, and "a\n\n" yields "a", "" and then nullopt. lineNumber_ counts the lines
// handed out.
std::optional<std::string_view> LineReader::next()
{
    if (pos_ >= buffer_.size())
        return std::nullopt;
    const std::size_t start = pos_;
    // The line ends at the first LF or at a CR before it.
    std::size_t i = firstLineEnd(buffer_, start);
    std::string_view line = buffer_.substr(start, i - start);
    // A CR LF pair is one line end, and a lone CR or LF is one too. With "a\r\nb", i is 1 and
    // moves to 3, so the next line is "b". At the buffer's end there is nothing to step past.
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

RegularFileReader::~RegularFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RegularFileReader::fail(const char* why)
{
    error_ = path_ + ": " + why;
    return false;
}

bool RegularFileReader::open(const std::string& path)
{
    path_ = path;
    // O_NONBLOCK keeps the open from waiting on a FIFO before the S_ISREG check turns it away, and
    // O_CLOEXEC keeps the descriptor from child processes. If a later check fails, the descriptor
    // stays in fd_ for the destructor to close.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return fail(std::strerror(errno));
    struct stat st {
    };
    if (::fstat(fd_, &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Returns at most max bytes, possibly fewer, and 0 at end of file. An interrupted read is retried.
std::size_t RegularFileReader::read(char* out, std::size_t max)
{
    for (;;) {
        const ssize_t n = ::read(fd_, out, max);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            fail(std::strerror(errno));
            throw std::runtime_error(error_);
        }
    }
}

// The size from open is only a reservation. Chunks of 64 KiB are appended until read returns 0, so
// the data ends where the file really ends even if it changed meanwhile. A reservation beyond
// max_size throws length_error and is reported like a failed allocation.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error)
{
    // Only a regular file is read, and no further than the data it really holds.
    RegularFileReader file;
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!file.open(path))
        return fail(file.error());
    std::string data;
    try {
        data.reserve(static_cast<std::size_t>(file.size()));
        char chunk[1 << 16];
        while (const std::size_t n = file.read(chunk, sizeof chunk))
            data.append(chunk, n);
    } catch (const std::length_error&) {
        return fail(path + ": too large to read");
    } catch (const std::bad_alloc&) {
        return fail(path + ": too large to read");
    } catch (const std::runtime_error&) {
        return fail(file.error());
    }
    return data;
}

// Size 0 allocates nothing and leaves data_ null. capacity_ keeps the allocated count so
// deallocate gets it back after shorten.
FileBytes::FileBytes(std::size_t size)
    : data_(size > 0 ? HugePageAllocator<char>().allocate(size) : nullptr)
    , size_(size)
    , capacity_(size)
{
}

FileBytes::~FileBytes()
{
    if (data_)
        HugePageAllocator<char>().deallocate(data_, capacity_);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
{
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    if (this != &other) {
        // old takes over the current block and frees it when it goes out of scope, after this has
        // taken other's block.
        FileBytes old(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

std::optional<FileBytes> readWholeFileBytes(const std::string& path, std::string* error)
{
    RegularFileReader file;
    const auto fail = [&](const std::string& why) -> std::optional<FileBytes> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!file.open(path))
        return fail(file.error());
    // A size at or below half of size_t's range fits in size_t, so the cast below loses nothing.
    if (file.size() > std::numeric_limits<std::size_t>::max() / 2)
        return fail(path + ": too large to read");
    try {
        FileBytes bytes(static_cast<std::size_t>(file.size()));
        std::size_t read = 0;
        // Reads until the block is full or read returns 0. A file of 100 bytes cut to 60 meanwhile
        // ends with size 60 after shorten. A file that grew is read only up to its size at open.
        while (read < bytes.size()) {
            const std::size_t n = file.read(bytes.data() + read, bytes.size() - read);
            if (n == 0)
                break; // the file was cut short meanwhile
            read += n;
        }
        bytes.shorten(read);
        return bytes;
    } catch (const std::bad_alloc&) {
        return fail(path + ": too large to read");
    } catch (const std::runtime_error&) {
        return fail(file.error());
    }
}

} // namespace ktv
