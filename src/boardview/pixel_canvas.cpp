#include "boardview/pixel_canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ktv
{

namespace
{

    // One horizontal run of a stamp, relative to the stamp's anchor pixel.
    struct Run {
        std::int16_t dy, x0, x1;
        bool fill; // inside of a filled figure, else its outline
    };
    // The runs of one figure and the box they fill, relative to the anchor.
    struct Stamp {
        std::vector<Run> runs;
        int left = 0, right = -1, top = 0, bottom = -1;
        // The same pixels as offsets from the anchor in a picture of `stride` pixels per line,
        // the outline's first: most runs of a thin figure are one pixel long, and a list of
        // pixels is written without a loop per run.
        std::vector<std::int32_t> offsets;
        std::size_t outlinePixels = 0;
        qsizetype stride = -1;

        void prepare(qsizetype pixelsPerLine)
        {
            if (stride == pixelsPerLine)
                return;
            offsets.clear();
            for (const bool fill : { false, true })
                for (const Run& run : runs)
                    if (run.fill == fill)
                        for (int x = run.x0; x <= run.x1; ++x)
                            offsets.push_back(
                                static_cast<std::int32_t>(run.dy * pixelsPerLine + x));
            outlinePixels = 0;
            for (const Run& run : runs)
                if (!run.fill)
                    outlinePixels += static_cast<std::size_t>(run.x1 - run.x0 + 1);
            stride = pixelsPerLine;
        }
    };

    // Colours a stamp is drawn in, told apart when it is read back.
    constexpr QRgb kStampPen = qRgb(255, 0, 0);
    constexpr QRgb kStampFill = qRgb(0, 0, 255);

    // The runs of a figure QPainter drew into `image`, relative to `anchor`.
    Stamp readStamp(const QImage& image, QPoint anchor)
    {
        Stamp stamp;
        std::vector<Run>& runs = stamp.runs;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width();) {
                const QRgb c = row[x] & 0xffffff;
                if (c != (kStampPen & 0xffffff) && c != (kStampFill & 0xffffff)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < image.width() && (row[x] & 0xffffff) == c)
                    ++x;
                runs.push_back({ static_cast<std::int16_t>(y - anchor.y()),
                    static_cast<std::int16_t>(start - anchor.x()),
                    static_cast<std::int16_t>(x - 1 - anchor.x()), c == (kStampFill & 0xffffff) });
            }
        }
        for (const Run& run : runs) {
            stamp.left = std::min<int>(stamp.left, run.x0);
            stamp.right = std::max<int>(stamp.right, run.x1);
            stamp.top = std::min<int>(stamp.top, run.dy);
            stamp.bottom = std::max<int>(stamp.bottom, run.dy);
        }
        return stamp;
    }

    // The painter as the picture's primitives are painted: no antialiasing, round caps and joins.
    void preparePainter(QPainter& painter, int width, bool filled)
    {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgb(kStampPen), std::max(1, width), Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(filled ? QBrush(QColor::fromRgb(kStampFill)) : QBrush(Qt::NoBrush));
    }

    Stamp drawLineStamp(int dx, int dy, int width)
    {
        const int margin = width + 3;
        QImage image(
            std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QPoint a(margin + std::max(0, -dx), margin + std::max(0, -dy));
        const QLine l(a, a + QPoint(dx, dy));
        {
            QPainter painter(&image);
            preparePainter(painter, width, false);
            // As the batch paints them: one-pixel lines as an array, wider ones one by one.
            if (width <= 1)
                painter.drawLines(&l, 1);
            else
                painter.drawLine(l);
        }
        return readStamp(image, a);
    }

    // Circles about (anchor + f / 16) of radius r16 / 16 for each of `shapes`, drawn over each
    // other: one circle, or every corner of a sixteenth-of-a-pixel cell with the radii on both
    // sides, which together cover any circle inside that cell.
    struct CircleShape {
        int fx, fy, r16;
    };
    Stamp drawCircleStamp(std::initializer_list<CircleShape> shapes, bool filled, bool grow = false)
    {
        int margin = 0;
        for (const CircleShape& s : shapes)
            margin = std::max(margin, s.r16 / 16 + 4);
        QImage image(2 * margin + 3, 2 * margin + 3, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            preparePainter(painter, 1, filled);
            for (const CircleShape& s : shapes) {
                const double r = s.r16 / 16.0;
                painter.drawEllipse(QPointF(margin + s.fx / 16.0, margin + s.fy / 16.0), r, r);
            }
        }
        if (grow) {
            // Each pixel also colours the eight around it, in the pen colour.
            const QImage drawn = image.copy();
            const QRgb pen = kStampPen | 0xff000000u;
            const auto lit = [&](int x, int y) { return (drawn.pixel(x, y) & 0xffffff) != 0; };
            for (int y = 1; y + 1 < image.height(); ++y)
                for (int x = 1; x + 1 < image.width(); ++x) {
                    bool near = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            near = near || lit(x + dx, y + dy);
                    if (near && !lit(x, y))
                        image.setPixel(x, y, pen);
                }
        }
        return readStamp(image, { margin, margin });
    }

} // namespace

