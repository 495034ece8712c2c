// A small board for the drawing tests: a 1000 x 1000 thou window drawn into 200 x 200 pixels,
// so one pixel is 5 thou and board (X, Y) lands on pixel (X / 5, (1000 - Y) / 5).
#pragma once

#include <QColor>
#include <QImage>
#include <ostream>

#include "database/board_model.h"
#include "viewcore/drawing_engine.h"

inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

namespace ktv::test
{

inline PadRecord pad(const char* component, double x, double y, std::int16_t shape, double sizeX,
    double sizeY, LayerCode access, std::int32_t net = 1)
{
    PadRecord p;
    p.Component = component;
    p.Pin = "1";
    p.PackageDescription = "PKG";
    p.MidnetPoint = " ";
    p.NetNumber = net;
    p.NetName = "NET";
    p.X = x;
    p.Y = y;
    p.FeatureShape = shape;
    p.FeatureSizeX = sizeX;
    p.FeatureSizeY = sizeY;
    p.Access = access;
    return p;
}

inline TestPointRecord testPoint(
    const char* component, double x, double y, LayerCode access, std::array<std::int16_t, 5> states)
{
    TestPointRecord t;
    t.Component = component;
    t.Pin = "1";
    t.X = x;
    t.Y = y;
    t.Access = access;
    for (std::size_t i = 0; i < states.size(); ++i)
        t.Slot[i].Reference.SetupState = states[i];
    return t;
}

// Pixel centres of the fixture's items.
inline QPoint px(double x, double y)
{
    return { int(x / 5), int((1000 - y) / 5) };
}

// Display settings of a fresh board: top layer shown, every kind of data, solid pads.
inline void showEverything(ViewContext& view)
{
    view.LayerCodeThrough = "00";
    view.LayerCodeTop = "01";
    view.LayerCodeBottom = "02";
    view.ShowPads = view.ShowTracks = view.ShowTestPoints = 1;
    view.SolidPads = 1;
    view.DisplayLayer = 1;
}

// The fixture board in the process-wide model and a view record on a 200 x 200 picture.
inline void buildFixtureBoard(ViewContext& view, BoardPicture& picture)
{
    gBoardModel.reset();
    gPadTable.append(pad("U1", 500, 500, 1, 100, 100, 1, 7)); // round, top
    PadRecord keepOut = pad("U1", 200, 800, 2, 80, 40, 1, 8); // square, keep-out
    keepOut.Status = kKeepOutStatus;
    gPadTable.append(keepOut);
    gPadTable.append(pad("J1", 800, 800, 1, 60, 60, 0, 9)); // all layers
    gPadTable.append(pad("U2", 800, 200, 6, 100, 40, 2, 10)); // rectangle, bottom
    gPadTable.append(pad("U3", 1000, 300, 1, 100, 100, 1, 11)); // on the right bound
    gPadTable.append(pad("U3", 960, 600, 1, 100, 100, 1, 11)); // just inside it
    gTracks.append(7, 900, 100, 1500, 100, 1, 10, 0); // leaves the window
    gTracks.append(7, 100, 900, 400, 900, 2, 10, 0); // bottom layer
    gTestPointTable.append(testPoint("U1", 300, 300, 1, { 2, 3, 4, 0, 0 }));
    gTestPointTable.append(testPoint("U1", 700, 300, 1, { 3, 3, 3, 0, 0 }));
    gTestPointTable.append(testPoint("U2", 500, 150, 2, { 4, 0, 0, 0, 0 }));

    picture.resize({ 200, 200 });
    view = ViewContext {};
    view.Picture = &picture;
    showEverything(view);
    view.ZoomXMin = view.ZoomYMin = 0;
    view.ZoomXMax = view.ZoomYMax = 1000;
    view.CursorX = 50; // cross-hair on pixel column 10 and row 10
    view.CursorY = 950;
}

inline QColor at(const BoardPicture& picture, QPoint p)
{
    return QColor(picture.composed().pixel(p));
}

} // namespace ktv::test
