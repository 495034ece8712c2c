/*
 * Computes a view record's data extents from the board's pads, tracks and test points, then moves
 * its zoom window by aspect fit, zoom about the cursor, pans and centring, rounding moves to whole
 * picture pixels. Cursor moves redraw the cross-hair and write millimetre read-outs to status
 * panels 2 and 3. GE_SetCursor also calls the stored follow hook while gProberTrackCursor is -1.
 */
#include "viewcore/view_navigation.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

#include "database/board_query.h"
#include "database/process_state.h"
#include "platform/compat/numbers.h"
#include "viewcore/drawing_engine.h"

namespace ktv
{

namespace
{

    constexpr double kMmPerThou = 0.0254;
    // Start values of Extents: any coordinate inside ±32000 replaces them, so all four unchanged
    // means nothing was added.
    constexpr double kExtentStart = 32000;

    // Function-local static. It stays empty, and tests false, until setFollowCursorHook stores a
    // hook.
    FollowCursorHook& followHook()
    {
        static FollowCursorHook hook;
        return hook;
    }

    void setPointer(ViewContext& view, PointerShape shape)
    {
        if (view.Picture)
            view.Picture->setPointer(shape);
    }

    struct Extents {
        double xMin = kExtentStart, xMax = -kExtentStart, yMin = kExtentStart, yMax = -kExtentStart;
        void add(double x, double y)
        {
            if (x > xMax)
                xMax = x;
            if (x < xMin)
                xMin = x;
            if (y > yMax)
                yMax = y;
            if (y < yMin)
                yMin = y;
        }
        void store(ViewContext& view, double margin) const
        {
            view.DataXMin = xMin - margin;
            view.DataXMax = xMax + margin;
            view.DataYMin = yMin - margin;
            view.DataYMax = yMax + margin;
        }
    };

    // The value as the "0.000" format writes it, read back as a number.
    double roundedMm(double mm)
    {
        // Rounds through the same three-decimal text the read-out uses. Adding 0.0 turns a
        // negative zero, such as -0.0001 read back from "-0.000", into +0, so no minus sign shows.
        return Val(formatFixed(mm, 3)) + 0.0;
    }

    QLocale readoutLocale()
    {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }

    // Shortest form, no trailing zeros, the locale's decimal separator.
    QString shortest(double value)
    {
        // FloatingPointShortest drops trailing zeros, so 1.500 shows as 1.5.
        return readoutLocale().toString(value + 0.0, 'f', QLocale::FloatingPointShortest);
    }

    // A "0.000" text with the locale's decimal separator.
    QString localised(const std::string& formatted)
    {
        // Only the decimal point is swapped, and formatFixed's trailing zeros stay: 1.5 shows as
        // 1.500, or 1,500 in a comma locale.
        return QString::fromStdString(formatted).replace(
            QLatin1Char('.'), readoutLocale().decimalPoint());
    }

    QString relativeText(const QString& x, const QString& y, const QString& d)
    {
        return QStringLiteral("Rel mm  X ") + x + QStringLiteral(" Y ") + y + QStringLiteral(" d ")
            + d;
    }

    void moveCrossHair(ViewContext& view, double x, double y)
    {
        // The two calls bracket the cursor change: the first runs while the view holds the old
        // position, the second with the new one.
        GE_DrawCrossHair(view);
        view.CursorX = x;
        view.CursorY = y;
        GE_DrawCrossHair(view);
    }

    double width(const ViewContext& v)
    {
        return v.ZoomXMax - v.ZoomXMin;
    }
    double height(const ViewContext& v)
    {
        return v.ZoomYMax - v.ZoomYMin;
    }

    // A move of the window rounded to whole pixels of the picture, so that the picture can
    // be moved and only the uncovered strips drawn: `extent` thou of the window span `pixels`.
    // Without a picture the move stays as it is.
    double wholePixels(double move, double extent, int pixels)
    {
        // Thou per pixel. With no picture or a zero extent the unit is 0 or not finite, and the
        // move is returned unrounded.
        const double unit = pixels > 0 ? extent / pixels : 0;
        if (!std::isfinite(unit) || unit == 0)
            return move;
        // Example: a pan of 0.75 of a 502-pixel window is 376.5 pixels. nearbyint makes that a
        // whole count (376 in the default round-to-even mode), then multiplies it by the unit.
        return std::nearbyint(move / unit) * unit;
    }
    double wholePixelsX(const ViewContext& v, double dx)
    {
        return wholePixels(dx, width(v), v.Picture ? v.Picture->width() : 0);
    }
    double wholePixelsY(const ViewContext& v, double dy)
    {
        return wholePixels(dy, height(v), v.Picture ? v.Picture->height() : 0);
    }

