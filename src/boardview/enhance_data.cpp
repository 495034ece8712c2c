/*
 * Implements the board view's edits of a BoardModel: pads named as pins of a component (one at a
 * time or a straight row), every via renamed, and records removed inside a selection window or for
 * a whole component. Removal runs in two stages. The ...ToRemove functions and componentRemoval
 * only read the model and return ascending index lists in a RemovalPlan. applyRemoval then
 * compacts each table in place from that plan. The ED_ procedures act on the process-wide
 * gBoardModel and gPadTable, take the cursor, layer and window from the TestPointEditView, and
 * step Add Series of Pins through gSeriesOfPinsState, which ED_ESC_Cancel resets.
 */
#include "boardview/enhance_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include "boardview/board_view_state.h"
#include "database/board_query.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"

namespace ktv
{

namespace
{

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    bool isWhole(double v)
    {
        return std::isfinite(v) && v == std::floor(v);
    }

    bool strictlyInside(const SelectionBand& w, double x, double y)
    {
        // Strict comparisons, so a record lying exactly on the window's edge is kept, not removed.
        return w.X1 < x && x < w.X2 && w.Y1 < y && y < w.Y2;
    }

    // The records strictly inside the area's window that `onLayers` accepts, in table order.
    template <class T, class OnLayers>
    std::vector<std::int32_t> insideWindow(
        const GrowableTable<T>& table, const RemovalArea& area, OnLayers onLayers)
    {
        std::vector<std::int32_t> out;
        const auto records = table.records();
        // Indexes are pushed while scanning upward, so the result is ascending, as compact
        // requires of `removed`.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (strictlyInside(area.window, records[i].X, records[i].Y) && onLayers(records[i]))
                out.push_back(static_cast<std::int32_t>(i));
        return out;
    }

    // Moves the records that stay down over the removed ones, in order, without allocating.
    // `removed` is ascending.
    template <class Sequence>
    std::size_t compact(
        Sequence& items, std::size_t count, const std::vector<std::int32_t>& removed)
    {
        // `out` is where the next kept record goes and `next` walks `removed`; since both are
        // ascending, one pass suffices. Example: count 5, removed {1, 3}: records 0, 2 and 4 end
        // at 0, 1 and 2, and 3 is returned.
        std::size_t out = 0;
        std::size_t next = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (next < removed.size() && static_cast<std::size_t>(removed[next]) == i) {
                ++next;
                continue;
            }
            // Skipped while nothing has been removed yet, so records before the first removed
            // index are never moved onto themselves.
            if (out != i)
                items[out] = std::move(items[i]);
            ++out;
        }
        return out;
    }

    template <class T>
    void removeRecords(GrowableTable<T>& table, const std::vector<std::int32_t>& removed)
    {
        if (removed.empty())
            return;
        auto records = table.records();
        const std::size_t kept = compact(records, records.size(), removed);
        // The table shrinks to the kept records, and its spare element after them is reset to an
        // empty record.
        table.resizeUpperBound(static_cast<std::int32_t>(kept));
        table.spare() = T {};
        table.touch();
    }

    void removeTracks(TrackSegmentArrays& tracks, const std::vector<std::int32_t>& removed)
    {
        if (removed.empty())
            return;
        // Every parallel array is compacted with the same count and removed list, so a segment's
        // fields stay aligned across the arrays.
        const auto count = static_cast<std::size_t>(tracks.count());
        tracks.forEachArray([&](auto& array) {
            const std::size_t kept = compact(array, count, removed);
            array[kept] = 0; // the spare
            // Resizing to kept + 1 leaves exactly one spare after the kept segments.
            array.resize(kept + 1);
        });
    }

    void warn(const char* text)
    {
        showMessage(text, MsgButtons::OK, MsgIcon::Exclamation);
    }

    // The pending name in its 20-character form, stored back; nothing when it is blank (after
    // the warning).
    std::optional<FixedText<20>> pendingComponent(std::string& name)
    {
        // Padding to 20 characters gives the form that FixedText<20> compares against, and storing
        // it back in `name` keeps that form for later use.
        name = padText(name, 20);
        if (trimBlanks(name).empty()) {
            warn(kNoComponentNameText);
            return std::nullopt;
        }
        return FixedText<20>(name);
    }

    std::optional<std::int32_t> nearestPad(const TestPointEditView& view)
    {
        return QRY_FindNearestPadOnSide(
            gBoardModel, view.cursorX(), view.cursorY(), view.displayLayer());
    }

