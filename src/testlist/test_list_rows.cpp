/*
 * Builds and maintains the test list's grid rows, one for each distinct component in the
 * test-point table. Rows are numbered from 1, because grid row 0 holds the headers. Names are
 * matched as 20-character fixed fields (FixedText<20>) converted through CP1252, while the grid
 * cells show trimmed text, so each lookup converts a cell back with componentField. The pin counts
 * come from the pad table and the status and pass/fail counts from componentStatus. Rows are then
 * reordered by a nearest-neighbour tour over each component's first test point, and critical-net
 * marks are laid on top. Renaming, the stored open and short counts, and a text dump work on the
 * same rows.
 */
#include "testlist/test_list_rows.h"

#include "database/board_index.h"
#include "platform/compat/fixed_text.h"
#include "platform/qt_operator_messages.h"
#include "signature/setup_learning.h"
#include "testlist/component_status.h"
#include "testlist/probe_path.h"
#include "testpoints/test_point_order.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace ktv
{

namespace
{

    QString number(int value)
    {
        return QString::number(value);
    }

    // Position of the component's first test point, whole thou (halves to even).
    PathPoint firstPosition(const BoardModel& model, const FixedText<20>& component)
    {
        // A component that the index does not find is placed at (0, 0), so the tour treats it as
        // sitting at the origin.
        const auto found = testPointIndex(model).byComponent(component.view());
        if (found.empty())
            return {};
        const TestPointRecord& tp = model.TestPointTable[std::size_t(found.front())];
        return { std::int32_t(std::nearbyint(tp.X)), std::int32_t(std::nearbyint(tp.Y)) };
    }

    // The cell shows the trimmed name; padding it back to a 20-character field makes it match the
    // keys of the test-point index.
    FixedText<20> componentField(const QString& cell)
    {
        return FixedText<20>(toCp1252(cell));
    }

    struct PathRow {
        QString Component;
        QString Package;
        int Pins = 0, TestPointCount = 0, PassedCount = 0, FailedCount = 0, StatusNumber = 0;
    };

    // The status number also selects the row's picture in the grid's image list. The Zel, Open,
    // Short and CNT cells are not written here, so callers that cleared the grid get them empty.
    void writeRow(FlexGridModel& grid, int row, const PathRow& r)
    {
        grid.setPicture(row, r.StatusNumber);
        grid.setText(row, kColStatus, number(r.StatusNumber));
        grid.setText(row, kColComponent, r.Component.trimmed());
        grid.setText(row, kColPackage, r.Package.trimmed());
        grid.setText(row, kColPins, number(r.Pins));
        grid.setText(row, kColTestPoints, number(r.TestPointCount));
        grid.setText(row, kColNiPass, number(r.PassedCount));
        grid.setText(row, kColNiDiff, number(r.FailedCount));
    }

} // namespace

void setTestListHeaders(FlexGridModel& grid)
{
    static const char* const headers[kTestListColumns] = { "", "", "Component", "Package", "Pins",
        "T/P", "NI-Pass", "NI-Diff", "Zel-Pass", "Zel-Diff", "Open", "Short", "CNT" };
    for (int c = 0; c < kTestListColumns; ++c)
        grid.setHeader(c, QString::fromLatin1(headers[c]));
}

void TL_BuildRows(FlexGridModel& grid, const std::function<void(const QString&)>& status)
{
    const auto say = [&](const char* text) {
        if (status)
            status(QString::fromLatin1(text));
    };
    // Only a sorted test-point table gives the component and pin order the phases below assume.
    if (!STP_IsSorted()) {
        ComponentNameList names;
        STP_BuildComponentList(names);
        STP_RebuildArray(names);
    }
    const BoardModel& model = std::as_const(gBoardModel);

    say("Phase 1 : Building List of Components");
    std::vector<PathRow> rows;
    std::vector<FixedText<20>> names;
    {
        std::unordered_set<std::string_view> seen;
        const auto& table = model.TestPointTable;
        // The first test point of each component, in table order, decides that component's row
        // position; names[k] stays parallel to rows[k]. seen holds views into the model's table,
        // which is not changed during the build.
        for (std::int32_t i = 0; i < table.count(); ++i) {
            const TestPointRecord& tp = table[std::size_t(i)];
            if (!seen.insert(tp.Component.view()).second)
                continue;
            names.push_back(tp.Component);
            PathRow r;
            r.Component = fromCp1252(tp.Component.view());
            r.Package = fromCp1252(tp.PackageDescription.view());
            rows.push_back(std::move(r));
        }
    }
    say("");

    say("Phase 2 : Counting Pins for each Component");
    {
        std::unordered_map<std::string_view, int> pins;
        // Pads are counted per component name over the whole pad table; a component without pads
        // shows 0 pins.
        for (const PadRecord& pad : model.PadTable)
            ++pins[pad.Component.view()];
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto it = pins.find(names[k].view());
            rows[k].Pins = it == pins.end() ? 0 : it->second;
            const ComponentCounts c = componentStatus(model, names[k], false);
            // The shown status number is componentStatus's status plus one, and it is also the
            // image index; status 3 shows as 4 with image 4.
            rows[k].StatusNumber = c.status + 1;
            rows[k].TestPointCount = c.testPoints;
            rows[k].PassedCount = c.passed;
            rows[k].FailedCount = c.failed;
        }
    }
    say("");

    // The list is replaced only now, when every row has been worked out.
    say("Phase 3 : Loading Test List...");
    // Only the header row is kept, so the old rows go just before the new ones are appended.
    grid.setRows(1);
    for (const PathRow& r : rows) {
        const int row = grid.appendRow({});
        writeRow(grid, row, r);
    }
    TL_OrderByNearestPath(grid, model);
    say("");
    // Marks the rows as current; TL_Display_AllViews rebuilds them only while this is -1.
    gTestPointsChanged = 0;
}