    void shiftWindow(ViewContext& v, double dx, double dy)
    {
        v.ZoomXMin += dx;
        v.ZoomXMax += dx;
        v.ZoomYMin += dy;
        v.ZoomYMax += dy;
    }

} // namespace

void GE_ComputeExtents(ViewContext& view)
{
    setPointer(view, PointerShape::Hourglass);
    const BoardModel& model = *view.Model;
    Extents e;
    for (const PadRecord& pad : model.PadTable)
        e.add(pad.X, pad.Y);
    const TrackSegmentArrays& t = model.Tracks;
    for (std::int32_t i = 0, n = t.count(); i < n; ++i) {
        e.add(t.TrackX1[i], t.TrackY1[i]);
        e.add(t.TrackX2[i], t.TrackY2[i]);
    }
    for (const TestPointRecord& tp : model.TestPointTable)
        e.add(tp.X, tp.Y);
    // With nothing added, the extents become -32000..32000 on both axes.
    if (e.xMin == kExtentStart && e.yMin == kExtentStart && e.xMax == -kExtentStart
        && e.yMax == -kExtentStart)
        e = { -kExtentStart, kExtentStart, -kExtentStart, kExtentStart };
    // With this 250-thou margin on each side, an empty board spans -32250..32250.
    e.store(view, 250);
    setPointer(view, PointerShape::Arrow);
}

void GE_ComputeComponentExtents(ViewContext& view)
{
    // Free room kept around a large pad, in thou.
    constexpr double kComponentPadClearance = 10;
    padHighlightComponent(view);
    setPointer(view, PointerShape::Hourglass);
    const FixedText<20> name(view.HighlightComponent);
    Extents e;
    for (const PadRecord& pad : view.Model->PadTable) {
        if (pad.Component != name)
            continue;
        // The whole pad, at any rotation: a pad reaching further than the margin from its
        // centre would otherwise be cut at the picture's edge. Smaller pads keep the margin.
        const double reach
            = std::max(std::abs(pad.FeatureSizeX), std::abs(pad.FeatureSizeY)) * std::sqrt(0.5);
        // reach is the half-diagonal of a square whose side is the pad's larger size. Example: a
        // 100 by 60 pad gives reach 70.7 and beyond 30.7, so with the 50 margin its edge lies 80.7
        // thou from the centre. Pads with reach up to 40 add only their centre.
        const double beyond = std::max(0.0, reach + kComponentPadClearance - 50);
        e.add(pad.X - beyond, pad.Y - beyond);
        e.add(pad.X + beyond, pad.Y + beyond);
    }
    e.store(view, 50);
}

void zoomToDataExtents(ViewContext& view)
{
    view.ZoomXMin = view.DataXMin;
    view.ZoomXMax = view.DataXMax;
    view.ZoomYMin = view.DataYMin;
    view.ZoomYMax = view.DataYMax;
    GE_FitAspect(view);
}

void GE_FitAspect(ViewContext& view)
{
    // Needs the attached picture's pixel size. It throws MissingPictureError without a picture and
    // GraphicsError when either side is 0 pixels.
    if (!view.Picture)
        throw MissingPictureError();
    const double wp = view.Picture->width();
    const double hp = view.Picture->height();
    if (hp == 0 || wp == 0)
        throw GraphicsError("Division by zero");
    const double a = wp / hp;
    const double w = width(view);
    const double h = height(view);
    // This only grows the window, keeping ZoomXMin and ZoomYMin fixed. Example: an 800 by 600
    // picture (a = 1.333) and a 400 by 200 window give w/a = 300 > 200, so ZoomYMax becomes
    // ZoomYMin + 300.
    if (w / a > h)
        view.ZoomYMax = view.ZoomYMin + w / a;
    else
        view.ZoomXMax = view.ZoomXMin + a * h;
}

void GE_ZoomIn(ViewContext& view)
{
    // The result is half as wide and high, centred on the cursor, with no aspect fit or pixel
    // rounding.
    const double w = width(view), h = height(view);
    view.ZoomXMin = view.CursorX - w / 4;
    view.ZoomXMax = view.CursorX + w / 4;
    view.ZoomYMin = view.CursorY - h / 4;
    view.ZoomYMax = view.CursorY + h / 4;
}

void GE_ZoomOut(ViewContext& view)
{
    const double w = width(view), h = height(view);
    view.ZoomXMin = view.CursorX - w;
    view.ZoomXMax = view.CursorX + w;
    view.ZoomYMin = view.CursorY - h;
    view.ZoomYMax = view.CursorY + h;
}

void GE_PanRight(ViewContext& view)
{
    shiftWindow(view, wholePixelsX(view, 0.75 * width(view)), 0);
}

void GE_PanLeft(ViewContext& view)
{
    shiftWindow(view, wholePixelsX(view, -0.75 * width(view)), 0);
}

void GE_PanUp(ViewContext& view)
{
    shiftWindow(view, 0, wholePixelsY(view, 0.75 * height(view)));
}

void GE_PanDown(ViewContext& view)
{
    shiftWindow(view, 0, wholePixelsY(view, -0.75 * height(view)));
}

void GE_CentreOnCursor(ViewContext& view)
{
    const double w = width(view), h = height(view);
    // After whole-pixel rounding, the cursor can end up to half a pixel off the centre.
    shiftWindow(view, wholePixelsX(view, view.CursorX - w / 2 - view.ZoomXMin),
        wholePixelsY(view, view.CursorY - h / 2 - view.ZoomYMin));
}

void GE_NormaliseZoomBox(ViewContext& view)
{
    // Example: X1 300 and X2 100 become X1 100 and X2 300.
    const double x1 = std::min(view.BandX1, view.BandX2);
    const double x2 = std::max(view.BandX1, view.BandX2);
    const double y1 = std::min(view.BandY1, view.BandY2);
    const double y2 = std::max(view.BandY1, view.BandY2);
    view.BandX1 = x1;
    view.BandX2 = x2;
    view.BandY1 = y1;
    view.BandY2 = y2;
}

QString absoluteReadout(double cursorX, double cursorY)
{
    return QStringLiteral("Abs mm  X ") + shortest(roundedMm(cursorX * kMmPerThou))
        + QStringLiteral(" Y ") + shortest(roundedMm(cursorY * kMmPerThou));
}

QString relativeReadout(double cursorX, double cursorY)
{
    const double rx = roundedMm((cursorX - gRelativeOriginX) * kMmPerThou);
    const double ry = roundedMm((cursorY - gRelativeOriginY) * kMmPerThou);
    // d comes from the already rounded offsets and is rounded again: offsets of 3 and 4 mm give 5.
    const double d = roundedMm(std::sqrt(rx * rx + ry * ry));
    return relativeText(shortest(rx), shortest(ry), shortest(d));
}

void GE_SetCursor(ViewContext& view, double x, double y, StatusPanels& statusBar)
{
    moveCrossHair(view, x, y);
    statusBar.setPanelText(2, absoluteReadout(view.CursorX, view.CursorY));
    statusBar.setPanelText(3, relativeReadout(view.CursorX, view.CursorY));
    // The prober follows only when tracking is -1 and a hook is installed.
    if (gProberTrackCursor == -1 && followHook())
        followHook()(view);
}

void GE_CursorToWindowCentre(ViewContext& view, StatusPanels& statusBar)
{
    moveCrossHair(view, view.ZoomXMin + width(view) / 2, view.ZoomYMin + height(view) / 2);
    // Unlike GE_SetCursor, this keeps formatFixed's trailing zeros, so 25.4 mm shows as 25.400,
    // and the hook is not called.
    const std::string ax = formatFixed(view.CursorX * kMmPerThou, 3);
    const std::string ay = formatFixed(view.CursorY * kMmPerThou, 3);
    const std::string rx = formatFixed((view.CursorX - gRelativeOriginX) * kMmPerThou, 3);
    const std::string ry = formatFixed((view.CursorY - gRelativeOriginY) * kMmPerThou, 3);
    const double d = std::sqrt(Val(rx) * Val(rx) + Val(ry) * Val(ry));
    statusBar.setPanelText(
        2, QStringLiteral("Abs mm  X ") + localised(ax) + QStringLiteral(" Y ") + localised(ay));
    statusBar.setPanelText(
        3, relativeText(localised(rx), localised(ry), localised(formatFixed(d, 3))));
}

bool GE_SetHighlightNetFromCursor(ViewContext& view, NetHighlight& highlight)
{
    const std::optional<std::int32_t> found
        = QRY_FindNearestPadOnSide(*view.Model, view.CursorX, view.CursorY, view.DisplayLayer);
    // With no pad on the display layer, highlight is left untouched.
    if (!found)
        return false;
    const PadRecord& pad = view.Model->PadTable[static_cast<std::size_t>(*found)];
    highlight.NetNumber = pad.NetNumber;
    highlight.NetName = pad.NetName.str();
    highlight.X = toInt32(pad.X);
    highlight.Y = toInt32(pad.Y);
    return true;
}

void GE_ClearHighlightNets(NetHighlight& first, NetHighlight& second)
{
    first = NetHighlight {};
    second = NetHighlight {};
}

void GE_Toggle(std::int16_t& flag)
{
    // Any value other than -1, including 1, becomes -1.
    flag = flag == -1 ? 0 : -1;
}

void setFollowCursorHook(FollowCursorHook hook)
{
    // Replaces any earlier hook. An empty function turns following off.
    followHook() = std::move(hook);
}

} // namespace ktv
