#include "viewcore/pixel_canvas.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace ktv
{

namespace
{

    using Stamp = PixelStamp;
    using Run = PixelStamp::Run;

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
        // A board's circles are a few sizes at many sixteenths of a pixel: the stamps last
        // used are found in a small table of recent keys before the map is asked.
        Recent& recent = recent_[(key * 0x9e3779b97f4a7c15ULL) >> (64 - kRecentBits)];
        if (recent.stamp && recent.key == key)
            return *recent.stamp;
        auto it = stamps_.find(key);
        if (it == stamps_.end()) {
            if (stamps_.size() >= kMaxStamps) {
                stamps_.clear();
                recent_.fill({});
            }
            it = stamps_.emplace(key, draw()).first;
        }
        recent = { key, &it->second };
        return it->second;
    }

private:
    static constexpr std::size_t kMaxStamps = 200000;
    static constexpr int kRecentBits = 12;
    struct Recent {
        std::uint64_t key = 0;
        Stamp* stamp = nullptr;
    };
    std::unordered_map<std::uint64_t, Stamp> stamps_;
    std::array<Recent, std::size_t { 1 } << kRecentBits> recent_ {};
};

static CircleStampTable& stampCache()
{
    thread_local CircleStampTable cache;
    return cache;
}

LineStampTable::LineStampTable()
    : slots_(static_cast<std::size_t>(kSide) * kSide * kMaxWidth)
    , packedAt_(slots_.size(), 0)
    , packed_(1, 0)
{
}

const PixelStamp& LineStampTable::make(std::size_t slot, int dx, int dy, int width)
{
    slots_[slot] = std::make_unique<PixelStamp>(drawLineStamp(dx, dy, width));
    return *slots_[slot];
}

const std::int32_t* LineStampTable::pack(
    std::size_t slot, int dx, int dy, int width, qsizetype pixelsPerLine)
{
    if (pixelsPerLine != stride_) {
        std::fill(packedAt_.begin(), packedAt_.end(), 0);
        packed_.resize(1);
        stride_ = pixelsPerLine;
    }
    const PixelStamp& stamp = get(dx, dy, width);
    packedAt_[slot] = static_cast<std::uint32_t>(packed_.size());
    packed_.insert(packed_.end(), { stamp.left, stamp.right, stamp.top, stamp.bottom, 0 });
    std::int32_t pixels = 0;
    for (const Run& run : stamp.runs)
        for (int x = run.x0; x <= run.x1; ++x, ++pixels)
            packed_.push_back(static_cast<std::int32_t>(run.dy * pixelsPerLine + x));
    packed_[packedAt_[slot] + kPixels] = pixels;
    return packed_.data() + packedAt_[slot];
}

static LineStampTable& lineStamps()
{
    thread_local LineStampTable stamps;
    return stamps;
}

// Long lines by direction and width: each the stamp of one line of that direction and width,
// cut where its middle is clear of the caps into the part from the start, the part to the end
// and one step of the middle between them.
class PeriodicLineTable
{
public:
    struct Entry {
        int steps = 0; // the stamped line runs `steps` times the direction
        std::vector<QPoint> start, end, middle;
        QRect startBox, endBox, middleBox;
        // The same pixels as offsets in pictures of `stride` pixels a line, and one step of the
        // direction there.
        qsizetype stride = -1;
        std::vector<std::int32_t> startAt, endAt, middleAt;
        std::int32_t stepAt = 0;

        void prepare(int p, int q, qsizetype pixelsPerLine)
        {
            const auto offsets = [&](const std::vector<QPoint>& pixels) {
                std::vector<std::int32_t> out;
                out.reserve(pixels.size());
                for (const QPoint& pixel : pixels)
                    out.push_back(static_cast<std::int32_t>(pixel.y() * pixelsPerLine + pixel.x()));
                return out;
            };
            startAt = offsets(start);
            endAt = offsets(end);
            middleAt = offsets(middle);
            stepAt = static_cast<std::int32_t>(q * pixelsPerLine + p);
            stride = pixelsPerLine;
        }
    };

