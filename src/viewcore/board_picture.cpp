/*
 * Keeps a board picture as an RGB32 image plus a list of XOR figures, which are drawn over it only
 * when painted, along with a mapping from a board coordinate window to pixels. toggle adds a
 * figure or removes an equal one, so toggling twice restores the view. paint and composed draw the
 * image and then the figures, using the XOR raster op where the paint engine supports it. clear
 * and resize drop the figures with the image, and scrollBoard shifts pixels in place.
 */
#include "viewcore/board_picture.h"

#include <QPaintEngine>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ktv
{

PictureMapping::PictureMapping(
    double left, double top, double right, double bottom, int width, int height, QPointF origin)
    : left_(left)
    , top_(top)
    , ox_(origin.x())
    , oy_(origin.y())
    , width_(width)
    , height_(height)
{
    // The spans may be negative: a window with top above bottom in value gives a negative sy_,
    // flipping the vertical axis.
    const double w = right - left;
    const double h = bottom - top;
    if (width <= 0 || height <= 0)
        throw GraphicsError("Picture has no area");
    // The negated form also rejects NaN, which passes w != 0 but fails isfinite.
    if (!(w != 0 && h != 0 && std::isfinite(w) && std::isfinite(h) && std::isfinite(left)
            && std::isfinite(top)))
        throw GraphicsError("Invalid coordinate window");
    // Pixels per board unit: left 0, right 100 and width 500 give sx_ = 5.
    sx_ = width / w;
    sy_ = height / h;
}

BoardPicture::BoardPicture(QSize size, QColor background)
    : background_(background)
{
    resize(size);
}

void BoardPicture::resize(QSize size)
{
    // A negative size is clamped to zero; clear then fills the background and drops the figures.
    board_ = QImage(size.expandedTo({ 0, 0 }), QImage::Format_RGB32);
    clear();
}

void BoardPicture::scrollBoard(int dx, int dy)
{
    source_.reset();
    const int w = board_.width(), h = board_.height();
    // A shift of the full width or height leaves nothing to copy, and the pixels stay as they
    // were. In every case, the strip the shift uncovers is not filled here.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const qsizetype bpl = board_.bytesPerLine();
    uchar* bits = board_.bits();
    const int width = w - std::abs(dx);
    // Four bytes per RGB32 pixel.
    const auto bytes = static_cast<std::size_t>(width) * 4;
    // dx = -10 reads from x = 10 and writes to x = 0, and dx = 10 does the reverse; memmove
    // handles the overlap within a row.
    const int fromX = std::max(0, -dx), toX = std::max(0, dx);
    // Rows are copied in the order that never reads a row already overwritten.
    const auto copyRow = [&](int y) {
        std::memmove(bits + (y + dy) * bpl + toX * 4, bits + y * bpl + fromX * 4, bytes);
    };
    // A downward shift walks up from row h - 1 - dy, whose target is the last row; other shifts
    // walk down from row -dy.
    if (dy > 0)
        for (int y = h - 1 - dy; y >= 0; --y)
            copyRow(y);
    else
        for (int y = -dy; y < h; ++y)
            copyRow(y);
}

QImage& BoardPicture::scratch()
{
    // The scratch image is reallocated only when the size or format changes; otherwise it keeps
    // its previous contents.
    if (scratch_.size() != board_.size() || scratch_.format() != board_.format())
        scratch_ = QImage(board_.size(), board_.format());
    return scratch_;
}

void BoardPicture::setScale(double left, double top, double right, double bottom)
{
    // The mapping uses the current pixel size, so it must be set again after a resize; it throws
    // GraphicsError on a 0 by 0 picture.
    mapping_ = PictureMapping(left, top, right, bottom, width(), height());
}

void BoardPicture::clear()
{
    source_.reset();
    board_.fill(background_);
    overlays_.clear();
}

void BoardPicture::toggle(const XorFigure& figure)
{
    // Only the first equal figure is removed.
    const auto it = std::find(overlays_.begin(), overlays_.end(), figure);
    if (it != overlays_.end())
        overlays_.erase(it);
    else
        overlays_.push_back(figure);
    refresh();
}

void BoardPicture::setPointer(PointerShape shape)
{
    pointer_ = shape;
    if (onPointer)
        onPointer(shape);
}

void BoardPicture::refresh()
{
    if (onRefresh)
        onRefresh();
}

namespace
{

    void drawFigure(QPainter& painter, const XorFigure& f)
    {
        QPen pen { QColor::fromRgb(f.pen) };
        // Width 0 is Qt's cosmetic one-pixel pen.
        pen.setWidth(0);
        pen.setStyle(f.style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
        if (f.isRect) {
            // The fill covers the inside of the outline only, so every pixel is combined once.
            const QRect r = f.rect.toRect();
            // Rectangles one pixel wide or high have no inside to fill.
            if (f.filled && r.width() > 1 && r.height() > 1)
                painter.fillRect(r.adjusted(1, 1, 0, 0), QColor::fromRgb(f.fill));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        } else {
            painter.setPen(pen);
            painter.drawLines(f.lines.data(), static_cast<int>(f.lines.size()));
        }
    }

} // namespace

void BoardPicture::paint(QPainter& painter, QPoint topLeft) const
{
    painter.drawImage(topLeft, board_);
    paintOverlays(painter, topLeft);
}

void BoardPicture::paintOverlays(QPainter& painter, QPoint topLeft) const
{
    if (overlays_.empty())
        return;
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Figures are clipped to the image area so they never draw beyond the board.
    painter.setClipRect(QRect({ 0, 0 }, board_.size()), Qt::IntersectClip);
    // Without raster-op support the figures are drawn with normal composition and cover the pixels
    // instead of inverting them.
    const bool raster
        = painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    if (raster)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const XorFigure& f : overlays_)
        drawFigure(painter, f);
    painter.restore();
}

QImage BoardPicture::composed() const
{
    // The figures are drawn on a copy, so board_ itself never holds them.
    QImage out = board_.copy();
    QPainter painter(&out);
    paintOverlays(painter, {});
    return out;
}

} // namespace ktv