// The rows are read back from the grid's cells rather than from the model, so only the
// Status-to-NI-Diff values survive. The tour starts at the first row, so that row stays first.
// Fewer than two grid rows means no data row, and nothing changes.
void TL_OrderByNearestPath(FlexGridModel& grid, const BoardModel& model)
{
    if (grid.rows() < 2)
        return;
    const int count = grid.rows() - 1;
    std::vector<PathRow> rows(static_cast<std::size_t>(count));
    std::vector<PathPoint> points(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        PathRow& r = rows[std::size_t(i - 1)];
        // A cell that does not read as a number counts as 0.
        r.StatusNumber = grid.text(i, kColStatus).toInt();
        r.Component = grid.text(i, kColComponent);
        r.Package = grid.text(i, kColPackage);
        r.Pins = grid.text(i, kColPins).toInt();
        r.TestPointCount = grid.text(i, kColTestPoints).toInt();
        r.PassedCount = grid.text(i, kColNiPass).toInt();
        r.FailedCount = grid.text(i, kColNiDiff).toInt();
        points[std::size_t(i - 1)] = firstPosition(model, componentField(r.Component));
    }
    const std::vector<std::int32_t> order = nearestNeighbourTour(points);
    grid.clearCells();
    setTestListHeaders(grid);
    for (std::size_t k = 0; k < order.size(); ++k)
        writeRow(grid, int(k) + 1, rows[std::size_t(order[k])]);
    // The current row ends on the last row of the new order.
    grid.setCurrentRow(int(order.size()));
    markCriticalNetRows(grid, model);
}

// Cells are only ever set to "True", never cleared here, so callers that need fresh marks empty
// the CNT column first. With no critical nets, the grid is left untouched. For each row the search
// stops at the first test point found on a critical net.
void markCriticalNetRows(FlexGridModel& grid, const BoardModel& model)
{
    const std::unordered_set<std::string> critical = criticalNetFields(model);
    if (critical.empty())
        return;
    const TestPointIndex& index = testPointIndex(model);
    for (int r = 1; r < grid.rows(); ++r) {
        const FixedText<20> name = componentField(grid.text(r, kColComponent));
        for (std::int32_t i : index.byComponent(name.view())) {
            const TestPointRecord& tp = model.TestPointTable[std::size_t(i)];
            if (critical.count(std::string(tp.NetName.view()))) {
                grid.setText(r, kColCnt, QStringLiteral("True"));
                break;
            }
        }
    }
}

