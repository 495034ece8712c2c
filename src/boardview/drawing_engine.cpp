/*
 * Draws the board picture of a ViewContext from its BoardModel. A Renderer walks the pad table,
 * the track arrays, the test points and the alignment points, drops items outside the zoom window,
 * and hands coloured primitives to a PrimitiveBatch on one QPainter. GE_Redraw sets the scale,
 * clears the picture and runs every step of board() into the cached board image, then toggles the
 * cross-hair and, while a selection is active, the filled zoom box on top.
 * GE_RedrawHighlightChange repaints only the 16-pixel tiles that pads, tracks and markers of
 * changed highlights reach. The single-step GE_ functions draw one step over the cached image with
 * the mapping and UnitsPerPixel that the last redraw left in the view.
 */
#include "boardview/drawing_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "boardview/primitive_batch.h"
#include "database/board_index.h"
#include "database/settings.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"

namespace ktv
{

namespace
{

    // Colours of the drawn items; kAlignment holds one colour per alignment point, indexed 0 to 2
    // as alignmentPoints walks them.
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
        // pads() strokes with outline and picks one fill: markedFill for a marked pad outside
        // highlight mode, markedFillHighlight for a marked pad while a component is highlighted,
        // fill otherwise.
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

    // In highlight mode pads whose Component equals this name are drawn filled, like the pads of
    // the highlighted component.
    const FixedText<20> kViaComponent("VIA");

    // Throws MissingPictureError when the view has no picture; the single-step GE_ functions reach
    // it through onPicture and pass it on to their callers, while GE_DrawComponentBox swallows it.
    BoardPicture& pictureOf(ViewContext& view)
    {
        if (!view.Picture)
            throw MissingPictureError();
        return *view.Picture;
    }

    // The numeric layer of a layer code, compared by the Renderer with a pad's Access and a
    // track's layer to pick top and bottom colours.
    int layerNumber(const std::string& code)
    {
        return static_cast<int>(Val(code));
    }

    // Radius of a test point's dot, thou.
    constexpr double kTestPointRadius = 10.0;

    // Pads whose package description starts with the eight characters "GER_PACK" get kGerberFill
    // in place of their class fill.
    bool isGerberPackage(const PadRecord& pad)
    {
        return pad.PackageDescription.view().substr(0, 8) == "GER_PACK";
    }

    // A mid-net point ("M") or a pad with keep-out status takes the darker marked fill of its
    // class.
    bool isMarkedPad(const PadRecord& pad)
    {
        return pad.MidnetPoint.view() == "M" || pad.Status == kKeepOutStatus;
    }

    // Any slot whose reference setup failed turns the whole test point to kTestPointFailed; a test
    // point with no slots counts as not failed.
    bool hasFailedSlot(const TestPointRecord& tp)
    {
        for (const SignatureSlot& slot : tp.Slot)
            if (slot.Reference.SetupState == kSetupFail)
                return true;
        return false;
    }

