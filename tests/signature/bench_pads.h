// Pads for the boards the instrument tests lay on the station's bed.
#pragma once

#include "database/board_model.h"

namespace ktv::test
{

// A square pad of `size` thou, or a round one (its diameter as the X size alone) when `round`.
inline PadRecord benchPad(const char* net, const char* component, const char* pin, double x,
    double y, double size = 60, bool round = false)
{
    PadRecord p;
    p.NetName = net;
    p.Component = component;
    p.Pin = pin;
    p.X = x;
    p.Y = y;
    p.FeatureShape = round ? 1 : 2;
    p.FeatureSizeX = size;
    p.FeatureSizeY = round ? 0 : size;
    return p;
}

} // namespace ktv::test
