// Collects drawing primitives in picture pixels and hands them to QPainter in runs that share
// one pen, one fill and one kind of figure. A run ends as soon as the style or the kind changes,
// so the picture is exactly what drawing the primitives one by one in the same order gives.
#pragma once

#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <vector>

namespace ktv
{

class PixelCanvas;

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
    ~PrimitiveBatch();
    PrimitiveBatch(const PrimitiveBatch&) = delete;
    PrimitiveBatch& operator=(const PrimitiveBatch&) = delete;

    // Rectangle between two corners (both corners are on the outline).
    void rect(const DrawStyle& style, QPointF a, QPointF b);
    void circle(const DrawStyle& style, QPointF centre, double radius);
    void line(const DrawStyle& style, QPointF a, QPointF b);
    void point(const DrawStyle& style, QPointF p);
    // Draws what is collected.
    void flush();

private:
    // The device bounds with room for the style's pen.
    QRectF limitsFor(const DrawStyle& style) const;

    enum class Kind { None, Rect, Circle, Line, Point };
    void begin(const DrawStyle& style, Kind kind);

    QPainter& painter_;
    PixelCanvas* canvas_ = nullptr;
    QRectF limits_;
    DrawStyle style_;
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