    // The tiles of a picture that a partial redraw repaints, 16 pixels square.
    class TileMask
    {
    public:
        // Counts round up, so edge tiles reach past the picture: a 100 by 40 picture gets 7
        // columns (112 pixels) and 3 rows (48 pixels), 21 tiles; the max keeps a negative product
        // from sizing the vector.
        explicit TileMask(QSize size)
            : cols_((size.width() + kTile - 1) / kTile)
            , rows_((size.height() + kTile - 1) / kTile)
            , bits_(static_cast<std::size_t>(std::max(cols_ * rows_, 0)), 0)
        {
        }
        // Marks every tile the pixel box reaches; a box outside the grid or with a non-finite edge
        // marks nothing and leaves empty_ as it was.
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
        // True when any tile under the box is marked; the Renderer asks this during a partial
        // redraw to drop items that reach no changed tile.
        bool touches(const QRectF& pixels) const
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
            // With 21 tiles, 6 marked gives 24 > 21, true, and 5 gives 20, false; a grid of no
            // tiles gives 0 > 0, false.
            return marked * 4 > bits_.size();
        }
        // The marked tiles as runs along each row of tiles.
        std::vector<QRect> rects() const
        {
            // Each run of adjacent marked tiles in a row becomes one rectangle: columns 2 to 4
            // marked in row 1 give QRect(32, 16, 48, 16).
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
            // A mapped point of a huge or degenerate coordinate can be infinite or NaN, and the
            // int casts below are not defined for those values.
            if (!(std::isfinite(p.left()) && std::isfinite(p.right()) && std::isfinite(p.top())
                    && std::isfinite(p.bottom())))
                return false;
            const double w = cols_ * kTile, h = rows_ * kTile;
            // Tested against the tile grid, which may be a few pixels larger than the picture, so
            // a box in that margin still maps to an edge tile.
            if (p.right() < 0 || p.bottom() < 0 || p.left() >= w || p.top() >= h)
                return false;
            // Edges are clamped into the grid before the division: a box from x = -5 to 40 gives
            // columns 0 to 2.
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

    // Shown by GE_Redraw and GE_RedrawHighlightChange when a drawing step throws a std::exception.
    const char* const kGraphicsErrorText
        = "Graphic Engine Error.  This may be caused if the Zoom Window is out of range.\rTry "
          "selecting Display Extents from the Display / Info menu.";

    // Pixels added around an item's box for its pen and the rounding of its corners.
    constexpr double kPenMargin = 3.0;

    // normalized() orders the corners whichever way the mapping turns an axis, since the mappings
    // here put the zoom window's largest y at the top; the margin then widens each side by three
    // pixels.
    QRectF pixelBox(const PictureMapping& map, double x1, double y1, double x2, double y2)
    {
        return QRectF(map.point(x1, y1), map.point(x2, y2))
            .normalized()
            .adjusted(-kPenMargin, -kPenMargin, kPenMargin, kPenMargin);
    }

    // Half sizes of a pad's drawn outline, as the drawing culls it.
    void padHalfSizes(const PadRecord& pad, double& hx, double& hy)
    {
        // Follows the same cases as padVisible, so the tiles marked for a pad are the tiles that
        // padVisible tests; any other shape gives a box of just the margin around the centre.
        switch (pad.FeatureShape) {
        case 1:
        case 2:
            hx = hy = std::fabs(pad.FeatureSizeX) / 2;
            break;
        case 6:
            hx = std::fabs(pad.FeatureSizeX) / 2;
            hy = std::fabs(pad.FeatureSizeY) / 2;
            break;
        case 10:
            hx = hy = std::abs(pad.HoleSize) / 2.0;
            break;
        default:
            hx = hy = 0;
            break;
        }
    }

    // Draws the steps of one board picture with one painter; keeps the pen width and fill that
    // the steps hand on to each other.
    class Renderer
    {
    public:
        // The zoom limits go to int32 once here for visible(); segmentVisible compares with the
        // unconverted doubles in the view.
        Renderer(ViewContext& view, QPainter& painter, const PictureMapping& map, QRect bounds)
            : view_(view)
            , model_(*view.Model)
            , map_(map)
            , batch_(painter, bounds)
        {
            xMin_ = toInt32(view.ZoomXMin);
            xMax_ = toInt32(view.ZoomXMax);
            yMin_ = toInt32(view.ZoomYMin);
            yMax_ = toInt32(view.ZoomYMax);
            top_ = layerNumber(view.LayerCodeTop);
            bottom_ = layerNumber(view.LayerCodeBottom);
        }

        // A 1-pixel outline of the table limits from the global settings; the second width
        // assignment leaves the 1-pixel pen that endStep gives other steps.
        void tableArea()
        {
            style_.width = 1;
            const GlobalSettings& s = *view_.Settings;
            rect(kTableArea, s.TableMinX, s.TableMinY, s.TableMaxX, s.TableMaxY);
            style_.width = 1;
        }

        // A pad is drawn when its outline reaches the window and it is on the display layer or has
        // Access 0; padHighlightComponent first pads the name to 20 characters so it can equal a
        // pad's FixedText<20> Component.
        void pads(bool highlight)
        {
            if (highlight)
                padHighlightComponent(view_);
            const FixedText<20> name(view_.HighlightComponent);
            for (const PadRecord& pad : model_.PadTable) {
                if (!padVisible(pad) || !(pad.Access == view_.DisplayLayer || pad.Access == 0))
                    continue;
                const PadColours colours = padColours(pad);
                // Gerber package pads then override whichever fill this picks.
                QRgb fill = isMarkedPad(pad)
                    ? (highlight ? colours.markedFillHighlight : colours.markedFill)
                    : colours.fill;
                if (isGerberPackage(pad))
                    fill = kGerberFill;
                // SolidPads 1 fills and 0 outlines; any other value leaves filled as the previous
                // pad or step set it.
                if (highlight)
                    style_.filled = pad.Component == name || pad.Component == kViaComponent;
                else if (view_.SolidPads == 1 || view_.SolidPads == 0)
                    style_.filled = view_.SolidPads == 1;
                style_.fill = fill;
                padShape(pad, colours.outline);
            }
            endStep();
        }

        // Only segments on the display layer; the pen is recomputed only when the width differs
        // from the last segment's, and lastWidth starts at 0, so leading zero-width segments keep
        // the pen the style already had.
        void tracks()
        {
            const TrackSegmentArrays& t = model_.Tracks;
            int lastWidth = 0;
            for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
                if (t.TrackLayer[i] != view_.DisplayLayer || !segmentVisible(t, i))
                    continue;
                applyTrackWidth(t.TrackWidth[i], lastWidth);
                line(kTrack, t.TrackX1[i], t.TrackY1[i], t.TrackX2[i], t.TrackY2[i]);
            }
            endStep();
        }

        // Red pads and tracks for the first highlighted net, blue for the second; a pad on both
        // nets is drawn twice and ends blue.
        void highlightedNets()
        {
            const std::int32_t net1 = view_.Highlight1.NetNumber;
            const std::int32_t net2 = view_.Highlight2.NetNumber;
            for (const PadRecord& pad : model_.PadTable) {
                if ((pad.NetNumber != net1 && pad.NetNumber != net2) || !padVisible(pad)
                    || !(pad.Access == view_.DisplayLayer || pad.Access == 0))
                    continue;
                if (pad.NetNumber == net1)
                    highlightPad(pad, kRed);
                if (pad.NetNumber == net2)
                    highlightPad(pad, kBlue);
            }
            style_.filled = false;

            // With HighlightAllLayers at -1 tracks of the two nets on every layer are drawn, not
            // only those of the display layer.
            const bool allLayers = view_.HighlightAllLayers == -1;
            const TrackSegmentArrays& t = model_.Tracks;
            int lastWidth = 0;
            for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
                const std::int16_t layer = t.TrackLayer[i];
                const std::int32_t net = t.TrackNet[i];
                if ((net != net1 && net != net2) || !(layer == view_.DisplayLayer || allLayers)
                    || !segmentVisible(t, i))
                    continue;
                // The top layer keeps the plain colour; with all layers shown the bottom layer and
                // the other layers get shades of their own, so a first-net track on the bottom
                // layer draws qRgb(255, 128, 128).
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
            }
            endStep();
        }

