/*
 * Answers the board-model queries by scanning the pad and test-point tables, or by asking the
 * per-table RecordIndex when padIndexIfWorthIt or testPointIndexIfWorthIt returns one. The public
 * QRY_ functions turn names into fixed-width fields and then hand off to shared templates for
 * nearest record, first key match and box contents. Those templates take the same filters on
 * either path. Nearest searches carry a Nearest value that each candidate is offered to. The
 * std::string overloads pad the caller's string in place and then call the std::string_view
 * overloads.
 */
#include "database/board_query.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/board_index.h"
#include "platform/compat/numbers.h"

namespace ktv
{

namespace
{

    // Start distance of every Nearest. A candidate must come closer than this, or equally close
    // with a higher index, to be kept.
    constexpr double kFarthest = 999999;

    // The best candidate so far: nearer wins, on equal distance the higher index.
    struct Nearest {
        // Manhattan distance of the best candidate so far.
        double distance = kFarthest;
        // Stays -1 until some candidate is accepted, so result() can tell that nothing was found.
        std::int32_t index = -1;

        // Because ties go to the higher index, the winner does not depend on the order candidates
        // arrive in. An index list visited out of table order therefore gives the same answer as a
        // table scan.
        void offer(double d, std::int32_t i)
        {
            // The first candidate at exactly 999999 is also taken, since any index i >= 0 is
            // greater than the initial -1.
            if (d < distance || (d == distance && i > index)) {
                distance = d;
                index = i;
            }
        }
        std::optional<std::int32_t> result() const
        {
            return index < 0 ? std::nullopt : std::optional<std::int32_t>(index);
        }
    };

    // Sum of the absolute x and y differences. For example, (0, 0) to (3, -4) gives 3 + 4 = 7.
    double distance(double x, double y, double X, double Y)
    {
        return std::abs(x - X) + std::abs(y - Y);
    }

    // Access 0 passes for every side. Access 1 asked on side 1 passes, and Access 2 asked on side
    // 1 does not.
    bool sideOrThrough(LayerCode access, LayerCode side)
    {
        return access == side || access == 0;
    }

    // Nearest record by scanning `candidates` (ascending indexes) of `records`.
    template <class Record, class Accept>
    void scanNearest(
        std::span<const Record> records, double x, double y, Accept accept, Nearest& best)
    {
        // Visits the whole table. `accept` alone decides which records take part.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            if (accept(r))
                best.offer(distance(x, y, r.X, r.Y), static_cast<std::int32_t>(i));
        }
    }

    // Like scanNearest, but visits only the table positions in `list`, which must be valid indexes
    // into `records`.
    template <class Record, class Accept>
    void scanListNearest(std::span<const Record> records, std::span<const std::int32_t> list,
        double x, double y, Accept accept, Nearest& best)
    {
        for (const std::int32_t i : list) {
            const Record& r = records[static_cast<std::size_t>(i)];
            if (accept(r))
                best.offer(distance(x, y, r.X, r.Y), i);
        }
    }

    // Nearest record of the index's grids for `side` and, with `orThrough`, for side 0.
    void gridNearest(
        const RecordIndex& index, double x, double y, LayerCode side, bool orThrough, Nearest& best)
    {
        // Every grid entry is accepted here. The side filter comes from which grids are searched.
        auto all = [](std::int32_t) { return true; };
        // The running best distance and index go to each grid search, so the through grid competes
        // with the side grid's result.
        if (const SpatialGrid* g = index.grid(side))
            g->nearest(x, y, all, best.distance, best.index);
        // When the side asked for is 0, grid(0) has already been searched above, so it is not
        // searched a second time.
        if (orThrough && side != 0)
            if (const SpatialGrid* g = index.grid(0))
                g->nearest(x, y, all, best.distance, best.index);
    }

    template <class Record>
    std::optional<std::int32_t> nearestOnSide(const GrowableTable<Record>& table,
        const RecordIndex* index, double x, double y, LayerCode side, bool orThrough)
    {
        // Without an index the table is scanned with the same side rule that decides which grids
        // are used.
        Nearest best;
        if (index)
            gridNearest(*index, x, y, side, orThrough, best);
        else
            scanNearest(
                table.records(), x, y,
                [&](const Record& r) {
                    // orThrough picks side-or-through for pads and side-only for test points.
                    return orThrough ? sideOrThrough(r.Access, side) : r.Access == side;
                },
                best);
        return best.result();
    }

