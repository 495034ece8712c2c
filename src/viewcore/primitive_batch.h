// Collects drawing primitives in picture pixels and hands them to QPainter in runs that share
// one pen, one fill and one kind of figure. A run ends as soon as the style or the kind changes,
// so the picture is exactly what drawing the primitives one by one in the same order gives.
#pragma once

#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <optional>
#include <vector>

#include "viewcore/pixel_canvas.h"

namespace ktv
{

struct DrawStyle {
    QRgb pen = 0; // outline colour
    int width = 1; // pen width in whole pixels
    bool filled = false;
    QRgb fill = 0;

    friend bool operator==(const DrawStyle&, const DrawStyle&) = default;
};

// Clips the segment a-b to `r` (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b);

class PrimitiveBatch
{
public:
    // `bounds` is the area of the device that can show anything; geometry far outside it is
    // clipped before it reaches the painter.
    PrimitiveBatch(QPainter& painter, QRect bounds);
    // Small figures with a one-pixel pen, and short lines, are written straight into the
    // canvas's pixels (which must be the painter's device, mapped the same way); the rest is
    // painted. The picture is the same either way.
    void setCanvas(PixelCanvas* canvas) { canvas_ = canvas; }
    bool hasCanvas() const { return canvas_ != nullptr; }
    ~PrimitiveBatch();
    PrimitiveBatch(const PrimitiveBatch&) = delete;
    PrimitiveBatch& operator=(const PrimitiveBatch&) = delete;

    // Rectangle between two corners (both corners are on the outline).
    void rect(const DrawStyle& style, QPointF a, QPointF b);
    void circle(const DrawStyle& style, QPointF centre, double radius);
    void line(const DrawStyle& style, QPointF a, QPointF b)
    {
        if (const std::optional<QLine> l = pixelLine(style, a, b))
            drawPixelLine(style, *l);
    }
    // A line whose ends lie well inside the device's bounds (within those of the picture or a
    // few pixels outside them): line() without its test of the ends.
    void lineInside(const DrawStyle& style, QPointF a, QPointF b)
    {
        drawPixelLine(style, pixelLineInside(a, b));
    }
    // The line that line() draws, in whole pixels, or nothing when none of it is drawn.
    std::optional<QLine> pixelLine(const DrawStyle& style, QPointF a, QPointF b) const
    {
        // Ends well inside the limits need no clipping (and no test for being finite).
        const bool inside = a.x() >= limits_.left() && a.x() <= limits_.right()
            && a.y() >= limits_.top() && a.y() <= limits_.bottom() && b.x() >= limits_.left()
            && b.x() <= limits_.right() && b.y() >= limits_.top() && b.y() <= limits_.bottom();
        if (!inside && !clipLine(style, a, b))
            return std::nullopt;
        return pixelLineInside(a, b);
    }
    static QLine pixelLineInside(QPointF a, QPointF b)
    {
        return QLine(pixel(a.x()), pixel(a.y()), pixel(b.x()), pixel(b.y()));
    }
    // Draws a line in whole pixels, after what is collected.
    void drawPixelLine(const DrawStyle& style, QLine l)
    {
        if (canvas_) {
            flush();
            if (canvas_->line(l.p1(), l.p2(), style.width, style.pen))
                return;
        }
        addLine(style, l);
    }
    void point(const DrawStyle& style, QPointF p);
    // Draws what is collected.
    void flush()
    {
        if (kind_ != Kind::None)
            paint();
    }

    // floor(v + 0.5) without a library call (v lies within the batch's limits or is clamped
    // to them before it gets here).
    static int pixel(double v)
    {
        const double u = v + 0.5;
        const int i = static_cast<int>(u);
        return i - (static_cast<double>(i) > u);
    }

private:
    // Clips a line that is not well inside the limits; false when nothing of it is left.
    bool clipLine(const DrawStyle& style, QPointF& a, QPointF& b) const;
    void addLine(const DrawStyle& style, QLine l);
    // Paints what is collected.
    void paint();
    // The device bounds with room for the style's pen.
    QRectF limitsFor(const DrawStyle& style) const
    {
        const double w = std::max(1, style.width);
        return limits_.adjusted(-w, -w, w, w);
    }

    enum class Kind { None, Rect, Circle, Line, Point };
    void begin(const DrawStyle& style, Kind kind);

    QPainter& painter_;
    PixelCanvas* canvas_ = nullptr;
    QRectF limits_;
    DrawStyle style_;
    // The style of the painter's pen and brush, once the batch has set them (nothing else paints
    // with the painter while the batch lives).
    std::optional<DrawStyle> painterStyle_;
    Kind kind_ = Kind::None;
    std::vector<QRect> rects_;
    std::vector<QLine> lines_;
    std::vector<QPoint> points_;
    struct Circle {
        QPointF centre;
        double radius;
    };
    std::vector<Circle> circles_;
};

} // namespace ktv