        // Both highlight markers with a pen 10 thou wide; marker skips a record whose X or Y is
        // zero.
        void markers()
        {
            style_.width = penFor(10.0);
            style_.filled = false;
            marker(view_.Highlight1, kRed);
            marker(view_.Highlight2, kBlue);
            endStep();
        }

        // Unlike pads, test points need Access equal to the display layer, with no all-layers
        // value; they are culled with the 10 thou dot radius, and in highlight mode only the
        // component's own are drawn.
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

        // Blue dots for the highlighted component's test points on the display layer whose
        // OpenOnAllSlots is 1; the name is padded here, since this step runs without pads().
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

        // Each of the three points gets a 200 thou cross and a 50 thou circle in its own colour; a
        // point with X or Y zero is skipped.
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

        void componentBox(double xMin, double xMax, double yMin, double yMax)
        {
            // Spans of 10000 or more, and NaN spans since every comparison with NaN fails, draw
            // nothing.
            if (!(std::fabs(xMax - xMin) < 10000 && std::fabs(yMax - yMin) < 10000))
                return;
            // At 0.5 units per pixel the pen is 20 pixels; at 2 units per pixel the 5 comes under
            // 10 and the pen is 3.
            const double w = 10.0 / view_.UnitsPerPixel;
            style_.width = w >= 10 ? toInt16(std::floor(w)) : 3;
            style_.filled = false;
            rect(kRed, xMin, yMin, xMax, yMax);
            endStep();
        }

