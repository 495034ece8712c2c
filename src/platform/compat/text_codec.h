// Windows-1252 <-> UTF-8: the one conversion table between the bytes kept in station records and
// files and the text shown to the operator.
#pragma once

#include <string>
#include <string_view>

namespace ktv
{

std::string cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'. Invalid UTF-8 bytes become '?'.
std::string utf8ToCp1252(std::string_view utf8);

} // namespace ktv
