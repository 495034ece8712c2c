// Offset, step, jog, in-jog and un-jog of test-point probe positions. Every move clears the
// record's learned height so that the next test learns the board height again.
#include "testpoints/test_point_editors.h"

#include "platform/compat/numbers.h"
#include "testpoints/name_index.h"
#include "testpoints/test_point_order.h"
#include "testpoints/view_searches.h"

#include <optional>
#include <utility>
#include <vector>

namespace ktv
{

namespace
{

    // What the first offset step picked, to be sure that the second step writes into the same
    // record. The record is known by its place, component, pin and side, not by its position:
    // a step or jog between the two steps moves it without making it another record.
    struct PickedTestPoint {
        FixedText<20> Component;
        FixedText<20> Pin;
        LayerCode Access = 0;
        // Holds the value of STP_RebuildGeneration at pick time. A rebuild of the table order
        // increments that counter, which invalidates the pick.
        std::uint64_t OrderGeneration = 0;
    };
    // Written only by the first offset step and read only by stillPicked in the second.
    PickedTestPoint gOffsetPicked;

    bool stillPicked(std::int32_t index)
    {
        // The pick holds only when the index is in range, no rebuild has happened since, and the
        // record at the index still has the picked component, pin and side. A removal before the
        // index shifts another record into that place, so the key check fails unless that record
        // has the same key.
        if (index < 0 || index >= gTestPointTable.count()
            || gOffsetPicked.OrderGeneration != STP_RebuildGeneration())
            return false;
        const TestPointRecord& r = std::as_const(gTestPointTable)[index];
        return r.Component == gOffsetPicked.Component && r.Pin == gOffsetPicked.Pin
            && r.Access == gOffsetPicked.Access;
    }

    // The index is not checked; every caller passes one taken from a search, an index or a
    // validated pick.
    void moveTo(std::int32_t index, double x, double y)
    {
        TestPointRecord& r = gTestPointTable[index];
        r.X = x;
        r.Y = y;
        r.LearnedZ = 0;
    }

    // One pad of a component as the jog sees it: centre and sizes in whole thou.
    struct JogPadEntry {
        FixedText<20> Component;
        FixedText<20> Pin;
        double X = 0;
        double Y = 0;
        std::int16_t FeatureShape = 0;
        double FeatureSizeX = 0;
        double FeatureSizeY = 0;
    };

    // Pads with any other FeatureShape code are never jogged.
    constexpr std::int16_t kRectangleShape = 6;

    class ComponentJog
    {
    public:
        // Both indexes are built once at construction. They stay valid while the jog only moves
        // positions, but records added or removed later are not seen, so an instance lasts a
        // single command.
        ComponentJog()
            : padsByComponent_(recordsByComponent(gPadTable))
            , testPointsByComponent_(recordsByComponent(gTestPointTable))
        {
        }

        // The component's pads, in pad-table order, all layers.
        std::vector<JogPadEntry> entries(const FixedText<20>& name) const
        {
            std::vector<JogPadEntry> list;
            if (const auto it = padsByComponent_.find(name); it != padsByComponent_.end()) {
                list.reserve(it->second.size());
                for (std::int32_t p : it->second) {
                    const PadRecord& pad = std::as_const(gPadTable)[p];
                    // The centre and sizes are rounded half to even: 100.5 becomes 100 and 101.5
                    // becomes 102. Both the jog arithmetic and the un-jog placement use these
                    // rounded values.
                    list.push_back({ pad.Component, pad.Pin, roundHalfEven(pad.X),
                        roundHalfEven(pad.Y), pad.FeatureShape, roundHalfEven(pad.FeatureSizeX),
                        roundHalfEven(pad.FeatureSizeY) });
                }
            }
            return list;
        }

        const std::vector<std::int32_t>& testPoints(const FixedText<20>& name) const
        {
            // A shared empty list is returned for a component without test points, so callers can
            // iterate over the result without a check.
            static const std::vector<std::int32_t> none;
            const auto it = testPointsByComponent_.find(name);
            return it == testPointsByComponent_.end() ? none : it->second;
        }