    void placeCursorOnPad(TestPointEditView& view, std::int32_t index)
    {
        // The pad is read through a const reference; only the view's cursor changes.
        const PadRecord& pad = std::as_const(gPadTable)[static_cast<std::size_t>(index)];
        view.setCursor(pad.X, pad.Y);
    }

} // namespace

// ------------------------------------------------------------------ component and pins

std::int32_t nextPinNumber(const BoardModel& model, const FixedText<20>& component)
{
    // Starting at 0 makes a component without numbered pins yield 1. Example: pins 2 and 7 give
    // highest 7 and result 8.
    double highest = 0;
    for (const PadRecord& pad : model.PadTable.records()) {
        // Other components' pads are skipped, and so are pins not beginning with a digit.
        if (pad.Component != component || !isDigit(pad.Pin.view().front()))
            continue;
        const double value = Val(pad.Pin.view());
        if (value > highest)
            highest = roundHalfEven(value);
    }
    // Any highest at or above the limit becomes kLastPinNumber + 1. The cast below therefore never
    // sees a larger value, and callers detect exhaustion by comparing with kLastPinNumber.
    if (highest >= kLastPinNumber)
        return kLastPinNumber + 1;
    return static_cast<std::int32_t>(highest) + 1;
}

void namePad(
    PadRecord& pad, const FixedText<20>& component, std::int32_t pin, const FixedText<40>& package)
{
    // Sixteen characters hold any int32 in decimal with its sign, so to_chars always has room.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), pin).ptr;
    pad.Component = component;
    pad.Pin = std::string_view(digits, static_cast<std::size_t>(end - digits));
    pad.PackageDescription = package;
}

std::vector<std::int32_t> padsOfRow(const BoardModel& model, std::int32_t first, std::int32_t last)
{
    const auto pads = model.PadTable.records();
    const auto valid = [&](std::int32_t i) { return i >= 0 && i < model.PadTable.count(); };
    // A single pad gives no direction, so first == last yields no row.
    if (first == last || !valid(first) || !valid(last))
        return {};
    const PadRecord& f = pads[static_cast<std::size_t>(first)];
    const PadRecord& l = pads[static_cast<std::size_t>(last)];
    // Along X when the row is horizontal, along Y when it is vertical.
    bool alongX;
    if (f.Y == l.Y && f.X != l.X)
        alongX = true;
    else if (f.X == l.X && f.Y != l.Y)
        alongX = false;
    else
        return {};
    const auto along = [alongX](const PadRecord& p) { return alongX ? p.X : p.Y; };
    const auto across = [alongX](const PadRecord& p) { return alongX ? p.Y : p.X; };
    // Both the line and the ends are rounded half to even. A pad joins the row only when its own
    // across coordinate equals the rounded line exactly and its along coordinate is whole and lies
    // between the ends.
    const double line = roundHalfEven(across(f));
    const double from = roundHalfEven(along(f));
    const double to = roundHalfEven(along(l));
    const double low = std::min(from, to);
    const double high = std::max(from, to);

    // The first pad of the table at each whole-thou position of the row.
    std::map<double, std::int32_t> atPosition;
    // try_emplace keeps the first index at each position, so a later pad at the same spot is
    // ignored. The map orders positions ascending.
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const double position = along(pads[i]);
        if (across(pads[i]) == line && isWhole(position) && low <= position && position <= high)
            atPosition.try_emplace(position, static_cast<std::int32_t>(i));
    }
    std::vector<std::int32_t> row;
    row.reserve(atPosition.size());
    for (const auto& [position, index] : atPosition)
        row.push_back(index);
    // Example: a first pad at Y 50 and a last pad at Y 10, both on X 100, collect positions 10 to
    // 50 ascending. Reversing then numbers them from 50 down to 10, the direction the operator
    // marked.
    if (from > to)
        std::reverse(row.begin(), row.end());
    return row;
}

bool nameRow(BoardModel& model, const std::vector<std::int32_t>& pads, std::int32_t firstPin,
    const FixedText<20>& component, const FixedText<40>& package)
{
    // An empty row changes nothing and counts as success, so an empty padsOfRow result ends the
    // command without a warning.
    if (pads.empty())
        return true;
    // The sum is taken in 64 bits so a large firstPin cannot wrap. Example: firstPin 32760 with 10
    // pads ends at 32769, so false returns before any pad is touched.
    if (static_cast<std::int64_t>(firstPin) + static_cast<std::int64_t>(pads.size()) - 1
        > kLastPinNumber)
        return false;
    auto records = model.PadTable.records();
    std::int32_t pin = firstPin;
    for (const std::int32_t i : pads)
        namePad(records[static_cast<std::size_t>(i)], component, pin++, package);
    model.PadTable.touch();
    return true;
}

