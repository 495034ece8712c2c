/*
 * Checks the engine's board pictures of the fixture board by reading single pixels at board
 * positions, each converted with px and read with at. The Drawing fixture builds the board and
 * view and sets the table area before each test. Tests then change the view or the global tables,
 * redraw, and probe. They cover layers, highlight modes, overlays drawn by exclusive-or, error
 * messages, figures far outside the window, rendering into another painter target, a model and
 * settings named by the view, and filling the display state from a board.
 */
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

#include "boardview/fixture_board.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "viewcore/drawing_engine.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Black, the colour probes expect where nothing is drawn.
const QColor kBackground(0, 0, 0);

class Drawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildFixtureBoard(view, picture);
        // The table area spans 20 to 980 on both axes, so its edge at y = 20 shows inside the
        // fixture's view.
        gCfgTableMinX = 20;
        gCfgTableMinY = 20;
        gCfgTableMaxX = 980;
        gCfgTableMaxY = 980;
    }
    ViewContext view;
    BoardPicture picture;
    ScopedRecordingMessages messages;
};

TEST_F(Drawing, PadsTracksAndTestPointsOfTheDisplayLayer)
{
    GE_Redraw(view);
    // The fixture's window and picture give 5 thou a pixel, so an offset of 8 pixels below is 40
    // thou.
    EXPECT_DOUBLE_EQ(view.UnitsPerPixel, 5.0);
    EXPECT_TRUE(messages.shown().empty());
    struct Probe {
        const char* what;
        QPoint at;
        QColor colour;
    };
    const Probe probes[] = {
        { "round top pad", px(500, 500), QColor(0, 255, 0) },
        { "keep-out pad fill", px(200, 800), QColor(0, 64, 0) },
        { "keep-out pad outline", px(200, 800) - QPoint(8, 0), QColor(0, 255, 0) },
        { "all-layers pad", px(800, 800), QColor(192, 192, 192) },
        { "bottom pad on top view", px(800, 200), kBackground },
        { "pad on the window bound, its inner half", px(1000, 300) - QPoint(2, 0),
            QColor(0, 255, 0) },
        { "pad inside the bound", px(960, 600) + QPoint(5, 0), QColor(0, 255, 0) },
        { "track leaving the window", px(950, 100), QColor(190, 150, 0) },
        { "track of another layer", px(250, 900), kBackground },
        { "test point with a failed set-up", px(300, 300), QColor(128, 64, 0) },
        { "test point passed", px(700, 300), QColor(255, 128, 0) },
        { "test point of another layer", px(500, 150), kBackground },
        { "table area", px(500, 20), QColor(0, 192, 0) },
        { "cross-hair", px(500, 950), QColor(255, 255, 255) },
    };
    // Each probe names its case, so a failure shows which item was drawn wrongly.
    for (const Probe& p : probes)
        EXPECT_EQ(at(picture, p.at), p.colour) << p.what;
}

TEST_F(Drawing, AllLayersPadsShowOnEveryLayer)
{
    // On display layer 2, the bottom pad at (800, 200) is drawn in its own colour, while the top
    // pad at (500, 500) and the test point at (300, 300) are hidden.
    view.DisplayLayer = 2;
    GE_Redraw(view);
    EXPECT_EQ(at(picture, px(800, 800)), QColor(192, 192, 192));
    EXPECT_EQ(at(picture, px(800, 200)), QColor(200, 0, 180));
    EXPECT_EQ(at(picture, px(500, 500)), kBackground);
    EXPECT_EQ(at(picture, px(250, 900)), QColor(190, 150, 0));
    EXPECT_EQ(at(picture, px(500, 150)), QColor(128, 64, 0));
}

TEST_F(Drawing, HighlightModeFillsOnlyTheComponentAndVias)
{
    view.HighlightComponent = "J1";
    GE_Redraw(view);
    // The redraw pads the name it was given with spaces.
    EXPECT_EQ(view.HighlightComponent, "J1                  ");
    EXPECT_EQ(at(picture, px(800, 800)), QColor(192, 192, 192)); // J1 filled
    EXPECT_EQ(at(picture, px(200, 800)), kBackground); // U1 as an outline
    EXPECT_EQ(at(picture, px(200, 800) - QPoint(8, 0)), QColor(0, 255, 0));
    EXPECT_EQ(at(picture, px(300, 300)), kBackground); // test points of U1 hidden
}