    // The entry of lines along (p, q), which have no common divisor and lie within -2 .. 2.
    Entry& get(int p, int q, int width)
    {
        const std::size_t slot
            = (static_cast<std::size_t>(width - 1) * 5 + static_cast<std::size_t>(q + 2)) * 5
            + static_cast<std::size_t>(p + 2);
        std::unique_ptr<Entry>& entry = slots_[slot];
        if (!entry)
            entry = std::make_unique<Entry>(make(p, q, width));
        return *entry;
    }

private:
    static Entry make(int p, int q, int width)
    {
        // Along the line a pixel's place is s = p x + q y, one step of the direction adding
        // p^2 + q^2. The caps reach no further than half the width and some pixels of rounding
        // from the ends: from s = clear on, and up to that much before the end, every pixel
        // belongs to the middle.
        const int period = p * p + q * q;
        const int clear
            = static_cast<int>(std::ceil((width / 2.0 + 3.0) * std::sqrt(double(period))));
        Entry e;
        e.steps = (2 * clear + period - 1 + period - 1) / period + 1;
        const Stamp stamp = drawLineStamp(e.steps * p, e.steps * q, width);
        for (const Run& run : stamp.runs)
            for (int x = run.x0; x <= run.x1; ++x) {
                const QPoint pixel(x, run.dy);
                const int at = p * x + q * run.dy;
                if (at < clear + period)
                    e.start.push_back(pixel);
                if (at >= clear)
                    e.end.push_back(pixel);
                if (at >= clear && at < clear + period)
                    e.middle.push_back(pixel);
            }
        const auto box = [](const std::vector<QPoint>& pixels) {
            QRect r;
            for (const QPoint& pixel : pixels)
                r |= QRect(pixel, QSize(1, 1));
            return r;
        };
        e.startBox = box(e.start);
        e.endBox = box(e.end);
        e.middleBox = box(e.middle);
        return e;
    }

    std::vector<std::unique_ptr<Entry>> slots_ { std::size_t { 25 }
        * PixelCanvas::kMaxLongLineWidth };
};

static PeriodicLineTable& periodicLines()
{
    thread_local PeriodicLineTable table;
    return table;
}

// The entry of a line from the anchor to (dx, dy) along the axes, the diagonals or a step of two
// by one, g steps of (p, q), when it is at least as long as the entry's stamp; else nullptr.
static PeriodicLineTable::Entry* periodicEntry(
    PeriodicLineTable& table, int dx, int dy, int width, int& p, int& q, int& g)
{
    if (width > PixelCanvas::kMaxLongLineWidth)
        return nullptr;
    const int ax = std::abs(dx), ay = std::abs(dy);
    g = 0;
    if (dy == 0)
        g = ax;
    else if (dx == 0 || ax == ay || ay == 2 * ax)
        g = ax > 0 ? ax : ay;
    else if (ax == 2 * ay)
        g = ay;
    if (g == 0)
        return nullptr;
    p = dx / g;
    q = dy / g;
    PeriodicLineTable::Entry& e = table.get(p, q, width);
    return g < e.steps ? nullptr : &e;
}

