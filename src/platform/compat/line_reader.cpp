#include "platform/compat/line_reader.h"

#include <cstring>
#include <fstream>
#include <sstream>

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

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0)
        return std::nullopt;
    data.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    if (size > 0 && !in.read(data.data(), size))
        return std::nullopt;
    return data;
}

} // namespace ktv
