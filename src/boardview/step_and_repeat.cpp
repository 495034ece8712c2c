/*
 * Checks a step-and-repeat plan against the board, then builds the panel. stepAndRepeatRefusal
 * runs the checks the build's arithmetic relies on, in order: counts, last net number, records per
 * table, name widths, then track coordinates. It returns the first failure as operator text.
 * stepAndRepeat does its casts and additions without checking again. It writes the copies into
 * fresh tables and moves them into the model at the end. Two helpers convert step distances
 * between the typed units and thou.
 */
#include "boardview/step_and_repeat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compat/numbers.h"

namespace ktv
{

namespace
{

    // Net numbers of copy n rise by n times this value.
    constexpr std::int64_t kNetStep = 10000;
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

    // The text of a field without its padding (trailing blanks, and the NULs of a fresh record).
    template <std::size_t N> std::string_view used(const FixedText<N>& field)
    {
        const std::string_view v = field.view();
        // The two-character view is needed to include the NUL: a plain " \0" literal would end at
        // the NUL and match blanks only. "U1  " gives "U1"; a field of only blanks or NULs gives
        // an empty view.
        const auto last = v.find_last_not_of(std::string_view(" \0", 2));
        return last == std::string_view::npos ? std::string_view {} : v.substr(0, last + 1);
    }

    // The longest used text of a field over the records of a table.
    template <class Table, class Field> std::string_view longestIn(const Table& table, Field field)
    {
        std::string_view best;
        // Every record is scanned; on equal lengths the first one found is kept. An empty table
        // gives an empty view.
        for (const auto& record : table)
            if (used(record.*field).size() > best.size())
                best = used(record.*field);
        return best;
    }

    // Why the names of a field of N characters would not keep all their characters behind the
    // last copy's prefix; empty when they would.
    template <std::size_t N>
    std::string nameRefusal(const std::string& prefix, std::string_view pads,
        std::string_view testPoints, const char* what)
    {
        // Pad and test-point names get the same prefix, so only the longer name needs checking.
        // With prefix "S12:" (4 characters), a 17-character component name needs 21 > 20
        // characters and is refused.
        const std::string_view name = testPoints.size() > pads.size() ? testPoints : pads;
        if (prefix.size() + name.size() <= N)
            return {};
        return std::string("The ") + what + " " + prefix + std::string(name)
            + " would not fit in its " + std::to_string(N) + " characters: the panel was not made.";
    }

    std::int64_t highestNet(const BoardModel& model)
    {
        // Starts at the lowest int32, so a board with no records returns that value; the caller
        // lifts it to 0.
        std::int64_t high = kInt32Min;
        for (const PadRecord& p : model.PadTable)
            high = std::max<std::int64_t>(high, p.NetNumber);
        for (const TestPointRecord& p : model.TestPointTable)
            high = std::max<std::int64_t>(high, p.NetNumber);
        for (std::int32_t i = 0; i < model.Tracks.count(); ++i)
            high = std::max<std::int64_t>(high, model.Tracks.TrackNet[static_cast<std::size_t>(i)]);
        return high;
    }

