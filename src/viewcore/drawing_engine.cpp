#include "viewcore/drawing_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "database/settings.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "viewcore/band_workers.h"
#include "viewcore/drawing_index.h"
#include "viewcore/pixel_canvas.h"
#include "viewcore/primitive_batch.h"

namespace ktv
{

namespace
{

    std::atomic<bool> gFailBandSheets = false;

    constexpr QRgb kTableArea = qRgb(0, 192, 0);
    constexpr QRgb kTrack = qRgb(190, 150, 0);
    constexpr QRgb kRed = qRgb(255, 0, 0);
    constexpr QRgb kBlue = qRgb(0, 0, 255);
    constexpr QRgb kTestPoint = qRgb(255, 128, 0);
    constexpr QRgb kTestPointFailed = qRgb(128, 64, 0);
    constexpr QRgb kGerberFill = qRgb(128, 128, 0);
    constexpr QRgb kAlignment[3] = { qRgb(163, 73, 164), qRgb(153, 217, 234), qRgb(255, 127, 39) };
    constexpr QRgb kCrossHair = qRgb(255, 255, 255);
    constexpr QRgb kRubberBand = qRgb(0, 128, 255);
    constexpr QRgb kWindowOutline = qRgb(10, 10, 255);
    constexpr QRgb kWindowFill = qRgb(80, 80, 105);

    // Colours of one class of pads: outline, normal fill, fill of a mid-net point or keep-out pad
    // in normal and in highlight mode.
    struct PadColours {
        QRgb outline, fill, markedFill, markedFillHighlight;
    };
    constexpr PadColours kAllLayersPad { qRgb(192, 192, 192), qRgb(192, 192, 192),
        qRgb(112, 112, 112), qRgb(128, 128, 128) };
    constexpr PadColours kTopPad { qRgb(0, 255, 0), qRgb(0, 255, 0), qRgb(0, 64, 0),
        qRgb(0, 128, 0) };
    constexpr PadColours kBottomPad { qRgb(200, 0, 180), qRgb(200, 0, 180), qRgb(128, 0, 128),
        qRgb(128, 0, 128) };
    // Inner layers have no colour of their own in the layer scheme; they get a pale blue.
    constexpr PadColours kInnerPad { qRgb(96, 160, 255), qRgb(96, 160, 255), qRgb(32, 64, 128),
        qRgb(32, 64, 128) };

    const FixedText<20> kViaComponent("VIA");

    BoardPicture& pictureOf(ViewContext& view)
    {
        if (!view.Picture)
            throw MissingPictureError();
        return *view.Picture;
    }

    int layerNumber(const std::string& code)
    {
        return static_cast<int>(Val(code));
    }

    // Radius of a test point's dot, thou.
    constexpr double kTestPointRadius = 10.0;

    bool hasFailedSlot(const TestPointRecord& tp)
    {
        for (const SignatureSlot& slot : tp.Slot)
            if (slot.Reference.SetupState == kSetupFail)
                return true;
        return false;
    }

    // The part of a picture a partial redraw repaints; items that reach nothing of it are skipped.
    class PixelRegion
    {
    public:
        virtual ~PixelRegion() = default;
        virtual bool touches(const QRectF& pixels) const = 0;
    };

    // The strips a moved picture draws.
    class StripRegion : public PixelRegion
    {
    public:
        explicit StripRegion(const std::vector<QRect>& strips)
            : strips_(strips)
        {
        }
        bool touches(const QRectF& p) const override
        {
            for (const QRect& s : strips_)
                if (p.right() >= s.left() && p.left() <= s.right() + 1 && p.bottom() >= s.top()
                    && p.top() <= s.bottom() + 1)
                    return true;
            return false;
        }

    private:
        const std::vector<QRect>& strips_;
    };

    // The tiles of a picture that a partial redraw repaints, 16 pixels square.
    class TileMask : public PixelRegion
    {
    public:
        explicit TileMask(QSize size)
            : cols_((size.width() + kTile - 1) / kTile)
            , rows_((size.height() + kTile - 1) / kTile)
            , bits_(static_cast<std::size_t>(std::max(cols_ * rows_, 0)), 0)
        {
        }
        void mark(const QRectF& pixels)
        {
            int c0, c1, r0, r1;
            if (!span(pixels, c0, c1, r0, r1))
                return;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    bits_[static_cast<std::size_t>(r * cols_ + c)] = 1;
            empty_ = false;
        }
        bool touches(const QRectF& pixels) const override
        {
            int c0, c1, r0, r1;
            if (!span(pixels, c0, c1, r0, r1))
                return false;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    if (bits_[static_cast<std::size_t>(r * cols_ + c)])
                        return true;
            return false;
        }
        bool empty() const { return empty_; }
        // Whether more than a quarter of the tiles are marked.
        bool mostlyMarked() const
        {
            std::size_t marked = 0;
            for (std::uint8_t bit : bits_)
                marked += bit;
            return marked * 4 > bits_.size();
        }
        // The marked tiles as runs along each row of tiles.
        std::vector<QRect> rects() const
        {
            std::vector<QRect> out;
            for (int r = 0; r < rows_; ++r) {
                for (int c = 0; c < cols_;) {
                    if (!bits_[static_cast<std::size_t>(r * cols_ + c)]) {
                        ++c;
                        continue;
                    }
                    const int first = c;
                    while (c < cols_ && bits_[static_cast<std::size_t>(r * cols_ + c)])
                        ++c;
                    out.emplace_back(first * kTile, r * kTile, (c - first) * kTile, kTile);
                }
            }
            return out;
        }

    private:
        static constexpr int kTile = 16;
        // Tile range of a pixel box, false when it lies outside the picture (or is not finite).
        bool span(const QRectF& p, int& c0, int& c1, int& r0, int& r1) const
        {
            if (!(std::isfinite(p.left()) && std::isfinite(p.right()) && std::isfinite(p.top())
                    && std::isfinite(p.bottom())))
                return false;
            const double w = cols_ * kTile, h = rows_ * kTile;
            if (p.right() < 0 || p.bottom() < 0 || p.left() >= w || p.top() >= h)
                return false;
            c0 = static_cast<int>(std::max(0.0, p.left())) / kTile;
            r0 = static_cast<int>(std::max(0.0, p.top())) / kTile;
            c1 = static_cast<int>(std::min(w - 1, p.right())) / kTile;
            r1 = static_cast<int>(std::min(h - 1, p.bottom())) / kTile;
            return true;
        }
        int cols_, rows_;
        std::vector<std::uint8_t> bits_;
        bool empty_ = true;
    };

    const char* const kGraphicsErrorText
        = "Graphic Engine Error.  This may be caused if the Zoom Window is out of range.\rTry "
          "selecting Display Extents from the Display / Info menu.";

    // Pixels added around an item's box for its pen and the rounding of its corners.
    constexpr double kPenMargin = 3.0;