TEST_F(Drawing, HighlightedNetsAndMarkers)
{
    view.Highlight1 = { 7, "NET", 500, 500 };
    view.Highlight2 = { 9, "NET", 0, 0 };
    GE_Redraw(view);
    EXPECT_EQ(at(picture, px(500, 500) + QPoint(3, 0)), QColor(255, 0, 0));
    EXPECT_EQ(at(picture, px(950, 100)), QColor(255, 0, 0));
    EXPECT_EQ(at(picture, px(800, 800)), QColor(0, 0, 255));
    // 75 thou out is 15 pixels at 5 thou a pixel.
    EXPECT_EQ(at(picture, px(575, 500)), QColor(255, 0, 0)); // marker frame, 75 thou out
}

// A change of the highlighted nets repaints only its tiles, and the picture is the full redraw's.
TEST_F(Drawing, HighlightChangeRepaintsToTheFullRedrawsPicture)
{
    GE_Redraw(view);
    const QColor before = at(picture, px(200, 800));
    NetHighlight net7;
    net7.NetNumber = 7;
    net7.X = 500;
    net7.Y = 500;
    NetHighlight net8 = net7;
    net8.NetNumber = 8;
    net8.X = 200;
    net8.Y = 800;
    // Three rounds: net 7 alone, nets 8 and 7, then no nets, which brings the picture back to the
    // start.
    for (const auto& [first, second] : { std::pair { net7, NetHighlight {} }, { net8, net7 },
             { NetHighlight {}, NetHighlight {} } }) {
        const NetHighlight drawn1 = view.Highlight1, drawn2 = view.Highlight2;
        view.Highlight1 = first;
        view.Highlight2 = second;
        GE_RedrawHighlightChange(view, drawn1, drawn2);
        // Copied, so the kept image no longer shares its pixels with the picture that the next
        // redraw writes.
        const QImage partial = picture.board().copy();
        GE_Redraw(view);
        EXPECT_EQ(partial, picture.board()) << first.NetNumber << " " << second.NetNumber;
    }
    EXPECT_EQ(at(picture, px(200, 800)), before);
}

TEST_F(Drawing, OverlaysDrawnTwiceLeaveThePictureUnchanged)
{
    GE_Redraw(view);
    const QImage before = picture.composed();
    const QImage board = picture.board();
    view.BandX1 = 150;
    view.BandY1 = 850;
    view.BandX2 = 650;
    view.BandY2 = 350;
    // Each overlay is drawn by exclusive-or, so a second drawing undoes the first.
    for (auto draw : { GE_DrawZoomBox, GE_DrawZoomBoxFilled, GE_DrawCrossHair }) {
        draw(view);
        EXPECT_NE(picture.composed(), before);
        draw(view);
        EXPECT_EQ(picture.composed(), before);
    }
    // Exclusive-or: the filled window changes the colours below it and gives them back.
    GE_DrawZoomBoxFilled(view);
    // The pad's (0, 255, 0) exclusive-or (80, 80, 105) gives (80, 175, 105).
    EXPECT_EQ(at(picture, px(500, 500)), QColor(0 ^ 80, 255 ^ 80, 0 ^ 105));
    EXPECT_EQ(picture.board(), board) << "overlays never touch the cached board";
}

TEST_F(Drawing, RedrawRestoresAnActiveSelectionWindow)
{
    view.BandX1 = 150;
    view.BandY1 = 350;
    view.BandX2 = 650;
    view.BandY2 = 850;
    // With SelectionActive set to -1, the redraw draws the filled window itself, so one more
    // GE_DrawZoomBoxFilled takes it away.
    view.SelectionActive = -1;
    GE_Redraw(view);
    EXPECT_EQ(at(picture, px(500, 500)), QColor(80, 255 ^ 80, 105));
    GE_DrawZoomBoxFilled(view);
    EXPECT_EQ(at(picture, px(500, 500)), QColor(0, 255, 0));
}

