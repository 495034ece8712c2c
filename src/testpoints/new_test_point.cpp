/*
 * Builds the records of new test points. TP_TestingDefaults gathers the station's configured
 * signature ranges, frequencies and test settings into one JobTestProperties.
 * TP_NewTestPointAccess picks the side a new point goes on. TP_NewTestPoint joins a pad, that side
 * and a set of properties into a record. The three functions share no state, so callers may pass
 * the station defaults or a properties set of their own.
 */
#include "testpoints/new_test_point.h"

#include "database/settings.h"

namespace ktv
{

JobTestProperties TP_TestingDefaults()
{
    JobTestProperties p;
    p.SigRangeBitmask = { gCfgSignature1Range, gCfgSignature2Range, gCfgSignature3Range,
        gCfgSignature4Range, gCfgSignature5Range };
    p.SigFreqBitmask = { gCfgSignature1Freq, gCfgSignature2Freq, gCfgSignature3Freq,
        gCfgSignature4Freq, gCfgSignature5Freq };
    p.Tolerance = gCfgAsaTolerance;
    p.Precharge = gCfgAsaPrecharge;
    p.ProberSwitchComs = gCfgSwitchableCommons;
    p.BusTestStatus = gCfgBusTestStatus;
    p.BusTestTolerance = gCfgBusTestTolerance;
    return p;
}

LayerCode TP_NewTestPointAccess(LayerCode padAccess, LayerCode allLayersSide)
{
    // Examples: a pad of access 2 keeps side 2; access 0 with allLayersSide 1 gives side 1; access
    // -1 gives side 0.
    if (padAccess >= 1)
        return padAccess;
    return padAccess == 0 ? allLayersSide : LayerCode { 0 };
}

TestPointRecord TP_NewTestPoint(
    const PadRecord& pad, LayerCode access, const JobTestProperties& properties)
{
    TestPointRecord r;
    r.NetNumber = pad.NetNumber;
    r.NetName = pad.NetName;
    r.Component = pad.Component;
    r.Pin = pad.Pin;
    r.PackageDescription = pad.PackageDescription;
    r.X = pad.X;
    r.Y = pad.Y;
    r.Access = access;
    // Slot s takes entry s of each bitmask array. The setup state is written last because inUse()
    // is asked of the slot only after its range and frequency are filled in.
    for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
        auto& slot = r.Slot[s];
        slot.RangeBitmask = properties.SigRangeBitmask[s];
        slot.FrequencyBitmask = properties.SigFreqBitmask[s];
        slot.Reference.SetupState = slot.inUse() ? kSetupLearn : kSetupOff;
    }
    r.Tolerance = properties.Tolerance;
    r.Precharge = properties.Precharge;
    r.SwitchableCommons = properties.ProberSwitchComs;
    // Any nonzero bus test status becomes 1, so the enable flag is only ever 0 or 1.
    r.BusTestEnable = properties.BusTestStatus == 0 ? 0 : 1;
    r.BusTestTolerance = properties.BusTestTolerance;
    return r;
}

} // namespace ktv