    QRectF pixelBox(const PictureMapping& map, double x1, double y1, double x2, double y2)
    {
        return QRectF(map.point(x1, y1), map.point(x2, y2))
            .normalized()
            .adjusted(-kPenMargin, -kPenMargin, kPenMargin, kPenMargin);
    }

    // Draws the steps of one board picture with one painter; keeps the pen width and fill that
    // the steps hand on to each other.
    class Renderer
    {
    public:
        // `raster`, when given, is the painter's image: small figures are written into its
        // pixels directly. `index` lets the steps visit only the items near what is drawn.
        Renderer(ViewContext& view, QPainter& painter, const PictureMapping& map, QRect bounds,
            QImage* raster = nullptr, std::shared_ptr<const DrawingIndex> index = nullptr)
            : view_(view)
            , model_(*view.Model)
            , map_(map)
            , batch_(painter, bounds)
            , index_(std::move(index))
        {
            if (raster) {
                canvas_.emplace(*raster, bounds);
                batch_.setCanvas(&*canvas_);
                raster_ = raster;
                canvasArea_ = bounds & raster->rect();
                bounds_ = bounds;
            }
            areas_.push_back(
                QRectF(QPointF(view.ZoomXMin, view.ZoomYMin), QPointF(view.ZoomXMax, view.ZoomYMax))
                    .normalized());
            xMin_ = toInt32(view.ZoomXMin);
            xMax_ = toInt32(view.ZoomXMax);
            yMin_ = toInt32(view.ZoomYMin);
            yMax_ = toInt32(view.ZoomYMax);
            top_ = layerNumber(view.LayerCodeTop);
            bottom_ = layerNumber(view.LayerCodeBottom);
        }

        void tableArea()
        {
            style_.width = 1;
            const GlobalSettings& s = *view_.Settings;
            rect(kTableArea, s.TableMinX, s.TableMinY, s.TableMaxX, s.TableMaxY);
            style_.width = 1;
        }

        void pads(bool highlight)
        {
            if (highlight)
                padHighlightComponent(view_);
            const FixedText<20> name(view_.HighlightComponent);
            // With the picture's pixels at hand, the pads' figures are collected first and then
            // drawn in their order (in bands side by side when there are many).
            if (canvas_ && !mask_ && bandsFor(BandWorkers::instance()) > 1)
                figures_ = &padFigures();
            forEachPad([&](std::int32_t i, const PadFigure& pad) {
                if (!padVisible(pad) || !(pad.Access == view_.DisplayLayer || pad.Access == 0))
                    return;
                const PadColours colours = padColours(pad);
                QRgb fill = pad.Marked
                    ? (highlight ? colours.markedFillHighlight : colours.markedFill)
                    : colours.fill;
                if (pad.Gerber)
                    fill = kGerberFill;
                if (highlight) {
                    const FixedText<20>& component
                        = model_.PadTable[static_cast<std::size_t>(i)].Component;
                    style_.filled = component == name || component == kViaComponent;
                } else if (view_.SolidPads == 1 || view_.SolidPads == 0)
                    style_.filled = view_.SolidPads == 1;
                style_.fill = fill;
                padShape(pad, colours.outline);
            });
            if (figures_) {
                drawFigures(*figures_);
                figures_ = nullptr;
            }
            endStep();
        }

        void tracks()
        {
            const TrackSegmentArrays& t = model_.Tracks;
            int lastWidth = 0;
            // With the picture's pixels at hand, the segments are first turned into lines in
            // whole pixels, which are then drawn in their order (in bands side by side when the
            // pixels take every one of them).
            std::vector<PixelLine>* lines
                = canvas_ && !mask_ && bandsFor(BandWorkers::instance()) > 1 ? &pixelLines()
                                                                             : nullptr;
            // After the first lines, short ones (a board at full extents) are drawn at once.
            const auto sample = [&] {
                if (lines->size() == kSampledItems && !worthBands(*lines)) {
                    drawPixelLinesHere(*lines, kTrack);
                    lines = nullptr;
                }
            };
            const auto draw = [&](std::int32_t i) {
                if (t.TrackLayer[i] != view_.DisplayLayer || !segmentVisible(t, i))
                    return;
                applyTrackWidth(t.TrackWidth[i], lastWidth);
                if (lines) {
                    if (const std::optional<QLine> l = batch_.pixelLine(lineStyle(kTrack),
                            map_.point(t.TrackX1[i], t.TrackY1[i]),
                            map_.point(t.TrackX2[i], t.TrackY2[i])))
                        lines->push_back({ *l, style_.width });
                    sample();
                    return;
                }
                line(kTrack, t.TrackX1[i], t.TrackY1[i], t.TrackX2[i], t.TrackY2[i]);
            };
            const auto drawAll = [&](std::int32_t n) {
                if (mask_ || !batch_.hasCanvas()
                    || !(view_.ZoomXMin < view_.ZoomXMax && view_.ZoomYMin < view_.ZoomYMax)) {
                    for (std::int32_t i = 0; i < n; ++i)
                        draw(i);
                    return;
                }
                // The window holds every segment of the layer: each is drawn, and its ends lie
                // inside the picture. (Half of the picture's time at full extents goes here.)
                const std::int16_t layer = view_.DisplayLayer;
                const PictureMapping map = map_;
                DrawStyle s = withPen(kTrack);
                s.filled = false;
                s.fill = 0;
                for (std::int32_t i = 0; i < n; ++i) {
                    if (t.TrackLayer[i] != layer)
                        continue;
                    if (t.TrackWidth[i] != lastWidth) {
                        applyTrackWidth(t.TrackWidth[i], lastWidth);
                        s.width = style_.width;
                    }
                    const QPointF a = map.point(t.TrackX1[i], t.TrackY1[i]);
                    const QPointF b = map.point(t.TrackX2[i], t.TrackY2[i]);
                    if (lines) {
                        lines->push_back({ PrimitiveBatch::pixelLineInside(a, b), s.width });
                        sample();
                    } else
                        batch_.lineInside(s, a, b);
                }
            };
            forEachTrack(draw, drawAll);
            if (lines)
                drawPixelLines(*lines, kTrack);
            endStep();
        }

