/*
 * Applies whole-board geometric edits, namely mirroring, rotation and moving, through transformAll
 * to pads, test points, alignment points, tracks and the view's two highlights. Track and
 * highlight coordinates are 32-bit, so they are computed into temporaries first, and the model is
 * only written once every conversion has succeeded. The ED_ functions are the board view's entry
 * points: they turn the operator's prompt answers into an axis or angle and show a wait pointer
 * around the work. ED_Move_All is a two-call sequence driven by gMoveAllState: the first call
 * picks a reference pad, and the second moves the board by the cursor's distance from it.
 */
#include "boardview/board_transforms.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "boardview/board_view_state.h"
#include "database/board_query.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

namespace ktv
{

namespace
{

    using Point = std::pair<double, double>;

    // All moves every alignment point; OnlySet skips points whose X or Y is 0, which are treated
    // as not yet set.
    enum class AlignmentPoints { All, OnlySet };

    // Applies `f` to every position of the board and, with a view, to its highlights: the 32-bit
    // results are computed first, so a result that does not fit raises before anything changes.
    template <class F>
    void transformAll(BoardModel& model, ViewContext* view, AlignmentPoints alignment, F f)
    {
        TrackSegmentArrays& t = model.Tracks;
        // The count of the track arrays sizes all four coordinate arrays.
        const auto n = static_cast<std::size_t>(t.count());
        std::vector<std::int32_t> x1(n), y1(n), x2(n), y2(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = f(t.TrackX1[i], t.TrackY1[i]);
            const Point b = f(t.TrackX2[i], t.TrackY2[i]);
            x1[i] = toInt32(a.first);
            y1[i] = toInt32(a.second);
            x2[i] = toInt32(b.first);
            y2[i] = toInt32(b.second);
        }
        // The highlights are transformed as copies, so a conversion failure leaves the view
        // untouched.
        NetHighlight h1, h2;
        if (view) {
            h1 = view->Highlight1;
            h2 = view->Highlight2;
            for (NetHighlight* h : { &h1, &h2 }) {
                const Point p = f(h->X, h->Y);
                h->X = toInt32(p.first);
                h->Y = toInt32(p.second);
            }
        }

        // From here on nothing can fail.
        for (PadRecord& pad : model.PadTable.records())
            std::tie(pad.X, pad.Y) = f(pad.X, pad.Y);
        // touch() follows the in-place edit of each table's records.
        model.PadTable.touch();
        for (TestPointRecord& tp : model.TestPointTable.records())
            std::tie(tp.X, tp.Y) = f(tp.X, tp.Y);
        model.TestPointTable.touch();
        // Only the points' CAD positions move: the machine positions an alignment measured stay
        // where the board lies on the table.
        for (AlignmentPoint& point : model.ProberAlignment)
            if (alignment == AlignmentPoints::All || (point.X != 0 && point.Y != 0))
                std::tie(point.X, point.Y) = f(point.X, point.Y);
        // The temporaries are copied back only now, after every toInt32 has succeeded.
        std::copy(x1.begin(), x1.end(), t.TrackX1.begin());
        std::copy(y1.begin(), y1.end(), t.TrackY1.begin());
        std::copy(x2.begin(), x2.end(), t.TrackX2.begin());
        std::copy(y2.begin(), y2.end(), t.TrackY2.begin());
        if (view) {
            view->Highlight1 = std::move(h1);
            view->Highlight2 = std::move(h2);
        }
    }

