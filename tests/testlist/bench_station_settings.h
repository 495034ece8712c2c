// The simulated station as the learn and test runs on the bench use it: the table area of the bed,
// the Z compression, the instrument's idle range and port, no wait at the instrument's start, and
// the test points they learn.
#pragma once

#include "database/board_model.h"
#include "database/settings.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"

#include <chrono>
#include <string>

namespace ktv::test
{

inline void useBenchStationSettings()
{
    gCfgTableMinX = 0;
    gCfgTableMinY = 0;
    gCfgTableMaxX = 17000;
    gCfgTableMaxY = 12000;
    gCfgZCompression = 20;
    gCfgIdleMode = kRangeMedium;
    gCfgComPort = 1;
    setInstrumentStartupWait([](std::chrono::milliseconds) {});
}

// A test point on a pin with two set-ups to learn (Low at Medium frequency, Medium at Low), 10 %
// tolerance and all commons.
inline TestPointRecord benchTestPoint(const std::string& net, const std::string& component,
    const std::string& pin, double x, double y)
{
    TestPointRecord tp;
    tp.NetName = net;
    tp.Component = component;
    tp.Pin = pin;
    tp.X = x;
    tp.Y = y;
    tp.Tolerance = 10;
    tp.SwitchableCommons = kAllSwitchableCommons;
    tp.Slot[0] = { kRangeLow, kFrequencyMedium, {} };
    tp.Slot[1] = { kRangeMedium, kFrequencyLow, {} };
    tp.Slot[0].Reference.SetupState = kSetupLearn;
    tp.Slot[1].Reference.SetupState = kSetupLearn;
    return tp;
}

} // namespace ktv::test
