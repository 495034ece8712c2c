/*
 * Draws the manual programming preview onto a QPainter target. The view window is the extents of
 * the first pad's component plus a margin, stretched to the target's proportions. Into it go the
 * pads coloured by access layer, the pin the current capture step asks for in red, test points,
 * alignment crosshairs, pin labels and an outline box. previewInputs copies what the drawing needs
 * from the window's control states and board model. previewCurrentPin maps device type and step to
 * a pad index. The result reports the extents, the window, the 1-based current pin and whether a
 * red marker was drawn.
 */
#include "manualprog/ui/device_preview_drawing.h"

#include "manualprog/manual_programming.h"
#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <QFontMetricsF>

#include <cmath>
#include <set>

namespace ktv
{

namespace
{

    const QColor kSilver(192, 192, 192);
    const QColor kGrey(128, 128, 128);
    const QColor kGreen(0, 255, 0);
    const QColor kDarkGreen(0, 128, 0);
    const QColor kMagenta(255, 0, 255);
    const QColor kPurple(128, 0, 128);
    const QColor kOlive(128, 128, 0);
    const QColor kRed(255, 0, 0);
    const QColor kOrange(255, 128, 0);
    const QColor kYellow(255, 255, 0);
    const QColor kFirstPin(163, 73, 164);
    const QColor kSecondPin(153, 217, 234);
    const QColor kLaterPin(255, 127, 39);
    const QColor kWhite(255, 255, 255);

    // Pad 0, pad 1 and every later pad each get their own colour, for alignment marks and labels.
    QColor indexColour(std::int32_t b)
    {
        return b == 0 ? kFirstPin : b == 1 ? kSecondPin : kLaterPin;
    }

    double r(double v)
    {
        return roundHalfEven(v);
    }

    // The picture's user scale (y up) over the target rectangle.
    class Scale
    {
    public:
        Scale(const PreviewWindow& w, const QRectF& target)
            : w_(w)
            , t_(target)
        {
        }
        // Maps user coordinates with y upward onto the target. For window Xmin 0, Xmax 1000 and a
        // 500-wide target, sx is 0.5 and x 400 lands 200 pixels from the left; larger y lands
        // higher.
        QPointF at(double x, double y) const
        {
            return { t_.left() + (x - w_.Xmin) * sx(), t_.top() + (w_.Ymax - y) * sy() };
        }
        // A zero-width or zero-height window gives a scale of 0, collapsing that axis onto one
        // line instead of dividing by zero.
        double sx() const { return w_.Xmax != w_.Xmin ? t_.width() / (w_.Xmax - w_.Xmin) : 0; }
        double sy() const { return w_.Ymax != w_.Ymin ? t_.height() / (w_.Ymax - w_.Ymin) : 0; }
        QRectF box(double x1, double y1, double x2, double y2) const
        {
            return QRectF(at(x1, y1), at(x2, y2)).normalized();
        }
        QRectF circle(double x, double y, double radius) const
        {
            const QPointF c = at(x, y);
            // The radius is scaled per axis, so a circle stays round only while sx equals sy,
            // which the aspect matching in MP_Redraw_Preview keeps nearly true.
            return { c.x() - radius * sx(), c.y() - radius * sy(), 2 * radius * sx(),
                2 * radius * sy() };
        }

    private:
        PreviewWindow w_;
        QRectF t_;
    };

    // The drawing state the passes share: fill and foreground colour, font size.
    struct Pen {
        QColor foreground = Qt::black;
        QColor fill = Qt::black;
        int fontSize = 8;
    };

