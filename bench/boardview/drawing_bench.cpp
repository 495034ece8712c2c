// Drawing a large generated board (100,000 pads, 500,000 track segments) into a 1920 x 1080
// picture, at full extents and zoomed ten times, against a bare QPainter loop that draws the
// same primitives with no engine around it; a cursor move over the cached picture; a fault
// net of 5,000 pads highlighted and cleared, by a full redraw and by the partial one; pan steps
// that move the picture and draw the uncovered strip; zoom steps.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

#include "boardview/fixture_board.h"
#include "database/board_index.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/view_navigation.h"

using namespace ktv;

namespace
{

constexpr int kPads = 100000;
constexpr int kSegments = 500000;
constexpr int kSegmentsPerNet = 20;
// Every 20th pad belongs to the fault net: 5,000 pads spread over the whole board.
constexpr std::int32_t kFaultNet = 1000000;
constexpr int kFaultNetEvery = 20;
const QSize kPictureSize(1920, 1080);

// A two-layer board of 16 x 12 inches: components with rows of pins, nets of routed tracks
// (one width per net) on the top and bottom layer, test points on the top layer.
void generateBoard()
{
    gBoardModel.reset();
    std::mt19937 rng(730);
    int placed = 0;
    int component = 0;
    while (placed < kPads) {
        const int pins = 2 + static_cast<int>(rng() % 40);
        const double x0 = 200 + rng() % 15000, y0 = 200 + rng() % 11000;
        const LayerCode access = static_cast<LayerCode>(rng() % 10 < 3 ? 0
                : rng() % 10 < 7                                       ? 1
                                                                       : 2);
        const std::int16_t shape = access == 0 ? 1 : (rng() % 2 ? 6 : 2);
        std::string name = "U";
        name += std::to_string(++component);
        for (int p = 0; p < pins && placed < kPads; ++p, ++placed) {
            PadRecord pad;
            pad.Component = name;
            pad.Pin = std::to_string(p + 1);
            pad.PackageDescription = "PKG";
            pad.MidnetPoint = " ";
            pad.NetNumber = static_cast<std::int32_t>(rng() % (kSegments / kSegmentsPerNet));
            if (placed % kFaultNetEvery == 0)
                pad.NetNumber = kFaultNet;
            pad.X = x0 + (p % 20) * 50;
            pad.Y = y0 + (p / 20) * 300;
            pad.Access = access;
            pad.FeatureShape = shape;
            pad.FeatureSizeX = 30;
            pad.FeatureSizeY = 60;
            pad.HoleSize = 20;
            gPadTable.append(pad);
            if (access != 2 && p == 0)
                gTestPointTable.append([&] {
                    TestPointRecord t;
                    t.Component = name;
                    t.X = pad.X;
                    t.Y = pad.Y;
                    t.Access = 1;
                    return t;
                }());
        }
    }
    const std::int16_t widths[] = { 6, 8, 10, 12, 20, 25 };
    gTracks.resizeUpperBound(0);
    for (int net = 0; net < kSegments / kSegmentsPerNet; ++net) {
        std::int32_t x = 200 + rng() % 15000, y = 200 + rng() % 11000;
        const std::int16_t width = widths[rng() % 6];
        const std::int16_t layer = static_cast<std::int16_t>(1 + rng() % 2);
        for (int s = 0; s < kSegmentsPerNet; ++s) {
            const int dir = static_cast<int>(rng() % 8);
            const int len = 20 + static_cast<int>(rng() % 280);
            const std::int32_t nx = x + (dir % 4 == 2 ? 0 : (dir < 4 ? len : -len));
            const std::int32_t ny = y + (dir % 4 == 0 ? 0 : (dir % 2 ? len : -len));
            gTracks.append(net, x, y, nx, ny, layer, width, 0);
            x = nx;
            y = ny;
        }
    }
}

struct Scene {
    BoardPicture picture { kPictureSize };
    ViewContext view;