    double whole(double v)
    {
        // Rounds half to even: 2.5 becomes 2 and 3.5 becomes 4.
        return roundHalfEven(v);
    }

} // namespace

void mirrorAll(BoardModel& model, ViewContext& view)
{
    // c is the middle of the data's X range: with DataXMin 0 and DataXMax 1000, c is 500 and x =
    // 200 maps to 800.
    const double c = view.DataXMin + (view.DataXMax - view.DataXMin) / 2;
    const auto mirror = [c](double x) { return whole(2 * c - x); };
    transformAll(model, &view, AlignmentPoints::All, [&](double x, double y) {
        return Point { mirror(x), y };
    });
    // The cursor and zoom window follow the mirror. A zoom range of 100 to 300 becomes 900 to 700,
    // so its ends are swapped back to 700 to 900.
    view.CursorX = mirror(view.CursorX);
    view.ZoomXMin = mirror(view.ZoomXMin);
    view.ZoomXMax = mirror(view.ZoomXMax);
    if (view.ZoomXMin > view.ZoomXMax)
        std::swap(view.ZoomXMin, view.ZoomXMax);
}

void mirrorAboutAxis(BoardModel& model, ViewContext& view, char axis)
{
    // 'X' negates every x and 'Y' negates every y; any other character changes nothing.
    if (axis == 'X')
        transformAll(model, &view, AlignmentPoints::All, [](double x, double y) {
            return Point { whole(-x), y };
        });
    else if (axis == 'Y')
        transformAll(model, &view, AlignmentPoints::All, [](double x, double y) {
            return Point { x, whole(-y) };
        });
}

void moveAll(BoardModel& model, double dx, double dy)
{
    // With no view, the highlights stay put, and alignment points that are not set are not moved.
    transformAll(model, nullptr, AlignmentPoints::OnlySet, [dx, dy](double x, double y) {
        return Point { whole(x + dx), whole(y + dy) };
    });
}

void rotateAll(BoardModel& model, ViewContext& view, double degrees)
{
    // Degrees to radians. At 90, c is about 0 and s about 1, so (10, 0) rounds to (0, 10).
    const double r = degrees * 0.0174533;
    const double c = std::cos(r);
    const double s = std::sin(r);
    transformAll(model, &view, AlignmentPoints::All, [c, s](double x, double y) {
        return Point { whole(c * x - s * y), whole(s * x + c * y) };
    });
    // Only an exact quarter turn swaps the X and Y sizes, and only for pads of FeatureShape 6.
    if (degrees == 90 || degrees == 270 || degrees == -90 || degrees == -270) {
        for (PadRecord& pad : model.PadTable.records()) {
            if (pad.FeatureShape != 6)
                continue;
            const double sizeX = pad.FeatureSizeX;
            pad.FeatureSizeX = whole(pad.FeatureSizeY);
            pad.FeatureSizeY = whole(sizeX);
        }
        model.PadTable.touch();
    }
}

// Trims blanks and drops one leading '+', which from_chars does not accept. The whole rest must
// parse, and infinities and NaN are refused. " +45 " gives 45, while "45deg" and "" give nullopt.
std::optional<double> numberAnswer(std::string_view text)
{
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc {} || end != text.data() + text.size()
        || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ----------------------------------------------------------- the board view's procedures

void ED_Mirror_All(ViewContext& view)
{
    mirrorAll(gBoardModel, view);
}

void ED_Mirror(ViewContext& view, TestPointEditView& edit, std::optional<std::string> answer)
{
    // A cancelled prompt becomes an empty text, which matches neither axis.
    std::string axis = answer.value_or(std::string());
    // ASCII upper-casing, so "x" and "y" are accepted too.
    for (char& ch : axis)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    // The wait pointer is shown even when the answer names no valid axis.
    edit.setWaitPointer(true);
    if (axis == "X" || axis == "Y")
        mirrorAboutAxis(gBoardModel, view, axis.front());
    edit.setWaitPointer(false);
}

void ED_Rotate(ViewContext& view, TestPointEditView& edit, std::optional<std::string> answer)
{
    const std::optional<double> degrees = numberAnswer(answer.value_or(std::string()));
    // A cancelled or unreadable angle returns before any wait pointer is shown.
    if (!degrees)
        return;
    edit.setWaitPointer(true);
    rotateAll(gBoardModel, view, *degrees);
    edit.setWaitPointer(false);
}

void ED_Move_All(TestPointEditView& edit, StatusPanel& status, std::int32_t& referencePad)
{
    // First call: snap the cursor to the nearest pad on the display layer, remember its index and
    // prompt for the target. Any nonzero state takes the second branch.
    if (gMoveAllState == 0) {
        const auto found = QRY_FindNearestPadOnSide(
            gBoardModel, edit.cursorX(), edit.cursorY(), edit.displayLayer());
        if (!found)
            return;
        referencePad = *found;
        // std::as_const selects the table's const operator[] for this read-only lookup.
        const PadRecord& pad = std::as_const(gPadTable)[static_cast<std::size_t>(*found)];
        edit.setCursor(pad.X, pad.Y);
        status.showText(kMoveAllPrompt);
        gMoveAllState = 2;
        return;
    }
    // A reference pad that a change of the pad table took away ends the move without moving.
    if (referencePad >= 0 && referencePad < gPadTable.count()) {
        const PadRecord& pad = std::as_const(gPadTable)[static_cast<std::size_t>(referencePad)];
        // The offset is the cursor minus the pad position, rounded half to even. With the pad at
        // (100, 200) and the cursor at (150.5, 199), the board moves by (50, -1).
        moveAll(gBoardModel, roundHalfEven(edit.cursorX() - pad.X),
            roundHalfEven(edit.cursorY() - pad.Y));
    }
    // The prompt is cleared and the state reset whether or not anything moved.
    status.showText("");
    gMoveAllState = 0;
}

} // namespace ktv