    void drawShape(QPainter& p, const Scale& s, const PadRecord& pad, double x, double y,
        const QColor& line, const std::optional<QColor>& fill)
    {
        p.setPen(QPen(line, 1));
        p.setBrush(fill ? QBrush(*fill) : Qt::NoBrush);
        // Shape 1 is a circle of diameter FeatureSizeX, 2 a square of side FeatureSizeX, 6 a
        // FeatureSizeX by FeatureSizeY rectangle, and 10 a circle of HoleSize. Other shapes draw
        // nothing. With no fill, only the outline is drawn.
        switch (pad.FeatureShape) {
        case 1:
            p.drawEllipse(s.circle(x, y, pad.FeatureSizeX / 2));
            break;
        case 2:
            p.drawRect(s.box(x - pad.FeatureSizeX / 2, y - pad.FeatureSizeX / 2,
                x + pad.FeatureSizeX / 2, y + pad.FeatureSizeX / 2));
            break;
        case 6:
            p.drawRect(s.box(x - pad.FeatureSizeX / 2, y - pad.FeatureSizeY / 2,
                x + pad.FeatureSizeX / 2, y + pad.FeatureSizeY / 2));
            break;
        case 10:
            p.drawEllipse(s.circle(x, y, pad.HoleSize / 2.0));
            break;
        default:
            break;
        }
    }

    void mark(QPainter& p, const Scale& s, double x, double y, const QColor& colour)
    {
        // A crosshair 200 units across with a 50-unit circle, drawn with a 3-pixel pen.
        p.setPen(QPen(colour, 3));
        p.setBrush(Qt::NoBrush);
        p.drawLine(s.at(x - 100, y), s.at(x + 100, y));
        p.drawLine(s.at(x, y - 100), s.at(x, y + 100));
        p.drawEllipse(s.circle(x, y, 50));
    }

