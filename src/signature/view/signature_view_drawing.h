// Drawing of the signature view's thumbnails and of their captions on the background, on any
// painter (the window's pictures, a page image in a test or a benchmark).
#pragma once

#include "signature/signature_view.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace ktv
{

// The frame of a thumbnail: five pixels wide, from (1, -127) to (254, 127) of the signature
// picture's user scale.
void SV_DrawFrame(QPainter& painter, const QRect& box, const QColor& colour);

// One text of a thumbnail's captions: where it goes and what it shows, elided to its room.
struct CaptionText {
    QRectF rect;
    QString text;
    Qt::Alignment alignment;
};
// The texts on a thumbnail in `box`: the component on the first line, "Pin " and the pin on the
// second (right-aligned), each elided to the thumbnail's width.
std::vector<CaptionText> SV_ThumbnailTexts(
    const QFontMetricsF& metrics, const QRect& box, const ThumbnailContent& content);
// The line below a thumbnail: range, frequency and deviation, never over each other.
std::vector<CaptionText> SV_CaptionTexts(
    const QFontMetricsF& metrics, const QRect& box, const ThumbnailContent& content);

// One thumbnail in `box`: the set-up's signature picture with the component and "Pin " and the pin
// on it, each on its own line (red over the tolerance, otherwise green), a red frame when its pin
// is marked, and then a frame in `frame` when given. A slot number outside 1 .. 5 shows only the
// background colour.
void SV_DrawSignature(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, std::optional<QColor> frame = std::nullopt);

// The line below a thumbnail (`box`, in the background's pixels): the range at its left, the
// frequency centred, the deviation ending at its right edge.
void SV_DrawSignatureCaption(QPainter& painter, const QRect& box, const ThumbnailContent& content,
    double fontScale, const QColor& textColour);

// The caption font of a font scale.
QFont captionFont(double fontScale);

} // namespace ktv