        // Moves the component's test points along their rectangular pads; outward when `outward`.
        void jog(const FixedText<20>& name, bool outward) const
        {
            const std::vector<JogPadEntry> list = entries(name);
            // With no pads the sentinel bounds are never replaced, and the centre below falls back
            // to 0.
            double maxX = -999999, maxY = -999999, minX = 999999, minY = 999999;
            for (const auto& e : list) {
                maxX = std::max(maxX, e.X);
                maxY = std::max(maxY, e.Y);
                minX = std::min(minX, e.X);
                minY = std::min(minY, e.Y);
            }
            // Example: pads at X 100 and 300 give (300 - 100) / 2 + 100 = 200. Both centre lines
            // compute the midpoint of the bounds, only in a different order.
            const double centreX = list.empty() ? 0 : roundHalfEven((maxX - minX) / 2 + minX);
            const double centreY = list.empty() ? 0 : roundHalfEven(minY + (maxY - minY) / 2);
            // The keys are pin names within this component only; each maps to positions in `list`,
            // not to pad-table indexes.
            const auto byPin = entriesByPin(list);
            const double sign = outward ? 1.0 : -1.0;
            for (std::int32_t t : testPoints(name)) {
                const auto it = byPin.find(std::as_const(gTestPointTable)[t].Pin);
                // A test point whose pin has no pad in the component stays where it is.
                if (it == byPin.end())
                    continue;
                for (std::size_t k : it->second) {
                    const JogPadEntry& e = list[k];
                    if (e.FeatureShape != kRectangleShape)
                        continue;
                    TestPointRecord& r = gTestPointTable[t];
                    // The point moves along the pad's long side: a pad taller than wide moves it
                    // in Y, a wider one in X. Square pads, and pads level with the centre on that
                    // axis, leave it in place. Example: pad Y 300, centre 200, FeatureSizeY 50,
                    // outward gives Y += 1 * 1 * 0.1 * 50 = 5; in-jog gives -5.
                    if (e.FeatureSizeX < e.FeatureSizeY && e.Y != centreY) {
                        r.Y += sign * (e.Y > centreY ? 1 : -1) * 0.1 * e.FeatureSizeY;
                        r.LearnedZ = 0;
                    } else if (e.FeatureSizeY < e.FeatureSizeX && e.X != centreX) {
                        r.X += sign * (e.X > centreX ? 1 : -1) * 0.1 * e.FeatureSizeX;
                        r.LearnedZ = 0;
                    }
                }
            }
        }

        // Puts the component's test points on their pads' rounded centres (the last matching pad).
        void unJog(const FixedText<20>& name) const
        {
            const std::vector<JogPadEntry> list = entries(name);
            const auto byPin = entriesByPin(list);
            for (std::int32_t t : testPoints(name)) {
                const auto it = byPin.find(std::as_const(gTestPointTable)[t].Pin);
                if (it != byPin.end())
                    moveTo(t, list[it->second.back()].X, list[it->second.back()].Y);
            }
        }

    private:
        // Built per call from the list of one component, so the same pin name on another component
        // cannot match.
        static std::unordered_map<FixedText<20>, std::vector<std::size_t>, FixedText20Hash>
        entriesByPin(const std::vector<JogPadEntry>& list)
        {
            std::unordered_map<FixedText<20>, std::vector<std::size_t>, FixedText20Hash> byPin;
            for (std::size_t k = 0; k < list.size(); ++k)
                byPin[list[k].Pin].push_back(k);
            return byPin;
        }

        std::unordered_map<FixedText<20>, std::vector<std::int32_t>, FixedText20Hash>
            padsByComponent_;
        std::unordered_map<FixedText<20>, std::vector<std::int32_t>, FixedText20Hash>
            testPointsByComponent_;
    };

    // The whole component of the nearest test point is jogged. The index found stays valid because
    // the jog changes positions without reordering, so the cursor follows that point to its new
    // position.
    void jogSelected(TestPointEditView& view, bool outward)
    {
        const auto found = nearestTestPointAtCursor(view);
        if (!found)
            return;
        ComponentJog().jog(std::as_const(gTestPointTable)[*found].Component, outward);
        const TestPointRecord& r = std::as_const(gTestPointTable)[*found];
        view.setCursor(r.X, r.Y);
    }