    // Whether every value of the arrays moved by 0 .. (steps - 1) x pitch stays a 32-bit number.
    bool tracksStayInRange(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
        std::int32_t count, std::int32_t steps, std::int32_t pitch)
    {
        // With no tracks, minmax_element would return end iterators that must not be dereferenced.
        if (count == 0)
            return true;
        const auto [lowA, highA] = std::minmax_element(a.begin(), a.begin() + count);
        const auto [lowB, highB] = std::minmax_element(b.begin(), b.begin() + count);
        const std::int64_t low = std::min(*lowA, *lowB);
        const std::int64_t high = std::max(*highA, *highB);
        // far is the shift of the last copy. A negative pitch extends the low side and a positive
        // one the high side. Values -100..500, 3 steps and pitch -1000 give far = -2000, so the
        // range checked is -2100..500.
        const std::int64_t far = static_cast<std::int64_t>(steps - 1) * pitch;
        return low + std::min<std::int64_t>(0, far) >= kInt32Min
            && high + std::max<std::int64_t>(0, far) <= kInt32Max;
    }

} // namespace

std::string stepPrefix(std::int32_t copy)
{
    return "S" + std::to_string(copy) + ":";
}

std::string stepAndRepeatRefusal(const BoardModel& model, const StepAndRepeatPlan& plan)
{
    if (plan.columns < 1 || plan.rows < 1)
        return "The step counts No X and No Y must be at least 1: the panel was not made.";
    // Worked out in 64 bits because columns × rows of two int32 counts can pass 32 bits.
    const std::int64_t copies = static_cast<std::int64_t>(plan.columns) * plan.rows;
    // The last copy's net offset bounds the number of copies, also of an empty board.
    const std::int64_t lastNet = std::max<std::int64_t>(0, highestNet(model)) + kNetStep * copies;
    // With highest net 5000 and 3 copies, the last copy reaches 5000 + 30000 = 35000. This check
    // also bounds copies × 10000 by the int32 maximum, which the later int32 casts of copies rely
    // on.
    if (lastNet > kInt32Max)
        return "The net number " + std::to_string(lastNet)
            + " of the last copy would pass the highest net number " + std::to_string(kInt32Max)
            + ": the panel was not made.";
    const std::int64_t largest
        = std::max({ model.PadTable.count(), model.TestPointTable.count(), model.Tracks.count() });
    // The test is >=, so a table may hold at most kInt32Max − 1 records, which is the figure in
    // the message.
    if (copies * largest >= kInt32Max)
        return "The panel would hold more than " + std::to_string(kInt32Max - 1)
            + " records in one table: the panel was not made.";

    // The longest prefix is the last copy's.
    const std::string last = stepPrefix(static_cast<std::int32_t>(copies));
    if (auto refusal = nameRefusal<20>(last, longestIn(model.PadTable, &PadRecord::Component),
            longestIn(model.TestPointTable, &TestPointRecord::Component), "component name");
        !refusal.empty())
        return refusal;
    if (auto refusal = nameRefusal<50>(last, longestIn(model.PadTable, &PadRecord::NetName),
            longestIn(model.TestPointTable, &TestPointRecord::NetName), "net name");
        !refusal.empty())
        return refusal;

    const TrackSegmentArrays& t = model.Tracks;
    // X ends shift by column and pitchX, Y ends by row and pitchY, matching dx and dy in
    // stepAndRepeat.
    if (!tracksStayInRange(t.TrackX1, t.TrackX2, t.count(), plan.columns, plan.pitchX)
        || !tracksStayInRange(t.TrackY1, t.TrackY2, t.count(), plan.rows, plan.pitchY))
        return "The track ends of the panel would pass the coordinates from "
            + std::to_string(kInt32Min) + " to " + std::to_string(kInt32Max)
            + " thou: the panel was not made.";
    return {};
}

void stepAndRepeat(BoardModel& model, const StepAndRepeatPlan& plan)
{
    // Fits int32 because the net-number check has already bounded the number of copies.
    const std::int32_t copies = plan.columns * plan.rows;
    GrowableTable<PadRecord> pads;
    GrowableTable<TestPointRecord> testPoints;
    TrackSegmentArrays tracks;
    pads.reserve(model.PadTable.count() * copies);
    testPoints.reserve(model.TestPointTable.count() * copies);
    const TrackSegmentArrays& old = model.Tracks;

    // Column i is the outer loop, so numbers run up each column first. With 2 columns and 3 rows,
    // copies 1–3 fill column 1 and copy 4 is column 2, row 1.
    std::int32_t n = 1;
    for (std::int32_t i = 1; i <= plan.columns; ++i) {
        for (std::int32_t j = 1; j <= plan.rows; ++j, ++n) {
            const std::string prefix = stepPrefix(n);
            // Cannot overflow: kNetStep × n is at most the last copy's offset, which the refusal
            // checked.
            const auto netOffset = static_cast<std::int32_t>(kNetStep * n);
            // Shifts stay in 64 bits until they are added. tracksStayInRange has checked that the
            // shifted track ends fit int32.
            const std::int64_t dx = static_cast<std::int64_t>(i - 1) * plan.pitchX;
            const std::int64_t dy = static_cast<std::int64_t>(j - 1) * plan.pitchY;
            // Names: the prefix before the whole old field, cut to the field's width.
            const auto rename = [&](auto& record) {
                record.NetName = prefix + record.NetName.str();
                record.Component = prefix + record.Component.str();
                // Cannot pass int32: the refusal checked the highest net plus the last offset.
                record.NetNumber += netOffset;
                record.X += static_cast<double>(dx);
                record.Y += static_cast<double>(dy);
            };
            for (const PadRecord& pad : model.PadTable)
                pads.appendInPlace([&](PadRecord& copy) {
                    copy = pad;
                    rename(copy);
                });
            for (std::int32_t k = 0; k < old.count(); ++k) {
                const auto s = static_cast<std::size_t>(k);
                // The casts are within range because tracksStayInRange passed for both axes.
                tracks.append(old.TrackNet[s] + netOffset,
                    static_cast<std::int32_t>(old.TrackX1[s] + dx),
                    static_cast<std::int32_t>(old.TrackY1[s] + dy),
                    static_cast<std::int32_t>(old.TrackX2[s] + dx),
                    static_cast<std::int32_t>(old.TrackY2[s] + dy), old.TrackLayer[s],
                    old.TrackWidth[s], old.TrackType[s]);
            }
            for (const TestPointRecord& tp : model.TestPointTable)
                testPoints.appendInPlace([&](TestPointRecord& copy) {
                    copy = tp;
                    rename(copy);
                });
        }
    }
    // The three tables are swapped in only after every copy is built.
    model.PadTable = std::move(pads);
    model.Tracks = std::move(tracks);
    model.TestPointTable = std::move(testPoints);
    model.VisualCompareFrames.clear();
}

std::optional<std::int32_t> stepDistanceToThou(double value, StepUnit unit, StepAxis axis)
{
    const double factor = unit == StepUnit::Inches ? 1000.0
        : axis == StepAxis::X                      ? 39.37007
                                                   : 39.37;
    // 1.0 mm in X gives 39.37007, which rounds to 39 thou.
    const double thou = roundHalfEven(value * factor);
    // NaN fails every comparison, so the isfinite test is needed for it and for infinities.
    if (!std::isfinite(thou) || thou < static_cast<double>(kInt32Min)
        || thou > static_cast<double>(kInt32Max))
        return std::nullopt;
    return static_cast<std::int32_t>(thou);
}

double stepDistanceFromThou(std::int32_t thou, StepUnit unit)
{
    // One factor serves both axes: 1000 thou shows as 25.4 mm and 39 thou as 0.9906 mm.
    return thou * (unit == StepUnit::Inches ? 0.001 : 0.0254);
}

} // namespace ktv