std::int32_t renameVias(BoardModel& model)
{
    std::int32_t n = 0;
    // The buffer keeps the VIA prefix. Each number is written after it, over the previous one, and
    // the length comes from to_chars' end pointer.
    char name[24] = "VIA";
    for (PadRecord& pad : model.PadTable.records()) {
        // The match is made after trimming blanks, so a padded VIA field qualifies, while pads
        // already named VIA1 and up no longer match.
        if (trimBlanks(pad.Component.view()) != "VIA")
            continue;
        const auto end = std::to_chars(name + 3, std::end(name), ++n).ptr;
        pad.Component = std::string_view(name, static_cast<std::size_t>(end - name));
    }
    model.PadTable.touch();
    return n;
}

// -------------------------------------------------------------------------- removal

std::vector<std::int32_t> padsToRemove(const BoardModel& model, const RemovalArea& area)
{
    // Pads on all layers go with any display layer.
    return insideWindow(model.PadTable, area, [&](const PadRecord& p) {
        return area.allLayers || p.Access == 0 || p.Access == area.displayLayer;
    });
}

std::vector<std::int32_t> tracksToRemove(const BoardModel& model, const RemovalArea& area)
{
    std::vector<std::int32_t> out;
    const TrackSegmentArrays& t = model.Tracks;
    for (std::int32_t i = 0; i < t.count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Both ends must lie strictly inside, so a segment crossing the window edge is kept.
        if (strictlyInside(area.window, t.TrackX1[k], t.TrackY1[k])
            && strictlyInside(area.window, t.TrackX2[k], t.TrackY2[k])
            && (area.allLayers || t.TrackLayer[k] == area.displayLayer))
            out.push_back(i);
    }
    return out;
}

std::vector<std::int32_t> testPointsToRemove(const BoardModel& model, const RemovalArea& area)
{
    return insideWindow(model.TestPointTable, area, [&](const TestPointRecord& tp) {
        // Unlike pads, test points have no exception for all layers.
        return area.allLayers || tp.Access == area.displayLayer;
    });
}

void applyRemoval(BoardModel& model, const RemovalPlan& plan)
{
    // Every table that changes is claimed before the first one changes: a board model kept
    // for a failed command saves them here, where nothing has been removed yet.
    if (!plan.pads.empty())
        model.PadTable.records();
    if (!plan.testPoints.empty())
        model.TestPointTable.records();
    // From here on nothing allocates: the three removals complete together.
    removeRecords(model.PadTable, plan.pads);
    removeTracks(model.Tracks, plan.tracks);
    removeRecords(model.TestPointTable, plan.testPoints);
}

void removeTestPointsInArea(BoardModel& model, const RemovalArea& area)
{
    RemovalPlan plan;
    plan.testPoints = testPointsToRemove(model, area);
    applyRemoval(model, plan);
}

RemovalPlan componentRemoval(const BoardModel& model, const FixedText<20>& component)
{
    RemovalPlan plan;
    // A component matches on every layer, unlike the window passes. Indexes come out ascending as
    // applyRemoval needs, and track segments are not part of this plan.
    const auto collect = [&component](const auto& table, std::vector<std::int32_t>& out) {
        const auto records = table.records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].Component == component)
                out.push_back(static_cast<std::int32_t>(i));
        }
    };
    collect(model.PadTable, plan.pads);
    collect(model.TestPointTable, plan.testPoints);
    return plan;
}

std::optional<FixedText<20>> deleteNearestComponent(
    BoardModel& model, double x, double y, LayerCode side)
{
    const auto found = QRY_FindNearestPadOnSide(model, x, y, side);
    if (!found)
        return std::nullopt;
    // The name is copied out before the removal, because compaction moves other records into the
    // found pad's slot.
    const FixedText<20> component
        = std::as_const(model.PadTable)[static_cast<std::size_t>(*found)].Component;
    applyRemoval(model, componentRemoval(model, component));
    return component;
}

// ----------------------------------------------------------- the board view's procedures

std::int32_t ED_NextPinNumber(const std::string& name20)
{
    return nextPinNumber(gBoardModel, FixedText<20>(name20));
}