        // A 3-pixel red unfilled outline over the pad's shape; shapes padShape does not know draw
        // nothing.
        void markPad(const PadRecord& pad)
        {
            style_.width = 3;
            style_.filled = false;
            padShape(pad, kRed);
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
            // Later steps paint over earlier ones, so net highlights cover plain pads and tracks,
            // the markers cover the nets, and test points and alignment points come last; the
            // nets, markers and alignment points are drawn whatever the Show switches hold.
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

        // The steps only queue primitives in the batch; every caller runs flush after its steps,
        // while the painter still lives.
        void flush() { batch_.flush(); }
        // Draws only the items that reach a marked tile (a partial redraw).
        void setMask(const TileMask* mask) { mask_ = mask; }

    private:
        // An item is drawn when its outline, the box of half sizes hx, hy about (x, y), reaches
        // into the zoom window: a large pad whose centre lies outside still shows its part.
        bool visible(double x, double y, double hx = 0, double hy = -1) const
        {
            // A negative hy means a square box of half size hx, and the default hx of 0 tests the
            // bare centre; comparisons are strict, so with the window x from 0 to 1000 a pad at x
            // = 1010 with hx 20 is drawn, since 990 < 1000.
            if (hy < 0)
                hy = hx;
            return xMin_ < x + hx && x - hx < xMax_ && yMin_ < y + hy && y - hy < yMax_
                && (!mask_ || mask_->touches(pixelBox(map_, x - hx, y - hy, x + hx, y + hy)));
        }

        bool padVisible(const PadRecord& pad) const
        {
            // Half sizes by shape as padShape draws them; the two are kept in step so a pad is
            // never culled while part of its drawn outline is in the window.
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
            // A segment is dropped only when both ends lie beyond the same edge, so one passing
            // diagonally near a corner may still be drawn.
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
        PadColours padColours(const PadRecord& pad) const
        {
            // If the top and bottom layer numbers are equal, pads on that layer get bottom
            // colours; if a layer code's number is 0, Access 0 pads get that layer's colours
            // instead of the all-layers grey.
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
            // At 4 thou per pixel 10 thou gives floor(2.5) = 2 pixels; at 20 thou per pixel the
            // 0.5 becomes 1.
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

        // Shape 1 is a circle of diameter FeatureSizeX, 2 a square of side FeatureSizeX, 6 an X by
        // Y rectangle and 10 a circle of the hole size; other shapes draw nothing, though
        // padVisible still tests their centres.
        void padShape(const PadRecord& pad, QRgb outline)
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

        // SolidPads chooses fill or outline as in pads(); with any other value the pad keeps the
        // fill state set for the previous pad.
        void highlightPad(const PadRecord& pad, QRgb colour)
        {
            if (view_.SolidPads == 1 || view_.SolidPads == 0)
                style_.filled = view_.SolidPads == 1;
            style_.fill = colour;
            padShape(pad, colour);
        }

        // A 150 thou square with both diagonals and a centre point: a marker at (1000, 2000) spans
        // 925 to 1075 and 1925 to 2075, the box plus the 10 thou pen that GE_RedrawHighlightChange
        // marks.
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

        // Every primitive carries a copy of the current style with its own pen colour.
        DrawStyle withPen(QRgb colour) const
        {
            DrawStyle s = style_;
            s.pen = colour;
            if (!s.filled)
                s.fill = 0; // an unused fill colour does not split a run
            return s;
        }

        void rect(QRgb colour, double x1, double y1, double x2, double y2)
        {
            batch_.rect(withPen(colour), map_.point(x1, y1), map_.point(x2, y2));
        }
        // Lines never carry a fill, whatever the step has set.
        void line(QRgb colour, double x1, double y1, double x2, double y2)
        {
            DrawStyle s = withPen(colour);
            s.filled = false;
            s.fill = 0;
            batch_.line(s, map_.point(x1, y1), map_.point(x2, y2));
        }
        // The radius is scaled with the x scale alone.
        void circle(QRgb colour, double x, double y, double radius)
        {
            batch_.circle(withPen(colour), map_.point(x, y), map_.lengthX(radius));
        }

        ViewContext& view_;
        const BoardModel& model_;
        const PictureMapping& map_;
        PrimitiveBatch batch_;
        DrawStyle style_;
        std::int32_t xMin_, xMax_, yMin_, yMax_;
        int top_, bottom_;
        const TileMask* mask_ = nullptr;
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
        // Two pixels beyond each edge, so clipped cross-hair and band lines end just outside the
        // visible picture.
        return QRectF(-2, -2, picture.width() + 4, picture.height() + 4);
    }

    double clampTo(double v, double low, double high)
    {
        // NaN and infinite coordinates go to the low limit instead of reaching the overlay as
        // non-finite points.
        return std::isfinite(v) ? std::clamp(v, low, high) : low;
    }

    XorFigure bandFigure(ViewContext& view, QRgb pen)
    {
        // Both band corners are clamped into the overlay area, so a band reaching far off the
        // picture is still a finite dotted rectangle.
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
        // Board units per pixel across the width, e.g. a zoom window 5000 wide on 1000 pixels
        // gives 5; penFor and componentBox divide by this value.
        if (widthPixels <= 0)
            throw GraphicsError("Division by zero");
        view.UnitsPerPixel = (view.ZoomXMax - view.ZoomXMin) / widthPixels;
    }

} // namespace

// pads(), testPoints() and openTestPoints() call this before comparing, as Component fields are
// 20-character fixed texts.
void padHighlightComponent(ViewContext& view)
{
    // Appending 20 blanks and keeping the first 20 characters: cut or pad to 20.
    view.HighlightComponent.resize(20, ' ');
}

// Draws every board() step into any painter and target rectangle, without clearing and without the
// cross-hair or zoom boxes; it also sets the view's UnitsPerPixel from the target width, which
// single steps drawn later on the picture then use.
void renderBoard(ViewContext& view, QPainter& painter, const QRect& target)
{
    setUnitsPerPixel(view, target.width());
    const PictureMapping map(view.ZoomXMin, view.ZoomYMax, view.ZoomXMax, view.ZoomYMin,
        target.width(), target.height(), target.topLeft());
    // The intersecting clip keeps items that reach past the target inside it, and save and restore
    // hand the painter back with its clip as it was.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    {
        Renderer r(view, painter, map, target);
        r.board();
        r.flush();
    }
    painter.restore();
}

// Scale first, since the Renderer draws through the picture's mapping; the overlays are toggled
// after the board so they lie on the fresh image, and the picture is refreshed even after an
// error.
void GE_Redraw(ViewContext& view)
{
    if (!view.Picture)
        return;
    BoardPicture& picture = *view.Picture;
    try {
        setUnitsPerPixel(view, picture.width());
        picture.setScale(view.ZoomXMin, view.ZoomYMax, view.ZoomXMax, view.ZoomYMin);
        picture.clear();
        picture.setPointer(PointerShape::ArrowHourglass);
        {
            QPainter painter(&picture.board());
            Renderer r(view, painter, picture.mapping(), pictureRect(picture));
            r.board();
            r.flush();
        }
        GE_DrawCrossHair(view);
        // A value of -1 redraws the filled zoom window of the current selection.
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

// Compares the highlight records as last drawn with those now in the view and repaints only what
// either touches; the picture's mapping is used as it stands, so the zoom window must be unchanged
// since the last full redraw.
void GE_RedrawHighlightChange(
    ViewContext& view, const NetHighlight& drawnFirst, const NetHighlight& drawnSecond)
{
    if (!view.Picture)
        return;
    BoardPicture& picture = *view.Picture;
    try {
        const PictureMapping& map = picture.mapping();
        const BoardModel& model = *view.Model;
        TileMask mask(picture.size());
        std::vector<std::int32_t> nets;
        // A change of net adds the old and new nets; any change of position or net marks the
        // marker boxes of both records, with 75 thou half side plus 10 thou pen, skipping a record
        // whose X or Y is zero.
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
        // Sorted and unique, so each net's pads are marked once and binary_search below can test
        // track nets.
        std::sort(nets.begin(), nets.end());
        nets.erase(std::unique(nets.begin(), nets.end()), nets.end());
        const PadIndex& pads = padIndex(model);
        for (std::int32_t net : nets) {
            for (std::int32_t i : pads.byNetNumber(net)) {
                const PadRecord& pad = model.PadTable[static_cast<std::size_t>(i)];
                double hx = 0, hy = 0;
                padHalfSizes(pad, hx, hy);
                mask.mark(pixelBox(map, pad.X - hx, pad.Y - hy, pad.X + hx, pad.Y + hy));
            }
        }
        // Tracks are scanned only when a net changed; a marker that only moved marks only its two
        // boxes.
        if (!nets.empty()) {
            const TrackSegmentArrays& t = model.Tracks;
            for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
                if (!std::binary_search(nets.begin(), nets.end(), t.TrackNet[i]))
                    continue;
                const double h = std::abs(t.TrackWidth[i]) / 2.0;
                mask.mark(pixelBox(map, std::min(t.TrackX1[i], t.TrackX2[i]) - h,
                    std::min(t.TrackY1[i], t.TrackY2[i]) - h,
                    std::max(t.TrackX1[i], t.TrackX2[i]) + h,
                    std::max(t.TrackY1[i], t.TrackY2[i]) + h));
            }
        }
        // A change that reaches over much of the picture costs less as one full redraw.
        if (mask.mostlyMarked()) {
            GE_Redraw(view);
            // GE_Redraw refreshes the picture itself, so the refresh below is not needed on this
            // path.
            return;
        }
        if (!mask.empty()) {
            // The items that reach a changed tile are drawn in their order onto a clear sheet,
            // and only the changed tiles are copied: a clip of many rectangles would slow every
            // draw call down more than the culling saves.
            QImage sheet(picture.size(), picture.board().format());
            // The sheet starts as the plain background, as a full redraw does after clear(), so
            // copied tiles hold exactly what a full redraw would draw there.
            sheet.fill(picture.background());
            {
                QPainter painter(&sheet);
                Renderer r(view, painter, map, pictureRect(picture));
                r.setMask(&mask);
                r.board();
                r.flush();
            }
            QPainter painter(&picture.board());
            // Source mode replaces each tile's pixels with the sheet's instead of blending over
            // the old highlights.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& tiles : mask.rects())
                painter.drawImage(tiles.topLeft(), sheet, tiles);
        }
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
    // A horizontal line at the cursor's y across the zoom width and a vertical line at its x
    // across the zoom height; segments that are not finite or miss the overlay area are left out.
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
    // The rubber band is a dotted outline toggled onto the picture like the cross-hair.
    pictureOf(view).toggle(bandFigure(view, kRubberBand));
}

void GE_DrawZoomBoxFilled(ViewContext& view)
{
    // The selection's band with a filled interior, the figure GE_Redraw toggles while
    // SelectionActive is -1.
    XorFigure f = bandFigure(view, kWindowOutline);
    f.filled = true;
    f.fill = kWindowFill;
    pictureOf(view).toggle(f);
}

// The box is drawn over the cached board; every exception, a missing picture included, ends here
// without a message.
void GE_DrawComponentBox(ViewContext& view, double& xMin, double& xMax, double& yMin, double& yMax)
{
    try {
        onPicture(view, [&](Renderer& r) { r.componentBox(xMin, xMax, yMin, yMax); });
    } catch (...) {
        // The frame is a hint; nothing about it is worth an error.
    }
}

void GE_MarkPad(ViewContext& view, std::int32_t padIndex)
{
    // The full redraw first removes any earlier mark; at() then throws std::out_of_range for a bad
    // index after that redraw, and the exception leaves this function.
    GE_Redraw(view);
    const PadRecord& pad = view.Model->PadTable.at(padIndex);
    onPicture(view, [&](Renderer& r) { r.markPad(pad); });
    pictureOf(view).refresh();
}

void GE_MarkTestPoint(ViewContext& view, std::int32_t testPointIndex)
{
    // The same order as GE_MarkPad: redraw, a red 10 thou circle on the test point, then a
    // refresh, since onPicture does not refresh.
    GE_Redraw(view);
    const TestPointRecord& tp = view.Model->TestPointTable.at(testPointIndex);
    onPicture(view, [&](Renderer& r) { r.markTestPoint(tp); });
    pictureOf(view).refresh();
}

} // namespace ktv
