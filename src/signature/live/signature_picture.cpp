/*
 * Draws the live views' picture box in one of three modes: empty, a signature of four curves, or
 * two bus waveforms. Vertical marks can be drawn over any mode. The setters store copies, switch
 * the mode and call update(); paintEvent draws everything from the stored state. A double-click
 * becomes the doubleClicked signal.
 */
#include "signature/live/signature_picture.h"

#include "signature/signature_plots.h"

#include <QMouseEvent>
#include <QPainter>

#include <span>

namespace ktv
{

int twipsToPixels(const QWidget* widget, int twips)
{
    // 1440 twips make an inch, so at 96 DPI 5895 twips give 5895 * 96 / 1440 = 393 pixels,
    // truncated by integer division.
    return twips * widget->logicalDpiX() / 1440;
}

SignaturePicture::SignaturePicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picSignature"));
    // The widget paints all of itself, so paintEvent fills the whole rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SignaturePicture::setSignature(const SignatureCurve& referenceOC,
    const SignatureCurve& reference, const SignatureCurve& currentOC, const SignatureCurve& current)
{
    mode_ = Mode::Signature;
    curves_ = { referenceOC, reference, currentOC, current };
    update();
}

void SignaturePicture::setBusWaveforms(
    const std::array<std::uint8_t, 257>& first, const std::array<std::uint8_t, 257>& second)
{
    mode_ = Mode::Bus;
    first_ = first;
    second_ = second;
    update();
}

void SignaturePicture::setBusMarks(std::vector<int> codes)
{
    marks_ = std::move(codes);
    update();
}

void SignaturePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const auto points
        = [](const SignatureCurve& c) { return std::span<const std::uint8_t>(c.data(), 100); };
    if (mode_ == Mode::Signature) {
        GE_PlotSignature(painter, rect(), points(curves_[0]), points(curves_[1]),
            points(curves_[2]), points(curves_[3]));
    } else if (mode_ == Mode::Bus) {
        // The arrays hold 257 bytes, but only the first 256 are plotted.
        GE_PlotBusWaveforms(painter, rect(), std::span<const std::uint8_t>(first_.data(), 256),
            std::span<const std::uint8_t>(second_.data(), 256));
    }
    // Marks are drawn in every mode while any are set; setSignature does not clear them.
    if (!marks_.empty()) {
        // Drive codes across, bus values 0 .. 255 upwards, as the waveforms are scaled.
        painter.setPen(palette().windowText().color());
        for (const int code : marks_) {
            // A code of 128 on a picture 512 pixels wide lands at x = 128 * 512 / 256 = 256; code
            // 256 would sit on the right edge.
            const double x = code * width() / 256.0;
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }
}

void SignaturePicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit doubleClicked();
}

} // namespace ktv