// Stamps drawn so far, by shape. Shapes on a board are few (pad sizes, track widths and
// lengths); the cache starts over should a board bring very many.
class CircleStampTable
{
public:
    template <class Draw> Stamp& get(std::uint64_t key, Draw draw)
    {
        const auto it = stamps_.find(key);
        if (it != stamps_.end())
            return it->second;
        if (stamps_.size() >= kMaxStamps)
            stamps_.clear();
        return stamps_.emplace(key, draw()).first->second;
    }

private:
    static constexpr std::size_t kMaxStamps = 200000;
    std::unordered_map<std::uint64_t, Stamp> stamps_;
};

static CircleStampTable& stampCache()
{
    thread_local CircleStampTable cache;
    return cache;
}

// Line stamps by span and width, looked up without hashing: a board has hundreds of
// thousands of short segments.
class LineStampTable
{
public:
    Stamp& get(int dx, int dy, int width)
    {
        constexpr int side = 2 * PixelCanvas::kMaxLineSpan + 1;
        const std::size_t slot = (static_cast<std::size_t>(width - 1) * side
                                     + static_cast<std::size_t>(dy + PixelCanvas::kMaxLineSpan))
                * side
            + static_cast<std::size_t>(dx + PixelCanvas::kMaxLineSpan);
        if (slots_.empty())
            slots_.resize(static_cast<std::size_t>(side) * side * PixelCanvas::kMaxLineWidth);
        std::unique_ptr<Stamp>& stamp = slots_[slot];
        if (!stamp)
            stamp = std::make_unique<Stamp>(drawLineStamp(dx, dy, width));
        return *stamp;
    }

private:
    std::vector<std::unique_ptr<Stamp>> slots_;
};

static LineStampTable& lineStamps()
{
    thread_local LineStampTable stamps;
    return stamps;
}

PixelCanvas::PixelCanvas(QImage& image, QRect clip)
    : lines_(&lineStamps())
    , circles_(&stampCache())
    , bits_(image.bits())
    , bytesPerLine_(image.bytesPerLine())
    , clip_(clip & image.rect())
{
}

template <class Stamp>
void PixelCanvas::put(Stamp& stamp, int x, int y, QRgb pen, QRgb fill, const QRect& clip)
{
    pen |= 0xff000000u;
    fill |= 0xff000000u;
    uchar* const anchor = bits_ + y * bytesPerLine_ + x * 4;
    if (x + stamp.left >= clip.left() && x + stamp.right <= clip.right()
        && y + stamp.top >= clip.top() && y + stamp.bottom <= clip.bottom()) {
        stamp.prepare(bytesPerLine_ / 4);
        QRgb* const origin = reinterpret_cast<QRgb*>(anchor);
        const std::int32_t* p = stamp.offsets.data();
        const std::int32_t* const outlineEnd = p + stamp.outlinePixels;
        const std::int32_t* const end = p + stamp.offsets.size();
        for (; p != outlineEnd; ++p)
            origin[*p] = pen;
        for (; p != end; ++p)
            origin[*p] = fill;
        return;
    }
    for (const auto& run : stamp.runs) {
        if (y + run.dy < clip.top() || y + run.dy > clip.bottom())
            continue;
        const int x0 = std::max<int>(run.x0, clip.left() - x);
        const int x1 = std::min<int>(run.x1, clip.right() - x);
        QRgb* row = reinterpret_cast<QRgb*>(anchor + run.dy * bytesPerLine_);
        const QRgb c = run.fill ? fill : pen;
        for (int i = x0; i <= x1; ++i)
            row[i] = c;
    }
}