bool TL_RefreshRow(
    FlexGridModel& grid, std::string& component, GridSelectionState& state, const BoardModel& model)
{
    // The current column moves to the component column even when the name is not found.
    grid.setCurrentColumn(kColComponent);
    const QString wanted = fromCp1252(trimBlanks(component));
    // The caller's string is padded whatever the outcome, and the padded form is the key given to
    // componentStatus.
    component = padText(component, 20);
    if (grid.rows() < 2)
        return false;
    bool held = false;
    // A linear scan first confirms that some row holds the name, because FGC_FindRow also changes
    // the selection and is only called for a name that is present.
    for (int r = 1; r < grid.rows() && !held; ++r)
        held = grid.text(r, kColComponent) == wanted;
    if (!held)
        return false;
    const int row = FGC_FindRow(grid, wanted, state.AnchorRow, state.EndRow);
    const ComponentCounts c = componentStatus(model, FixedText<20>(component), false);
    grid.setPicture(row, c.status + 1);
    grid.setText(row, kColStatus, number(c.status + 1));
    grid.setText(row, kColNiPass, number(c.passed));
    grid.setText(row, kColNiDiff, number(c.failed));
    return true;
}

void TL_ShowStoredOpensAndShorts(FlexGridModel& grid, const BoardModel& model)
{
    const TestPointIndex& index = testPointIndex(model);
    for (int r = 1; r < grid.rows(); ++r) {
        const FixedText<20> name = componentField(grid.text(r, kColComponent));
        std::int32_t opens = 0, shorts = 0;
        for (std::int32_t i : index.byComponent(name.view())) {
            const TestPointRecord& tp = model.TestPointTable[std::size_t(i)];
            bool tested = false, open = false, shorted = false;
            // Only slots whose reference is in the Pass or Fail state count. Each of them
            // overwrites open, so the last such slot decides open. shorted is evaluated only for a
            // slot that was not open.
            for (const SignatureSlot& slot : tp.Slot) {
                const ReferenceSignature& ref = slot.Reference;
                if (ref.SetupState != kSetupPass && ref.SetupState != kSetupFail)
                    continue;
                tested = true;
                open = isOpenCircuitAgainst(ref.CurrentCurve, ref.CurrentOCCurve);
                if (!open)
                    shorted = TL_IsFlatSignature(ref.CurrentCurve);
            }
            opens += tested && open ? 1 : 0;
            shorts += tested && shorted ? 1 : 0;
        }
        // A count of zero leaves the cell empty rather than showing "0".
        grid.setText(r, kColOpen, opens != 0 ? number(opens) : QString());
        grid.setText(r, kColShort, shorts != 0 ? number(shorts) : QString());
    }
}

// Each line has the row number, "icon=" with the picture index, the cells from Status to CNT, and
// "*" for a highlighted row, joined by '|'. The icon column is not listed as a cell. An example
// line is "1|icon=4|4|R1|...|True|*".
QString dumpTestList(const FlexGridModel& grid)
{
    QString out;
    for (int r = 1; r < grid.rows(); ++r) {
        QStringList cells;
        cells << number(r) << QStringLiteral("icon=%1").arg(grid.picture(r));
        for (int c = kColStatus; c < kTestListColumns; ++c)
            cells << grid.text(r, c);
        cells << (grid.isHighlighted(r) ? QStringLiteral("*") : QString());
        out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

// The checks run in order: a blank new name first, then equality as padded fields (so "R1" and "R1
// " count as unchanged), then any test point already carrying the new name.
RenameCheck checkComponentRename(
    const std::string& oldName, const std::string& newName, const BoardModel& model)
{
    if (trimBlanks(newName).empty())
        return RenameCheck::Empty;
    const FixedText<20> from(padText(oldName, 20));
    const FixedText<20> to(padText(newName, 20));
    if (from == to)
        return RenameCheck::Unchanged;
    if (!testPointIndex(model).byComponent(to.view()).empty())
        return RenameCheck::Existing;
    return RenameCheck::Accepted;
}

int renameComponentTestPoints(
    const std::string& oldName, const std::string& newName, BoardModel& model)
{
    const FixedText<20> from(padText(oldName, 20));
    const FixedText<20> to(padText(newName, 20));
    // The indexes are copied out before any name is written, so the loop does not read the index
    // while the records it was built from change. No test point with the old name gives 0.
    std::vector<std::int32_t> hits;
    {
        const auto found = testPointIndex(model).byComponent(from.view());
        hits.assign(found.begin(), found.end());
    }
    for (std::int32_t i : hits)
        model.TestPointTable[std::size_t(i)].Component = to;
    return int(hits.size());
}

} // namespace ktv
