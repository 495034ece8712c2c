/*
 * Checks the view-navigation functions on a ViewContext drawn into a 200 x 100 picture: the
 * extents of the board and of one component, aspect fitting, zoom and pan, band ordering, the
 * cursor readout, following the cursor, highlighting from the cursor and the toggle. Each test
 * fills the global tables it needs, calls the GE_ functions and compares the view's fields or the
 * texts sent to RecordingPanels. SetUp resets the board model, the relative origin and the default
 * locale. TearDown clears the tracking flag and the follow hook, so a test that sets them leaves
 * no trace.
 */
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include "boardview/fixture_board.h"
#include "database/process_state.h"
#include "viewcore/view_navigation.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Keeps the last text sent to each panel; the tests read panel 2 for the absolute readout and
// panel 3 for the relative one.
struct RecordingPanels : StatusPanels {
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    std::map<int, QString> texts;
};

class Navigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CursorReadout switches the default locale to German, so each test starts again from the
        // C locale, whose decimal point the expected texts use.
        QLocale::setDefault(QLocale::c());
        gBoardModel.reset();
        gRelativeOriginX = 0;
        gRelativeOriginY = 0;
        // Twice as wide as high: on a 2000 x 1000 thou window one pixel is 10 thou on both axes,
        // which the zoom, readout and cross-hair expectations use.
        picture.resize({ 200, 100 });
        view.Picture = &picture;
        view.DisplayLayer = 1;
    }
    void TearDown() override
    {
        gProberTrackCursor = 0;
        setFollowCursorHook({});
    }
    void setWindow(double x1, double y1, double x2, double y2)
    {
        view.ZoomXMin = x1;
        view.ZoomYMin = y1;
        view.ZoomXMax = x2;
        view.ZoomYMax = y2;
    }
    ViewContext view;
    BoardPicture picture;
    RecordingPanels panels;
};

TEST_F(Navigation, DataExtents)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        double xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {
        { "empty board", [] {}, -32250, 32250, -32250, 32250 },
        { "one pad", [] { gPadTable.append(pad("U1", 1000, 2000, 1, 10, 10, 1)); }, 750, 1250, 1750,
            2250 },
        { "one track", [] { gTracks.append(1, 0, 0, 5000, 0, 1, 10, 0); }, -250, 5250, -250, 250 },
        // Minima and maxima start at +-32000, so a lone point beyond keeps the start as a bound.
        { "one test point", [] { gTestPointTable.append(testPoint("U1", -100, 40000, 2, {})); },
            -350, 150, 31750, 40250 },
    };
    for (const Case& c : cases) {
        gBoardModel.reset();
        c.fill();
        // Points get 250 thou on each side: the track from x 0 to 5000 at y 0 gives -250..5250 and
        // -250..250, and an empty board gives the full 32000 each way plus that margin.
        GE_ComputeExtents(view);
        EXPECT_EQ(view.DataXMin, c.xMin) << c.what;
        EXPECT_EQ(view.DataXMax, c.xMax) << c.what;
        EXPECT_EQ(view.DataYMin, c.yMin) << c.what;
        EXPECT_EQ(view.DataYMax, c.yMax) << c.what;
    }
}

TEST_F(Navigation, ComponentExtents)
{
    gPadTable.append(pad("U1", 1000, 2000, 1, 10, 10, 1));
    gPadTable.append(pad("U1", 1500, 1800, 1, 10, 10, 2));
    gPadTable.append(pad("U10", 9000, 9000, 1, 10, 10, 1));
    view.HighlightComponent = "U1";
    GE_ComputeComponentExtents(view);
    // The name comes back padded to the 20 characters of the component field, and the U10 pad at
    // 9000 is left out of the bounds.
    EXPECT_EQ(view.HighlightComponent.size(), 20u);
    // Here the margin is 50 thou: X from 1000 and 1500 gives 950 and 1550, and Y from 1800 and
    // 2000 gives 1750 and 2050.
    EXPECT_EQ(view.DataXMin, 950);
    EXPECT_EQ(view.DataXMax, 1550);
    EXPECT_EQ(view.DataYMin, 1750);
    EXPECT_EQ(view.DataYMax, 2050);

    view.HighlightComponent = "NONE";
    GE_ComputeComponentExtents(view);
    // No pad matches, so the bounds keep their starts of +32000 and -32000, each moved by the 50
    // thou margin, which leaves the minimum above the maximum.
    EXPECT_EQ(view.DataXMin, 31950);
    EXPECT_EQ(view.DataXMax, -31950);
}

