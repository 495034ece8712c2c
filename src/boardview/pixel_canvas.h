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
#include <cstdint>

namespace ktv
{

class LineStampTable;
class CircleStampTable;

class PixelCanvas
{
public:
    // Writes into `image` (32-bit pixels), only inside `clip`.
    PixelCanvas(QImage& image, QRect clip);

    void point(QPoint p, QRgb colour);
    // The rectangle QPainter draws for `r` with a one-pixel pen: the outline on both corners'
    // rows and columns, the inside in the fill colour when filled; nothing for an empty size.
    void rect(const QRect& r, QRgb pen, bool filled, QRgb fill);
    // A line from a to b with round caps and a pen `width` pixels wide; false when it is too
    // long or too wide for a stamp.
    bool line(QPoint a, QPoint b, int width, QRgb pen);
    // A circle with a one-pixel pen; false when it is too large for a stamp. Stamps are drawn
    // for centres and radii on sixteenths of a pixel. A small circle off that grid is stamped
    // as the grid's circles around it taken together and grown by a pixel, which covers every
    // pixel the exact circle colours; a larger one is left to the painter.
    bool circle(QPointF centre, double radius, QRgb pen, bool filled, QRgb fill);

    // Largest figures that are stamped (pixels).
    static constexpr int kMaxLineSpan = 64;
    static constexpr int kMaxLineWidth = 8;
    static constexpr double kMaxCircleRadius = 12.0;
    static constexpr double kMaxOffGridRadius = 2.5;

private:
    template <class Stamp>
    void put(Stamp& stamp, int x, int y, QRgb pen, QRgb fill, const QRect& clip);

    LineStampTable* lines_;
    CircleStampTable* circles_;
    uchar* bits_;
    qsizetype bytesPerLine_;
    QRect clip_;
};

} // namespace ktv