// Stamps of lines of other directions, too long or too wide for the table of short lines, for
// pictures of one width: one table for every thread, filled only while no other thread draws
// from it. Drawn at first use; the table starts over when it holds very many pixels.
class OtherLineStamps
{
public:
    static OtherLineStamps& shared()
    {
        static OtherLineStamps* stamps = new OtherLineStamps;
        return *stamps;
    }
    const PixelStamp* find(int dx, int dy, int width, qsizetype pixelsPerLine) const
    {
        if (pixelsPerLine != stride_)
            return nullptr;
        const auto it = stamps_.find(keyOf(dx, dy, width));
        return it == stamps_.end() ? nullptr : &it->second;
    }
    // The stamp, drawn when missing; nullptr when the table is full.
    const PixelStamp* prepare(int dx, int dy, int width, qsizetype pixelsPerLine)
    {
        if (pixelsPerLine != stride_) {
            stamps_.clear();
            pixels_ = 0;
            stride_ = pixelsPerLine;
        }
        if (const PixelStamp* stamp = find(dx, dy, width, pixelsPerLine))
            return stamp;
        if (pixels_ >= kMaxPixels)
            return nullptr;
        PixelStamp stamp = drawLineStamp(dx, dy, width);
        stamp.prepare(pixelsPerLine);
        pixels_ += stamp.offsets.size();
        return &stamps_.emplace(keyOf(dx, dy, width), std::move(stamp)).first->second;
    }
    // Starts over when full (never while another thread draws).
    void trim()
    {
        if (pixels_ >= kMaxPixels) {
            stamps_.clear();
            pixels_ = 0;
        }
    }

private:
    static constexpr std::size_t kMaxPixels = std::size_t { 1 } << 22;
    static std::uint32_t keyOf(int dx, int dy, int width)
    {
        constexpr int kSide = 2 * PixelCanvas::kMaxOtherLineSpan + 1;
        return static_cast<std::uint32_t>(
            ((dx + PixelCanvas::kMaxOtherLineSpan) * kSide + dy + PixelCanvas::kMaxOtherLineSpan)
                * (PixelCanvas::kMaxLongLineWidth + 1)
            + width);
    }
    std::unordered_map<std::uint32_t, PixelStamp> stamps_;
    std::size_t pixels_ = 0;
    qsizetype stride_ = -1;
};

namespace
{
    bool isOtherLine(int dx, int dy, int width)
    {
        return dx >= -PixelCanvas::kMaxOtherLineSpan && dx <= PixelCanvas::kMaxOtherLineSpan
            && dy >= -PixelCanvas::kMaxOtherLineSpan && dy <= PixelCanvas::kMaxOtherLineSpan
            && width <= PixelCanvas::kMaxLongLineWidth;
    }
} // namespace

bool PixelCanvas::writesLine(QPoint a, QPoint b, int width) const
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    width = std::max(1, width);
    int p, q, g;
    if (periodicEntry(*periodic_, dx, dy, width, p, q, g))
        return true;
    if (dx >= -kMaxLineSpan && dx <= kMaxLineSpan && dy >= -kMaxLineSpan && dy <= kMaxLineSpan
        && width <= kMaxLineWidth)
        return true;
    return isOtherLine(dx, dy, width)
        && OtherLineStamps::shared().find(dx, dy, width, pixelsPerLine_);
}

bool PixelCanvas::prepareLine(QPoint a, QPoint b, int width)
{
    if (writesLine(a, b, width))
        return true;
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    width = std::max(1, width);
    return isOtherLine(dx, dy, width)
        && OtherLineStamps::shared().prepare(dx, dy, width, pixelsPerLine_);
}

void PixelCanvas::startLines()
{
    OtherLineStamps::shared().trim();
}

bool PixelCanvas::otherLine(QPoint a, int dx, int dy, int width, QRgb pen)
{
    if (!isOtherLine(dx, dy, width))
        return false;
    const PixelStamp* stamp = OtherLineStamps::shared().find(dx, dy, width, pixelsPerLine_);
    if (!stamp)
        return false;
    const int x = a.x(), y = a.y();
    if (x + stamp->left < clip_.left() || x + stamp->right > clip_.right()
        || y + stamp->top < clip_.top() || y + stamp->bottom > clip_.bottom()) {
        putClipped(*stamp, x, y, pen, pen);
        return true;
    }
    write(bits_ + y * pixelsPerLine_ + x, stamp->offsets.data(),
        stamp->offsets.data() + stamp->offsets.size(), pen | 0xff000000u);
    return true;
}

