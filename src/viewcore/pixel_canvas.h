// Direct pixel writes for the small figures of a board picture. A board at full extents is
// mostly figures a few pixels across; handing each to QPainter costs microseconds, writing its
// pixels costs nanoseconds. Every figure comes out as QPainter draws it: rectangles with a
// one-pixel pen follow QPainter's rule exactly, and short lines and small circles are stamped
// from QPainter's own drawing of the same figure, kept once per shape. A figure too large for a
// stamp is left to the caller, who paints it. A figure that crosses the picture's edge is drawn
// as it is inside the picture and cut at the edge. (The painter cuts a figure's outline before
// it draws it and can then drop a pixel of it, a corner of a rectangle for one, so that a
// figure looked different once a pan had taken it across the edge.)
//
// Small figures overlap heavily at full extents; written in drawing order, each pixel ends with
// the colour of the topmost figure on it, as with the painter.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ktv
{

class CircleStampTable;
class PeriodicLineTable;

// The pixels of one figure as QPainter drew it, relative to the figure's anchor pixel.
struct PixelStamp {
    // One horizontal run of pixels.
    struct Run {
        std::int16_t dy, x0, x1;
        bool fill; // inside of a filled figure, else its outline
    };
    std::vector<Run> runs;
    // The box the runs fill.
    int left = 0, right = -1, top = 0, bottom = -1;
    // The same pixels as offsets from the anchor in a picture of `stride` pixels per line, the
    // outline's first: most runs of a thin figure are one pixel long, and a list of pixels is
    // written without a loop per run.
    std::vector<std::int32_t> offsets;
    std::size_t outlinePixels = 0;
    qsizetype stride = -1;

    // Sets the offsets for pictures of `pixelsPerLine`.
    void prepare(qsizetype pixelsPerLine);
};

// Stamps of short lines by span and width, drawn when first needed and looked up without
// hashing: a board has hundreds of thousands of short segments.
class LineStampTable
{
public:
    static constexpr int kMaxSpan = 64;
    static constexpr int kMaxWidth = 8;

    LineStampTable();
    // The stamp of the line from the anchor to (dx, dy), `width` pixels wide; |dx| and |dy| at
    // most kMaxSpan, width 1 .. kMaxWidth.
    const PixelStamp& get(int dx, int dy, int width)
    {
        const std::size_t slot = slotOf(dx, dy, width);
        const PixelStamp* stamp = slots_[slot].get();
        return stamp ? *stamp : make(slot, dx, dy, width);
    }
    // The same stamp for pictures of `pixelsPerLine` in one place, as kLeft .. kPixels and
    // then the offsets of its pixels from the anchor: one look-up, then reads in a row.
    static constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kPixels = 4, kOffsets = 5;
    const std::int32_t* packed(int dx, int dy, int width, qsizetype pixelsPerLine)
    {
        const std::size_t slot = slotOf(dx, dy, width);
        if (pixelsPerLine == stride_ && packedAt_[slot] != 0)
            return packed_.data() + packedAt_[slot];
        return pack(slot, dx, dy, width, pixelsPerLine);
    }

private:
    static constexpr int kSide = 2 * kMaxSpan + 1;
    static std::size_t slotOf(int dx, int dy, int width)
    {
        return (static_cast<std::size_t>(width - 1) * kSide
                   + static_cast<std::size_t>(dy + kMaxSpan))
            * kSide
            + static_cast<std::size_t>(dx + kMaxSpan);
    }
    const PixelStamp& make(std::size_t slot, int dx, int dy, int width);
    const std::int32_t* pack(std::size_t slot, int dx, int dy, int width, qsizetype pixelsPerLine);
    std::vector<std::unique_ptr<PixelStamp>> slots_;
    // Where each slot's stamp lies in `packed_` for pictures of `stride_`, 0 for not yet.
    std::vector<std::uint32_t> packedAt_;
    std::vector<std::int32_t> packed_;
    qsizetype stride_ = -1;
};

class PixelCanvas
{
public:
    // Writes into `image` (32-bit pixels), only inside `clip`.
    PixelCanvas(QImage& image, QRect clip);
    // Writes into the pixels of `whole`, only inside `band` of its clip, with the stamps of this
    // thread. Bands of one picture drawn side by side write into the pixels their caller took
    // from the picture once: taking them from the picture in each band (QImage::bits) would
    // change the picture's shared state from several threads at once.
    PixelCanvas(const PixelCanvas& whole, QRect band);

    void point(QPoint p, QRgb colour);
    // The rectangle QPainter draws for `r` with a one-pixel pen: the outline on both corners'
    // rows and columns, the inside in the fill colour when filled; nothing for an empty size.
    void rect(const QRect& r, QRgb pen, bool filled, QRgb fill);
    // A line from a to b with round caps and a pen `width` pixels wide; false when it is too
    // long or too wide for a stamp and does not run along one of the few directions whose
    // long lines are stamped.
    bool line(QPoint a, QPoint b, int width, QRgb pen)
    {
        const int dx = b.x() - a.x(), dy = b.y() - a.y();
        width = std::max(1, width);
        // Lines along the few stamped directions are written from the small stamps of their
        // ends and middle, which stay at hand, at any length past their caps; short ones come
        // from the table of short lines, whose few stamps of such lengths stay at hand too.
        if ((dx < -kShortLineSpan || dx > kShortLineSpan || dy < -kShortLineSpan
                || dy > kShortLineSpan || width > kMaxLineWidth)
            && longLine(a, dx, dy, width, pen))
            return true;
        if (dx < -kMaxLineSpan || dx > kMaxLineSpan || dy < -kMaxLineSpan || dy > kMaxLineSpan
            || width > kMaxLineWidth)
            return otherLine(a, dx, dy, width, pen);
        const std::int32_t* stamp = lines_->packed(dx, dy, width, pixelsPerLine_);
        const int x = a.x(), y = a.y();
        if (x + stamp[LineStampTable::kLeft] < clip_.left()
            || x + stamp[LineStampTable::kRight] > clip_.right()
            || y + stamp[LineStampTable::kTop] < clip_.top()
            || y + stamp[LineStampTable::kBottom] > clip_.bottom()) {
            putClipped(lines_->get(dx, dy, width), x, y, pen, pen);
            return true;
        }
        const std::int32_t* offsets = stamp + LineStampTable::kOffsets;
        write(bits_ + y * pixelsPerLine_ + x, offsets, offsets + stamp[LineStampTable::kPixels],
            pen | 0xff000000u);
        return true;
    }
    // Whether line() writes the line from a to b `width` pixels wide (and does not leave it to
    // the caller).
    bool writesLine(QPoint a, QPoint b, int width) const;
    // As writesLine(), after drawing the stamp of a line of another direction up to
    // kMaxOtherLineSpan long and kMaxLongLineWidth wide when there is none yet. These stamps
    // are shared by every canvas: they are drawn only while no other thread draws lines.
    bool prepareLine(QPoint a, QPoint b, int width);
    // Before lines are prepared for a picture: the shared stamps start over when they are many.
    static void startLines();
    // A circle with a one-pixel pen; false when it is too large for a stamp. Stamps are drawn
    // for centres and radii on sixteenths of a pixel. A small circle off that grid is stamped
    // as the grid's circles around it taken together and grown by a pixel, which covers every
    // pixel the exact circle colours; a larger one is left to the painter.
    bool circle(QPointF centre, double radius, QRgb pen, bool filled, QRgb fill);

    // Largest figures that are stamped (pixels).
    static constexpr int kMaxLineSpan = LineStampTable::kMaxSpan;
    static constexpr int kMaxLineWidth = LineStampTable::kMaxWidth;
    static constexpr double kMaxCircleRadius = 12.0;
    static constexpr double kMaxOffGridRadius = 2.5;
    // Longest line that is always taken from the table of short lines (pixels).
    static constexpr int kShortLineSpan = 24;
    // Widest long line that is stamped (pixels).
    static constexpr int kMaxLongLineWidth = 16;
    // Longest line of another direction that is stamped once prepared (pixels).
    static constexpr int kMaxOtherLineSpan = 256;

private:
    // A line along the axes, the diagonals or a step of two pixels by one, at least as long as
    // the stamp of one such line of a length where its middle is clear of its caps: that stamp
    // with the middle repeated. (The middle of a line is the same at every step along it, so
    // that the longer line is the same pixels as the painter's.) False for any other line.
    bool longLine(QPoint a, int dx, int dy, int width, QRgb pen);
    // A line of another direction, too long or too wide for the table of short lines, from its
    // shared stamp; false when it has none.
    bool otherLine(QPoint a, int dx, int dy, int width, QRgb pen);
    // Writes the stamp's pixels with its anchor at (x, y).
    void put(PixelStamp& stamp, int x, int y, QRgb pen, QRgb fill)
    {
        if (x + stamp.left < clip_.left() || x + stamp.right > clip_.right()
            || y + stamp.top < clip_.top() || y + stamp.bottom > clip_.bottom()) {
            putClipped(stamp, x, y, pen, fill);
            return;
        }
        if (stamp.stride != pixelsPerLine_)
            stamp.prepare(pixelsPerLine_);
        QRgb* const origin = bits_ + y * pixelsPerLine_ + x;
        pen |= 0xff000000u;
        fill |= 0xff000000u;
        const std::int32_t* p = stamp.offsets.data();
        const std::int32_t* const outlineEnd = p + stamp.outlinePixels;
        const std::int32_t* const end = p + stamp.offsets.size();
        p = write(origin, p, outlineEnd, pen);
        write(origin, p, end, fill);
    }
    // Writes `colour` at origin[*p] for p in [from, to); returns `to`.
    static const std::int32_t* write(
        QRgb* origin, const std::int32_t* from, const std::int32_t* to, QRgb colour)
    {
        for (; to - from >= 4; from += 4) {
            origin[from[0]] = colour;
            origin[from[1]] = colour;
            origin[from[2]] = colour;
            origin[from[3]] = colour;
        }
        for (; from != to; ++from)
            origin[*from] = colour;
        return to;
    }
    void putClipped(const PixelStamp& stamp, int x, int y, QRgb pen, QRgb fill);

    LineStampTable* lines_;
    CircleStampTable* circles_;
    PeriodicLineTable* periodic_;
    QRgb* bits_;
    qsizetype pixelsPerLine_;
    QRect clip_;
};

} // namespace ktv
