// Little-endian byte streams of the station's binary files: a writer that appends to a buffer and
// a reader over a buffer that refuses to read past its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/compat/fixed_text.h"

namespace ktv
{

class ByteWriter
{
public:
    // Gathers everything in buffer().
    ByteWriter() = default;
    // Hands the bytes gathered to `sink` at flushIfFull() once there are at least `chunk` of them,
    // and the rest at finish().
    ByteWriter(std::function<void(std::string_view)> sink, std::size_t chunk)
        : sink_(std::move(sink))
        , chunk_(chunk)
    {
        buf_.reserve(chunk + chunk / 4);
    }
    void flushIfFull()
    {
        if (sink_ && buf_.size() >= chunk_)
            finish();
    }
    // Without a sink the bytes stay in buffer().
    void finish()
    {
        if (!sink_)
            return;
        if (!buf_.empty())
            sink_(buf_);
        buf_.clear();
    }

    void reserve(std::size_t n) { buf_.reserve(n); }
    // n more bytes at the end, to be filled in place.
    unsigned char* extend(std::size_t n)
    {
        const std::size_t at = buf_.size();
        buf_.resize(at + n);
        return reinterpret_cast<unsigned char*>(buf_.data() + at);
    }
    void i16(std::int16_t v) { le(static_cast<std::uint16_t>(v), 2); }
    void u16(std::uint16_t v) { le(v, 2); }
    void i32(std::int32_t v) { le(static_cast<std::uint32_t>(v), 4); }
    void bytes(const void* p, std::size_t n) { buf_.append(static_cast<const char*>(p), n); }
    // A text of exactly `width` bytes: cut, or padded with blanks.
    void text(std::string_view s, std::size_t width)
    {
        const std::size_t n = std::min(s.size(), width);
        buf_.append(s.data(), n);
        buf_.append(width - n, ' ');
    }
    template <std::size_t N> void text(const FixedText<N>& t) { buf_.append(t.data(), N); }
    std::string& buffer() { return buf_; }

private:
    void le(std::uint32_t v, int n)
    {
        char b[4];
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        buf_.append(b, static_cast<std::size_t>(n));
    }
    std::string buf_;
    std::function<void(std::string_view)> sink_;
    std::size_t chunk_ = 0;
};

// Raised when a file ends before the data it announces.
class TruncatedFileError : public std::runtime_error
{
public:
    TruncatedFileError()
        : std::runtime_error("the file ends too early")
    {
    }
};

// Reads a byte stream front to back: from a buffer in memory, or from a source that hands the
// bytes over piece by piece into a window of the reader's own (a file read without holding all of
// it). A view that take() returns stays valid until the next take().
class ByteReader
{
public:
    explicit ByteReader(std::string_view data)
        : data_(data.data())
        , end_(data.size())
        , size_(data.size())
    {
    }
    // Puts up to `max` bytes into `out` and returns how many; 0 when it has no more.
    using Source = std::function<std::size_t(char* out, std::size_t max)>;
    // The `size` bytes of `source`, read `window` bytes at a time (more when one take() asks for
    // more). A source that ends before `size` bytes is a file that ends too early.
    ByteReader(std::size_t size, Source source, std::size_t window = std::size_t(1) << 18)
        : size_(size)
        , source_(std::move(source))
        , capacity_(std::max<std::size_t>(window, 1))
    {
    }

    std::size_t remaining() const { return size_ - (base_ + pos_); }
    bool atEnd() const { return remaining() == 0; }
    // The next n bytes; TruncatedFileError when fewer are left.
    std::string_view take(std::size_t n)
    {
        if (n > end_ - pos_)
            refill(n);
        std::string_view v(data_ + pos_, n);
        pos_ += n;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint16_t u16()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(2).data());
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::int32_t i32()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(4).data());
        return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8)
            | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
    }
    void bytes(void* out, std::size_t n) { std::memcpy(out, take(n).data(), n); }
    template <std::size_t N> void text(FixedText<N>& t) { bytes(t.data(), N); }

private:
    // Makes the next n bytes one piece in the window (only a reader with a source gets here: a
    // buffer in memory has every byte left in view).
    void refill(std::size_t n)
    {
        if (n > remaining() || !source_)
            throw TruncatedFileError();
        const std::size_t kept = end_ - pos_;
        if (!window_ || n > capacity_) {
            capacity_ = std::max(capacity_, n);
            auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
            if (kept)
                std::memcpy(larger.get(), data_ + pos_, kept);
            window_ = std::move(larger);
        } else if (kept) {
            std::memmove(window_.get(), data_ + pos_, kept);
        }
        base_ += pos_;
        pos_ = 0;
        end_ = kept;
        data_ = window_.get();
        const std::size_t wanted = std::min(capacity_, remaining());
        while (end_ < wanted) {
            const std::size_t got = source_(window_.get() + end_, wanted - end_);
            if (got == 0)
                throw TruncatedFileError();
            end_ += std::min(got, wanted - end_);
        }
    }

    const char* data_ = nullptr;
    std::size_t pos_ = 0; // next byte, in data_
    std::size_t end_ = 0; // end of the bytes in data_
    std::size_t base_ = 0; // bytes of the stream before data_
    std::size_t size_ = 0;
    Source source_;
    std::unique_ptr<char[]> window_;
    std::size_t capacity_ = 0;
};

// Little-endian values at an offset of a record buffer.
inline std::int16_t loadI16(const unsigned char* p)
{
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t loadI32(const unsigned char* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8)
        | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}
inline void storeI16(unsigned char* p, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}
inline void storeI32(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

} // namespace ktv
