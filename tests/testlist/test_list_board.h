// A small board for the test-list tests: five components in a shuffled test-point table, one of
// each status, two critical nets, a component without pads and two equally near components.
#pragma once

#include "database/board_model.h"

#include <string>

namespace ktv::testlistfixture
{

inline void addPad(const char* component, const char* pin, double x, double y, LayerCode side = 1)
{
    PadRecord p;
    p.OpCode = "317";
    p.Component = component;
    p.Pin = pin;
    p.PackageDescription = "PADPKG";
    p.Access = side;
    p.X = x;
    p.Y = y;
    p.FeatureShape = 1;
    p.FeatureSizeX = 20;
    p.FeatureSizeY = 20;
    gPadTable.append(p);
}

inline void addTestPoint(const char* component, const char* pin, double x, double y,
    const char* net, const char* package, std::int16_t state)
{
    TestPointRecord t;
    t.Component = component;
    t.Pin = pin;
    t.NetName = net;
    t.PackageDescription = package;
    t.X = x;
    t.Y = y;
    t.Access = 1;
    t.Slot[0].RangeBitmask = 4;
    t.Slot[0].FrequencyBitmask = 1;
    t.Slot[0].Reference.SetupState = state;
    gTestPointTable.append(t);
}

// Positions (thou) of each component's first pin: C1 (1200,1200), U1 (1000,1000),
// TP9 (0,0), R1 (3000,1000), Q1 (5000,5000). From U1, R1 and TP9 are both 2000 away.
inline void loadBoard()
{
    gBoardModel.reset();
    addTestPoint("U1", "2", 1100, 1000, "N1", "SOIC8", kSetupLearn);
    addTestPoint("R1", "2", 3100, 1000, "GND", "R0805", kSetupLearnt);
    addTestPoint("Q1", "1", 5000, 5000, "N3", "SOT23", kSetupPass);
    addTestPoint("U1", "1", 1000, 1000, "VCC", "SOIC8-OTHER", kSetupLearnt);
    addTestPoint("C1", "1", 1200, 1200, "GND", "C0603", kSetupOff);
    addTestPoint("R1", "1", 3000, 1000, "N1", "R0805", kSetupLearnt);
    addTestPoint("Q1", "2", 5100, 5000, "N4", "SOT23", kSetupFail);
    addTestPoint("TP9", "1", 0, 0, "N5", "TESTPAD", kSetupFail);
    addTestPoint("Q1", "3", 5200, 5000, "N5", "SOT23", kSetupPass);
    addTestPoint("C1", "2", 1300, 1200, "N2", "C0603", kSetupOff);
    for (int pin = 1; pin <= 8; ++pin)
        addPad("U1", std::to_string(pin).c_str(), 1000 + 100 * pin, 1000, pin % 2 ? 1 : 2);
    addPad("R1", "1", 3000, 1000);
    addPad("R1", "2", 3100, 1000);
    addPad("C1", "1", 1200, 1200);
    addPad("C1", "2", 1300, 1200);
    addPad("Q1", "1", 5000, 5000);
    addPad("Q1", "2", 5100, 5000);
    addPad("Q1", "3", 5200, 5000);
    gCriticalNetList = { "VCC", "N3" };
    gTestPointsChanged = -1;
}

} // namespace ktv::testlistfixture