    bool labelled(const DeviceWork& work, std::int32_t b, double T)
    {
        const DeviceSettings& st = work.Settings;
        const std::string& type = st.DeviceType;
        const std::int32_t P = st.QFPPin1SideCount;
        const std::int32_t A = st.QFPAdjSideCount;
        const std::int32_t h = P / 2;
        // Copy labels only its first pin. SIL labels the first and last pins. SOIC and DIL label
        // the first pin and both sides of the row break: T 14 gives 0, 6 and 7.
        if (type == "Copy")
            return b == firstPinIndex(work.DevicePads);
        if (type == "SIL")
            return b == 0 || b == T - 1;
        if (type == "SOIC" || type == "DIL")
            return b == 0 || b == T / 2 - 1 || b == T / 2;
        if (type == "QFP" && st.QFPPin1Position == 1) {
            const std::set<std::int32_t> at { 0, h, h + 1, h + A, h + A + 1, h + A + P,
                h + A + P + 1, h + 2 * A + P, h + 2 * A + P + 1, 2 * h + 2 * A + P };
            return at.count(b) != 0;
        }
        if (type == "QFP") {
            // Corner pin 1: the first and last pin of each side. P 10 and A 8 give 0, 9, 10, 17,
            // 18, 27, 28 and 35.
            const std::set<std::int32_t> at { 0, P - 1, P, P + A - 1, P + A, 2 * P + A - 1,
                2 * P + A, 2 * P + 2 * A - 1 };
            return at.count(b) != 0;
        }
        return false;
    }

} // namespace

CurrentPin previewCurrentPin(const DeviceWork& work, std::int16_t step)
{
    const DeviceSettings& s = work.Settings;
    const std::string& type = s.DeviceType;
    const std::int32_t N = s.PinCount;
    const std::int32_t P = s.QFPPin1SideCount;
    const std::int32_t A = s.QFPAdjSideCount;
    const std::int32_t h = P / 2;
    const bool qfp = type == "QFP";
    const bool middle = qfp && s.QFPPin1Position == 1;
    const bool row2 = type == "SOIC" || type == "DIL";
    // Rounds half-even, so N 15 gives 6 for half(-1) and 8 for half(0).
    auto half = [N](double offset) { return static_cast<std::int32_t>(r(N / 2.0 + offset)); };
    const CurrentPin none { 0, false };
    switch (step) {
    case 0:
    case 1:
        // Steps 0 and 1 always point at the device's first pin.
        return { firstPinIndex(work.DevicePads), true };
    case 2:
        if (type == "Align")
            return { 1, true };
        if (type == "SP" || type == "Copy")
            return none;
        if (type == "SIL")
            return { N - 1, true };
        if (row2)
            return { half(-1), true };
        if (qfp)
            return { middle ? h : P - 1, true };
        break;
    case 3:
        if (type == "SIL")
            return none;
        if (type == "Align")
            return { 2, false };
        if (row2)
            return { half(0), true };
        if (qfp)
            return { middle ? h + 1 : P, true };
        break;
    case 4:
        if (type == "Align" || row2)
            return none;
        if (qfp)
            return { middle ? h + A : P + A - 1, true };
        break;
    case 5:
        if (qfp)
            return { middle ? h + A + 1 : P + A, true };
        break;
    case 6:
        if (qfp)
            return { middle ? h + A + P : 2 * P + A - 1, true };
        break;
    case 7:
        if (qfp)
            return { middle ? h + A + P + 1 : 2 * P + A, true };
        break;
    case 8:
        if (qfp)
            return { middle ? h + 2 * A + P : 2 * P + 2 * A - 1, true };
        break;
    case 9:
        if (qfp)
            return middle ? CurrentPin { h + 2 * A + P + 1, true } : none;
        break;
    case 10:
        if (qfp)
            return { 2 * h + 2 * A + P, true };
        break;
    case 11:
        return none;
    default:
        break;
    }
    // A type and step pair that matches nothing falls back to pad 0, marked.
    return { 0, true };
}

PreviewInputs previewInputs(const ManualProgramming& window)
{
    PreviewInputs in;
    // The inputs hold a pointer to the window's DeviceWork, so they are valid only while the
    // window lives.
    in.work = &window.work();
    in.pinCountText = window.control("txtPinCount").text;
    in.layerText = window.control("cboLayer").text;
    in.layerCodeTop = window.boardModel().LayerCodeTop;
    in.layerCodeBottom = window.boardModel().LayerCodeBottom;
    in.solidPads = window.boardModel().DisplaySolidPads;
    return in;
}

// The device needs at least one pad, since the first pad's component sets the extents.
PreviewResult MP_Redraw_Preview(QPainter& painter, const QRect& target, const PreviewInputs& in)
{
    PreviewResult result;
    const DeviceWork& work = *in.work;
    const auto& pads = work.DevicePads;
    const std::int32_t count = pads.count();

    // Extents of the first pad's component, with a margin.
    PreviewWindow e { 32000, -32000, 32000, -32000 };
    const FixedText<20> component = pads[0].Component;
    for (const PadRecord& pad : pads) {
        if (pad.Component != component)
            continue;
        e.Xmax = std::max(e.Xmax, pad.X);
        e.Xmin = std::min(e.Xmin, pad.X);
        e.Ymax = std::max(e.Ymax, pad.Y);
        e.Ymin = std::min(e.Ymin, pad.Y);
    }
    e.Xmin -= 200;
    e.Xmax += 200;
    e.Ymin -= 200;
    e.Ymax += 200;
    result.extents = e;

    // The window takes the picture's proportions; its lower left corner stays.
    PreviewWindow w = e;
    const double ratio = target.height() > 0 ? double(target.width()) / target.height() : 1;
    const double dx = w.Xmax - w.Xmin;
    const double dy = w.Ymax - w.Ymin;
    // Only Xmax or Ymax grows, keeping the lower left. For a 400 by 200 target (ratio 2) and
    // extents 1000 by 800, 1000/2 is below 800, so the width becomes 1600.
    if (dx / ratio > dy)
        w.Ymax = dx / ratio + w.Ymin;
    else
        w.Xmax = ratio * dy + w.Xmin;
    result.window = w;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(target);
    painter.fillRect(target, Qt::black);
    const Scale s(w, QRectF(target));
    Pen pen;

    // Pads.
    const double xmin = r(w.Xmin), xmax = r(w.Xmax), ymin = r(w.Ymin), ymax = r(w.Ymax);
    const auto layer = static_cast<LayerCode>(r(Val(in.layerText)));
    const double top = Val(in.layerCodeTop);
    const double bottom = Val(in.layerCodeBottom);
    QColor line = Qt::black;
    const FixedText<20> via("VIA");
    for (const PadRecord& pad : pads) {
        // Only pads strictly inside the rounded window are drawn.
        if (!(pad.X > xmin && pad.X < xmax && pad.Y > ymin && pad.Y < ymax))
            continue;
        // Pads with access 0 show on every layer; others only on the layer chosen in cboLayer.
        if (pad.Access != 0 && pad.Access != layer)
            continue;
        // Midnet "M" and keep-out pads take the darker fill. GER_PACK packages are olive whatever
        // their layer.
        const bool special = pad.MidnetPoint.view() == "M" || pad.Status == kKeepOutStatus;
        const bool gerber = pad.PackageDescription.view().substr(0, 8) == "GER_PACK";
        if (pad.Access == 0) {
            line = kSilver;
            pen.fill = special ? kGrey : kSilver;
            if (gerber)
                pen.fill = kOlive;
        }
        if (pad.Access == top) {
            line = kGreen;
            pen.fill = special ? kDarkGreen : kGreen;
            if (gerber)
                pen.fill = kOlive;
        }
        if (pad.Access == bottom) {
            line = kMagenta;
            pen.fill = special ? kPurple : kMagenta;
            if (gerber)
                pen.fill = kOlive;
        }
        // Pads of the device's own component and VIA pads are filled; all others are outlines
        // only.
        const bool solid = pad.Component == component || pad.Component == via;
        drawShape(painter, s, pad, pad.X, pad.Y, line,
            solid ? std::optional<QColor>(pen.fill) : std::nullopt);
    }

    // The pin the step asks for.
    const std::int16_t step = work.CaptureStep;
    const CurrentPin current = previewCurrentPin(work, step);
    // The index is range-checked, and only circle, square and rectangle pads get the red marker,
    // drawn at the rounded centre.
    if (current.marked && current.index >= 0 && current.index < count) {
        const PadRecord& pad = pads[static_cast<std::size_t>(current.index)];
        if (pad.FeatureShape == 1 || pad.FeatureShape == 2 || pad.FeatureShape == 6) {
            drawShape(painter, s, pad, r(pad.X), r(pad.Y), kRed, kRed);
            result.markerDrawn = true;
        }
    }
    // Stored 1-based even when nothing was marked; the label pass compares against it.
    result.currentPin = static_cast<std::int16_t>(current.index + 1);

    // Test points.
    for (const TestPointRecord& tp : work.DeviceTestPoints) {
        painter.setPen(QPen(kOrange, 1));
        painter.setBrush(kOrange);
        painter.drawEllipse(s.circle(tp.X, tp.Y, 10));
    }
    painter.setBrush(Qt::NoBrush);

    // Alignment marks.
    if (work.Settings.DeviceType == "Align") {
        // Step 2 crosshairs pad 1, step 3 pad 2, and otherwise pad 0. Step 4 then marks every pad
        // in its index colour.
        const std::int32_t j = step == 2 ? 1 : step == 3 ? 2 : 0;
        if (j < count)
            mark(painter, s, r(pads[static_cast<std::size_t>(j)].X),
                r(pads[static_cast<std::size_t>(j)].Y), kYellow);
        if (step == 4)
            for (std::int32_t b = 0; b < count; ++b)
                mark(painter, s, r(pads[static_cast<std::size_t>(b)].X),
                    r(pads[static_cast<std::size_t>(b)].Y), indexColour(b));
    }

    // Labels.
    const std::string& type = work.Settings.DeviceType;
    const double T = Val(in.pinCountText);
    pen.fontSize = 8;
    for (std::int32_t b = 0; b < count; ++b) {
        const PadRecord& pad = pads[static_cast<std::size_t>(b)];
        const bool isCurrent = b + 1 == result.currentPin;
        QFont font(QStringLiteral("Arial"));
        font.setBold(isCurrent);
        // The current pin's label is bold, and yellow except at step 4, where every label keeps
        // its index colour.
        pen.foreground = isCurrent && step != 4 ? kYellow : indexColour(b);
        QString text;
        QPointF topLeft;
        // SP labels every pad at 14 point just above it, and Align labels every pad as a numbered
        // alignment point at 12 point. Other types label only the pads labelled() picks, at 8
        // point.
        if (type == "SP") {
            pen.fontSize = 14;
            text = QString::fromStdString(cp1252ToUtf8(pad.Pin.trimmedRight()));
            topLeft = s.at(pad.X, pad.Y + 10);
        } else if (type == "Align") {
            pen.fontSize = 12;
            text = QStringLiteral("Alignment Point %1").arg(b + 1);
            topLeft = s.at(pad.X - 90, pad.Y + 150);
        } else if (labelled(work, b, T)) {
            text = QString::fromStdString(cp1252ToUtf8(pad.Pin.trimmedRight()));
        } else {
            continue;
        }
        font.setPointSize(pen.fontSize);
        painter.setFont(font);
        if (type != "SP" && type != "Align") {
            const QFontMetricsF metrics(font, painter.device());
            // Centring measures a space plus the pad index, not the label text itself, and the
            // font height.
            const QString measure = QStringLiteral(" %1").arg(b);
            const QPointF centre = s.at(pad.X, pad.Y);
            topLeft = { centre.x() - metrics.horizontalAdvance(measure) / 2,
                centre.y() - metrics.height() / 2 };
        }
        painter.setPen(pen.foreground);
        const QFontMetricsF metrics(font, painter.device());
        // drawText takes a baseline, so the ascent is added to the top-left.
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    }

    // Outline.
    if (type != "Copy" && count > 0) {
        // The box bounds every pad, not only those of the first pad's component. Its pad size
        // comes from the last pad.
        double bx1 = 64000, bx2 = -64000, by1 = 64000, by2 = -64000;
        for (const PadRecord& pad : pads) {
            if (pad.X > bx2)
                bx2 = r(pad.X);
            if (pad.X < bx1)
                bx1 = r(pad.X);
            if (pad.Y > by2)
                by2 = r(pad.Y);
            if (pad.Y < by1)
                by1 = r(pad.Y);
        }
        const double size = r(pads[static_cast<std::size_t>(count - 1)].FeatureSizeX);
        const double rotation = std::abs(work.DeviceRotation);
        QColor colour = pen.foreground;
        if (type == "SOIC" || type == "DIL") {
            // SOIC and DIL are inset by half a pad across the rows: on x at 0 or 180 degrees, on y
            // at 90 or 270. Any other rotation is not inset.
            if (rotation == 0 || rotation == 180) {
                bx1 = r(bx1 + size / 2);
                bx2 = r(bx2 - size / 2);
            } else if (rotation == 90 || rotation == 270) {
                by1 = r(by1 + size / 2);
                by2 = r(by2 - size / 2);
            }
            colour = kWhite;
        } else if (type == "QFP") {
            bx1 = r(bx1 + size / 2);
            bx2 = r(bx2 - size / 2);
            by1 = r(by1 + size / 2);
            by2 = r(by2 - size / 2);
            colour = kWhite;
        } else if (type == "SIL" || type == "SP") {
            // SP collapses the box onto its maximum corner before growing it by size/1.5. SIL
            // grows its full box by the same amount.
            if (type == "SP") {
                bx1 = bx2;
                by1 = by2;
            }
            bx1 = r(bx1 - size / 1.5);
            bx2 = r(bx2 + size / 1.5);
            by1 = r(by1 - size / 1.5);
            by2 = r(by2 + size / 1.5);
            colour = kWhite;
        } else if (type == "Align") {
            bx1 = r(bx1 - size);
            bx2 = r(bx2 + size);
            by1 = r(by1 - size);
            by2 = r(by2 + size);
            colour = kGreen;
        }
        // A type with no branch of its own, such as Custom, draws its outline in the last label's
        // colour.
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(s.box(bx1, by1, bx2, by2));
    }
    painter.restore();
    return result;
}

} // namespace ktv
