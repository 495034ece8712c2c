// The command keys of the test-point procedures registered by the program.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view BV_Allocate_TestPoints = "BV_Allocate_TestPoints";

} // namespace ktv::keys