    template <class Record>
    std::optional<std::int32_t> nearestOfComponent(const GrowableTable<Record>& table,
        const RecordIndex* index, double x, double y, LayerCode side, bool orThrough,
        std::string_view component20)
    {
        // `component20` is compared with the stored 20-character field, so it has to be in padded
        // form already.
        Nearest best;
        // The side and component test is applied on both paths, including to the records listed by
        // byComponent.
        auto accept = [&](const Record& r) {
            return (orThrough ? sideOrThrough(r.Access, side) : r.Access == side)
                && r.Component.view() == component20;
        };
        // With an index, only the records filed under the component are offered, rather than the
        // whole table.
        if (index)
            scanListNearest(table.records(), index->byComponent(component20), x, y, accept, best);
        else
            scanNearest(table.records(), x, y, accept, best);
        return best.result();
    }

    // First record of `candidates` (or of the table) with this component and pin that `accept`
    // takes.
    template <class Record, class Accept>
    std::int32_t firstByComponentPin(const GrowableTable<Record>& table, const RecordIndex* index,
        const FixedText<20>& component, const FixedText<20>& pin, Accept accept)
    {
        // The index path trusts byComponentPin for the component and pin match and applies only
        // `accept`. The scan path checks all three.
        const std::span<const Record> records = table.records();
        if (index) {
            for (const std::int32_t i : index->byComponentPin(component, pin))
                if (accept(records[static_cast<std::size_t>(i)]))
                    return i;
            // No match among the listed records is final. There is no fall back to a table scan.
            return kNotFound;
        }
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].Component == component && records[i].Pin == pin && accept(records[i]))
                return static_cast<std::int32_t>(i);
        return kNotFound;
    }

    // Indexes of the records inside the box, side or through, in table order.
    template <class Record>
    std::vector<std::int32_t> inBox(const GrowableTable<Record>& table, const RecordIndex* index,
        double x1, double y1, double x2, double y2, LayerCode side)
    {
        // Index path: entries from the side grid and, for a nonzero side, from the through grid.
        // They are sorted so the result is in table order whichever grid found them.
        std::vector<std::int32_t> found;
        if (index) {
            if (const SpatialGrid* g = index->grid(side))
                g->inBox(x1, y1, x2, y2, found);
            if (side != 0)
                if (const SpatialGrid* g = index->grid(0))
                    g->inBox(x1, y1, x2, y2, found);
            std::sort(found.begin(), found.end());
            return found;
        }
        const std::span<const Record> records = table.records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            // The bounds are strict. With x1 = 0 and x2 = 10, a record at X = 10 is left out, and
            // one at X = 9.5 is kept.
            if (sideOrThrough(r.Access, side) && x1 < r.X && r.X < x2 && y1 < r.Y && r.Y < y2)
                found.push_back(static_cast<std::int32_t>(i));
        }
        return found;
    }

    // Replaces the caller's string with padText's N-wide form, so the caller sees the padded value
    // after the call.
    template <std::size_t N> void padInPlace(std::string& s)
    {
        s = padText(s, N);
    }

} // namespace

std::optional<std::int32_t> QRY_FindNearestPadOnSide(
    const BoardModel& model, double x, double y, LayerCode side)
{
    // Pads use side-or-through (orThrough true).
    return nearestOnSide(model.PadTable, padIndexIfWorthIt(model), x, y, side, true);
}

std::optional<std::int32_t> QRY_FindNearestPad(
    const BoardModel& model, double x, double y, LayerCode side, std::string& component)
{
    // Padding happens before the search, so `component` stays padded even when no pad is found.
    padInPlace<20>(component);
    return QRY_FindNearestPad(model, x, y, side, std::string_view(component));
}

