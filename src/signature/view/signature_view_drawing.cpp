#include "signature/view/signature_view_drawing.h"

#include "database/settings.h"
#include "platform/qt_operator_messages.h"
#include "signature/signature_plots.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace ktv
{
namespace
{

    QString qs(std::string_view s)
    {
        return fromCp1252(s);
    }

    // A point of the signature picture's user scale (0, -128) .. (256, 128) in `box`.
    QPointF userPoint(const QRect& box, double x, double y)
    {
        return QPointF(
            box.left() + x * box.width() / 256.0, box.top() + (y + 128.0) * box.height() / 256.0);
    }

    // Text whose top-left corner is at `topLeft`.
    void drawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text)
    {
        const QFontMetricsF metrics(painter.font(), painter.device());
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    }

    double textWidth(const QPainter& painter, const QString& text)
    {
        return QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
    }

} // namespace

QFont captionFont(double fontScale)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9 * fontScale);
    return font;
}

void SV_DrawFrame(QPainter& painter, const QRect& box, const QColor& colour)
{
    painter.save();
    QPen pen(colour, 5);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(userPoint(box, 1, -127), userPoint(box, 254, 127)));
    painter.restore();
}

void SV_DrawSignature(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, std::optional<QColor> frame)
{
    painter.fillRect(box, colourFromSetting(gCfgSignatureBackgroundColour));
    if (content.drawsSignature) {
        GE_PlotSignature(painter, box, content.referenceOC, content.reference, content.currentOC,
            content.current);
        painter.save();
        painter.setFont(captionFont(fontScale));
        painter.setPen(content.overTolerance ? QColor(255, 0, 0) : QColor(0, 255, 0));
        drawTextAt(painter, userPoint(box, 10, -118), qs(content.component));
        const QString pin = QStringLiteral("Pin ") + qs(content.pin);
        const QPointF end = userPoint(box, 246, -118);
        drawTextAt(painter, QPointF(end.x() - textWidth(painter, pin), end.y()), pin);
        painter.restore();
    }
    if (content.highlighted)
        SV_DrawFrame(painter, box, QColor(255, 0, 0));
    if (frame)
        SV_DrawFrame(painter, box, *frame);
}

void SV_DrawSignatureCaption(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, const QColor& textColour)
{
    if (!content.drawsSignature)
        return;
    painter.save();
    painter.setFont(captionFont(fontScale));
    painter.setPen(textColour);
    const double y = box.top() + box.height();
    drawTextAt(painter, QPointF(box.left(), y), qs(content.rangeText));
    const QString frequency = qs(content.frequencyText);
    drawTextAt(painter,
        QPointF(box.left() + box.width() / 2.0 - textWidth(painter, frequency) / 2, y), frequency);
    const QString deviation = qs(content.deviationText);
    drawTextAt(
        painter, QPointF(box.left() + box.width() - textWidth(painter, deviation), y), deviation);
    painter.restore();
}

} // namespace ktv
