// The keyboard jog of the manual programming windows: one step of one mil in the machine frame,
// through the prober port.
#pragma once

#include <functional>

namespace ktv
{

// The board mapping is switched off around the move and back on when it was on; `stop` runs
// before the move (joystick mode and timers off) and `start` after it. A refused or failed move
// has shown its own message.
void jogOneMil(int keyCode, const std::function<void()>& stop, const std::function<void()>& start);

} // namespace ktv
