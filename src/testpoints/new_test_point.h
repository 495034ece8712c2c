// The one constructor of a new, never-measured test point on a pad: identity and position from
// the pad, set-ups and test settings from a set of test properties. Hand-placed points take the
// station's [Testing] defaults; the allocation and manual programming pass their own.
#pragma once

#include "database/board_model.h"

namespace ktv
{

// The station's defaults for new test points (ktv.ini, section [Testing]).
JobTestProperties TP_TestingDefaults();

// Side of a new test point on a pad: the pad's own side when it is a layer (1 or more), the given
// side for a pad on all layers (0), and 0 for a pad of a negative code.
LayerCode TP_NewTestPointAccess(LayerCode padAccess, LayerCode allLayersSide);

// The record: net, component, pin and package copied from the pad, probe position at the pad
// centre, the given side, each slot's range and frequency with learn state when both are set,
// tolerance, precharge, commons and bus test from `properties`; everything else empty.
TestPointRecord TP_NewTestPoint(
    const PadRecord& pad, LayerCode access, const JobTestProperties& properties);

} // namespace ktv
