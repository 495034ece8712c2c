/*
 * Draws the signature V-I picture and the bus-test waveforms with a QPainter. Each drawing first
 * checks its curve lengths, then saves the painter and maps the given box onto a fixed 256-unit
 * user scale with setViewport and setWindow. It then draws the axes and curves with a cosmetic pen
 * and restores the painter. The paint-device overloads open a painter over the whole device and
 * hand on to the painter forms, and nothing is kept between calls.
 */
#include "signature/signature_plots.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"

#include <QPaintDevice>
#include <QPainter>

namespace ktv
{
namespace
{

    constexpr int kSignaturePoints = 100;
    constexpr int kBusPoints = 256;

    void requirePoints(std::span<const std::uint8_t> curve, int points)
    {
        // A short curve throws before save() is reached, so a failed call leaves the painter
        // exactly as it was.
        if (curve.size() < static_cast<std::size_t>(points))
            throw SubscriptError();
    }

    void setPenColour(QPainter& painter, const QColor& colour)
    {
        QPen pen = painter.pen();
        // A cosmetic pen keeps its width in device pixels, so scaling the 256-unit window onto a
        // large box does not thicken the lines; the pen's other settings are taken over unchanged.
        pen.setCosmetic(true);
        pen.setColor(colour);
        painter.setPen(pen);
    }

    // Point 0 as a dot, every further point joined to the one before.
    template <typename PointOf> void drawPolyline(QPainter& painter, int points, PointOf pointOf)
    {
        // Each point is computed once and reused as the start of the next segment.
        QPointF previous = pointOf(0);
        painter.drawPoint(previous);
        for (int i = 1; i < points; ++i) {
            const QPointF p = pointOf(i);
            painter.drawLine(previous, p);
            previous = p;
        }
    }

} // namespace

QColor colourFromSetting(std::int32_t value)
{
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void GE_PlotSignature(QPainter& painter, const QRect& box,
    std::span<const std::uint8_t> referenceOC, std::span<const std::uint8_t> reference,
    std::span<const std::uint8_t> currentOC, std::span<const std::uint8_t> current)
{
    for (const auto& curve : { referenceOC, reference, currentOC, current })
        requirePoints(curve, kSignaturePoints);
    painter.save();
    painter.setViewport(box);
    // The window's y runs from -128 to 128, so a y of reference - referenceOC is measured from the
    // axis at 0; reference 200 with OC 150 plots at (200, 50).
    painter.setWindow(0, -128, 256, 256);
    painter.fillRect(QRectF(0, -128, 256, 256), colourFromSetting(gCfgSignatureBackgroundColour));

    setPenColour(painter, colourFromSetting(gCfgSignatureAxisColour));
    painter.drawLine(QPointF(4, 0), QPointF(252, 0));
    painter.drawLine(QPointF(128, -124), QPointF(128, 124));

    setPenColour(painter, colourFromSetting(gCfgSignatureLearntColour));
    drawPolyline(painter, kSignaturePoints,
        [&](int i) { return QPointF(reference[i], int(reference[i]) - int(referenceOC[i])); });
    setPenColour(painter, colourFromSetting(gCfgSignatureCurrentColour));
    drawPolyline(painter, kSignaturePoints,
        [&](int i) { return QPointF(current[i] + 5, int(current[i]) + 5 - int(currentOC[i])); });
    // Restoring undoes the viewport, window and pen changes, so the caller's painter is left as it
    // was passed in.
    painter.restore();
}

void GE_PlotSignature(QPaintDevice& picture, std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current)
{
    QPainter painter(&picture);
    // The painter lives only for this call, and its drawing on the device ends when it goes out of
    // scope.
    GE_PlotSignature(painter, QRect(0, 0, picture.width(), picture.height()), referenceOC,
        reference, currentOC, current);
}

void GE_PlotBusWaveforms(QPainter& painter, const QRect& box, std::span<const std::uint8_t> first,
    std::span<const std::uint8_t> second)
{
    requirePoints(first, kBusPoints);
    requirePoints(second, kBusPoints);
    painter.save();
    painter.setViewport(box);
    painter.setWindow(0, 0, 256, 256);
    // The user scale runs from 256 at the top to 0 at the bottom.
    const auto at = [](double x, double y) { return QPointF(x, 256 - y); };
    // eraseRect fills with the painter's background brush, not with a settings colour as the
    // signature picture does.
    painter.eraseRect(QRectF(0, 0, 256, 256));

    setPenColour(painter, QColor(0, 255, 0));
    drawPolyline(painter, kBusPoints, [&](int i) { return at(i, first[i]); });
    setPenColour(painter, QColor(255, 0, 0));
    drawPolyline(painter, kBusPoints, [&](int i) { return at(i, second[i]); });
    setPenColour(painter, QColor(128, 128, 128));
    // The axes come after both waveforms so they lie on top; this is the horizontal line at
    // mid-height, and the next is the vertical one at mid-width.
    painter.drawLine(at(4, 128), at(252, 128));
    painter.drawLine(at(128, 254), at(128, 4));
    painter.restore();
}

void GE_PlotBusWaveforms(QPaintDevice& picture, std::span<const std::uint8_t> first,
    std::span<const std::uint8_t> second)
{
    QPainter painter(&picture);
    GE_PlotBusWaveforms(painter, QRect(0, 0, picture.width(), picture.height()), first, second);
}

} // namespace ktv
