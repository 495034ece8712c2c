// The pictures of the main window's image lists: the toolbar's from its command rows, the traffic
// lights drawn by the program itself.
#pragma once

#include "platform/toolbar_images.h"

namespace ktv
{

// ilsMainToolbar: one picture per main-toolbar key, and "MDI_Camera_Off" for the camera button's
// second state.
ImageList mainToolbarImages();
// ilsTrafficLights: "GreenLight", "OrangeLight", "RedLight" and the three bars without text.
ImageList trafficLightImages();

} // namespace ktv