        void highlightedNets()
        {
            const std::int32_t net1 = view_.Highlight1.NetNumber;
            const std::int32_t net2 = view_.Highlight2.NetNumber;
            const auto drawPad = [&](const PadFigure& pad) {
                if ((pad.NetNumber != net1 && pad.NetNumber != net2) || !padVisible(pad)
                    || !(pad.Access == view_.DisplayLayer || pad.Access == 0))
                    return;
                if (pad.NetNumber == net1)
                    highlightPad(pad, kRed);
                if (pad.NetNumber == net2)
                    highlightPad(pad, kBlue);
            };
            if (index_) {
                const std::span<const PadFigure> figures = index_->padFigures();
                for (const std::int32_t i : *index_->padsOfNets(net1, net2))
                    drawPad(figures[static_cast<std::size_t>(i)]);
            } else {
                for (const PadRecord& pad : model_.PadTable)
                    if (pad.NetNumber == net1 || pad.NetNumber == net2)
                        drawPad(padFigureOf(pad));
            }
            style_.filled = false;

            const bool allLayers = view_.HighlightAllLayers == -1;
            const TrackSegmentArrays& t = model_.Tracks;
            int lastWidth = 0;
            const auto drawSegment = [&](std::int32_t i) {
                const std::int16_t layer = t.TrackLayer[i];
                const std::int32_t net = t.TrackNet[i];
                if ((net != net1 && net != net2) || !(layer == view_.DisplayLayer || allLayers)
                    || !segmentVisible(t, i))
                    return;
                const auto colourFor = [&](QRgb plain, QRgb bottomAll, QRgb otherAll) {
                    if (layer == top_)
                        return plain;
                    if (layer == bottom_)
                        return allLayers ? bottomAll : plain;
                    return allLayers ? otherAll : plain;
                };
                if (net == net1) {
                    applyTrackWidth(t.TrackWidth[i], lastWidth);
                    line(colourFor(kRed, qRgb(255, 128, 128), qRgb(255, 128, 0)), t.TrackX1[i],
                        t.TrackY1[i], t.TrackX2[i], t.TrackY2[i]);
                }
                if (net == net2) {
                    applyTrackWidth(t.TrackWidth[i], lastWidth);
                    line(colourFor(kBlue, qRgb(128, 128, 255), qRgb(0, 192, 192)), t.TrackX1[i],
                        t.TrackY1[i], t.TrackX2[i], t.TrackY2[i]);
                }
            };
            if (index_)
                for (const std::int32_t i : *index_->tracksOfNets(net1, net2))
                    drawSegment(i);
            else
                for (std::int32_t i = 0, n = t.count(); i < n; ++i)
                    if (t.TrackNet[i] == net1 || t.TrackNet[i] == net2)
                        drawSegment(i);
            endStep();
        }

        void markers()
        {
            style_.width = penFor(10.0);
            style_.filled = false;
            marker(view_.Highlight1, kRed);
            marker(view_.Highlight2, kBlue);
            endStep();
        }

        void testPoints(bool highlight)
        {
            if (highlight)
                padHighlightComponent(view_);
            const FixedText<20> name(view_.HighlightComponent);
            style_.filled = true;
            for (const TestPointRecord& tp : model_.TestPointTable) {
                if (tp.Access != view_.DisplayLayer || !visible(tp.X, tp.Y, kTestPointRadius))
                    continue;
                if (highlight && !(tp.Component == name))
                    continue;
                const QRgb colour = hasFailedSlot(tp) ? kTestPointFailed : kTestPoint;
                style_.fill = colour;
                circle(colour, tp.X, tp.Y, kTestPointRadius);
            }
            endStep();
        }

        void openTestPoints()
        {
            padHighlightComponent(view_);
            const FixedText<20> name(view_.HighlightComponent);
            style_.filled = true;
            style_.fill = kBlue;
            for (const TestPointRecord& tp : model_.TestPointTable) {
                if (!visible(tp.X, tp.Y, kTestPointRadius) || !(tp.Component == name)
                    || tp.Access != view_.DisplayLayer || tp.OpenOnAllSlots != 1)
                    continue;
                circle(kBlue, tp.X, tp.Y, kTestPointRadius);
            }
            endStep();
        }

        void alignmentPoints()
        {
            style_.width = penFor(10.0);
            style_.filled = false;
            for (int n = 0; n < 3; ++n) {
                const AlignmentPoint& a = model_.ProberAlignment[static_cast<std::size_t>(n)];
                if (a.X == 0 || a.Y == 0)
                    continue;
                line(kAlignment[n], a.X - 100, a.Y, a.X + 100, a.Y);
                line(kAlignment[n], a.X, a.Y - 100, a.X, a.Y + 100);
                circle(kAlignment[n], a.X, a.Y, 50.0);
            }
            endStep();
        }

        // The frame's pen width in pixels, 0 when there is no frame.
        int componentBox(double xMin, double xMax, double yMin, double yMax)
        {
            if (!(std::fabs(xMax - xMin) < 10000 && std::fabs(yMax - yMin) < 10000))
                return 0;
            const double w = 10.0 / view_.UnitsPerPixel;
            const int pen = w >= 10 ? toInt16(std::floor(w)) : 3;
            style_.width = pen;
            style_.filled = false;
            rect(kRed, xMin, yMin, xMax, yMax);
            endStep();
            return pen;
        }

        void markPad(const PadRecord& pad)
        {
            style_.width = 3;
            style_.filled = false;
            padShape(padFigureOf(pad), kRed);
            endStep();
        }

        void markTestPoint(const TestPointRecord& tp)
        {
            style_.width = 3;
            style_.filled = false;
            circle(kRed, tp.X, tp.Y, 10.0);
            endStep();
        }

        // Steps 4 to 10 of a redraw.
        void board()
        {
            const bool highlight = !trimBlanks(view_.HighlightComponent).empty();
            tableArea();
            if (view_.ShowPads == 1)
                pads(highlight);
            if (view_.ShowTracks == 1)
                tracks();
            highlightedNets();
            markers();
            if (view_.ShowTestPoints == 1)
                testPoints(highlight);
            alignmentPoints();
        }

        void flush() { batch_.flush(); }
        // Draws only the items that reach the region (a partial redraw). `boxes` hold the
        // region in board coordinates: the items the index gives for them are visited.
        void setRegion(const PixelRegion* region) { mask_ = region; }
        void setRegion(const PixelRegion* region, const std::vector<QRectF>& boxes)
        {
            mask_ = region;
            const QRectF window = areas_.front();
            areas_.clear();
            for (const QRectF& box : boxes)
                areas_.push_back(box & window);
        }

    private:
        // Candidates of the visible pads in table order: those the index gives near the drawn
        // area on the display layer and on all layers, or every pad when the drawn area holds
        // all of them anyway.
        template <class F> void forEachPad(F f)
        {
            const GrowableTable<PadRecord>& table = model_.PadTable;
            if (index_ && table.count() >= kIndexedDrawingMinimum) {
                const std::span<const PadFigure> figures = index_->padFigures();
                const LayerCode display = view_.DisplayLayer;
                if (!holdsAll(index_->padExtent(display))
                    || (display != 0 && !holdsAll(index_->padExtent(0)))) {
                    IndexSet& set = candidates(table.count());
                    for (const LayerCode layer : { display, LayerCode { 0 } }) {
                        if (const BucketGrid* grid = index_->pads(layer))
                            for (const QRectF& a : areas_)
                                grid->collect(a.left(), a.top(), a.right(), a.bottom(), set);
                        if (display == 0)
                            break;
                    }
                    set.drain([&](std::int32_t i) { f(i, figures[static_cast<std::size_t>(i)]); });
                    return;
                }
                for (std::int32_t i = 0, n = table.count(); i < n; ++i)
                    f(i, figures[static_cast<std::size_t>(i)]);
                return;
            }
            for (std::int32_t i = 0, n = table.count(); i < n; ++i)
                f(i, padFigureOf(table[static_cast<std::size_t>(i)]));
        }

