// Reads text held in memory line by line; a line ends at CR, LF or CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ktv
{

// The place of the first CR or LF of `text` at or after `from`, or the size of the text when
// there is none: found sixteen characters at a time.
std::size_t firstLineEnd(std::string_view text, std::size_t from);

class LineReader
{
public:
    explicit LineReader(std::string_view buffer)
        : buffer_(buffer)
    {
    }

    // The next line without its end, or nothing at the end of the buffer. A last line without a
    // line end is still a line; an empty buffer has none.
    std::optional<std::string_view> next();
    // The next line that holds more than blanks and tabs, or nothing at the end of the buffer; the
    // blank lines passed over count in lineNumber().
    std::optional<std::string_view> nextNonBlank()
    {
        for (;;) {
            const auto line = next();
            if (!line || !isBlankLine(*line))
                return line;
        }
    }
    // True when the line is empty or holds nothing but blanks and tabs.
    static bool isBlankLine(std::string_view line)
    {
        return line.find_first_not_of(" \t") == std::string_view::npos;
    }
    bool atEnd() const { return pos_ >= buffer_.size(); }
    // Number of lines returned so far.
    std::size_t lineNumber() const { return lineNumber_; }
    std::size_t position() const { return pos_; }
    void rewind()
    {
        pos_ = 0;
        lineNumber_ = 0;
    }
    // Goes on at `position`, the start of a line, with `linesBefore` lines before it.
    void seek(std::size_t position, std::size_t linesBefore)
    {
        pos_ = position;
        lineNumber_ = linesBefore;
    }

private:
    std::string_view buffer_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

// A regular file opened for reading, piece by piece. It is opened without blocking, so that a FIFO
// or a device cannot hold the program, and anything but a regular file is refused.
class RegularFileReader
{
public:
    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // False, with error() saying why, when the file cannot be opened or is not a regular file.
    bool open(const std::string& path);
    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `max` bytes into `out`; 0 at the end of the file. A read error throws
    // std::runtime_error, whose text error() also holds.
    std::size_t read(char* out, std::size_t max);
    const std::string& error() const { return error_; }

private:
    bool fail(const char* why);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
    std::string error_;
};

// A whole regular file into memory; nothing when it cannot be opened or read, or is not a regular
// file (a folder, a FIFO, a device), and then `error` (when given) says why.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// The bytes of a file held for reading through once: a block of the file's size, laid on huge pages
// when it is large, so that a file of many megabytes costs a few page faults, not thousands.
class FileBytes
{
public:
    FileBytes() = default;
    // Room for `size` bytes, not initialised.
    explicit FileBytes(std::size_t size);
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    char* data() { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return { data_, size_ }; }
    operator std::string_view() const { return view(); }
    // Keeps the first `size` bytes (no more than there are).
    void shorten(std::size_t size) { size_ = size < size_ ? size : size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The bytes of a whole regular file, read straight into their block: as readWholeFile, for a file
// read through once (a CAD file). The file is read as far as it reached when it was opened.
std::optional<FileBytes> readWholeFileBytes(const std::string& path, std::string* error = nullptr);

} // namespace ktv