    explicit Scene(int zoom)
    {
        static const bool generated = (generateBoard(), true);
        (void)generated;
        view.Picture = &picture;
        test::showEverything(view);
        GE_ComputeExtents(view);
        zoomToDataExtents(view);
        view.CursorX = (view.ZoomXMin + view.ZoomXMax) / 2;
        view.CursorY = (view.ZoomYMin + view.ZoomYMax) / 2;
        for (int z = zoom; z > 1; z /= 10) {
            const double w = (view.ZoomXMax - view.ZoomXMin) / 20;
            const double h = (view.ZoomYMax - view.ZoomYMin) / 20;
            view.ZoomXMin = view.CursorX - w;
            view.ZoomXMax = view.CursorX + w;
            view.ZoomYMin = view.CursorY - h;
            view.ZoomYMax = view.CursorY + h;
        }
    }
};

// The primitives of the engine's picture, culled and in pixels, drawn one by one.
struct Primitive {
    enum Kind { Rect, Circle, Line } kind;
    QRgb pen;
    int width;
    bool filled;
    QRgb fill;
    QRectF rect;
    QLineF line;
};

std::vector<Primitive> primitivesOf(const ViewContext& v)
{
    std::vector<Primitive> out;
    const double sx = kPictureSize.width() / (v.ZoomXMax - v.ZoomXMin);
    const double sy = kPictureSize.height() / (v.ZoomYMax - v.ZoomYMin);
    const auto map
        = [&](double x, double y) { return QPointF((x - v.ZoomXMin) * sx, (v.ZoomYMax - y) * sy); };
    const double upp = 1 / sx;
    for (const PadRecord& p : std::as_const(gPadTable)) {
        if (!(p.X > v.ZoomXMin && p.X < v.ZoomXMax && p.Y > v.ZoomYMin && p.Y < v.ZoomYMax)
            || !(p.Access == 0 || p.Access == 1))
            continue;
        const QRgb c = p.Access == 0 ? qRgb(192, 192, 192) : qRgb(0, 255, 0);
        const QPointF a = map(p.X - p.FeatureSizeX / 2,
            p.Y - (p.FeatureShape == 6 ? p.FeatureSizeY : p.FeatureSizeX) / 2);
        const QPointF b = map(p.X + p.FeatureSizeX / 2,
            p.Y + (p.FeatureShape == 6 ? p.FeatureSizeY : p.FeatureSizeX) / 2);
        if (p.FeatureShape == 1)
            out.push_back({ Primitive::Circle, c, 1, true, c, QRectF(a, b).normalized(), {} });
        else
            out.push_back({ Primitive::Rect, c, 1, true, c, QRectF(a, b).normalized(), {} });
    }
    const TrackSegmentArrays& t = std::as_const(gTracks);
    for (int i = 0; i < t.count(); ++i) {
        if (t.TrackLayer[i] != 1 || (t.TrackX1[i] < v.ZoomXMin && t.TrackX2[i] < v.ZoomXMin)
            || (t.TrackX1[i] > v.ZoomXMax && t.TrackX2[i] > v.ZoomXMax)
            || (t.TrackY1[i] < v.ZoomYMin && t.TrackY2[i] < v.ZoomYMin)
            || (t.TrackY1[i] > v.ZoomYMax && t.TrackY2[i] > v.ZoomYMax))
            continue;
        const int w = std::max(1, static_cast<int>(t.TrackWidth[i] / upp));
        out.push_back({ Primitive::Line, qRgb(190, 150, 0), w, false, 0, {},
            QLineF(map(t.TrackX1[i], t.TrackY1[i]), map(t.TrackX2[i], t.TrackY2[i])) });
    }
    for (const TestPointRecord& tp : std::as_const(gTestPointTable)) {
        if (!(tp.X > v.ZoomXMin && tp.X < v.ZoomXMax && tp.Y > v.ZoomYMin && tp.Y < v.ZoomYMax))
            continue;
        const QPointF c = map(tp.X, tp.Y);
        const double r = 10 * sx;
        out.push_back({ Primitive::Circle, qRgb(255, 128, 0), 1, true, qRgb(255, 128, 0),
            QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), {} });
    }
    return out;
}

