// The main window's side of the prober without its widgets: the start-up the splash runs, home,
// fast home, the laser-pointer toggle, the cursor-tracking choice and the traffic-light tick.
#pragma once

#include "motion/kinetrax.h"

#include <optional>
#include <string_view>

namespace ktv
{

// Brings the prober up: load, configure, probe offset, adjustment offset, home, and fast home
// only when homing succeeded. Each failing step shows its own message; start-up goes on.
void MDI_Prober_Initialise();

// Releases the motion library's PLC link when the program ends (nothing when it was never bound).
void unloadMotionLibrary();

// True when the homing ran and succeeded (false while another homing runs).
bool MDI_Prober_Home();
// Parks Z, parks XY and fast-homes, with the testing lamp on throughout. True when every step
// succeeded.
bool MDI_Prober_FastHome();
// Switches the laser pointer to the opposite of its real output state.
void MDI_ToggleLaserPointer();

// The prober options' choice: "Track Cursor Position" (true) or "No Tracking", stored in the
// tracking flags, with the testing lamp brought up to date at once.
void applyProberTrackingChoice(bool trackCursor);

// The traffic-light pictures of the status bar, index 1 to 6 in this order.
inline constexpr std::string_view kTrafficLightKeys[] = {
    "GreenLight",
    "OrangeLight",
    "RedLight",
    "GreenLightWithoutText",
    "OrangeLightWithoutText",
    "RedLightWithoutText",
};
// The picture to show next when the panel shows picture `shown` (0: none) and the machine's lamps
// are `light`. The first lamp on in the order green, orange, red decides, and its bar blinks
// between labelled and plain; no lamp on (the lamps cannot be read) shows the red error state.
std::optional<int> nextTrafficLightPicture(int shown, const ProberTrafficLight& light);
// One tick of the status bar's traffic light: reads the lamps into gTrafficLight and gives the
// picture to show next; the red error state while the prober is not usable.
std::optional<int> trafficLightTick(int shown);

} // namespace ktv