void PixelCanvas::point(QPoint p, QRgb colour)
{
    if (clip_.contains(p))
        reinterpret_cast<QRgb*>(bits_ + p.y() * bytesPerLine_)[p.x()] = colour | 0xff000000u;
}

void PixelCanvas::rect(const QRect& r, QRgb pen, bool filled, QRgb fill)
{
    const int w = r.width(), h = r.height();
    if (w <= 0 && h <= 0)
        return;
    const int x0 = r.x(), y0 = r.y(), x1 = x0 + std::max(w, 0), y1 = y0 + std::max(h, 0);
    const int top = std::max(y0, clip_.top()), bottom = std::min(y1, clip_.bottom());
    const int left = std::max(x0, clip_.left()), right = std::min(x1, clip_.right());
    if (top > bottom || left > right)
        return;
    pen |= 0xff000000u;
    fill |= 0xff000000u;
    // A filled rectangle whose fill is its pen colour is one block.
    const bool block = filled && fill == pen;
    for (int y = top; y <= bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_);
        if (block || y == y0 || y == y1) {
            std::fill(row + left, row + right + 1, pen);
            continue;
        }
        if (filled && x1 - 1 >= x0 + 1) {
            const int a = std::max(x0 + 1, left), b = std::min(x1 - 1, right);
            if (a <= b)
                std::fill(row + a, row + b + 1, fill);
        }
        if (x0 >= left)
            row[x0] = pen;
        if (x1 <= right)
            row[x1] = pen;
    }
}

bool PixelCanvas::line(QPoint a, QPoint b, int width, QRgb pen)
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    width = std::max(1, width);
    if (std::abs(dx) > kMaxLineSpan || std::abs(dy) > kMaxLineSpan || width > kMaxLineWidth)
        return false;
    put(lines_->get(dx, dy, width), a.x(), a.y(), pen, pen, clip_);
    return true;
}

bool PixelCanvas::circle(QPointF centre, double radius, QRgb pen, bool filled, QRgb fill)
{
    if (!(radius <= kMaxCircleRadius) || !(std::fabs(centre.x()) < 1e8)
        || !(std::fabs(centre.y()) < 1e8))
        return false;
    const double x16 = centre.x() * 16.0, y16 = centre.y() * 16.0, r16 = radius * 16.0;
    const double qx = std::floor(x16), qy = std::floor(y16), qr = std::floor(r16);
    const bool exact = qx == x16 && qy == y16 && qr == r16;
    // Off the grid the stamp is not the painter's circle to the pixel but a slightly bolder
    // one; only circles a few pixels across are stamped then.
    if (!exact && radius > kMaxOffGridRadius)
        return false;
    const auto nx = static_cast<std::int64_t>(qx), ny = static_cast<std::int64_t>(qy);
    const int ix = static_cast<int>(nx >= 0 ? nx / 16 : -((-nx + 15) / 16));
    const int iy = static_cast<int>(ny >= 0 ? ny / 16 : -((-ny + 15) / 16));
    const int fx = static_cast<int>(nx - std::int64_t { ix } * 16);
    const int fy = static_cast<int>(ny - std::int64_t { iy } * 16);
    const int r = static_cast<int>(qr);
    const std::uint64_t key = (std::uint64_t { exact } << 40) | (std::uint64_t { filled } << 32)
        | (static_cast<std::uint64_t>(r) << 8) | static_cast<std::uint64_t>(fx << 4 | fy);
    // Small outlines between the grid points are stamped with their holes, in the pen colour.
    if (!exact && !filled)
        fill = pen;
    Stamp& stamp = circles_->get(key, [&] {
        if (exact)
            return drawCircleStamp({ { fx, fy, r } }, filled);
        // An outline this small is little more than its hole; the hole is covered too, so
        // that no pixel of the outline between the grid's circles is missed.
        return drawCircleStamp({ { fx, fy, r }, { fx + 1, fy, r }, { fx, fy + 1, r },
                                   { fx + 1, fy + 1, r }, { fx, fy, r + 1 }, { fx + 1, fy, r + 1 },
                                   { fx, fy + 1, r + 1 }, { fx + 1, fy + 1, r + 1 } },
            true, true);
    });
    put(stamp, ix, iy, pen, fill, clip_);
    return true;
}

} // namespace ktv
