// The line-end check of the CAD readers and the CR LF copy of a file whose lines end in LF alone.
// The copy is made in memory; nothing is written to disk.
#pragma once

#include "platform/compat/line_reader.h"

#include <cstddef>
#include <string_view>

namespace ktv
{

// True when a CR occurs in the first ten lines (a line ends after an LF or at the end).
bool fileHasCR(std::string_view bytes);

// Every line (up to its LF, or up to the end) written again with CR LF in place of the LF; other
// bytes, a CR before an LF included, are copied unchanged. The copy is made in one block of its
// exact size.
FileBytes normaliseLineEnds(std::string_view bytes);

// How many times `byte` occurs in `bytes` (a count of line ends, say): ten times as fast as
// std::count on a file of megabytes.
std::size_t countByte(std::string_view bytes, char byte);

} // namespace ktv