TEST_F(Drawing, ZeroWidthZoomWindowShowsTheError)
{
    view.ZoomXMax = view.ZoomXMin;
    GE_Redraw(view);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
        "Graphic Engine Error.  This may be caused if the Zoom Window is out of range.\r"
        "Try selecting Display Extents from the Display / Info menu.");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    // The error comes before the busy pointer is set, so the pointer stays at its default.
    EXPECT_EQ(picture.pointer(), PointerShape::Default) << "failed before the busy pointer";

    // A window so small that a pen width leaves the 16-bit range fails later, busy pointer kept.
    messages.clear();
    view.ZoomXMin = 500;
    // A window a millionth of a thou wide lets the first checks pass but fails later, with the
    // busy pointer already set.
    view.ZoomXMax = 500 + 1e-6;
    view.ZoomYMin = 500;
    view.ZoomYMax = 500 + 1e-6;
    view.Highlight1 = { 7, "NET", 500, 500 };
    GE_Redraw(view);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(picture.pointer(), PointerShape::ArrowHourglass);
}

TEST_F(Drawing, FiguresFarOutsideTheWindowAreCut)
{
    view.ZoomXMin = 499;
    view.ZoomXMax = 501;
    view.ZoomYMin = 499;
    view.ZoomYMax = 501;
    gProberAlignment1X = 30000;
    gProberAlignment1Y = 500;
    // A track four billion thou long, a prober alignment, a cursor and a selection window reaching
    // to 1e15, all far outside a 2-thou window.
    gTracks.append(7, -2000000000, 500, 2000000000, 500, 1, 10, 0);
    view.CursorX = 1e12;
    view.CursorY = 500;
    view.BandX1 = -1e15;
    view.BandX2 = 500;
    view.BandY1 = 0;
    view.BandY2 = 1e15;
    view.SelectionActive = -1;
    GE_Redraw(view);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(QColor(picture.board().pixel(150, 150)), QColor(190, 150, 0)) << "1000-pixel track";
    const QImage shown = picture.composed();
    GE_DrawCrossHair(view);
    // The cross-hair is drawn twice, so its exclusive-or leaves the picture as shown.
    GE_DrawCrossHair(view);
    EXPECT_EQ(picture.composed(), shown);
}

TEST_F(Drawing, ALargePadWhoseCentreIsOutsideTheWindowShowsItsPartInside)
{
    // 1200 x 10 thou, centred 500 thou right of a window of 2 thou; a wide track likewise.
    gPadTable.append(pad("P1", 1000, 500, 6, 1200, 10, 1, 12));
    gTracks.append(13, 480, 330, 900, 330, 1, 40, 0); // 40 thou wide, 10 thou above the window
    view.ZoomXMin = 499;
    view.ZoomXMax = 501;
    view.ZoomYMin = 499;
    view.ZoomYMax = 501;
    GE_Redraw(view);
    EXPECT_EQ(QColor(picture.board().pixel(100, 100)), QColor(0, 255, 0));

    view.ZoomXMin = 490;
    view.ZoomXMax = 520;
    view.ZoomYMin = 290;
    view.ZoomYMax = 320;
    GE_Redraw(view);
    // At y = 330 and 40 thou wide, the track spans 310 to 350. It reaches 10 thou into the window
    // from 290 to 320.
    EXPECT_EQ(QColor(picture.board().pixel(100, 20)), QColor(190, 150, 0)) << "wide track";
}

TEST_F(Drawing, RecordWithoutPictureRedrawsSilently)
{
    // Without a picture, the redraw shows no message, but an overlay throws MissingPictureError.
    view.Picture = nullptr;
    GE_Redraw(view);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_THROW(GE_DrawCrossHair(view), MissingPictureError);
}