        // Candidates of the visible segments of the display layer, in table order: f(i) for
        // each, or all(n) for the whole table when the drawn area holds every segment of the
        // layer.
        template <class F, class All> void forEachTrack(F f, All all)
        {
            const std::int32_t n = model_.Tracks.count();
            if (index_ && n >= kIndexedDrawingMinimum) {
                const ItemExtent* extent = index_->trackExtent(view_.DisplayLayer);
                if (!extent)
                    return;
                if (!holdsAll(extent)) {
                    IndexSet& set = candidates(n);
                    const BucketGrid* grid = index_->tracks(view_.DisplayLayer);
                    for (const QRectF& a : areas_)
                        grid->collect(a.left(), a.top(), a.right(), a.bottom(), set);
                    set.drain(f);
                    return;
                }
                if (areas_.size() == 1) {
                    all(n);
                    return;
                }
            }
            for (std::int32_t i = 0; i < n; ++i)
                f(i);
        }

        // Whether one drawn area holds the whole extent (true for no extent).
        bool holdsAll(const ItemExtent* extent) const
        {
            if (!extent)
                return true;
            for (const QRectF& a : areas_)
                if (extent->within(a.left(), a.top(), a.right(), a.bottom()))
                    return true;
            return false;
        }

        static IndexSet& candidates(std::int32_t size)
        {
            thread_local IndexSet set;
            set.reset(size);
            return set;
        }

        // An item is drawn when its outline, the box of half sizes hx, hy about (x, y), reaches
        // into the zoom window: a large pad whose centre lies outside still shows its part.
        bool visible(double x, double y, double hx = 0, double hy = -1) const
        {
            if (hy < 0)
                hy = hx;
            return xMin_ < x + hx && x - hx < xMax_ && yMin_ < y + hy && y - hy < yMax_
                && (!mask_ || mask_->touches(pixelBox(map_, x - hx, y - hy, x + hx, y + hy)));
        }

        bool padVisible(const PadFigure& pad) const
        {
            switch (pad.FeatureShape) {
            case 1:
            case 2:
                return visible(pad.X, pad.Y, std::fabs(pad.FeatureSizeX) / 2);
            case 6:
                return visible(
                    pad.X, pad.Y, std::fabs(pad.FeatureSizeX) / 2, std::fabs(pad.FeatureSizeY) / 2);
            case 10:
                return visible(pad.X, pad.Y, std::abs(pad.HoleSize) / 2.0);
            default:
                return visible(pad.X, pad.Y);
            }
        }

        // A segment's box, widened by half the track's width.
        bool segmentVisible(const TrackSegmentArrays& t, std::int32_t i) const
        {
            const double x1 = t.TrackX1[i], x2 = t.TrackX2[i], y1 = t.TrackY1[i], y2 = t.TrackY2[i];
            const double h = std::abs(t.TrackWidth[i]) / 2.0;
            return !((x1 + h < view_.ZoomXMin && x2 + h < view_.ZoomXMin)
                       || (x1 - h > view_.ZoomXMax && x2 - h > view_.ZoomXMax)
                       || (y1 + h < view_.ZoomYMin && y2 + h < view_.ZoomYMin)
                       || (y1 - h > view_.ZoomYMax && y2 - h > view_.ZoomYMax))
                && (!mask_
                    || mask_->touches(pixelBox(map_, std::min(x1, x2) - h, std::min(y1, y2) - h,
                        std::max(x1, x2) + h, std::max(y1, y2) + h)));
        }

        // Three tests one after the other, a later match overriding an earlier one.
        PadColours padColours(const PadFigure& pad) const
        {
            const PadColours* colours = &kInnerPad;
            if (pad.Access == 0)
                colours = &kAllLayersPad;
            if (pad.Access == top_)
                colours = &kTopPad;
            if (pad.Access == bottom_)
                colours = &kBottomPad;
            return *colours;
        }

        // A pen `thou` wide, at least one pixel.
        int penFor(double thou) const
        {
            const double w = thou / view_.UnitsPerPixel;
            return w >= 1 ? toInt16(std::floor(w)) : 1;
        }

        void applyTrackWidth(std::int16_t width, int& lastWidth)
        {
            if (width != lastWidth) {
                style_.width = penFor(width);
                lastWidth = width;
            }
        }

        void padShape(const PadFigure& pad, QRgb outline)
        {
            switch (pad.FeatureShape) {
            case 1:
                circle(outline, pad.X, pad.Y, pad.FeatureSizeX / 2);
                break;
            case 2:
                rect(outline, pad.X - pad.FeatureSizeX / 2, pad.Y - pad.FeatureSizeX / 2,
                    pad.X + pad.FeatureSizeX / 2, pad.Y + pad.FeatureSizeX / 2);
                break;
            case 6:
                rect(outline, pad.X - pad.FeatureSizeX / 2, pad.Y - pad.FeatureSizeY / 2,
                    pad.X + pad.FeatureSizeX / 2, pad.Y + pad.FeatureSizeY / 2);
                break;
            case 10:
                circle(outline, pad.X, pad.Y, pad.HoleSize / 2.0);
                break;
            default:
                break;
            }
        }

        void highlightPad(const PadFigure& pad, QRgb colour)
        {
            if (view_.SolidPads == 1 || view_.SolidPads == 0)
                style_.filled = view_.SolidPads == 1;
            style_.fill = colour;
            padShape(pad, colour);
        }

        void marker(const NetHighlight& h, QRgb colour)
        {
            if (h.X == 0 || h.Y == 0)
                return;
            const double x = h.X, y = h.Y;
            rect(colour, x - 75, y - 75, x + 75, y + 75);
            line(colour, x - 75, y - 75, x + 75, y + 75);
            line(colour, x - 75, y + 75, x + 75, y - 75);
            batch_.point(withPen(colour), map_.point(x, y));
        }

        // Every step ends without fill and with a 1-pixel pen.
        void endStep()
        {
            style_.filled = false;
            style_.width = 1;
        }

        DrawStyle withPen(QRgb colour) const
        {
            DrawStyle s = style_;
            s.pen = colour;
            if (!s.filled)
                s.fill = 0; // an unused fill colour does not split a run
            return s;
        }

        DrawStyle lineStyle(QRgb colour) const
        {
            DrawStyle s = withPen(colour);
            s.filled = false;
            s.fill = 0;
            return s;
        }

        // A line in whole pixels and its pen's width.
        struct PixelLine {
            QLine line;
            int width;
        };
        static std::vector<PixelLine>& pixelLines()
        {
            thread_local std::vector<PixelLine> lines;
            lines.clear();
            return lines;
        }

