// The surface a board view draws on: a cached picture of the board plus the exclusive-or
// overlays (cross-hair, rubber band, selection window) kept as state above it. Toggling an
// overlay twice removes it, so "drawn twice is erased" holds exactly, and moving the cursor
// touches only the overlay list, never the cached board.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ktv
{

// Raised when a coordinate window cannot be mapped onto the picture (zero or non-finite size).
class GraphicsError : public std::runtime_error
{
public:
    explicit GraphicsError(const char* what)
        : std::runtime_error(what)
    {
    }
};

// Board coordinates (thou, Y growing upwards) onto picture pixels.
class PictureMapping
{
public:
    PictureMapping() = default;
    // Maps the window (left .. right, top .. bottom) onto a picture of `width` x `height`
    // pixels whose top-left corner is at `origin`. Throws GraphicsError for a window or picture
    // of zero or non-finite size.
    PictureMapping(double left, double top, double right, double bottom, int width, int height,
        QPointF origin = {});

    double x(double boardX) const { return ox_ + (boardX - left_) * sx_; }
    double y(double boardY) const { return oy_ + (boardY - top_) * sy_; }
    QPointF point(double boardX, double boardY) const { return { x(boardX), y(boardY) }; }
    // Picture pixels back to board coordinates (mouse positions).
    double boardX(double pixelX) const { return left_ + (pixelX - ox_) / sx_; }
    double boardY(double pixelY) const { return top_ + (pixelY - oy_) / sy_; }
    // A length measured along X (radii are measured in X units).
    double lengthX(double boardLength) const { return boardLength * sx_; }
    int width() const { return width_; }
    int height() const { return height_; }
    QPointF origin() const { return { ox_, oy_ }; }

private:
    double left_ = 0, top_ = 0, sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
    int width_ = 0, height_ = 0;
};

enum class PenStyle { Solid, Dotted };
enum class PointerShape { Default, Arrow, Hourglass, ArrowHourglass };

// One exclusive-or figure, in picture pixels: segments, or a rectangle outline with an optional
// fill. Two figures are the same figure when every field is equal.
struct XorFigure {
    std::vector<QLineF> lines;
    QRectF rect;
    bool isRect = false;
    QRgb pen = 0;
    PenStyle style = PenStyle::Solid;
    bool filled = false;
    QRgb fill = 0;

    friend bool operator==(const XorFigure&, const XorFigure&) = default;
};

// What the cached board holds when it is one whole redraw: the coordinate window it was drawn
// for and a key of everything else it was drawn from. A redraw that only moves the window by
// whole pixels moves the cached board and draws just the strips it uncovers.
struct BoardSource {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::uint64_t key = 0;
    // Places drawn over since (in the picture's pixels), drawn afresh when the picture moves.
    std::vector<QRect> dirty;
};

class BoardPicture
{
public:
    explicit BoardPicture(QSize size = {}, QColor background = Qt::black);

    // A new size clears the picture; the owner redraws afterwards.
    void resize(QSize size);
    QSize size() const { return board_.size(); }
    int width() const { return board_.width(); }
    int height() const { return board_.height(); }
    QColor background() const { return background_; }
    void setBackground(QColor colour) { background_ = colour; }

    // The coordinate window of the picture (left edge, top edge, right edge, bottom edge).
    void setScale(double left, double top, double right, double bottom);
    const PictureMapping& mapping() const { return mapping_; }

    // Clears to the background colour and removes every overlay.
    void clear();
    void clearOverlays() { overlays_.clear(); }
    // The cached board drawn in copy mode (no overlays). Drawing on it, which needs this
    // access, forgets the board's source.
    QImage& board()
    {
        source_.reset();
        return board_;
    }
    const QImage& board() const { return board_; }
    // Set by the drawing engine after a whole redraw.
    const std::optional<BoardSource>& source() const { return source_; }
    void setSource(const BoardSource& source) { source_ = source; }
    // Moves the cached board by whole pixels; the uncovered part keeps stale pixels until it is
    // drawn. Forgets the board's source.
    void scrollBoard(int dx, int dy);
    // Scratch image of the picture's size and format for partial redraws.
    QImage& scratch();

    // Draws the figure exclusive-or: a figure already present is removed instead.
    void toggle(const XorFigure& figure);
    const std::vector<XorFigure>& overlays() const { return overlays_; }

    void setPointer(PointerShape shape);
    PointerShape pointer() const { return pointer_; }

    // Tells the owner to show the picture again (no redraw of the board).
    void refresh();
    std::function<void()> onRefresh;
    std::function<void(PointerShape)> onPointer;

    // Paints the board and its overlays at `topLeft`. Exclusive-or needs a raster target (an
    // image or a widget); on other devices the overlays are drawn in their own colours.
    void paint(QPainter& painter, QPoint topLeft = {}) const;
    // The board with its overlays, as the operator sees it.
    QImage composed() const;

private:
    void paintOverlays(QPainter& painter, QPoint topLeft) const;

    QImage board_;
    QImage scratch_;
    std::optional<BoardSource> source_;
    QColor background_;
    PictureMapping mapping_;
    std::vector<XorFigure> overlays_;
    PointerShape pointer_ = PointerShape::Default;
};

} // namespace ktv