std::optional<std::int32_t> QRY_FindNearestPad(
    const BoardModel& model, double x, double y, LayerCode side, std::string_view component)
{
    // Builds the 20-character field, so unpadded names are accepted here, unlike in
    // QRY_FindNearestTestPoint.
    const FixedText<20> c(component);
    return nearestOfComponent(model.PadTable, padIndexIfWorthIt(model), x, y, side, true, c.view());
}

std::optional<std::int32_t> QRY_FindNearestTestPointOnSide(
    const BoardModel& model, double x, double y, LayerCode side)
{
    // Test points use side-only (orThrough false).
    return nearestOnSide(model.TestPointTable, testPointIndexIfWorthIt(model), x, y, side, false);
}

std::optional<std::int32_t> QRY_FindNearestTestPoint(
    const BoardModel& model, double x, double y, LayerCode side, std::string_view component)
{
    // Rejects any name whose length differs from the field width before searching.
    if (component.size() != FixedText<20>::width)
        return std::nullopt;
    return nearestOfComponent(
        model.TestPointTable, testPointIndexIfWorthIt(model), x, y, side, false, component);
}

bool QRY_SnapToNearestPoint(const BoardModel& model, double x, double y, LayerCode side,
    std::int32_t& snapX, std::int32_t& snapY)
{
    bool found = false;
    // The pad search accepts through pads, while the track loop below only takes tracks whose
    // layer equals `side`.
    const std::optional<std::int32_t> pad = QRY_FindNearestPadOnSide(model, x, y, side);
    // With no pad found, track end points compete against kFarthest instead.
    double best = kFarthest;
    if (pad) {
        const PadRecord& p = model.PadTable[static_cast<std::size_t>(*pad)];
        best = distance(x, y, p.X, p.Y);
        snapX = toInt32(p.X);
        snapY = toInt32(p.Y);
        found = true;
    }
    const TrackSegmentArrays& t = model.Tracks;
    for (std::int32_t i = 0; i < t.count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (t.TrackLayer[k] != side)
            continue;
        for (const auto& [px, py] :
            { std::pair(t.TrackX1[k], t.TrackY1[k]), std::pair(t.TrackX2[k], t.TrackY2[k]) }) {
            const double d = distance(x, y, px, py);
            // `<=` lets track points take ties from the pad and from earlier points. With a pad at
            // distance 5 and a track whose start and end are both at distance 5, the end point is
            // the one written out.
            if (d <= best) {
                best = d;
                snapX = px;
                snapY = py;
                found = true;
            }
        }
    }
    return found;
}

std::int32_t QRY_FindPadByComponentPin(
    const BoardModel& model, std::string& component, std::string& pin, LayerCode side)
{
    // Both names are padded in place before delegating.
    padInPlace<20>(component);
    padInPlace<20>(pin);
    return QRY_FindPadByComponentPin(
        model, std::string_view(component), std::string_view(pin), side);
}

std::int32_t QRY_FindPadByComponentPin(
    const BoardModel& model, std::string_view component, std::string_view pin, LayerCode side)
{
    // Pads accept Access equal to `side` or 0.
    return firstByComponentPin(model.PadTable, padIndexIfWorthIt(model), FixedText<20>(component),
        FixedText<20>(pin), [&](const PadRecord& r) { return sideOrThrough(r.Access, side); });
}

std::int32_t QRY_FindPadByNetName(const BoardModel& model, std::string& netName)
{
    // Net names are 50 characters wide, unlike the 20 used for components and pins.
    padInPlace<50>(netName);
    return QRY_FindPadByNetName(model, std::string_view(netName));
}

std::int32_t QRY_FindPadByNetName(const BoardModel& model, std::string_view netName)
{
    const FixedText<50> name(netName);
    // The index answers with its own first match for the name. Otherwise the first record in table
    // order with that name is returned.
    if (const PadIndex* index = padIndexIfWorthIt(model))
        return index->firstByNetName(name.view());
    const auto records = model.PadTable.records();
    const auto it = std::find_if(
        records.begin(), records.end(), [&](const PadRecord& r) { return r.NetName == name; });
    // The iterator distance is the table position of the match.
    return it == records.end() ? kNotFound : static_cast<std::int32_t>(it - records.begin());
}