        // Draws the lines in their order. When the pixels take every one of them and the
        // picture is tall enough, bands of it are written side by side, each with the lines that
        // reach it: every pixel still ends with the colour of the last line on it.
        void drawPixelLines(const std::vector<PixelLine>& lines, QRgb pen)
        {
            constexpr std::size_t kBandedLines = 256;
            BandWorkers& workers = BandWorkers::instance();
            const int bands = bandsFor(workers);
            bool banded = lines.size() >= kBandedLines && bands > 1 && worthBands(lines);
            if (banded)
                PixelCanvas::startLines();
            for (std::size_t k = 0; banded && k < lines.size(); ++k)
                banded
                    = canvas_->prepareLine(lines[k].line.p1(), lines[k].line.p2(), lines[k].width);
            if (!banded) {
                drawPixelLinesHere(lines, pen);
                return;
            }
            batch_.flush();
            const QRect area = canvasArea_;
            const PixelCanvas& whole = *canvas_;
            workers.run(bands, [&](int band) {
                const int top = area.top() + area.height() * band / bands;
                const int bottom = area.top() + area.height() * (band + 1) / bands - 1;
                PixelCanvas canvas(whole, QRect(area.left(), top, area.width(), bottom - top + 1));
                for (const PixelLine& l : lines) {
                    // A line's pixels lie within its pen's width of the line (and its rounding).
                    const int reach = l.width + 8;
                    if (std::max(l.line.y1(), l.line.y2()) + reach < top
                        || std::min(l.line.y1(), l.line.y2()) - reach > bottom)
                        continue;
                    canvas.line(l.line.p1(), l.line.p2(), l.width, pen);
                }
            });
        }

        // Items collected before it is known whether bands are worth it.
        static constexpr std::size_t kSampledItems = 1024;
        // Lines of a few pixels each (a board at full extents) cost more to share out than to
        // write: bands only for lines of some dozens of pixels each.
        static bool worthBands(const std::vector<PixelLine>& lines)
        {
            constexpr std::int64_t kBandedPixelsPerLine = 24;
            std::int64_t pixels = 0;
            for (const PixelLine& l : lines)
                pixels += (std::max(std::abs(l.line.dx()), std::abs(l.line.dy())) + 1)
                    * std::int64_t { std::max(1, l.width) };
            return pixels >= kBandedPixelsPerLine * static_cast<std::int64_t>(lines.size());
        }
        void drawPixelLinesHere(const std::vector<PixelLine>& lines, QRgb pen)
        {
            DrawStyle s = lineStyle(pen);
            for (const PixelLine& l : lines) {
                s.width = l.width;
                batch_.drawPixelLine(s, l.line);
            }
        }

        // Bands of at least some dozens of rows, a few more than the threads that draw them.
        int bandsFor(const BandWorkers& workers) const
        {
            constexpr int kBandRows = 32;
            constexpr int kBandsPerThread = 2;
            if (workers.threads() < 2)
                return 1;
            return std::min(kBandsPerThread * workers.threads(), canvasArea_.height() / kBandRows);
        }

        // A rectangle or circle as the batch is given it.
        struct Figure {
            bool circle;
            DrawStyle style;
            QPointF a, b; // corners, or the centre in a
            double radius;

            void drawWith(PrimitiveBatch& batch) const
            {
                if (circle)
                    batch.circle(style, a, radius);
                else
                    batch.rect(style, a, b);
            }
            // Whether anything of it can reach the rows top .. bottom: the figure's box, with
            // its pen and some pixels of rounding.
            bool reaches(int top, int bottom) const
            {
                const double margin = style.width + 4.0 + (circle ? std::fabs(radius) : 0.0);
                const double low = std::min(a.y(), circle ? a.y() : b.y()) - margin;
                const double high = std::max(a.y(), circle ? a.y() : b.y()) + margin;
                return !(high < top || low > bottom + 1); // and not a number: reaches
            }
        };
        // The painter's circles are what costs: bands when many of the figures are such.
        static bool worthBands(const std::vector<Figure>& figures)
        {
            std::size_t circles = 0;
            for (const Figure& f : figures)
                circles += f.circle && f.radius > PixelCanvas::kMaxOffGridRadius;
            return circles >= 64 && 16 * circles >= figures.size();
        }
        // After the first figures, small ones (a board at full extents) are drawn at once.
        void sampleFigures()
        {
            if (figures_->size() == kSampledItems && !worthBands(*figures_)) {
                for (const Figure& f : *figures_)
                    f.drawWith(batch_);
                figures_ = nullptr;
            }
        }
        static std::vector<Figure>& padFigures()
        {
            thread_local std::vector<Figure> figures;
            figures.clear();
            return figures;
        }

        // Draws the figures in their order. With many of them on a tall picture, bands of it
        // are drawn side by side, each on a sheet of the picture's size (so that the painter
        // draws every figure as it would on the picture itself) that starts with the band's
        // pixels and gives them back once the figures that reach the band are drawn.
        void drawFigures(const std::vector<Figure>& figures)
        {
            // The painter's circles are what costs: bands when there are many.
            BandWorkers& workers = BandWorkers::instance();
            const int bands = bandsFor(workers);
            if (!worthBands(figures) || bands < 2) {
                for (const Figure& f : figures)
                    f.drawWith(batch_);
                return;
            }
            batch_.flush();
            const QRect area = canvasArea_;
            const QRect bounds = bounds_;
            uchar* const pixels = raster_->bits();
            const qsizetype bytesPerLine = raster_->bytesPerLine();
            const QSize size = raster_->size();
            const QImage::Format format = raster_->format();
            workers.run(bands, [&](int band) {
                const int top = area.top() + area.height() * band / bands;
                const int bottom = area.top() + area.height() * (band + 1) / bands - 1;
                QImage& sheet = bandSheet(size, format);
                const auto rows = static_cast<std::size_t>(bottom - top + 1);
                std::memcpy(sheet.bits() + top * bytesPerLine, pixels + top * bytesPerLine,
                    rows * static_cast<std::size_t>(bytesPerLine));
                {
                    QPainter painter(&sheet);
                    PixelCanvas canvas(
                        sheet, QRect(area.left(), top, area.width(), bottom - top + 1));
                    PrimitiveBatch batch(painter, bounds);
                    batch.setCanvas(&canvas);
                    for (const Figure& f : figures)
                        if (f.reaches(top, bottom))
                            f.drawWith(batch);
                }
                std::memcpy(pixels + top * bytesPerLine, sheet.constBits() + top * bytesPerLine,
                    rows * static_cast<std::size_t>(bytesPerLine));
            });
        }
        // The sheet of this thread for pictures of `size`, kept from one picture to the next. A
        // sheet that cannot be allocated fails the redraw, which reports it.
        static QImage& bandSheet(QSize size, QImage::Format format)
        {
            thread_local QImage sheet;
            const bool fail = gFailBandSheets.load();
            if (sheet.size() != size || sheet.format() != format || fail)
                sheet = fail ? QImage() : QImage(size, format);
            if (sheet.isNull())
                throw std::bad_alloc();
            return sheet;
        }