bool PixelCanvas::longLine(QPoint a, int dx, int dy, int width, QRgb pen)
{
    int p, q, g;
    PeriodicLineTable::Entry* const entry = periodicEntry(*periodic_, dx, dy, width, p, q, g);
    if (!entry)
        return false;
    PeriodicLineTable::Entry& e = *entry;
    const int k = g - e.steps; // steps of the middle added
    const QPoint step(p, q);
    const QPoint toEnd = a + k * step;
    const QRgb colour = pen | 0xff000000u;
    // A line inside the clip (between the boxes of its two ends, which hold a step of the
    // middle each): its pixels as offsets, without a test each.
    if (std::min(e.startBox.left() + a.x(), e.endBox.left() + toEnd.x()) >= clip_.left()
        && std::max(e.startBox.right() + a.x(), e.endBox.right() + toEnd.x()) <= clip_.right()
        && std::min(e.startBox.top() + a.y(), e.endBox.top() + toEnd.y()) >= clip_.top()
        && std::max(e.startBox.bottom() + a.y(), e.endBox.bottom() + toEnd.y()) <= clip_.bottom()) {
        if (e.stride != pixelsPerLine_)
            e.prepare(p, q, pixelsPerLine_);
        QRgb* origin = bits_ + a.y() * pixelsPerLine_ + a.x();
        const std::int32_t* const middle = e.middleAt.data();
        const std::int32_t* const middleEnd = middle + e.middleAt.size();
        write(origin, e.startAt.data(), e.startAt.data() + e.startAt.size(), colour);
        for (int t = 1; t < k; ++t)
            write(origin + std::ptrdiff_t { t } * e.stepAt, middle, middleEnd, colour);
        origin += std::ptrdiff_t { k } * e.stepAt;
        write(origin, e.endAt.data(), e.endAt.data() + e.endAt.size(), colour);
        return true;
    }
    const int left = clip_.left(), right = clip_.right(), top = clip_.top(),
              bottom = clip_.bottom();
    const auto put = [&](const std::vector<QPoint>& pixels, const QRect& box, QPoint at) {
        const int x0 = box.left() + at.x(), x1 = box.right() + at.x();
        const int y0 = box.top() + at.y(), y1 = box.bottom() + at.y();
        if (x0 >= left && x1 <= right && y0 >= top && y1 <= bottom) {
            QRgb* const origin = bits_ + at.y() * pixelsPerLine_ + at.x();
            for (const QPoint& pixel : pixels)
                origin[pixel.y() * pixelsPerLine_ + pixel.x()] = colour;
            return;
        }
        if (x1 < left || x0 > right || y1 < top || y0 > bottom)
            return;
        for (const QPoint& pixel : pixels) {
            const int x = pixel.x() + at.x(), y = pixel.y() + at.y();
            if (x >= left && x <= right && y >= top && y <= bottom)
                bits_[y * pixelsPerLine_ + x] = colour;
        }
    };
    put(e.start, e.startBox, a);
    put(e.end, e.endBox, toEnd);
    // Steps 1 .. k - 1 of the middle, only those that can reach the clip: at step t the
    // middle's box lies from + t d .. to + t d along each axis, which meets low .. high.
    int first = 1, last = k - 1;
    const auto floorDiv
        = [](int n, int d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); };
    const auto ceilDiv = [&](int n, int d) { return -floorDiv(-n, d); };
    const auto limit = [&](int d, int from, int to, int low, int high) {
        if (d > 0) {
            first = std::max(first, ceilDiv(low - to, d));
            last = std::min(last, floorDiv(high - from, d));
        } else if (d < 0) {
            first = std::max(first, ceilDiv(high - from, d));
            last = std::min(last, floorDiv(low - to, d));
        }
    };
    const QRect m = e.middleBox.translated(a);
    limit(p, m.left(), m.right(), clip_.left(), clip_.right());
    limit(q, m.top(), m.bottom(), clip_.top(), clip_.bottom());
    for (int t = first; t <= last; ++t)
        put(e.middle, e.middleBox, a + t * step);
    return true;
}

PixelCanvas::PixelCanvas(QImage& image, QRect clip)
    : lines_(&lineStamps())
    , circles_(&stampCache())
    , periodic_(&periodicLines())
    , bits_(reinterpret_cast<QRgb*>(image.bits()))
    , pixelsPerLine_(image.bytesPerLine() / 4)
    , clip_(clip & image.rect())
{
}

