/*
 * Gathers rectangles, circles, lines and points for one QPainter and draws each run of same-kind,
 * same-style primitives in a single pass. Each drawing method first drops non-finite input and
 * clamps or clips coordinates to limits far outside the device. It then calls begin(), which
 * flushes the pending run whenever the style or kind changes, so figures keep their drawing order.
 * flush() sets the pen and brush from the stored style, draws the stored primitives and clears
 * them. The destructor flushes the last run, so the painter has to outlive the batch.
 */
#include "boardview/primitive_batch.h"

#include <algorithm>
#include <cmath>

namespace ktv
{

namespace
{

    int pixel(double v)
    {
        // Rounds halves upward: 2.5 gives 3 and -2.5 gives floor(-2.0) = -2.
        return static_cast<int>(std::floor(v + 0.5));
    }

    bool finite(QPointF p)
    {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    }

} // namespace

// Parametric clip of a to b against each edge, narrowing [t0, t1]. For a=(-10,0), b=(10,0) and x
// in 0..5: the left edge gives t=0.5, the right edge gives t=0.75, so a becomes (0,0) and b
// becomes (5,0).
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4]
        = { a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y() };
    for (int i = 0; i < 4; ++i) {
        // When the segment is parallel to this edge, a negative q means it lies wholly outside the
        // edge.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // a is copied first because it is overwritten before b is computed from it.
    const QPointF start = a;
    a = { start.x() + t0 * dx, start.y() + t0 * dy };
    b = { start.x() + t1 * dx, start.y() + t1 * dy };
    return true;
}

PrimitiveBatch::PrimitiveBatch(QPainter& painter, QRect bounds)
    : painter_(painter)
{
    // Wide enough that clipped ends and wide pens never show inside the device.
    const double margin = 64.0 + 2.0 * (bounds.width() + bounds.height());
    limits_ = QRectF(bounds).adjusted(-margin, -margin, margin, margin);
    // Antialiasing is off so that the coordinates rounded by pixel() give hard edges.
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

PrimitiveBatch::~PrimitiveBatch()
{
    flush();
}

void PrimitiveBatch::begin(const DrawStyle& style, Kind kind)
{
    // Equal kind and style just extend the current run.
    if (kind == kind_ && style == style_)
        return;
    flush();
    style_ = style;
    kind_ = kind;
}

QRectF PrimitiveBatch::limitsFor(const DrawStyle& style) const
{
    const double w = std::max(1, style.width);
    // The limits are widened by the pen width, at least 1, so a thick outline near the edge keeps
    // its full width.
    return limits_.adjusted(-w, -w, w, w);
}

void PrimitiveBatch::rect(const DrawStyle& style, QPointF a, QPointF b)
{
    if (!finite(a) || !finite(b))
        return;
    begin(style, Kind::Rect);
    const QRectF lim = limitsFor(style);
    // Clamping keeps huge coordinates inside int range for pixel(). A rectangle that reaches past
    // the limits is drawn only to their edge, which lies off the device.
    const double l = std::clamp(std::min(a.x(), b.x()), lim.left(), lim.right());
    const double r = std::clamp(std::max(a.x(), b.x()), lim.left(), lim.right());
    const double t = std::clamp(std::min(a.y(), b.y()), lim.top(), lim.bottom());
    const double btm = std::clamp(std::max(a.y(), b.y()), lim.top(), lim.bottom());
    const int x1 = pixel(l);
    const int y1 = pixel(t);
    // The size is taken from rounded corners: l=1.4 and r=4.6 give x 1 and width 4.
    rects_.emplace_back(x1, y1, pixel(r) - x1, pixel(btm) - y1);
}

void PrimitiveBatch::circle(const DrawStyle& style, QPointF centre, double radius)
{
    radius = std::fabs(radius);
    if (!finite(centre) || !std::isfinite(radius))
        return;
    // A circle under half a pixel in radius is drawn as a point in the same style.
    if (radius < 0.5) {
        point(style, centre);
        return;
    }
    // Only circles about a centre near the device reach the painter; larger than the limits,
    // such a circle looks the same as one as large as the limits.
    const QRectF lim = limitsFor(style);
    // The whole circle is dropped when its centre lies outside the widened limits.
    if (!lim.contains(centre))
        return;
    begin(style, Kind::Circle);
    // The radius is capped at the width of the limits.
    circles_.push_back({ centre, std::min(radius, lim.width()) });
}

void PrimitiveBatch::line(const DrawStyle& style, QPointF a, QPointF b)
{
    // A segment wholly outside the widened limits is dropped; one that crosses them is cut to the
    // part inside.
    if (!finite(a) || !finite(b) || !clipSegment(limitsFor(style), a, b))
        return;
    begin(style, Kind::Line);
    lines_.emplace_back(pixel(a.x()), pixel(a.y()), pixel(b.x()), pixel(b.y()));
}

void PrimitiveBatch::point(const DrawStyle& style, QPointF p)
{
    if (!limitsFor(style).contains(p))
        return;
    begin(style, Kind::Point);
    points_.emplace_back(pixel(p.x()), pixel(p.y()));
}

void PrimitiveBatch::flush()
{
    // Nothing is pending.
    if (kind_ == Kind::None)
        return;
    QPen pen(QColor::fromRgb(style_.pen), std::max(1, style_.width), Qt::SolidLine, Qt::RoundCap,
        Qt::RoundJoin);
    painter_.setPen(pen);
    painter_.setBrush(style_.filled ? QBrush(QColor::fromRgb(style_.fill)) : QBrush(Qt::NoBrush));
    switch (kind_) {
    case Kind::Rect:
        painter_.drawRects(rects_.data(), static_cast<int>(rects_.size()));
        rects_.clear();
        break;
    case Kind::Circle:
        for (const Circle& c : circles_)
            painter_.drawEllipse(c.centre, c.radius, c.radius);
        circles_.clear();
        break;
    case Kind::Line:
        // One-pixel lines take the fast cosmetic path as one array. Wider ones are stroked one
        // by one: stroked together they become one outline spanning the picture, which the
        // rasteriser fills more slowly than many small ones.
        if (style_.width <= 1)
            painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        else
            for (const QLine& l : lines_)
                painter_.drawLine(l);
        lines_.clear();
        break;
    case Kind::Point:
        painter_.drawPoints(points_.data(), static_cast<int>(points_.size()));
        points_.clear();
        break;
    case Kind::None:
        break;
    }
    // Resetting the kind makes the next begin() record its style afresh, even when it matches the
    // run just drawn.
    kind_ = Kind::None;
}

} // namespace ktv
