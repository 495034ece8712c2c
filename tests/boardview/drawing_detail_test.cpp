// The board picture drawn with small figures written straight into its pixels, with buckets and
// with moves that draw only the uncovered strips, against the same board painted figure by
// figure with QPainter (the printing path, which has none of these).
#include <QImage>
#include <QPainter>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <stdexcept>

#include "boardview/fixture_board.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "viewcore/band_workers.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/pixel_canvas.h"
#include "viewcore/primitive_batch.h"
#include "viewcore/view_navigation.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Pixels that differ between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b)
{
    // Walks a's width and height, so b must be at least as large. Each pixel is masked to its red,
    // green and blue bytes, so the unused top byte of an RGB32 pixel never counts as a difference.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

// Pixels coloured in `reference` that `picture` leaves at the background.
int lostPixels(const QImage& reference, const QImage& picture, QRgb background)
{
    // One-sided: a pixel counts only where the reference has any colour but the background and the
    // picture has exactly the background. A pixel the picture colours that the reference leaves at
    // the background does not count, and neither does a pixel coloured differently in the two.
    int n = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            n += (reference.pixel(x, y) & 0xffffff) != (background & 0xffffff)
                && (picture.pixel(x, y) & 0xffffff) == (background & 0xffffff);
    return n;
}

// Black, the background colour that the lostPixels calls in this file also pass.
QImage blank(QSize size = { 160, 120 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Draws the same figures through the batch with and without the pixel canvas. The painter
// draws into a larger picture, cut afterwards: the canvas draws a figure that crosses the
// picture's edge as it is inside, cut at the edge (the painter would cut its outline first).
struct TwoPictures {
    // A figure that reaches no further than this past the written picture's edge is painted whole
    // before the cut.
    static constexpr int kMargin = 40;
    QImage painted;
    QImage written = blank();

    // figure(batch, offset) draws its figures moved by offset.
    template <class Draw> void draw(Draw figure)
    {
        // The default 160 by 120 picture becomes 240 by 200 here.
        QImage large = blank(written.size() + QSize(2 * kMargin, 2 * kMargin));
        {
            // The painter lives in its own block, so it has ended before large is copied.
            QPainter painter(&large);
            PrimitiveBatch batch(painter, large.rect());
            // The offset puts the written picture's origin at (40, 40) of large.
            figure(batch, QPointF(kMargin, kMargin));
        }
        // Cut back to the written picture's place and size, so both pictures compare pixel for
        // pixel.
        painted = large.copy(kMargin, kMargin, written.width(), written.height());
        {
            QPainter painter(&written);
            // The same figures, unmoved, go through a batch with the canvas set, while the painter
            // stays open on the same picture.
            PixelCanvas canvas(written, written.rect());
            PrimitiveBatch batch(painter, written.rect());
            batch.setCanvas(&canvas);
            figure(batch, QPointF());
        }
    }
};

// Gathers pen colour, pen width, whether to fill, and fill colour into one DrawStyle.
DrawStyle style(QRgb pen, int width, bool filled, QRgb fill)
{
    DrawStyle s;
    s.pen = pen;
    s.width = width;
    s.filled = filled;
    s.fill = fill;
    return s;
}

TEST(PixelCanvas, SmallFiguresComeOutAsThePainterDrawsThem)
{
    // Each drawing of a case draws the same figures: the generator starts afresh.
    std::mt19937 rng;
    // The result runs from -10 to range - 11. For example, range 180 gives -10 to 169, so figures
    // start up to ten pixels before the 160-pixel picture's left edge and past its right edge.
    const auto coordinate = [&](int range) { return static_cast<int>(rng() % range) - 10; };
    struct Case {
        const char* what;
        std::function<void(PrimitiveBatch&, QPointF)> draw;
    };
    const Case cases[] = {
        { "rectangles with one-pixel pens, filled and not, empty and flat, across the edges",
            [&](PrimitiveBatch& b, QPointF o) {
                rng.seed(1);
                for (int i = 0; i < 400; ++i) {
                    const int x = coordinate(180), y = coordinate(140);
                    // Sizes from 0 to 8 include empty rectangles (both zero) and flat ones (one
                    // zero).
                    const int w = static_cast<int>(rng() % 9), h = static_cast<int>(rng() % 9);
                    const bool filled = rng() % 2;
                    b.rect(style(qRgb(0, 255, 0), 1, filled, qRgb(0, 64, 0)), o + QPointF(x, y),
                        o + QPointF(x + w, y + h));
                }
            } },
        { "short lines one to eight pixels wide in every direction, across the edges",
            [&](PrimitiveBatch& b, QPointF o) {
                rng.seed(2);
                for (int i = 0; i < 400; ++i) {
                    const int x = coordinate(180), y = coordinate(140);
                    // Each offset runs from -30 to 29, so the lines point every way, including
                    // straight along an axis.
                    const int dx = coordinate(60) - 20, dy = coordinate(60) - 20;
                    const int width = 1 + static_cast<int>(rng() % 8);
                    b.line(style(qRgb(190, 150, 0), width, false, 0), o + QPointF(x, y),
                        o + QPointF(x + dx, y + dy));
                }
            } },
        { "circles on sixteenths of a pixel, filled and not, up to twelve pixels",
            [&](PrimitiveBatch& b, QPointF o) {
                rng.seed(3);
                for (int i = 0; i < 400; ++i) {
                    // fx and fy put the centre on sixteenths of a pixel, from 0 to 15/16.
                    const int x = coordinate(180), fx = static_cast<int>(rng() % 16);
                    const int y = coordinate(140), fy = static_cast<int>(rng() % 16);
                    const bool filled = rng() % 2;
                    // Radii from 0 to 191/16 = 11.9375 pixels in sixteenths, including a radius of
                    // zero.
                    const double r = (rng() % 192) / 16.0;
                    b.circle(style(qRgb(255, 128, 0), 1, filled, qRgb(128, 64, 0)),
                        o + QPointF(x + fx / 16.0, y + fy / 16.0), r);
                }
            } },
        { "points",
            [&](PrimitiveBatch& b, QPointF o) {
                rng.seed(4);
                for (int i = 0; i < 400; ++i) {
                    const int x = coordinate(180), y = coordinate(140);
                    // The offsets 0.3 and -0.2 keep each point off the pixel grid.
                    b.point(style(qRgb(255, 0, 0), 1, false, 0), o + QPointF(x + 0.3, y - 0.2));
                }
            } },
    };
    // The stamps are kept between pictures: a picture of another width writes them anew.
    for (const QSize size : { QSize(160, 120), QSize(173, 97), QSize(160, 120) }) {
        for (const Case& c : cases) {
            // The designated initializer replaces the default 160 by 120 written picture with one
            // of this size. painted stays empty until draw fills it.
            TwoPictures pictures { .written = blank(size) };
            pictures.draw(c.draw);
            EXPECT_EQ(differingPixels(pictures.painted, pictures.written), 0)
                << c.what << ", " << size.width() << " pixels wide";
        }
    }
}

TEST(PixelCanvas, SmallCirclesBetweenTheSixteenthsCoverEveryPixelThePainterColours)
{
    std::mt19937 rng;
    TwoPictures pictures;
    pictures.draw([&](PrimitiveBatch& b, QPointF o) {
        rng.seed(5);
        for (int i = 0; i < 3000; ++i) {
            // Centres in thousandths from -5 to 164.999, so most fall between the sixteenths used
            // in the previous test.
            const double x = (rng() % 170000) / 1000.0 - 5, y = (rng() % 130000) / 1000.0 - 5;
            const bool filled = rng() % 2;
            // Radii from 0.5 to 2.499 pixels.
            const double r = (rng() % 2000) / 1000.0 + 0.5;
            // Pen and fill share one colour, so any pixel the figure covers counts, whether it
            // comes from the outline or the fill.
            b.circle(style(qRgb(0, 255, 0), 1, filled, qRgb(0, 255, 0)), o + QPointF(x, y), r);
        }
    });
    // Pixels the canvas colours beyond the painter's are allowed here. Only painter pixels the
    // canvas leaves black fail.
    EXPECT_EQ(lostPixels(pictures.painted, pictures.written, qRgb(0, 0, 0)), 0);
}

TEST(PixelCanvas, LongAndWideLinesComeOutAsThePainterDrawsThem)
{
    // Along the axes, the diagonals and steps of two pixels by one, each way; lines on other
    // directions are painted.
    const QPoint directions[] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { -1, 1 },
        { 1, -1 }, { -1, -1 }, { 2, 1 }, { -2, 1 }, { 2, -1 }, { -2, -1 }, { 1, 2 }, { -1, 2 },
        { 1, -2 }, { -1, -2 }, { 7, 3 } };
    // Each line alone, lying inside, across an edge and across the whole picture: the painter
    // draws into a picture large enough to hold all of it, cut afterwards. Every length up to
    // forty steps: past the short lines' table and where the middle of the widest stamped line
    // is clear of its caps.
    const QSize size(120, 90);
    // Lengths 1 to 40, then 77 and 150. A 150-step line with a direction of 2 by 1 crosses 300
    // pixels, far past the 120 by 90 picture.
    std::vector<int> lengths(40);
    std::iota(lengths.begin(), lengths.end(), 1);
    lengths.insert(lengths.end(), { 77, 150 });
    // Seeded once for the whole loop, so each line starts somewhere else, yet the run repeats
    // exactly.
    std::mt19937 rng(6);
    int differing = 0, lines = 0;
    for (const QPoint d : directions)
        for (const int width : { 1, 2, 3, 5, 8, 9, 12, 16, 17 })
            for (const int steps : lengths) {
                // Starts from -40 to 159 across and -40 to 129 down, around a 120 by 90 picture.
                const QPoint a(
                    static_cast<int>(rng() % 200) - 40, static_cast<int>(rng() % 170) - 40);
                // For example, d = (2, 1) and steps = 10 put b at a + (20, 10).
                const QPoint b = a + steps * d;
                const DrawStyle s = style(qRgb(190, 150, 0), width, false, 0);
                // The union of the line's box and the picture, grown by width + 8 on every side so
                // caps and wide pens fit. For a = (-40, 0), b = (110, 0) and width 17: the union
                // is x -40 to 119 and y 0 to 89, grown by 25 to a 210 by 140 picture.
                const QRect held = (QRect(a, b).normalized() | QRect({ 0, 0 }, size))
                                       .adjusted(-width - 8, -width - 8, width + 8, width + 8);
                QImage large = blank(held.size());
                {
                    QPainter painter(&large);
                    PrimitiveBatch batch(painter, large.rect());
                    // Moves held's top-left corner to large's origin, so the painter's coordinates
                    // are never negative.
                    const QPointF o = -held.topLeft();
                    batch.line(s, o + a, o + b);
                }
                QImage written = blank(size);
                {
                    QPainter painter(&written);
                    PixelCanvas canvas(written, written.rect());
                    PrimitiveBatch batch(painter, written.rect());
                    batch.setCanvas(&canvas);
                    batch.line(s, a, b);
                }
                ++lines;
                // The rectangle at -held.topLeft() is where the picture's own (0, 0) landed in
                // large.
                if (large.copy(QRect(-held.topLeft(), size)) != written) {
                    ++differing;
                    // Each differing line is reported on its own, with its start, length,
                    // direction and width, before the total at the end.
                    ADD_FAILURE() << "from " << a.x() << ", " << a.y() << " by " << steps
                                  << " times " << d.x() << ", " << d.y() << ", " << width
                                  << " pixels wide";
                }
            }
    EXPECT_EQ(differing, 0) << "of " << lines;
}

TEST(DrawingFixture, PictureIsThePaintersOwnAtEveryScaleOfSeveralPixels)
{
    // Collects the operator messages the engine would show, so the test can require that none was
    // shown.
    ScopedRecordingMessages messages;
    ViewContext view;
    BoardPicture picture;
    buildFixtureBoard(view, picture);
    gCfgTableMinX = gCfgTableMinY = 20;
    gCfgTableMaxX = gCfgTableMaxY = 980;
    // Net 7 highlighted at (900, 100), near a corner of the fixture.
    view.Highlight1 = { 7, "N7", 900, 100 };
    gBoardModel.ProberAlignment[0] = { 600, 700 };
    // 5, 2.5 and 1.25 thou a pixel, the last two about the middle of the fixture.
    for (double width : { 1000.0, 500.0, 250.0 }) {
        // A square window centred on 500 in both axes. For example, a width of 250 spans 375 to
        // 625.
        view.ZoomXMin = view.ZoomYMin = 500 - width / 2;
        view.ZoomXMax = view.ZoomYMax = 500 + width / 2;
        GE_Redraw(view);
        // The painter's reference starts from the picture's own background, as the engine's
        // picture does.
        QImage painted(picture.size(), QImage::Format_RGB32);
        painted.fill(picture.background());
        {
            QPainter painter(&painted);
            renderBoard(view, painter, painted.rect());
        }
        EXPECT_EQ(differingPixels(picture.board(), painted), 0) << width << " thou wide";
    }
    EXPECT_TRUE(messages.shown().empty());
}

// A generated board of every kind of item on whole thou, large enough for the buckets.
class DenseBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the global model before the generated items are appended.
        gBoardModel.reset();
        // A fixed seed, so every test of this fixture sees the same board.
        std::mt19937 rng(730);
        const std::int16_t shapes[] = { 1, 2, 6, 10 };
        for (int i = 0; i < 6000; ++i) {
            // One pad in fifty (120 of 6000) belongs to J7, the rest to U1. Positions run from 100
            // to 8099 and 100 to 6099, sizes are even numbers from 10 to 48 and 10 to 68, layer
            // codes run 0 to 2, and nets run 0 to 299.
            PadRecord p = pad(i % 50 == 0 ? "J7" : "U1", 100 + rng() % 8000, 100 + rng() % 6000,
                shapes[rng() % 4], 10 + 2 * (rng() % 20), 10 + 2 * (rng() % 30),
                static_cast<LayerCode>(rng() % 3), static_cast<std::int32_t>(rng() % 300));
            // Hole sizes are even numbers from 8 to 26.
            p.HoleSize = static_cast<std::int16_t>(8 + 2 * (rng() % 10));
            if (i % 17 == 0)
                p.MidnetPoint = "M";
            if (i % 29 == 0)
                p.PackageDescription = "GER_PACK1";
            gPadTable.append(p);
        }
        for (int i = 0; i < 12000; ++i) {
            const std::int32_t x = 100 + static_cast<std::int32_t>(rng() % 8000);
            const std::int32_t y = 100 + static_cast<std::int32_t>(rng() % 6000);
            const std::int32_t len = 5 + static_cast<std::int32_t>(rng() % 400);
            const int dir = static_cast<int>(rng() % 4);
            // dir 0 runs to the right, 1 down in y, 2 along +x and +y, and 3 along +x and -y, each
            // len thou long. The second-to-last argument, the width, is an even number from 4 to
            // 32.
            gTracks.append(static_cast<std::int32_t>(rng() % 300), x, y, x + (dir == 1 ? 0 : len),
                y + (dir == 0 ? 0 : (dir == 3 ? -len : len)),
                static_cast<std::int16_t>(1 + rng() % 2),
                static_cast<std::int16_t>(4 + 2 * (rng() % 15)), 0);
        }
        gTracks.append(1, 50, 50, 8100, 6100, 1, 30, 0); // a long diagonal over the whole board
        for (int i = 0; i < 500; ++i) {
            std::array<std::int16_t, 5> states { 3, 3, 0, 0, 0 };
            if (i % 7 == 0)
                states[1] = 2;
            // Every tenth test point belongs to J7. Every seventh has its second state set to 2
            // instead of 3.
            gTestPointTable.append(testPoint(i % 10 == 0 ? "J7" : "U1", 100 + rng() % 8000,
                100 + rng() % 6000, static_cast<LayerCode>(1 + rng() % 2), states));
        }
        gBoardModel.ProberAlignment[0] = { 400, 400 };
        gBoardModel.ProberAlignment[1] = { 7000, 5000 };
        // The table area spans 0 to 8200 by 0 to 6200, taking in every generated item, since all
        // lie from 100 to 8099 by 100 to 6099.
        gCfgTableMinX = 0;
        gCfgTableMinY = 0;
        gCfgTableMaxX = 8200;
        gCfgTableMaxY = 6200;
        showEverything(view);
        view.Highlight1 = { 7, "N7", 2000, 2000 };
        view.Highlight2 = { 9, "N9", 5000, 3000 };
        // SetUp runs after the members are built, so the picture member already exists when the
        // view is pointed at it.
        view.Picture = &picture;
    }

    // The window of `width` thou from (x, y), fitted to the picture.
    void window(double x, double y, double width)
    {
        view.ZoomXMin = x;
        view.ZoomXMax = x + width;
        view.ZoomYMin = y;
        // The height follows the picture's shape. On the 400 by 300 picture, a width of 400 thou
        // gives a height of 300 thou.
        view.ZoomYMax = y + width * picture.height() / picture.width();
    }

    // The board of the record painted figure by figure.
    QImage reference()
    {
        // Painted into a new image of the picture's size, filled with the picture's background,
        // with the same view as the record.
        QImage image(picture.size(), QImage::Format_RGB32);
        image.fill(picture.background());
        QPainter painter(&image);
        renderBoard(view, painter, image.rect());
        return image;
    }

    // Declared before view, so it is built first. SetUp links the two.
    BoardPicture picture { QSize(400, 300) };
    ViewContext view;
    ScopedRecordingMessages messages;
};

