// A small board for the test-point editor tests, and fakes of the board view and status bar.
#pragma once

#include "database/board_model.h"
#include "testpoints/edit_view.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ktv::test
{

// Builds a pad whose net number is x + y truncated, so pads at different places can share a net:
// C1.2 at (200,300) and U1.1 at (400,100) both get 500. The net name, package and pin identity
// come from the component and pin text.
inline PadRecord pad(const char* component, const char* pin, double x, double y,
    LayerCode access = 1, std::int16_t shape = 1, double sizeX = 20, double sizeY = 20)
{
    PadRecord p;
    p.OpCode = "317";
    p.NetNumber = static_cast<std::int32_t>(x + y);
    p.NetName = std::string("N") + component + "_" + pin;
    p.Component = component;
    p.Pin = pin;
    p.PackageDescription = std::string("PKG_") + component;
    p.Access = access;
    p.X = x;
    p.Y = y;
    p.FeatureShape = shape;
    p.FeatureSizeX = sizeX;
    p.FeatureSizeY = sizeY;
    return p;
}

inline TestPointRecord testPoint(
    const char* component, const char* pin, double x, double y, LayerCode access = 1)
{
    // LearnedZ starts at 1234 so tests can tell which records an editor touched, since a moved
    // record is expected to come back with 0.
    TestPointRecord t;
    t.Component = component;
    t.Pin = pin;
    t.X = x;
    t.Y = y;
    t.Access = access;
    t.LearnedZ = 1234;
    return t;
}

// Pads (thou):
//   0 R1.1 (100,100) 60x20 rectangle, side 1     1 R1.2 (200,100) 60x20 rectangle, side 1
//   2 C1.1 (100,300) round, all layers           3 C1.2 (200,300) round, all layers
//   4 VIA  (300,300) all layers                  5 K1.1 (100,500) keep-out, side 1
//   6 U1.1 (400,100) side 2                      7 U1.2 (400,200) side 2
inline void loadFixtureBoard()
{
    // Clearing the model first lets each test start from the same tables. The append order below
    // fixes the pad indexes 0 to 7 that the layout comment lists.
    gBoardModel.reset();
    gPadTable.append(pad("R1", "1", 100, 100, 1, 6, 60, 20));
    gPadTable.append(pad("R1", "2", 200, 100, 1, 6, 60, 20));
    gPadTable.append(pad("C1", "1", 100, 300, 0));
    gPadTable.append(pad("C1", "2", 200, 300, 0));
    gPadTable.append(pad("VIA", "", 300, 300, 0));
    // The keep-out pad is built apart so its Status can be set before it is appended.
    PadRecord keepOut = pad("K1", "1", 100, 500, 1);
    keepOut.Status = kKeepOutStatus;
    gPadTable.append(keepOut);
    gPadTable.append(pad("U1", "1", 400, 100, 2));
    gPadTable.append(pad("U1", "2", 400, 200, 2));
}

inline void addTestPoints(const std::vector<TestPointRecord>& points)
{
    // Appends in the given order without sorting, so table indexes match the list.
    for (const auto& t : points)
        gTestPointTable.append(t);
}

// Records every call an editor makes. setCursor also updates x and y, so a later cursorX or
// cursorY read sees the moved cursor.
class FakeView : public TestPointEditView
{
public:
    double x = 0, y = 0;
    LayerCode layer = 1;
    // Left default unless a test sets it for the window editors.
    SelectionBand band;
    std::vector<std::pair<double, double>> cursorMoves;
    // One entry per setWaitPointer call, in call order.
    std::vector<bool> waitPointer;
    int windowRemovals = 0;

    FakeView(double cx, double cy, LayerCode l = 1)
        : x(cx)
        , y(cy)
        , layer(l)
    {
    }

    double cursorX() const override { return x; }
    double cursorY() const override { return y; }
    LayerCode displayLayer() const override { return layer; }
    SelectionBand selectionBand() const override { return band; }
    void setCursor(double cx, double cy) override
    {
        x = cx;
        y = cy;
        cursorMoves.emplace_back(cx, cy);
    }
    void setWaitPointer(bool wait) override { waitPointer.push_back(wait); }
    void removeTestPointsInWindow() override { ++windowRemovals; }
};

// Keeps every text shown, so tests can check the last one or the whole sequence.
class FakeStatus : public StatusPanel
{
public:
    std::vector<std::string> texts;
    void showText(const std::string& text) override { texts.push_back(text); }
};

} // namespace ktv::test