TEST_F(Navigation, ComponentExtentsHoldTheWholeOfLargePads)
{
    // A 200 x 80 thou pad reaches 141 thou from its centre at any rotation: with the centre and
    // the 50 thou margin alone its lower part was cut at the picture's bottom edge.
    gPadTable.append(pad("U1", 1000, 2000, 6, 200, 80, 1));
    gPadTable.append(pad("U1", 1500, 2000, 6, 200, 80, 1));
    view.HighlightComponent = "U1";
    GE_ComputeComponentExtents(view);
    // With 10 thou more on each side, Y runs from about 1848.6 to 2151.4 and X from about 848.6 to
    // 1651.4.
    const double reach = 200 * std::sqrt(0.5);
    EXPECT_NEAR(view.DataYMin, 2000 - reach - 10, 1e-9);
    EXPECT_NEAR(view.DataYMax, 2000 + reach + 10, 1e-9);
    EXPECT_NEAR(view.DataXMin, 1000 - reach - 10, 1e-9);
    EXPECT_NEAR(view.DataXMax, 1500 + reach + 10, 1e-9);
    // The zoom window fitted to these extents must reach at least 100 thou below and to the left
    // of the centres, so the pads' lower and left parts stay in the picture.
    zoomToDataExtents(view);
    EXPECT_LE(view.ZoomYMin, 2000 - 100);
    EXPECT_LE(view.ZoomXMin, 1000 - 100);
}

TEST_F(Navigation, FitAspectGrowsFromTheMinimumCorner)
{
    setWindow(0, 0, 1000, 1000);
    GE_FitAspect(view); // picture twice as wide as high
    // Only the maximum corner moves, along the axis that is short for the picture's shape: a 1000
    // square becomes 2000 wide on a 2:1 picture and 2000 high on a 1:2 one.
    EXPECT_EQ(view.ZoomXMax, 2000);
    EXPECT_EQ(view.ZoomYMax, 1000);

    picture.resize({ 100, 200 });
    setWindow(0, 0, 1000, 1000);
    GE_FitAspect(view);
    EXPECT_EQ(view.ZoomXMax, 1000);
    EXPECT_EQ(view.ZoomYMax, 2000);

    picture.resize({ 100, 0 });
    // A picture with no height gives no aspect to fit, and the call throws GraphicsError.
    EXPECT_THROW(GE_FitAspect(view), GraphicsError);
}

TEST_F(Navigation, ZoomAndPanAreReversible)
{
    setWindow(0, 0, 2000, 1000);
    view.CursorX = 500;
    view.CursorY = 300;
    // Zooming in halves the window around the cursor: 1000 x 500 centred on 500,300 gives X
    // 0..1000 and Y 50..550. Zooming out doubles it around the same point, to 2000 x 1000.
    GE_ZoomIn(view);
    EXPECT_EQ(view.ZoomXMin, 0);
    EXPECT_EQ(view.ZoomXMax, 1000);
    EXPECT_EQ(view.ZoomYMin, 50);
    EXPECT_EQ(view.ZoomYMax, 550);
    GE_ZoomOut(view);
    EXPECT_EQ(view.ZoomXMin, -500);
    EXPECT_EQ(view.ZoomXMax, 1500);
    EXPECT_EQ(view.ZoomYMin, -200);
    EXPECT_EQ(view.ZoomYMax, 800);

    setWindow(0, 0, 2000, 1000);
    // Each pan moves the window by three quarters of its size: a width of 2000 gives XMin 1500 and
    // a height of 1000 gives YMax 1750. The opposite pans bring it back.
    GE_PanRight(view);
    EXPECT_EQ(view.ZoomXMin, 1500);
    GE_PanLeft(view);
    GE_PanUp(view);
    EXPECT_EQ(view.ZoomYMax, 1750);
    GE_PanDown(view);
    EXPECT_EQ(view.ZoomXMin, 0);
    EXPECT_EQ(view.ZoomXMax, 2000);
    EXPECT_EQ(view.ZoomYMin, 0);
    EXPECT_EQ(view.ZoomYMax, 1000);

    // Centring keeps the 2000 x 1000 size and puts the cursor at 500,300 in the middle: X
    // -500..1500, Y -200..800.
    GE_CentreOnCursor(view);
    EXPECT_EQ(view.ZoomXMin, -500);
    EXPECT_EQ(view.ZoomYMax, 800);
}

TEST_F(Navigation, BandCornersAreOrdered)
{
    view.BandX1 = 700;
    view.BandY1 = 100;
    view.BandX2 = 200;
    view.BandY2 = 900;
    // Only X is out of order, so only X1 and X2 are swapped and Y keeps its order.
    GE_NormaliseZoomBox(view);
    EXPECT_EQ(view.BandX1, 200);
    EXPECT_EQ(view.BandX2, 700);
    EXPECT_EQ(view.BandY1, 100);
    EXPECT_EQ(view.BandY2, 900);
}