void bareLoop(QImage& image, const std::vector<Primitive>& prims)
{
    image.fill(Qt::black);
    QPainter painter(&image);
    QRgb pen = 1, fill = 1;
    int width = 0;
    bool filled = true;
    for (const Primitive& p : prims) {
        if (p.pen != pen || p.width != width) {
            painter.setPen(
                QPen(QColor::fromRgb(p.pen), p.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            pen = p.pen;
            width = p.width;
        }
        if (p.filled != filled || p.fill != fill) {
            painter.setBrush(p.filled ? QBrush(QColor::fromRgb(p.fill)) : QBrush(Qt::NoBrush));
            filled = p.filled;
            fill = p.fill;
        }
        switch (p.kind) {
        case Primitive::Rect:
            painter.drawRect(p.rect);
            break;
        case Primitive::Circle:
            painter.drawEllipse(p.rect);
            break;
        case Primitive::Line:
            painter.drawLine(p.line);
            break;
        }
    }
}

void BM_EngineRedraw(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GE_Redraw(scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EngineRedraw)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_BarePainterLoop(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    const std::vector<Primitive> prims = primitivesOf(scene.view);
    QImage image(kPictureSize, QImage::Format_RGB32);
    for (auto _ : state) {
        bareLoop(image, prims);
        benchmark::ClobberMemory();
    }
    state.counters["primitives"] = static_cast<double>(prims.size());
}
BENCHMARK(BM_BarePainterLoop)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

struct NoPanels : StatusPanels {
    void setPanelText(int, const QString&) override { }
};

// A cursor move as the board view sees it: the cross-hair moves and the picture is shown again.
void BM_CursorMove(benchmark::State& state)
{
    Scene scene(1);
    GE_Redraw(scene.view);
    NoPanels panels;
    QImage screen(kPictureSize, QImage::Format_RGB32);
    double x = scene.view.CursorX;
    for (auto _ : state) {
        x += 1;
        GE_SetCursor(scene.view, x, scene.view.CursorY, panels);
        QPainter painter(&screen);
        scene.picture.paint(painter);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond);

// Highlighting the fault net and clearing it again, one change per iteration: the full redraw
// (argument 0) against the repaint of what the highlight changes (argument 1).
void BM_HighlightFaultNet(benchmark::State& state)
{
    Scene scene(1);
    GE_Redraw(scene.view);
    const PadRecord& first = std::as_const(gPadTable)[0];
    NetHighlight fault;
    fault.NetNumber = kFaultNet;
    fault.X = static_cast<std::int32_t>(first.X);
    fault.Y = static_cast<std::int32_t>(first.Y);
    const bool partial = state.range(0) == 1;
    padIndex(gBoardModel); // built once per board, as the searches build it
    for (auto _ : state) {
        const NetHighlight drawn = scene.view.Highlight1;
        scene.view.Highlight1 = drawn.NetNumber == kFaultNet ? NetHighlight {} : fault;
        if (partial)
            GE_RedrawHighlightChange(scene.view, drawn, scene.view.Highlight2);
        else
            GE_Redraw(scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HighlightFaultNet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pan step of a tenth of the view (whole pixels), to the right and back, at full extents
// (argument 1) and zoomed ten times (argument 10): the picture moves and the uncovered strip is
// drawn.
void BM_PanStep(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    GE_Redraw(scene.view);
    const double step = std::round(kPictureSize.width() / 10.0) * scene.view.UnitsPerPixel;
    double direction = 1;
    for (auto _ : state) {
        scene.view.ZoomXMin += direction * step;
        scene.view.ZoomXMax += direction * step;
        direction = -direction;
        GE_Redraw(scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanStep)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The first redraw after the board changed: the buckets are built again first.
void BM_RedrawAfterAChange(benchmark::State& state)
{
    Scene scene(1);
    for (auto _ : state) {
        gPadTable.touch();
        GE_Redraw(scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawAfterAChange)->Unit(benchmark::kMillisecond);

// The first zoom step in after the board changed and was drawn whole: the buckets that the
// whole picture did not need are built for it.
void BM_FirstZoomStepAfterAChange(benchmark::State& state)
{
    Scene scene(1);
    for (auto _ : state) {
        state.PauseTiming();
        gPadTable.touch();
        GE_Redraw(scene.view);
        state.ResumeTiming();
        GE_ZoomIn(scene.view);
        GE_Redraw(scene.view);
        state.PauseTiming();
        GE_ZoomOut(scene.view);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FirstZoomStepAfterAChange)->Unit(benchmark::kMillisecond);

// A zoom step in and out about the centre: the new window is drawn from the buckets.
void BM_ZoomStep(benchmark::State& state)
{
    Scene scene(1);
    GE_Redraw(scene.view);
    bool in = true;
    for (auto _ : state) {
        if (in)
            GE_ZoomIn(scene.view);
        else
            GE_ZoomOut(scene.view);
        in = !in;
        GE_Redraw(scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// Each zoom step on its own, from full extents in to the ninth step and back: the argument is
// the number of steps in from full extents that the view is at before the step, negative for a
// step out to one step less.
void BM_EachZoomStep(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const bool out = level < 0;
    Scene scene(1);
    for (int k = 0; k < std::abs(level); ++k)
        GE_ZoomIn(scene.view);
    GE_Redraw(scene.view);
    for (auto _ : state) {
        if (out)
            GE_ZoomOut(scene.view);
        else
            GE_ZoomIn(scene.view);
        GE_Redraw(scene.view);
        state.PauseTiming();
        if (out)
            GE_ZoomIn(scene.view);
        else
            GE_ZoomOut(scene.view);
        GE_Redraw(scene.view);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EachZoomStep)->DenseRange(0, 8)->DenseRange(-9, -1)->Unit(benchmark::kMillisecond);

} // namespace