TEST_F(Drawing, ComponentBoxMarksAndOpenTestPoints)
{
    GE_Redraw(view);
    double x1 = 100, x2 = 300, y1 = 100, y2 = 300;
    GE_DrawComponentBox(view, x1, x2, y1, y2);
    EXPECT_EQ(at(picture, px(100, 200)), QColor(255, 0, 0));
    // With x2 set far past the board, the probe at the box's left edge finds the background.
    double wide = 12100;
    GE_Redraw(view);
    GE_DrawComponentBox(view, x1, wide, y1, y2);
    EXPECT_EQ(at(picture, px(100, 200)), kBackground);

    // The mark shows 10 pixels, which is 50 thou, left of the pad's centre.
    GE_MarkPad(view, 3); // bottom pad, drawn whatever the layer
    EXPECT_EQ(at(picture, px(800, 200) - QPoint(10, 0)), QColor(255, 0, 0));

    // The open test point of U1 turns blue, while the passed one keeps its colour.
    gTestPointTable[0].OpenOnAllSlots = 1;
    view.HighlightComponent = "U1";
    GE_DrawComponentTestPoints(view);
    EXPECT_EQ(at(picture, px(300, 300)), QColor(0, 0, 255));
    EXPECT_EQ(at(picture, px(700, 300)), QColor(255, 128, 0));
}

TEST_F(Drawing, RendersIntoAnyPainterTarget)
{
    QImage page(400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The board goes into the 200 by 200 square at (100, 100), so every probe is moved by that
    // corner.
    renderBoard(view, painter, QRect(100, 100, 200, 200));
    painter.end();
    EXPECT_EQ(QColor(page.pixel(QPoint(100, 100) + px(500, 500))), QColor(0, 255, 0));
    EXPECT_EQ(QColor(page.pixel(QPoint(100, 100) + px(500, 20))), QColor(0, 192, 0));
    EXPECT_EQ(QColor(page.pixel(50, 50)), QColor(Qt::white)) << "nothing outside the target";
    // Rendering into another target leaves the picture's overlays empty.
    EXPECT_TRUE(picture.overlays().empty());
}

TEST_F(Drawing, DrawsTheModelAndTableAreaItsViewNames)
{
    // The fixture board moves into a model of its own; the program's model is left empty.
    const BoardModel own = gBoardModel;
    gBoardModel.reset();
    GlobalSettings table = gGlobalSettings;
    // Table settings of the view's own, with the area starting at y = 100 instead of 20.
    table.TableMinY = 100;
    view.Model = &own;
    view.Settings = &table;
    GE_Redraw(view);
    EXPECT_EQ(at(picture, px(500, 500)), QColor(0, 255, 0)) << "pad of the view's model";
    EXPECT_EQ(at(picture, px(500, 100)), QColor(0, 192, 0)) << "table area of the view's settings";
    EXPECT_EQ(at(picture, px(500, 20)), kBackground);
}

TEST(ViewContextDisplay, FilledFromTheBoard)
{
    BoardModel board;
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "04";
    board.DisplayPads = 1;
    board.DisplayTracks = 0;
    board.DisplayTestPoints = 1;
    board.DisplayLayer = 4;
    board.DisplaySolidPads = 1;
    ViewContext view;
    // Set before filling, so the test can show that fillDisplayState leaves it alone.
    view.HighlightAllLayers = -1;
    fillDisplayState(view, board);
    EXPECT_EQ(view.Model, &board);
    EXPECT_EQ(view.LayerCodeThrough, "00");
    EXPECT_EQ(view.LayerCodeTop, "01");
    EXPECT_EQ(view.LayerCodeBottom, "04");
    EXPECT_EQ(view.ShowPads, 1);
    EXPECT_EQ(view.ShowTracks, 0);
    EXPECT_EQ(view.ShowTestPoints, 1);
    EXPECT_EQ(view.DisplayLayer, 4);
    EXPECT_EQ(view.SolidPads, 1);
    EXPECT_EQ(view.HighlightAllLayers, -1) << "highlights are not part of the display state";
}

// Writes the fixture board as the engine draws it, for a look by eye.
TEST_F(Drawing, FixturePictureCanBeSaved)
{
    const char* path = std::getenv("KTV_DRAWING_PNG");
    // Skipped unless the variable names a file to write.
    if (!path)
        GTEST_SKIP() << "set KTV_DRAWING_PNG to save the picture";
    gProberAlignment1X = 150;
    gProberAlignment1Y = 150;
    view.Highlight1 = { 8, "NET", 200, 800 };
    view.BandX1 = 550;
    view.BandY1 = 550;
    view.BandX2 = 900;
    view.BandY2 = 900;
    view.SelectionActive = -1;
    picture.resize({ 600, 600 });
    GE_Redraw(view);
    EXPECT_TRUE(picture.composed().save(path));
}

} // namespace