        void rect(QRgb colour, double x1, double y1, double x2, double y2)
        {
            if (figures_) {
                figures_->push_back(
                    { false, withPen(colour), map_.point(x1, y1), map_.point(x2, y2), 0.0 });
                sampleFigures();
                return;
            }
            batch_.rect(withPen(colour), map_.point(x1, y1), map_.point(x2, y2));
        }
        void line(QRgb colour, double x1, double y1, double x2, double y2)
        {
            batch_.line(lineStyle(colour), map_.point(x1, y1), map_.point(x2, y2));
        }
        void circle(QRgb colour, double x, double y, double radius)
        {
            if (figures_) {
                figures_->push_back(
                    { true, withPen(colour), map_.point(x, y), {}, map_.lengthX(radius) });
                sampleFigures();
                return;
            }
            batch_.circle(withPen(colour), map_.point(x, y), map_.lengthX(radius));
        }

        ViewContext& view_;
        const BoardModel& model_;
        const PictureMapping& map_;
        PrimitiveBatch batch_;
        DrawStyle style_;
        std::int32_t xMin_, xMax_, yMin_, yMax_;
        int top_, bottom_;
        std::shared_ptr<const DrawingIndex> index_;
        std::optional<PixelCanvas> canvas_;
        QImage* raster_ = nullptr;
        QRect canvasArea_;
        QRect bounds_;
        // Where rect() and circle() put their figures instead of drawing them, when set.
        std::vector<Figure>* figures_ = nullptr;
        // The drawn area in board coordinates: the zoom window, or the parts of it a partial
        // redraw repaints.
        std::vector<QRectF> areas_;
        const PixelRegion* mask_ = nullptr;
    };

    QRect pictureRect(const BoardPicture& picture)
    {
        return QRect({ 0, 0 }, picture.size());
    }

    // Runs one drawing step on the record's picture, in copy mode over the cached board.
    template <class Step> void onPicture(ViewContext& view, Step step)
    {
        BoardPicture& picture = pictureOf(view);
        QPainter painter(&picture.board());
        Renderer r(view, painter, picture.mapping(), pictureRect(picture));
        step(r);
        r.flush();
    }

    // Overlays are kept in pixels, cut to just outside the picture.
    QRectF overlayArea(const BoardPicture& picture)
    {
        return QRectF(-2, -2, picture.width() + 4, picture.height() + 4);
    }

    double clampTo(double v, double low, double high)
    {
        return std::isfinite(v) ? std::clamp(v, low, high) : low;
    }

    XorFigure bandFigure(ViewContext& view, QRgb pen)
    {
        const BoardPicture& picture = pictureOf(view);
        const PictureMapping& map = picture.mapping();
        const QRectF area = overlayArea(picture);
        const auto corner = [&](double x, double y) {
            return QPointF(clampTo(map.x(x), area.left(), area.right()),
                clampTo(map.y(y), area.top(), area.bottom()));
        };
        XorFigure f;
        f.isRect = true;
        f.rect = QRectF(corner(view.BandX1, view.BandY1), corner(view.BandX2, view.BandY2))
                     .normalized();
        f.pen = pen;
        f.style = PenStyle::Dotted;
        return f;
    }

    void setUnitsPerPixel(ViewContext& view, int widthPixels)
    {
        if (widthPixels <= 0)
            throw GraphicsError("Division by zero");
        view.UnitsPerPixel = (view.ZoomXMax - view.ZoomXMin) / widthPixels;
    }

    // Everything a board picture is drawn from besides its window, hashed: the model's tables
    // (the pads by their revision, the test points and tracks by the fields drawn), the
    // record's display state and highlights, the table area and the alignment marks.
    class KeyHash
    {
    public:
        template <class T> void add(const T& v)
        {
            static_assert(std::is_trivially_copyable_v<T>);
            bytes(&v, sizeof v);
        }
        void add(std::string_view text)
        {
            add(text.size());
            bytes(text.data(), text.size());
        }
        std::uint64_t value() const { return h_ ^ (h_ >> 31); }

    private:
        void bytes(const void* data, std::size_t n)
        {
            const auto* p = static_cast<const unsigned char*>(data);
            for (std::size_t i = 0; i < n; ++i)
                h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
        }
        std::uint64_t h_ = 0xcbf29ce484222325ULL;
    };

    std::uint64_t sourceKey(
        const ViewContext& view, const BoardPicture& picture, std::uint64_t trackFingerprint)
    {
        KeyHash k;
        const BoardModel& model = *view.Model;
        k.add(&model);
        k.add(model.PadTable.revision());
        k.add(trackFingerprint);
        std::uint64_t points = 0xcbf29ce484222325ULL;
        for (const TestPointRecord& tp : model.TestPointTable) {
            const auto mix
                = [&](std::uint64_t v) { points = (points ^ v) * 0xff51afd7ed558ccdULL; };
            std::uint64_t x, y;
            std::memcpy(&x, &tp.X, 8);
            std::memcpy(&y, &tp.Y, 8);
            mix(x);
            mix(y);
            mix(static_cast<std::uint64_t>(tp.Access) << 1 | (hasFailedSlot(tp) ? 1 : 0));
            const std::string_view name = tp.Component.view();
            for (char c : name)
                mix(static_cast<unsigned char>(c));
        }
        k.add(points);
        k.add(std::string_view(view.LayerCodeThrough));
        k.add(std::string_view(view.LayerCodeTop));
        k.add(std::string_view(view.LayerCodeBottom));
        k.add(view.ShowPads);
        k.add(view.ShowTracks);
        k.add(view.ShowTestPoints);
        k.add(view.DisplayLayer);
        k.add(view.SolidPads);
        std::string name = view.HighlightComponent;
        name.resize(20, ' ');
        k.add(std::string_view(name));
        k.add(trimBlanks(view.HighlightComponent).empty());
        for (const NetHighlight* h : { &view.Highlight1, &view.Highlight2 }) {
            k.add(h->NetNumber);
            k.add(h->X);
            k.add(h->Y);
        }
        k.add(view.HighlightAllLayers);
        const GlobalSettings& s = *view.Settings;
        k.add(s.TableMinX);
        k.add(s.TableMinY);
        k.add(s.TableMaxX);
        k.add(s.TableMaxY);
        for (const AlignmentPoint& a : model.ProberAlignment) {
            k.add(a.X);
            k.add(a.Y);
        }
        k.add(picture.background().rgb());
        k.add(picture.width());
        k.add(picture.height());
        return k.value();
    }

    std::shared_ptr<const DrawingIndex> indexFor(const ViewContext& view, std::uint64_t fingerprint)
    {
        const BoardModel& model = *view.Model;
        if (model.PadTable.count() < kIndexedDrawingMinimum
            && model.Tracks.count() < kIndexedDrawingMinimum)
            return nullptr;
        return drawingIndex(model, fingerprint);
    }

