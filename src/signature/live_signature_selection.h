// The set-up the live signature window opens on: its caller sets both before showing it.
#pragma once

#include <cstdint>

namespace ktv
{

inline std::int32_t gLiveTestPoint = 0; // into the test-point table
inline std::int16_t gLiveSignatureSlot = 0; // 1 .. 5

} // namespace ktv