void ED_Load_ComponentPins(
    TestPointEditView& view, StatusPanel& /*status*/, std::string& name, const std::string& package)
{
    // A blank name warns and stops before any lookup.
    const auto component = pendingComponent(name);
    if (!component)
        return;
    // The number comes from the board as it stands, so pads already named for this component count
    // toward it.
    const std::int32_t pin = nextPinNumber(gBoardModel, *component);
    const auto found = nearestPad(view);
    if (!found)
        return;
    const PadRecord& pad = std::as_const(gPadTable)[static_cast<std::size_t>(*found)];
    // A pad on the line X = 0 or Y = 0 is not named, but the cursor still moves to it.
    if (pad.X != 0 && pad.Y != 0) {
        // The check applies only when a pad is about to be named. A next pin past kLastPinNumber
        // warns and leaves the cursor where it was.
        if (pin > kLastPinNumber) {
            warn(kNoFreePinNumberText);
            return;
        }
        namePad(gPadTable.at(*found), *component, pin, FixedText<40>(package));
    }
    placeCursorOnPad(view, *found);
}

void ED_Add_SeriesOfPins(TestPointEditView& view, StatusPanel& status, std::string& name,
    const std::string& package, std::int32_t& firstPad, std::int32_t& lastPad)
{
    const auto component = pendingComponent(name);
    if (!component)
        return;
    // State 1 follows the prompt, and the first mark records the start pad. When no pad is found,
    // the state stays, so the operator can mark again.
    if (gSeriesOfPinsState == 1) {
        const auto found = nearestPad(view);
        if (!found)
            return;
        firstPad = *found;
        placeCursorOnPad(view, firstPad);
        status.showText(kSeriesEndPrompt);
        gSeriesOfPinsState = 2;
        return;
    }
    // The second mark names the row. The next pin number is computed again here, from the board as
    // it stands at that moment.
    if (gSeriesOfPinsState == 2) {
        const auto found = nearestPad(view);
        if (!found)
            return;
        lastPad = *found;
        placeCursorOnPad(view, lastPad);
        const std::int32_t pin = nextPinNumber(gBoardModel, *component);
        const std::vector<std::int32_t> row = padsOfRow(gBoardModel, firstPad, lastPad);
        const bool named = nameRow(gBoardModel, row, pin, *component, FixedText<40>(package));
        status.showText("");
        // The state returns to 0 whether or not the row was named.
        gSeriesOfPinsState = 0;
        if (!named)
            warn(kNoFreePinNumberText);
        return;
    }
    // State 0 starts the command, checking that a pin number is still free before prompting.
    const std::int32_t pin = nextPinNumber(gBoardModel, *component);
    if (pin > kLastPinNumber) {
        warn(kNoFreePinNumberText);
        return;
    }
    status.showText("Add Series of Pins : Select " + std::string(trimBlanks(name)) + "."
        + std::to_string(pin) + " and Mark Pad (M) or ESC to Cancel");
    gSeriesOfPinsState = 1;
}

void ED_ESC_Cancel(StatusPanel& status)
{
    gSeriesOfPinsState = 0;
    gMoveAllState = 0;
    status.showText("");
}

bool ED_Rename_Vias(TestPointEditView& view)
{
    // Any answer but Yes leaves the board unchanged and returns false.
    if (showMessage(kRenameViasText, MsgButtons::YesNo, MsgIcon::Question, {}, 2) != MsgResult::Yes)
        return false;
    // The wait pointer covers the whole table pass.
    view.setWaitPointer(true);
    renameVias(gBoardModel);
    view.setWaitPointer(false);
    return true;
}

RemovalArea removalAreaOf(const TestPointEditView& view)
{
    // allLayers is true only when gRemoveAllLayers equals -1.
    return { view.selectionBand(), view.displayLayer(), gRemoveAllLayers == -1 };
}

void ED_Remove_CadData(TestPointEditView& view, StatusPanel& status)
{
    // All three passes read the same untouched board, and the single applyRemoval afterwards
    // changes it in one step.
    const RemovalArea area = removalAreaOf(view);
    RemovalPlan plan;
    status.showText(kRemovingPadsText);
    plan.pads = padsToRemove(gBoardModel, area);
    status.showText(kRemovingTracksText);
    plan.tracks = tracksToRemove(gBoardModel, area);
    status.showText(kRemovingTestPointsText);
    plan.testPoints = testPointsToRemove(gBoardModel, area);
    applyRemoval(gBoardModel, plan);
    status.showText("");
}

void ED_Remove_TestPointData(TestPointEditView& view, StatusPanel& status)
{
    status.showText(kRemovingTestPointsText);
    removeTestPointsInArea(gBoardModel, removalAreaOf(view));
}

} // namespace ktv
