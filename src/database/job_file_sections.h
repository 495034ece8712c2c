// Reading pieces shared by the job database and the version-1.00 import: the 25-character names,
// the keyed sections and the table bounds that both formats lay out alike.
#pragma once

#include "database/binary_io.h"
#include "platform/compat/fixed_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace ktv::jobfile
{

constexpr std::size_t kNameWidth = 25;
constexpr std::string_view kEndKey = "-999999";

// A file the reader refuses, and why.
struct RefusedFile {
    std::string detail;
};

inline std::string readName(ByteReader& r)
{
    return std::string(trimBlanks(r.take(kNameWidth)));
}

// A key's value: 16-bit, 32-bit, a coordinate kept as double and stored as 32-bit, or a text.
using ValueRef
    = std::variant<std::int16_t*, std::int32_t*, double*, FixedText<100>*, FixedText<1000>*>;
struct KeyedValue {
    std::string key;
    ValueRef value;
};
using KeyList = std::vector<KeyedValue>;

inline void readKeyed(ByteReader& r, const KeyList& keys)
{
    for (std::string key = readName(r); key != kEndKey; key = readName(r)) {
        for (const auto& [name, value] : keys) {
            if (name != key)
                continue;
            std::visit(
                [&](auto* p) {
                    using T = std::remove_pointer_t<decltype(p)>;
                    if constexpr (std::is_same_v<T, std::int16_t>)
                        *p = r.i16();
                    else if constexpr (std::is_same_v<T, std::int32_t>)
                        *p = r.i32();
                    else if constexpr (std::is_same_v<T, double>)
                        *p = r.i32();
                    else
                        r.text(*p);
                },
                value);
            break;
        }
        // A key the section does not know has no value: the next bytes are the next key.
    }
}

// The upper bound of a table whose n + 1 elements of `elementSize` bytes must still be in the
// file.
inline std::int32_t readUpperBound(ByteReader& r, std::size_t elementSize, const char* what)
{
    const std::int32_t n = r.i32();
    if (n < 0)
        throw RefusedFile { std::string("negative count in section ") + what };
    if ((static_cast<std::uint64_t>(n) + 1) * elementSize > r.remaining())
        throw RefusedFile { std::string("count beyond the end of the file in section ") + what };
    return n;
}

} // namespace ktv::jobfile