TEST_F(Navigation, CursorReadout)
{
    setWindow(0, 0, 2000, 1000);
    GE_Redraw(view);
    GE_SetCursor(view, 500, 1000, panels);
    // 500 and 1000 thou are 12.7 and 25.4 mm. d is the distance from the relative origin: the
    // square root of 12.7 squared plus 25.4 squared, about 28.398.
    EXPECT_EQ(panels.texts[2], "Abs mm  X 12.7 Y 25.4");
    EXPECT_EQ(panels.texts[3], "Rel mm  X 12.7 Y 25.4 d 28.398");

    gRelativeOriginX = 1000;
    gRelativeOriginY = 1000;
    GE_SetCursor(view, 0, 1000, panels);
    EXPECT_EQ(panels.texts[2], "Abs mm  X 0 Y 25.4");
    // Relative to the origin at 1000,1000, the cursor at 0,1000 lies 25.4 mm to the left on the
    // same row.
    EXPECT_EQ(panels.texts[3], "Rel mm  X -25.4 Y 0 d 25.4");

    gRelativeOriginX = 0;
    gRelativeOriginY = 0;
    setWindow(0, 500, 1000, 1500);
    GE_CursorToWindowCentre(view, panels);
    EXPECT_EQ(view.CursorX, 500);
    EXPECT_EQ(view.CursorY, 1000);
    // Centring on the window 0..1000 by 500..1500 puts the cursor at 500,1000. This path writes
    // three decimals, where GE_SetCursor drops trailing zeros.
    EXPECT_EQ(panels.texts[2], "Abs mm  X 12.700 Y 25.400");
    EXPECT_EQ(panels.texts[3], "Rel mm  X 12.700 Y 25.400 d 28.398");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    GE_SetCursor(view, 500, 1000, panels);
    // The German locale writes a comma as the decimal separator.
    EXPECT_EQ(panels.texts[2], "Abs mm  X 12,7 Y 25,4");
}

TEST_F(Navigation, CursorMovesOneCrossHairAndLeavesTheBoardAlone)
{
    setWindow(0, 0, 2000, 1000);
    GE_Redraw(view);
    const QImage board = picture.board();
    GE_SetCursor(view, 500, 500, panels);
    GE_SetCursor(view, 500, 500, panels);
    // Setting the cursor twice leaves one overlay: the cross-hair is replaced rather than added,
    // and the board image under it is unchanged.
    ASSERT_EQ(picture.overlays().size(), 1u);
    EXPECT_EQ(picture.mapping().boardX(50), 500); // mouse positions map back to thou
    EXPECT_EQ(picture.mapping().boardY(50), 500);
    EXPECT_EQ(picture.board(), board);
    // The cursor at 500,500 is pixel 50,50, and pixel 60,50 on the same row is white in the
    // composed image.
    EXPECT_EQ(QColor(picture.composed().pixel(60, 50)), QColor(255, 255, 255));
}

TEST_F(Navigation, ProberFollowsOnlyWhileTracking)
{
    setWindow(0, 0, 2000, 1000);
    GE_Redraw(view);
    int moves = 0;
    setFollowCursorHook([&](ViewContext& v) {
        ++moves;
        EXPECT_EQ(v.CursorX, 700);
    });
    gProberTrackCursor = 0;
    GE_SetCursor(view, 700, 100, panels);
    GE_CursorToWindowCentre(view, panels);
    EXPECT_EQ(moves, 0);
    // A tracking flag of -1 turns following on and 0 turns it off.
    gProberTrackCursor = -1;
    GE_SetCursor(view, 700, 100, panels);
    // Only GE_SetCursor calls the hook: centring would put CursorX at 1000, which the hook's check
    // rejects, and the count stays 1.
    GE_CursorToWindowCentre(view, panels);
    EXPECT_EQ(moves, 1);
}

TEST_F(Navigation, HighlightFromCursor)
{
    gPadTable.append(pad("U1", 100, 0, 1, 10, 10, 1, 11));
    gPadTable.append(pad("U2", -100, 0, 1, 10, 10, 0, 12)); // same distance, later: wins
    gPadTable.append(pad("U3", 0, 1, 1, 10, 10, 2, 13)); // nearest, other layer
    gPadTable[1].NetName = "GND";
    gPadTable[0].X = 100.5;
    gPadTable[1].X = -100.5;
    NetHighlight h;
    // U3 is nearest but has access 2 and is skipped on layer 1. U1 and U2 are equally far, and the
    // later one, U2 with access 0, wins.
    EXPECT_TRUE(GE_SetHighlightNetFromCursor(view, h));
    EXPECT_EQ(h.NetNumber, 12);
    // The net name is padded with spaces to 50 characters.
    EXPECT_EQ(h.NetName, std::string("GND") + std::string(47, ' '));
    EXPECT_EQ(h.X, -100); // half to even
    EXPECT_EQ(h.Y, 0);

    view.DisplayLayer = 3;
    gPadTable[1].Access = 1;
    const NetHighlight before = h;
    // On layer 3 no pad qualifies once U2 has access 1, so the call returns false and leaves h as
    // it was.
    EXPECT_FALSE(GE_SetHighlightNetFromCursor(view, h));
    EXPECT_EQ(h, before) << "no pad on the layer: nothing highlighted";

    NetHighlight other { 5, "X", 1, 2 };
    // Clearing resets both highlights to their default values.
    GE_ClearHighlightNets(h, other);
    EXPECT_EQ(h, NetHighlight {});
    EXPECT_EQ(other, NetHighlight {});
}

TEST_F(Navigation, Toggle)
{
    for (auto [in, out] :
        { std::pair<std::int16_t, std::int16_t> { 0, -1 }, { -1, 0 }, { 1, -1 } }) {
        std::int16_t flag = in;
        // -1 turns to 0, while 0 and 1 both become -1.
        GE_Toggle(flag);
        EXPECT_EQ(flag, out) << in;
    }
}

} // namespace
