// The pictures of the live views' toolbar buttons, drawn here: a tile per key with a short mark.
#pragma once

#include "platform/toolbar_images.h"

namespace ktv
{

// ilsToolBar of the live signature and live instrument windows.
ImageList liveViewImages();

} // namespace ktv
