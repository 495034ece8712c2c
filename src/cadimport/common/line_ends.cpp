#include "cadimport/common/line_ends.h"

#include <cstring>

namespace ktv
{

bool fileHasCR(std::string_view bytes)
{
    constexpr int kLinesExamined = 10;
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size() && lines < kLinesExamined; ++i) {
        if (bytes[i] == '\r')
            return true;
        if (bytes[i] == '\n')
            ++lines;
    }
    return false;
}

std::size_t countByte(std::string_view bytes, char byte)
{
    // Blocks of 64 bytes counted into one byte each: a loop of a fixed length the compiler turns
    // into a few vector steps, where it leaves a loop over the whole text byte by byte.
    constexpr std::size_t kBlock = 64;
    const char* p = bytes.data();
    std::size_t count = 0, i = 0;
    for (; i + kBlock <= bytes.size(); i += kBlock) {
        unsigned char inBlock = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            inBlock = static_cast<unsigned char>(inBlock + (p[i + k] == byte ? 1 : 0));
        count += inBlock;
    }
    for (; i < bytes.size(); ++i)
        count += p[i] == byte ? 1 : 0;
    return count;
}

FileBytes normaliseLineEnds(std::string_view bytes)
{
    // Every LF gains a CR, and a last line without a line end gains both.
    std::size_t size = bytes.size();
    for (std::size_t start = 0; start < bytes.size();) {
        const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        if (!hit) {
            size += 2;
            break;
        }
        ++size;
        start = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) + 1;
    }
    FileBytes copy(size);
    char* out = copy.data();
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const std::size_t end = hit
            ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data())
            : bytes.size();
        std::memcpy(out, bytes.data() + start, end - start);
        out += end - start;
        *out++ = '\r';
        *out++ = '\n';
        start = end + 1;
    }
    return copy;
}

} // namespace ktv