PixelCanvas::PixelCanvas(const PixelCanvas& whole, QRect band)
    : lines_(&lineStamps())
    , circles_(&stampCache())
    , periodic_(&periodicLines())
    , bits_(whole.bits_)
    , pixelsPerLine_(whole.pixelsPerLine_)
    , clip_(whole.clip_ & band)
{
}

void PixelStamp::prepare(qsizetype pixelsPerLine)
{
    offsets.clear();
    for (const bool fill : { false, true })
        for (const Run& run : runs)
            if (run.fill == fill)
                for (int x = run.x0; x <= run.x1; ++x)
                    offsets.push_back(static_cast<std::int32_t>(run.dy * pixelsPerLine + x));
    outlinePixels = 0;
    for (const Run& run : runs)
        if (!run.fill)
            outlinePixels += static_cast<std::size_t>(run.x1 - run.x0 + 1);
    stride = pixelsPerLine;
}

void PixelCanvas::putClipped(const PixelStamp& stamp, int x, int y, QRgb pen, QRgb fill)
{
    for (const Run& run : stamp.runs) {
        const int row = y + run.dy;
        if (row < clip_.top() || row > clip_.bottom())
            continue;
        const int x0 = std::max(x + run.x0, clip_.left());
        const int x1 = std::min(x + run.x1, clip_.right());
        QRgb* const pixels = bits_ + row * pixelsPerLine_;
        const QRgb c = (run.fill ? fill : pen) | 0xff000000u;
        for (int i = x0; i <= x1; ++i)
            pixels[i] = c;
    }
}

void PixelCanvas::point(QPoint p, QRgb colour)
{
    if (clip_.contains(p))
        bits_[p.y() * pixelsPerLine_ + p.x()] = colour | 0xff000000u;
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
    // Pads are a few pixels wide: plain loops, no call per row.
    const auto span = [](QRgb* row, int from, int to, QRgb c) {
        for (int x = from; x <= to; ++x)
            row[x] = c;
    };
    for (int y = top; y <= bottom; ++y) {
        QRgb* row = bits_ + y * pixelsPerLine_;
        if (block || y == y0 || y == y1) {
            span(row, left, right, pen);
            continue;
        }
        if (filled && x1 - 1 >= x0 + 1)
            span(row, std::max(x0 + 1, left), std::min(x1 - 1, right), fill);
        if (x0 >= left)
            row[x0] = pen;
        if (x1 <= right)
            row[x1] = pen;
    }
}

bool PixelCanvas::circle(QPointF centre, double radius, QRgb pen, bool filled, QRgb fill)
{
    if (!(radius <= kMaxCircleRadius) || !(std::fabs(centre.x()) < 1e8)
        || !(std::fabs(centre.y()) < 1e8))
        return false;
    const double x16 = centre.x() * 16.0, y16 = centre.y() * 16.0, r16 = radius * 16.0;
    // floor() of values well inside the range of 64-bit integers, without a library call.
    const auto floorOf = [](double v) {
        const auto i = static_cast<std::int64_t>(v);
        return i - (static_cast<double>(i) > v);
    };
    const std::int64_t nx = floorOf(x16), ny = floorOf(y16), nr = floorOf(r16);
    const bool exact = static_cast<double>(nx) == x16 && static_cast<double>(ny) == y16
        && static_cast<double>(nr) == r16;
    // Off the grid the stamp is not the painter's circle to the pixel but a slightly bolder
    // one; only circles a few pixels across are stamped then.
    if (!exact && radius > kMaxOffGridRadius)
        return false;
    const int ix = static_cast<int>(nx >= 0 ? nx / 16 : -((-nx + 15) / 16));
    const int iy = static_cast<int>(ny >= 0 ? ny / 16 : -((-ny + 15) / 16));
    const int fx = static_cast<int>(nx - std::int64_t { ix } * 16);
    const int fy = static_cast<int>(ny - std::int64_t { iy } * 16);
    const int r = static_cast<int>(nr);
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
    put(stamp, ix, iy, pen, fill);
    return true;
}

} // namespace ktv