std::int32_t QRY_FindPadByNetNo(const BoardModel& model, std::int32_t netNumber)
{
    if (const PadIndex* index = padIndexIfWorthIt(model)) {
        const auto list = index->byNetNumber(netNumber);
        // The first entry of the index's list for the net is the answer. An empty list means no
        // pad.
        return list.empty() ? kNotFound : list.front();
    }
    const auto records = model.PadTable.records();
    const auto it = std::find_if(records.begin(), records.end(),
        [&](const PadRecord& r) { return r.NetNumber == netNumber; });
    return it == records.end() ? kNotFound : static_cast<std::int32_t>(it - records.begin());
}

std::int32_t QRY_FindTestPointByComponentPinSide(
    const BoardModel& model, std::string& component, std::string& pin, LayerCode side)
{
    padInPlace<20>(component);
    padInPlace<20>(pin);
    return QRY_FindTestPointByComponentPinSide(
        model, std::string_view(component), std::string_view(pin), side);
}

std::int32_t QRY_FindTestPointByComponentPinSide(
    const BoardModel& model, std::string_view component, std::string_view pin, LayerCode side)
{
    // Side-only: Access 0 is not accepted here.
    return firstByComponentPin(model.TestPointTable, testPointIndexIfWorthIt(model),
        FixedText<20>(component), FixedText<20>(pin),
        [&](const TestPointRecord& r) { return r.Access == side; });
}

std::int32_t QRY_FindTestPointByComponentPin(
    const BoardModel& model, std::string& component, std::string& pin)
{
    padInPlace<20>(component);
    padInPlace<20>(pin);
    return QRY_FindTestPointByComponentPin(
        model, std::string_view(component), std::string_view(pin));
}

std::int32_t QRY_FindTestPointByComponentPin(
    const BoardModel& model, std::string_view component, std::string_view pin)
{
    // Every record with the component and pin is accepted, whatever its Access.
    return firstByComponentPin(model.TestPointTable, testPointIndexIfWorthIt(model),
        FixedText<20>(component), FixedText<20>(pin), [](const TestPointRecord&) { return true; });
}

void QRY_GetPadsOfNet(const BoardModel& model, std::int32_t netNumber, IndexTable& indexes)
{
    // Earlier contents are dropped, unlike the box searches, which append.
    indexes.clear();
    if (const PadIndex* index = padIndexIfWorthIt(model)) {
        for (const std::int32_t i : index->byNetNumber(netNumber))
            indexes.append(i);
        // The index's list is copied in the order the index keeps it.
        return;
    }
    const auto records = model.PadTable.records();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].NetNumber == netNumber)
            indexes.append(static_cast<std::int32_t>(i));
}

void QRY_GetPadsInBox(const BoardModel& model, double x1, double y1, double x2, double y2,
    LayerCode side, IndexTable& indexes)
{
    // Appends after whatever `indexes` already holds.
    for (const std::int32_t i :
        inBox(model.PadTable, padIndexIfWorthIt(model), x1, y1, x2, y2, side))
        indexes.append(i);
}

void QRY_GetTestPointsInBox(const BoardModel& model, double x1, double y1, double x2, double y2,
    LayerCode side, IndexTable& indexes)
{
    for (const std::int32_t i :
        inBox(model.TestPointTable, testPointIndexIfWorthIt(model), x1, y1, x2, y2, side))
        indexes.append(i);
}

void QRY_GetPadsInBoxForComponents(const BoardModel& model, double x1, double y1, double x2,
    double y2, LayerCode side, ComponentTable& components)
{
    // Seeded with the names already in `components`, so those are never appended again.
    std::unordered_set<std::string> listed;
    for (const FixedText<20>& c : std::as_const(components).records())
        listed.insert(c.str());
    const auto records = model.PadTable.records();
    for (const std::int32_t i :
        inBox(model.PadTable, padIndexIfWorthIt(model), x1, y1, x2, y2, side)) {
        const FixedText<20>& component = records[static_cast<std::size_t>(i)].Component;
        // insert(...).second is true only for a name's first occurrence. For example, with U1
        // listed and pads U1, U2, U2, R3 in the box, U2 and R3 are appended.
        if (listed.insert(component.str()).second)
            components.append(component);
    }
}

} // namespace ktv
