#include "viewcore/primitive_batch.h"
#include <algorithm>
#include <cmath>

namespace ktv
{

namespace
{

    bool finite(QPointF p)
    {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    }

    // QRectF::contains() of a rectangle of positive size, inline (and as it answers for a
    // coordinate that is not a number).
    bool within(const QRectF& r, QPointF p)
    {
        return !(p.x() < r.left() || p.x() > r.right() || p.y() < r.top() || p.y() > r.bottom());
    }

} // namespace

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
    const QPointF start = a;
    a = { start.x() + t0 * dx, start.y() + t0 * dy };
    b = { start.x() + t1 * dx, start.y() + t1 * dy };
    return true;
}

PrimitiveBatch::PrimitiveBatch(QPainter& painter, QRect bounds)
    : painter_(painter)
{
    // Wide enough that clipped ends and wide pens never show inside the device, and that a
    // segment of a view moved by some pixels is rarely clipped (a clipped end is rounded to a
    // pixel on its own and can tilt the segment by a pixel), yet small enough for the
    // painter's fixed-point coordinates.
    const double margin = std::max(64.0 + 2.0 * (bounds.width() + bounds.height()),
        16000.0 - std::max(bounds.width(), bounds.height()));
    limits_ = QRectF(bounds).adjusted(-margin, -margin, margin, margin);
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

PrimitiveBatch::~PrimitiveBatch()
{
    flush();
}

void PrimitiveBatch::begin(const DrawStyle& style, Kind kind)
{
    if (kind == kind_ && style == style_)
        return;
    flush();
    style_ = style;
    kind_ = kind;
}

void PrimitiveBatch::rect(const DrawStyle& style, QPointF a, QPointF b)
{
    if (!finite(a) || !finite(b))
        return;
    const QRectF lim = limitsFor(style);
    const double l = std::clamp(std::min(a.x(), b.x()), lim.left(), lim.right());
    const double r = std::clamp(std::max(a.x(), b.x()), lim.left(), lim.right());
    const double t = std::clamp(std::min(a.y(), b.y()), lim.top(), lim.bottom());
    const double btm = std::clamp(std::max(a.y(), b.y()), lim.top(), lim.bottom());
    const int x1 = pixel(l);
    const int y1 = pixel(t);
    const QRect box(x1, y1, pixel(r) - x1, pixel(btm) - y1);
    if (canvas_ && style.width <= 1) {
        flush();
        canvas_->rect(box, style.pen, style.filled, style.fill);
        return;
    }
    begin(style, Kind::Rect);
    rects_.push_back(box);
}

void PrimitiveBatch::circle(const DrawStyle& style, QPointF centre, double radius)
{
    radius = std::fabs(radius);
    if (!finite(centre) || !std::isfinite(radius))
        return;
    if (radius < 0.5) {
        point(style, centre);
        return;
    }
    // Only circles about a centre near the device reach the painter; larger than the limits,
    // such a circle looks the same as one as large as the limits.
    const QRectF lim = limitsFor(style);
    if (!within(lim, centre))
        return;
    if (canvas_ && style.width <= 1) {
        flush();
        if (canvas_->circle(centre, radius, style.pen, style.filled, style.fill))
            return;
    }
    begin(style, Kind::Circle);
    circles_.push_back({ centre, std::min(radius, lim.width()) });
}

bool PrimitiveBatch::clipLine(const DrawStyle& style, QPointF& a, QPointF& b) const
{
    return finite(a) && finite(b) && clipSegment(limitsFor(style), a, b);
}

void PrimitiveBatch::addLine(const DrawStyle& style, QLine l)
{
    begin(style, Kind::Line);
    lines_.push_back(l);
}

void PrimitiveBatch::point(const DrawStyle& style, QPointF p)
{
    if (!within(limitsFor(style), p))
        return;
    if (canvas_ && style.width <= 1) {
        flush();
        canvas_->point({ pixel(p.x()), pixel(p.y()) }, style.pen);
        return;
    }
    begin(style, Kind::Point);
    points_.emplace_back(pixel(p.x()), pixel(p.y()));
}

void PrimitiveBatch::paint()
{
    // Small figures written into the pixels between runs end a run each: the painter keeps the
    // pen and brush of the run before when the next one has the same style.
    if (!painterStyle_ || !(*painterStyle_ == style_)) {
        QPen pen(QColor::fromRgb(style_.pen), std::max(1, style_.width), Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin);
        painter_.setPen(pen);
        painter_.setBrush(
            style_.filled ? QBrush(QColor::fromRgb(style_.fill)) : QBrush(Qt::NoBrush));
        painterStyle_ = style_;
    }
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
    kind_ = Kind::None;
}

} // namespace ktv