    void jogWindow(TestPointEditView& view, bool outward)
    {
        const std::vector<FixedText<20>> names = componentsInWindow(view);
        const ComponentJog jog;
        std::optional<std::int32_t> first;
        for (const auto& name : names) {
            jog.jog(name, outward);
            // The cursor target is the first test point in table order of the first listed
            // component that has any test points.
            if (!first && !jog.testPoints(name).empty())
                first = jog.testPoints(name).front();
        }
        if (first) {
            const TestPointRecord& r = std::as_const(gTestPointTable)[*first];
            view.setCursor(r.X, r.Y);
        }
    }

} // namespace

void TP_Offset_TestPoint(TestPointEditView& view, StatusPanel& status)
{
    if (gOffsetTestPointState == 2) {
        // The pending step is dropped when its record is no longer where it was picked: the
        // table was reordered or records before it were removed.
        if (stillPicked(gOffsetTestPointIndex))
            moveTo(gOffsetTestPointIndex, view.cursorX(), view.cursorY());
        // The status is cleared and the state reset whether the move was made or dropped, so the
        // next call starts a new pick.
        status.showText("");
        gOffsetTestPointState = 0;
        return;
    }
    const auto found = nearestTestPointAtCursor(view);
    // With nothing near the cursor the state stays idle and nothing is shown.
    if (!found)
        return;
    const TestPointRecord& r = std::as_const(gTestPointTable)[*found];
    view.setCursor(r.X, r.Y);
    gOffsetTestPointIndex = *found;
    // The generation is captured together with the key; stillPicked compares both on the second
    // step.
    gOffsetPicked = { r.Component, r.Pin, r.Access, STP_RebuildGeneration() };
    status.showText(kSelectOffsetPointText);
    gOffsetTestPointState = 2;
}

void TP_Offset_SelectedTestPoints(
    TestPointEditView& view, std::int16_t intDirection, StatusPanel& /*status*/)
{
    const std::vector<std::int32_t> pads = padsInWindow(view);
    // Side is set to 0 both here and in the look-up, so only the first test point of each
    // component and pin is stepped, whatever its side.
    const auto firstTestPoint = firstByComponentPin(gTestPointTable);
    std::optional<std::int32_t> firstMoved;
    for (std::int32_t p : pads) {
        const PadRecord& pad = std::as_const(gPadTable)[p];
        const auto it = firstTestPoint.find(PinKey { pad.Component, pad.Pin, 0 });
        if (it == firstTestPoint.end())
            continue;
        const std::int32_t t = it->second;
        const TestPointRecord& r = std::as_const(gTestPointTable)[t];
        double x = r.X, y = r.Y;
        // Up adds 5 to Y and Down subtracts 5. Any other direction code leaves x and y unchanged
        // but still goes through moveTo, which clears the learned height.
        switch (intDirection) {
        case kOffsetLeft:
            x -= 5;
            break;
        case kOffsetRight:
            x += 5;
            break;
        case kOffsetUp:
            y += 5;
            break;
        case kOffsetDown:
            y -= 5;
            break;
        default:
            break;
        }
        moveTo(t, x, y);
        if (!firstMoved)
            firstMoved = t;
    }
    // The cursor goes to the first test point moved, in window pad order; if nothing moved it
    // stays.
    if (firstMoved) {
        const TestPointRecord& r = std::as_const(gTestPointTable)[*firstMoved];
        view.setCursor(r.X, r.Y);
    }
}

void TP_Jog_SelectedTestPoint(TestPointEditView& view, StatusPanel& /*status*/)
{
    jogSelected(view, true);
}

void TP_InJog_SelectedTestPoint(TestPointEditView& view, StatusPanel& /*status*/)
{
    jogSelected(view, false);
}

void TP_Jog_QueryTestPoints(TestPointEditView& view, StatusPanel& /*status*/)
{
    jogWindow(view, true);
}

void TP_InJog_QueryTestPoints(TestPointEditView& view, StatusPanel& /*status*/)
{
    jogWindow(view, false);
}

void TP_UnJog_SelectedTestPoint(TestPointEditView& view, StatusPanel& /*status*/)
{
    const auto found = nearestTestPointAtCursor(view);
    if (!found)
        return;
    // The whole component of the nearest test point is put back, then the cursor goes to that
    // point's restored position.
    ComponentJog().unJog(std::as_const(gTestPointTable)[*found].Component);
    const TestPointRecord& r = std::as_const(gTestPointTable)[*found];
    view.setCursor(r.X, r.Y);
}

void TP_UnJog_QueryTestPoints(TestPointEditView& view, StatusPanel& /*status*/)
{
    // Both searches run before any move, so the second pass works on the test points that were in
    // the window at the start. Both passes place points on the raw pad centres, unlike unJog,
    // which uses rounded ones.
    const std::vector<std::int32_t> pads = padsInWindow(view);
    const std::vector<std::int32_t> testPoints = testPointsInWindow(view);
    const auto firstTestPoint = firstByComponentPin(gTestPointTable);
    const auto firstPad = firstByComponentPin(gPadTable);
    // First pass: each pad in the window pulls the first test point of its component and pin onto
    // itself, wherever that test point was.
    for (std::int32_t p : pads) {
        const PadRecord& pad = std::as_const(gPadTable)[p];
        if (const auto it = firstTestPoint.find(PinKey { pad.Component, pad.Pin, 0 });
            it != firstTestPoint.end())
            moveTo(it->second, pad.X, pad.Y);
    }
    // Second pass: each test point in the window goes to the first pad of its component and pin in
    // the pad table, even when that pad lies outside the window.
    for (std::int32_t t : testPoints) {
        const TestPointRecord& r = std::as_const(gTestPointTable)[t];
        if (const auto it = firstPad.find(PinKey { r.Component, r.Pin, 0 }); it != firstPad.end()) {
            const PadRecord& pad = std::as_const(gPadTable)[it->second];
            moveTo(t, pad.X, pad.Y);
        }
    }
}

} // namespace ktv