    // Whether `now` shows what `drawn` showed, moved by whole pixels (and not by nothing or by
    // the whole picture); `shift` is where the drawn pixels go.
    bool movedByWholePixels(
        const BoardSource& drawn, const BoardSource& now, const PictureMapping& map, QPoint& shift)
    {
        if (drawn.key != now.key)
            return false;
        const auto same = [](double a, double b) {
            return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
        };
        if (!same(drawn.right - drawn.left, now.right - now.left)
            || !same(drawn.bottom - drawn.top, now.bottom - now.top))
            return false;
        // Where the drawn window's corner falls in the new picture.
        const double dx = map.x(drawn.left), dy = map.y(drawn.top);
        const double rx = std::nearbyint(dx), ry = std::nearbyint(dy);
        if (std::fabs(dx - rx) > 1e-6 || std::fabs(dy - ry) > 1e-6)
            return false;
        if ((rx == 0 && ry == 0) || std::fabs(rx) >= map.width() || std::fabs(ry) >= map.height())
            return false;
        shift = QPoint(static_cast<int>(rx), static_cast<int>(ry));
        return true;
    }

    // Pixels along the picture's edges and along the uncovered strips that a moved picture
    // draws afresh too: a figure cut by the window, or rounded to a pixel just beyond it, can
    // leave a pixel or two there that differ between the two windows.
    constexpr int kFreshBand = 4;

    // The parts of a picture that a move by `shift` uncovers, widened by the fresh band, and
    // the bands along the edges across the move.
    std::vector<QRect> stripsToDraw(QSize size, QPoint shift)
    {
        const int w = size.width(), h = size.height(), b = kFreshBand;
        std::vector<QRect> strips;
        if (shift.x() > 0)
            strips.emplace_back(0, 0, shift.x() + b, h);
        else if (shift.x() < 0)
            strips.emplace_back(w + shift.x() - b, 0, -shift.x() + b, h);
        if (shift.y() > 0)
            strips.emplace_back(0, 0, w, shift.y() + b);
        else if (shift.y() < 0)
            strips.emplace_back(0, h + shift.y() - b, w, -shift.y() + b);
        // A move across the picture changes which figures the window cuts at the edges it
        // moves towards and away from.
        if (shift.x() != 0) {
            strips.emplace_back(0, 0, b, h);
            strips.emplace_back(w - b, 0, b, h);
        }
        if (shift.y() != 0) {
            strips.emplace_back(0, 0, w, b);
            strips.emplace_back(0, h - b, w, b);
        }
        const QRect picture({ 0, 0 }, size);
        for (QRect& strip : strips)
            strip &= picture;
        return strips;
    }

    // Draws the items that reach the strips onto the scratch image, as a whole redraw would
    // draw them there, and copies the strips into the board.
    void redrawStrips(ViewContext& view, BoardPicture& picture, const std::vector<QRect>& strips,
        const std::shared_ptr<const DrawingIndex>& index)
    {
        const PictureMapping& map = picture.mapping();
        QImage& sheet = picture.scratch();
        {
            QPainter painter(&sheet);
            std::vector<QRectF> boxes;
            for (const QRect& strip : strips) {
                painter.fillRect(strip, picture.background());
                // The strip in board coordinates, widened by the margin the region test allows.
                const double m = kPenMargin + 1;
                boxes.push_back(QRectF(
                    QPointF(map.boardX(strip.left() - m), map.boardY(strip.bottom() + 1 + m)),
                    QPointF(map.boardX(strip.right() + 1 + m), map.boardY(strip.top() - m)))
                                    .normalized());
            }
            const StripRegion region(strips);
            Renderer r(view, painter, map, pictureRect(picture), &sheet, index);
            r.setRegion(&region, boxes);
            r.board();
            r.flush();
        }
        QPainter painter(&picture.board());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& strip : strips)
            painter.drawImage(strip.topLeft(), sheet, strip);
    }

} // namespace

void failBandSheetAllocations(bool on)
{
    gFailBandSheets = on;
}

void padHighlightComponent(ViewContext& view)
{
    // Appending 20 blanks and keeping the first 20 characters: cut or pad to 20.
    view.HighlightComponent.resize(20, ' ');
}

void renderBoard(ViewContext& view, QPainter& painter, const QRect& target)
{
    setUnitsPerPixel(view, target.width());
    const PictureMapping map(view.ZoomXMin, view.ZoomYMax, view.ZoomXMax, view.ZoomYMin,
        target.width(), target.height(), target.topLeft());
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    {
        Renderer r(view, painter, map, target);
        r.board();
        r.flush();
    }
    painter.restore();
}

void GE_Redraw(ViewContext& view)
{
    if (!view.Picture)
        return;
    BoardPicture& picture = *view.Picture;
    try {
        setUnitsPerPixel(view, picture.width());
        const std::optional<BoardSource> drawn = picture.source();
        picture.setScale(view.ZoomXMin, view.ZoomYMax, view.ZoomXMax, view.ZoomYMin);
        picture.setPointer(PointerShape::ArrowHourglass);
        const std::uint64_t fingerprint = trackFingerprint(view.Model->Tracks);
        const BoardSource source { view.ZoomXMin, view.ZoomYMax, view.ZoomXMax, view.ZoomYMin,
            sourceKey(view, picture, fingerprint), {} };
        const auto index = indexFor(view, fingerprint);
        QPoint shift;
        if (drawn && movedByWholePixels(*drawn, source, picture.mapping(), shift)) {
            picture.clearOverlays();
            picture.scrollBoard(shift.x(), shift.y());
            std::vector<QRect> strips = stripsToDraw(picture.size(), shift);
            for (const QRect& d : drawn->dirty) {
                const QRect moved = d.translated(shift) & QRect({ 0, 0 }, picture.size());
                if (!moved.isEmpty())
                    strips.push_back(moved);
            }
            redrawStrips(view, picture, strips, index);
        } else {
            picture.clear();
            QImage& board = picture.board();
            QPainter painter(&board);
            Renderer r(view, painter, picture.mapping(), pictureRect(picture), &board, index);
            r.board();
            r.flush();
        }
        picture.setSource(source);
        GE_DrawCrossHair(view);
        if (view.SelectionActive == -1)
            GE_DrawZoomBoxFilled(view);
        picture.setPointer(PointerShape::Default);
    } catch (const MissingPictureError&) {
        // A picture that is not there has nothing to show.
    } catch (const std::exception&) {
        showMessage(kGraphicsErrorText, MsgButtons::OK, MsgIcon::Critical);
    }
    picture.refresh();
}

