/*
 * Draws one signature thumbnail and the caption line below it on any QPainter, placing texts in
 * the picture's 256 x 256 user scale. SV_DrawSignature fills the box with the configured
 * background colour, plots the reference and current signatures with GE_PlotSignature, writes the
 * component and pin laid out by SV_ThumbnailTexts, and then adds the frames.
 * SV_DrawSignatureCaption writes range, frequency and deviation laid out by SV_CaptionTexts. The
 * two layout functions need only font metrics and a box and return rectangles with already elided
 * strings, so they can be used without a painter. Each drawing step saves and restores the painter
 * around its pen and font changes.
 */
#include "signature/view/signature_view_drawing.h"

#include "database/settings.h"
#include "platform/compat/fixed_text.h"
#include "platform/qt_operator_messages.h"
#include "signature/signature_plots.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ktv
{
namespace
{

    QString qs(std::string_view s)
    {
        // Every text of this file goes through fromCp1252 to turn the model's byte strings into
        // QString.
        return fromCp1252(s);
    }

    // A point of the signature picture's user scale (0, -128) .. (256, 128) in `box`.
    QPointF userPoint(const QRect& box, double x, double y)
    {
        // Example: for a box at (10, 20) sized 512 x 200, user (128, 0) maps to x 10 + 128 * 2 =
        // 266 and y 20 + 128 * 200 / 256 = 120; user y -128 is the box's top and 128 its bottom.
        return QPointF(
            box.left() + x * box.width() / 256.0, box.top() + (y + 128.0) * box.height() / 256.0);
    }

} // namespace

QFont captionFont(double fontScale)
{
    QFont font(QStringLiteral("Arial"));
    // The size is 9 points times the scale, so a scale of 1.5 gives 13.5 points.
    font.setPointSizeF(9 * fontScale);
    return font;
}

void SV_DrawFrame(QPainter& painter, const QRect& box, const QColor& colour)
{
    painter.save();
    QPen pen(colour, 5);
    // The five-pixel pen is centred on the rectangle's edge; a miter join keeps its corners
    // square.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(userPoint(box, 1, -127), userPoint(box, 254, 127)));
    painter.restore();
}

std::vector<CaptionText> SV_ThumbnailTexts(
    const QFontMetricsF& metrics, const QRect& box, const ThumbnailContent& content)
{
    // Between x 10 and 246 of the user scale, from y -118 down: the component on the first line,
    // "Pin " and the pin on the second, right-aligned; each on its own line and elided to the
    // room there is, so that neither runs into the other.
    const QPointF topLeft = userPoint(box, 10, -118);
    // The max keeps the room at zero or above for a degenerate box, so eliding never gets a
    // negative width.
    const double width = std::max(0.0, userPoint(box, 246, -118).x() - topLeft.x());
    // Each line is one font height tall, which is why the pin's rectangle sits exactly one height
    // below the component's.
    const double line = metrics.height();
    auto elided
        = [&](const QString& text) { return metrics.elidedText(text, Qt::ElideRight, width); };
    const QString component = qs(trimBlanks(content.component));
    const QString pin = QStringLiteral("Pin ") + qs(trimBlanks(content.pin));
    return {
        { QRectF(topLeft, QSizeF(width, line)), elided(component), Qt::AlignLeft },
        { QRectF(topLeft + QPointF(0, line), QSizeF(width, line)), elided(pin), Qt::AlignRight },
    };
}

std::vector<CaptionText> SV_CaptionTexts(
    const QFontMetricsF& metrics, const QRect& box, const ThumbnailContent& content)
{
    // Range at the left, frequency centred, deviation at the right edge. When the three do not
    // fit beside each other, each keeps a third of the width and is elided to it.
    const QString range = qs(content.rangeText);
    const QString frequency = qs(content.frequencyText);
    const QString deviation = qs(content.deviationText);
    const double y = box.top() + box.height();
    const double line = metrics.height();
    const double width = box.width();
    const double gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const double rangeWidth = metrics.horizontalAdvance(range);
    const double frequencyWidth = metrics.horizontalAdvance(frequency);
    const double deviationWidth = metrics.horizontalAdvance(deviation);
    // The frequency is centred, so each side of it must hold the wider of range and deviation.
    // Example: width 300, gap 4, range 60, frequency 100, deviation 80 gives 80 * 2 + 100 + 8 =
    // 268, which fits, so frequency covers 100..200 and deviation 220..300.
    const bool besideEachOther
        = std::max(rangeWidth, deviationWidth) * 2 + frequencyWidth + 2 * gap <= width;
    if (besideEachOther) {
        const double left = box.left();
        return {
            { QRectF(left, y, rangeWidth, line), range, Qt::AlignLeft },
            { QRectF(left + (width - frequencyWidth) / 2, y, frequencyWidth, line), frequency,
                Qt::AlignLeft },
            { QRectF(left + width - deviationWidth, y, deviationWidth, line), deviation,
                Qt::AlignLeft },
        };
    }
    // Example: width 300 and a gap of 4 give thirds of 100 and a room of 96 each; the cells start
    // at 0, 102 and 204, so they end at 96, 198 and 300 with 6 pixels between them.
    const double third = std::floor(width / 3);
    auto cell = [&](int k, const QString& text, Qt::Alignment alignment) {
        // The max gives zero room rather than a negative one when a third is narrower than a
        // space.
        const double room = std::max(0.0, third - gap);
        const double left
            = box.left() + (k == 2 ? width - room : k * third + (k == 1 ? gap / 2 : 0));
        return CaptionText { QRectF(left, y, room, line),
            metrics.elidedText(text, Qt::ElideRight, room), alignment };
    };
    return { cell(0, range, Qt::AlignLeft), cell(1, frequency, Qt::AlignHCenter),
        cell(2, deviation, Qt::AlignRight) };
}

namespace
{

    void drawTexts(QPainter& painter, const std::vector<CaptionText>& texts)
    {
        // Each text is top-aligned in its one-line rectangle and kept to a single line, so a long
        // text is never wrapped onto the next caption.
        for (const CaptionText& t : texts)
            painter.drawText(t.rect, int(t.alignment | Qt::AlignTop) | Qt::TextSingleLine, t.text);
    }

} // namespace

void SV_DrawSignature(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, std::optional<QColor> frame)
{
    // The background is filled whatever the content, so a thumbnail without a signature still
    // covers its whole box.
    painter.fillRect(box, colourFromSetting(gCfgSignatureBackgroundColour));
    if (content.drawsSignature) {
        GE_PlotSignature(painter, box, content.referenceOC, content.reference, content.currentOC,
            content.current);
        painter.save();
        painter.setFont(captionFont(fontScale));
        // Red marks a signature over its tolerance; green is used otherwise.
        painter.setPen(content.overTolerance ? QColor(255, 0, 0) : QColor(0, 255, 0));
        drawTexts(painter,
            SV_ThumbnailTexts(QFontMetricsF(painter.font(), painter.device()), box, content));
        painter.restore();
    }
    // The red highlight frame is drawn before the optional `frame`, so a given frame ends up on
    // top of it.
    if (content.highlighted)
        SV_DrawFrame(painter, box, QColor(255, 0, 0));
    if (frame)
        SV_DrawFrame(painter, box, *frame);
}

void SV_DrawSignatureCaption(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, const QColor& textColour)
{
    // Without a drawn signature there is no caption line at all.
    if (!content.drawsSignature)
        return;
    painter.save();
    painter.setFont(captionFont(fontScale));
    painter.setPen(textColour);
    drawTexts(
        painter, SV_CaptionTexts(QFontMetricsF(painter.font(), painter.device()), box, content));
    painter.restore();
}

} // namespace ktv