TEST_F(DenseBoard, WhereEveryFigureCoversSeveralPixelsThePictureIsThePaintersOwn)
{
    struct Scale {
        const char* what;
        double x, y, width;
    };
    // On the 400-pixel picture, widths of 200, 400 and 800 thou give 2, 1 and 0.5 pixels a thou.
    const Scale scales[] = {
        { "two pixels a thou", 3000, 2000, 200 },
        { "a pixel a thou", 1000, 1000, 400 },
        { "half a pixel a thou", 4000, 3000, 800 },
    };
    for (const Scale& s : scales) {
        window(s.x, s.y, s.width);
        GE_Redraw(view);
        EXPECT_EQ(differingPixels(picture.board(), reference()), 0) << s.what;
    }
    // J7 owns one pad in fifty and one test point in ten. The rest are drawn in highlight mode.
    view.HighlightComponent = "J7";
    window(1000, 1000, 400);
    GE_Redraw(view);
    EXPECT_EQ(differingPixels(picture.board(), reference()), 0) << "highlight mode";
    EXPECT_TRUE(messages.shown().empty());
}

// Round pads off the pixels' centres, which the painter draws, and tracks of every direction up
// to a few hundred pixels long and sixteen wide over them: bands of the picture are drawn side
// by side, the pads' on sheets of their own. One track too long for a stamp leaves the tracks to
// one band, in their order with the painter's.
TEST_F(DenseBoard, BandsDrawnSideBySideAreThePaintersOwn)
{
    // Drops every track from SetUp. Its pads stay, beneath the new ones.
    gTracks.resizeUpperBound(0);
    std::mt19937 rng(71);
    // 400 more pads in a 500 by 400 thou patch, with the first size an even number from 8 to 30
    // and the second zero.
    for (int i = 0; i < 400; ++i)
        gPadTable.append(pad("U1", 950 + rng() % 500, 950 + rng() % 400, 1, 8 + 2 * (rng() % 12), 0,
            static_cast<LayerCode>(rng() % 2)));
    const QPoint steps[] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 }, { 2, 1 }, { 1, -2 } };
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t x = 900 + static_cast<std::int32_t>(rng() % 600);
        const std::int32_t y = 900 + static_cast<std::int32_t>(rng() % 500);
        QPoint d;
        // A third of the tracks get an offset in any direction, from -120 to 119 on each axis. The
        // rest run along one of the six steps, up to 90 times, either way.
        if (i % 3 == 0) {
            d = QPoint(static_cast<int>(rng() % 240) - 120, static_cast<int>(rng() % 240) - 120);
        } else {
            const int k = 1 + static_cast<int>(rng() % 90);
            // For example, k = 40, the step (2, 1) and a negative sign give (-80, -40), which
            // becomes (-80, -39) when the extra step is added.
            d = k * steps[rng() % 6] * (rng() % 2 ? 1 : -1);
            if (i % 3 == 1)
                d += QPoint(0, 1); // a step off the direction
        }
        // Widths from 1 to 16 thou, which is 1 to 16 pixels at this scale.
        gTracks.append(static_cast<std::int32_t>(rng() % 300), x, y, x + d.x(), y + d.y(),
            static_cast<std::int16_t>(1 + rng() % 2), static_cast<std::int16_t>(1 + rng() % 16), 0);
    }
    view.Highlight1 = view.Highlight2 = {};
    // The fractional corner puts the pads' centres off the pixels' centres.
    window(1000.37, 1000.21, 400); // a pixel a thou
    // The side-by-side counts are checked only when the workers have more than one thread.
    const bool sideBySide = BandWorkers::instance().threads() > 1;
    const std::uint64_t before = BandWorkers::instance().sideBySideRuns();
    GE_Redraw(view);
    EXPECT_EQ(differingPixels(picture.board(), reference()), 0) << "in bands";
    if (sideBySide) {
        // One side-by-side run for the pads and one for the tracks.
        EXPECT_EQ(BandWorkers::instance().sideBySideRuns(), before + 2) << "pads and tracks";
    }

    // 500 by 300 thou, which is 500 by 300 pixels at this scale.
    gTracks.append(1, 950, 950, 1450, 1250, 1, 3, 0);
    picture.clear();
    const std::uint64_t banded = BandWorkers::instance().sideBySideRuns();
    GE_Redraw(view);
    EXPECT_EQ(differingPixels(picture.board(), reference()), 0) << "tracks in one band";
    if (sideBySide) {
        // Only the pads' run is side by side now.
        EXPECT_EQ(BandWorkers::instance().sideBySideRuns(), banded + 1) << "pads only";
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST(BandWorkers, EveryBandRunsOnceAndAFailureReachesTheCaller)
{
    BandWorkers workers(3);
    ASSERT_EQ(workers.threads(), 4);
    // No bands, one band, fewer than, as many as, and more than the four threads.
    for (const int count : { 0, 1, 3, 4, 9 }) {
        // Atomic counters, since bands may run on several threads at once. Ten slots, so bands at
        // or past count are checked to stay at zero.
        std::vector<std::atomic<int>> runs(10);
        workers.run(count, [&](int band) { ++runs[static_cast<std::size_t>(band)]; });
        for (int band = 0; band < 10; ++band)
            EXPECT_EQ(runs[static_cast<std::size_t>(band)].load(), band < count ? 1 : 0)
                << count << " bands, band " << band;
    }
    // The failing band is the first, a middle one and the last of eight. In each case the
    // exception reaches the caller of run.
    for (const int failing : { 0, 2, 7 })
        EXPECT_THROW(workers.run(8,
                         [&](int band) {
                             if (band == failing)
                                 throw std::runtime_error("band failed");
                         }),
            std::runtime_error);
    // After the failures, the same workers still run all six bands.
    std::atomic<int> after = 0;
    workers.run(6, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 6);
}

TEST_F(DenseBoard, AtFullExtentsNoColouredPixelIsLost)
{
    GE_ComputeExtents(view);
    zoomToDataExtents(view);
    for (double widthPixels : { 400.0, 173.0 }) {
        // 400 by 300, then 173 by 129, since 173 * 0.75 is 129.75, cut to 129.
        picture.resize(QSize(static_cast<int>(widthPixels), static_cast<int>(widthPixels * 0.75)));
        // Zoomed again after the resize, since the window fitted to the old size no longer fits.
        zoomToDataExtents(view);
        GE_Redraw(view);
        const QImage painted = reference();
        // Only lost pixels count here, not differing colours.
        EXPECT_EQ(lostPixels(painted, picture.board(), picture.background().rgb()), 0)
            << widthPixels << " pixels wide";
    }
}

TEST_F(DenseBoard, AMovedPictureEqualsAFreshRedraw)
{
    struct Move {
        const char* what;
        std::function<void(ViewContext&)> move;
    };
    const Move moves[] = {
        { "a tenth of the view to the right",
            [](ViewContext& v) {
                // Forty pixels, a tenth of the 400-pixel-wide picture.
                const double d = 40 * v.UnitsPerPixel;
                v.ZoomXMin += d;
                v.ZoomXMax += d;
            } },
        { "down and to the left",
            [](ViewContext& v) {
                // Whole pixels on both axes, so the kept part of the picture moves by an exact
                // count of pixels.
                v.ZoomXMin -= 13 * v.UnitsPerPixel;
                v.ZoomXMax -= 13 * v.UnitsPerPixel;
                v.ZoomYMin -= 7 * v.UnitsPerPixel;
                v.ZoomYMax -= 7 * v.UnitsPerPixel;
            } },
        { "pan up", GE_PanUp },
        { "pan left", GE_PanLeft },
        { "centred on a cursor between pixels",
            [](ViewContext& v) {
                // The cursor lies 123.4 and 77.7 pixels into the window, so centring on it moves
                // the view by a fraction of a pixel.
                v.CursorX = v.ZoomXMin + 123.4 * v.UnitsPerPixel;
                v.CursorY = v.ZoomYMin + 77.7 * v.UnitsPerPixel;
                GE_CentreOnCursor(v);
            } },
    };
    // The first window holds the whole board: the fresh redraw draws every segment without
    // looking at each, the moved picture draws its strips item by item.
    const double windows[][3] = { { -4000, -4000, 16000 }, { 2500, 1500, 8400 },
        { 2500, 1500, 900 }, { 2500, 1500, 333 } };
    for (const auto& [x, y, width] : windows) {
        window(x, y, width);
        // The moves add up, each starting where the one before left the view. Each window starts
        // them again from a fresh redraw.
        GE_Redraw(view);
        for (const Move& m : moves) {
            m.move(view);
            GE_Redraw(view);
            BoardPicture fresh(picture.size());
            // A copy of the view pointed at a new picture of the same size, so this redraw starts
            // from nothing.
            ViewContext again = view;
            again.Picture = &fresh;
            GE_Redraw(again);
            EXPECT_EQ(differingPixels(picture.board(), fresh.board()), 0)
                << m.what << ", window " << width << " thou";
            // The overlays are compared too, through the composed pictures.
            EXPECT_EQ(picture.composed(), fresh.composed()) << m.what << ": overlays";
        }
    }
}

TEST_F(DenseBoard, HighlightedNetsAreThePaintersOwnAfterEveryChange)
{
    window(1000, 1000, 400);
    GE_Redraw(view);
    const std::pair<std::int32_t, std::int32_t> pairs[]
        = { { 9, 7 }, { 11, 11 }, { 0, 0 }, { 7, 0 }, { 12, 299 } };
    for (const auto& [first, second] : pairs) {
        // The nets drawn so far are kept, so the partial repaint is told what to take back.
        const NetHighlight drawn1 = view.Highlight1, drawn2 = view.Highlight2;
        view.Highlight1.NetNumber = first;
        view.Highlight2.NetNumber = second;
        GE_RedrawHighlightChange(view, drawn1, drawn2);
        EXPECT_EQ(differingPixels(picture.board(), reference()), 0)
            << "partial repaint, nets " << first << " and " << second;
        GE_Redraw(view);
        EXPECT_EQ(differingPixels(picture.board(), reference()), 0)
            << "redraw, nets " << first << " and " << second;
        // Another state of the pads has an index of its own.
        gPadTable[static_cast<std::size_t>(first)].NetNumber = second;
        GE_Redraw(view);
        EXPECT_EQ(differingPixels(picture.board(), reference()), 0)
            << "after a pad change, nets " << first << " and " << second;
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DenseBoard, AComponentFrameDoesNotMoveAlongWithThePicture)
{
    window(2000, 2000, 1600);
    GE_Redraw(view);
    // Given as x1, x2, y1, y2, the argument order of GE_DrawComponentBox.
    double first[4] = { 2500, 2700, 2500, 2600 }, second[4] = { 3000, 3100, 2200, 2300 };
    GE_DrawComponentBox(view, first[0], first[1], first[2], first[3]);
    // A move of 30 whole pixels, then a redraw, before the second box is drawn.
    view.ZoomXMin -= 30 * view.UnitsPerPixel;
    view.ZoomXMax -= 30 * view.UnitsPerPixel;
    GE_Redraw(view);
    GE_DrawComponentBox(view, second[0], second[1], second[2], second[3]);

    // The fresh picture gets only the second box. Equal pictures show the first box did not move
    // along with the kept part of the picture.
    BoardPicture fresh(picture.size());
    ViewContext again = view;
    again.Picture = &fresh;
    GE_Redraw(again);
    GE_DrawComponentBox(again, second[0], second[1], second[2], second[3]);
    EXPECT_EQ(differingPixels(picture.board(), fresh.board()), 0);
}

TEST_F(DenseBoard, AChangeOfTheBoardIsDrawnEvenWhenThePictureMoves)
{
    window(2000, 2000, 1600);
    GE_Redraw(view);
    const QImage before = picture.board();
    struct Change {
        const char* what;
        std::function<void()> change;
    };
    const Change changes[] = {
        { "a pad moved", [] { gPadTable[3].X += 40; } },
        { "a track moved", [] { gTracks.TrackX1[5] += 40; } },
        { "a test point failed", [] { gTestPointTable[4].Slot[0].Reference.SetupState = 2; } },
        { "the highlighted net", [&] { view.Highlight1.NetNumber = 11; } },
        { "the display layer", [&] { view.DisplayLayer = 2; } },
    };
    for (const Change& c : changes) {
        // The changes add up. Each is followed by a move of ten pixels, so the redraw cannot keep
        // its picture as it was.
        c.change();
        view.ZoomXMin += 10 * view.UnitsPerPixel;
        view.ZoomXMax += 10 * view.UnitsPerPixel;
        GE_Redraw(view);
        BoardPicture fresh(picture.size());
        ViewContext again = view;
        again.Picture = &fresh;
        GE_Redraw(again);
        EXPECT_EQ(differingPixels(picture.board(), fresh.board()), 0) << c.what;
    }
    // After all the changes, the picture differs from the first one.
    EXPECT_NE(picture.board(), before);
}

} // namespace