void GE_RedrawHighlightChange(
    ViewContext& view, const NetHighlight& drawnFirst, const NetHighlight& drawnSecond)
{
    if (!view.Picture)
        return;
    BoardPicture& picture = *view.Picture;
    try {
        const PictureMapping& map = picture.mapping();
        const std::uint64_t fingerprint = trackFingerprint(view.Model->Tracks);
        const auto index = indexFor(view, fingerprint);
        // The picture shows the whole redraw of the record with the drawn highlights: after the
        // repaint it shows the whole redraw of the record as it is.
        std::optional<BoardSource> source = picture.source();
        if (source) {
            ViewContext before = view;
            before.Highlight1 = drawnFirst;
            before.Highlight2 = drawnSecond;
            if (source->key == sourceKey(before, picture, fingerprint))
                source->key = sourceKey(view, picture, fingerprint);
            else
                source.reset();
        }
        const BoardModel& model = *view.Model;
        TileMask mask(picture.size());
        std::vector<std::int32_t> nets;
        const auto changed = [&](const NetHighlight& was, const NetHighlight& now) {
            if (was.NetNumber != now.NetNumber) {
                nets.push_back(was.NetNumber);
                nets.push_back(now.NetNumber);
            }
            if (was.X != now.X || was.Y != now.Y || was.NetNumber != now.NetNumber) {
                for (const NetHighlight* h : { &was, &now })
                    if (h->X != 0 && h->Y != 0)
                        mask.mark(pixelBox(map, h->X - 75.0 - 10.0, h->Y - 75.0 - 10.0,
                            h->X + 75.0 + 10.0, h->Y + 75.0 + 10.0));
            }
        };
        changed(drawnFirst, view.Highlight1);
        changed(drawnSecond, view.Highlight2);
        std::sort(nets.begin(), nets.end());
        nets.erase(std::unique(nets.begin(), nets.end()), nets.end());
        const auto markPad = [&](const PadRecord& pad) {
            double hx = 0, hy = 0;
            padHalfSizes(pad, hx, hy);
            mask.mark(pixelBox(map, pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy));
        };
        if (index)
            for (std::int32_t net : nets)
                for (std::int32_t i : index->padsOfNet(net))
                    markPad(model.PadTable[static_cast<std::size_t>(i)]);
        else if (!nets.empty())
            for (const PadRecord& pad : model.PadTable)
                if (std::binary_search(nets.begin(), nets.end(), pad.NetNumber))
                    markPad(pad);
        if (!nets.empty()) {
            const TrackSegmentArrays& t = model.Tracks;
            const auto markSegment = [&](std::int32_t i) {
                const double h = std::abs(t.TrackWidth[i]) / 2.0;
                mask.mark(pixelBox(map, std::min(t.TrackX1[i], t.TrackX2[i]) - h,
                    std::min(t.TrackY1[i], t.TrackY2[i]) - h,
                    std::max(t.TrackX1[i], t.TrackX2[i]) + h,
                    std::max(t.TrackY1[i], t.TrackY2[i]) + h));
            };
            if (index)
                for (std::int32_t net : nets)
                    for (std::int32_t i : index->tracksOfNet(net))
                        markSegment(i);
            else
                for (std::int32_t i = 0, n = t.count(); i < n; ++i)
                    if (std::binary_search(nets.begin(), nets.end(), t.TrackNet[i]))
                        markSegment(i);
        }
        // A change that reaches over much of the picture costs less as one full redraw.
        if (mask.mostlyMarked()) {
            GE_Redraw(view);
            return;
        }
        if (!mask.empty()) {
            // The items that reach a changed tile are drawn in their order onto a clear sheet,
            // and only the changed tiles are copied: a clip of many rectangles would slow every
            // draw call down more than the culling saves.
            QImage& sheet = picture.scratch();
            sheet.fill(picture.background());
            {
                QPainter painter(&sheet);
                Renderer r(view, painter, map, pictureRect(picture), &sheet, index);
                r.setRegion(&mask);
                r.board();
                r.flush();
            }
            QPainter painter(&picture.board());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& tiles : mask.rects())
                painter.drawImage(tiles.topLeft(), sheet, tiles);
        }
        if (source)
            picture.setSource(*source);
    } catch (const std::exception&) {
        showMessage(kGraphicsErrorText, MsgButtons::OK, MsgIcon::Critical);
    }
    picture.refresh();
}

void GE_DrawTableArea(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.tableArea(); });
}

void GE_DrawPads(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.pads(false); });
}

void GE_DrawPadsHighlighted(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.pads(true); });
}

void GE_DrawTracks(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.tracks(); });
}

void GE_DrawHighlightedNets(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.highlightedNets(); });
}

void GE_DrawMarkers(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.markers(); });
}

void GE_DrawTestPoints(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.testPoints(false); });
}

void GE_DrawTestPointsHighlighted(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.testPoints(true); });
}

void GE_DrawComponentTestPoints(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.openTestPoints(); });
}

void GE_DrawAlignmentPoints(ViewContext& view)
{
    onPicture(view, [](Renderer& r) { r.alignmentPoints(); });
}

void GE_DrawCrossHair(ViewContext& view)
{
    BoardPicture& picture = pictureOf(view);
    const PictureMapping& map = picture.mapping();
    XorFigure f;
    const std::pair<QPointF, QPointF> segments[] = {
        { map.point(view.ZoomXMin, view.CursorY), map.point(view.ZoomXMax, view.CursorY) },
        { map.point(view.CursorX, view.ZoomYMin), map.point(view.CursorX, view.ZoomYMax) },
    };
    for (auto [a, b] : segments)
        if (std::isfinite(a.x() + a.y() + b.x() + b.y()) && clipSegment(overlayArea(picture), a, b))
            f.lines.emplace_back(a, b);
    f.pen = kCrossHair;
    picture.toggle(f);
}

void GE_DrawZoomBox(ViewContext& view)
{
    pictureOf(view).toggle(bandFigure(view, kRubberBand));
}

void GE_DrawZoomBoxFilled(ViewContext& view)
{
    XorFigure f = bandFigure(view, kWindowOutline);
    f.filled = true;
    f.fill = kWindowFill;
    pictureOf(view).toggle(f);
}

void GE_DrawComponentBox(ViewContext& view, double& xMin, double& xMax, double& yMin, double& yMax)
{
    try {
        // The frame lies over the whole redraw: the board remembers where, so that a moved
        // picture draws that place afresh instead of moving the frame along.
        std::optional<BoardSource> source
            = view.Picture ? view.Picture->source() : std::optional<BoardSource>();
        int pen = 0;
        onPicture(view, [&](Renderer& r) { pen = r.componentBox(xMin, xMax, yMin, yMax); });
        if (source) {
            if (pen > 0) {
                const PictureMapping& map = view.Picture->mapping();
                const QRectF box = QRectF(map.point(xMin, yMin), map.point(xMax, yMax))
                                       .normalized()
                                       .adjusted(-pen - 2, -pen - 2, pen + 2, pen + 2);
                const QRectF picture(QPointF(0, 0), QSizeF(view.Picture->size()));
                source->dirty.push_back((box & picture).toAlignedRect());
            }
            view.Picture->setSource(*source);
        }
    } catch (...) {
        // The frame is a hint; nothing about it is worth an error.
    }
}

void GE_MarkPad(ViewContext& view, std::int32_t padIndex)
{
    GE_Redraw(view);
    const PadRecord& pad = view.Model->PadTable.at(padIndex);
    onPicture(view, [&](Renderer& r) { r.markPad(pad); });
    pictureOf(view).refresh();
}

void GE_MarkTestPoint(ViewContext& view, std::int32_t testPointIndex)
{
    GE_Redraw(view);
    const TestPointRecord& tp = view.Model->TestPointTable.at(testPointIndex);
    onPicture(view, [&](Renderer& r) { r.markTestPoint(tp); });
    pictureOf(view).refresh();
}

} // namespace ktv
