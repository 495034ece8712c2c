/*
 * Implements the add and remove commands over the process-wide pad and test-point tables. Each
 * command first finds its targets through the view: the pad or test point nearest the cursor, or
 * the pads inside the selection window. It then appends records built by TP_NewTestPoint from the
 * station defaults, or removes records. Most commands then move the cursor to the pad or test
 * point they worked on. Box adding keeps a hash set of component, pin and side keys, so each
 * duplicate check is a single look-up, and it reports the vias in the window when it is done.
 */
#include "testpoints/test_point_editors.h"

#include "database/board_query.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "testpoints/name_index.h"
#include "testpoints/new_test_point.h"
#include "testpoints/view_searches.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ktv
{

namespace
{

    bool isVia(const PadRecord& pad)
    {
        // The name is compared after trimming blanks, so a blank-padded "VIA" still counts as a
        // via.
        return trimBlanks(pad.Component.view()) == "VIA";
    }

    // Removes every record for which `drop` holds, keeping the others in order, in one pass.
    template <class Pred> void removeTestPointsWhere(Pred drop)
    {
        auto records = gTestPointTable.records();
        // stable_partition moves the kept records to the front in their old order and the dropped
        // ones behind `kept`; resizing the table to the kept count then cuts the dropped ones off.
        const auto kept = std::stable_partition(
            records.begin(), records.end(), [&](const TestPointRecord& r) { return !drop(r); });
        const auto count = static_cast<std::int32_t>(kept - records.begin());
        // When nothing was dropped the table is not resized, and its spare record is left as it
        // is.
        if (count == gTestPointTable.count())
            return;
        gTestPointTable.resizeUpperBound(count);
        gTestPointTable.spare() = TestPointRecord {};
    }

} // namespace

// ------------------------------------------------------------------------------------------
// Creation and removal

void TP_Add_TestPoint(TestPointEditView& view, StatusPanel& /*status*/)
{
    const auto found = nearestPadAtCursor(view);
    if (!found)
        return;
    const PadRecord pad = std::as_const(gPadTable)[*found];
    // A pad on all layers takes the allocation surface; before one has been chosen, the layer on
    // view (an access of 0 would be a point no view shows or edits).
    const LayerCode access
        = TP_NewTestPointAccess(pad.Access, gTPASurface != 0 ? gTPASurface : view.displayLayer());

    // Example of the side chosen above: pad access 0, gTPASurface 0 and display layer 2 give side
    // 2. The question below is asked only when a point with the same component, pin and side
    // already exists. Answering No leaves add false, which also skips the keep-out check.
    bool add = true;
    if (QRY_FindTestPointByComponentPinSide(
            gBoardModel, pad.Component.view(), pad.Pin.view(), access)
        >= 0)
        add = showMessage(kDuplicateTestPointText, MsgButtons::YesNo, MsgIcon::Question, {}, 2)
            == MsgResult::Yes;
    if (add && pad.Status == kKeepOutStatus) {
        showMessage(kKeepOutText, MsgButtons::OK, MsgIcon::Exclamation);
        add = false;
    }
    if (add)
        gTestPointTable.append(TP_NewTestPoint(pad, access, TP_TestingDefaults()));
    // The cursor moves to the pad in every case, including after a refusal or a No.
    view.setCursor(pad.X, pad.Y);
}

void TP_Add_TestPointsInBox(TestPointEditView& view, StatusPanel& status)
{
    view.setWaitPointer(true);
    const std::vector<std::int32_t> pads = padsInWindow(view);
    const auto n = static_cast<std::int64_t>(pads.size());
    // Vias are counted over the whole window for the closing report, whether or not they would
    // have been skipped for another reason.
    const std::int64_t viaCount = std::count_if(pads.begin(), pads.end(),
        [](std::int32_t p) { return isVia(std::as_const(gPadTable)[p]); });

    // Component, pin and side of every test point, kept up to date as records are added.
    std::unordered_set<PinKey, PinKeyHash> existing;
    existing.reserve(static_cast<std::size_t>(gTestPointTable.count() + n));
    for (const auto& r : std::as_const(gTestPointTable))
        existing.insert({ r.Component, r.Pin, r.Access });

    const JobTestProperties defaults = TP_TestingDefaults();
    std::string lastProgress;
    for (std::int64_t i = 0; i < n; ++i) {
        // Progress is shown only for more than one pad because n - 1 is the divisor. Example: with
        // 5 pads, index 2 gives 2 / 4 * 100 = 50. The bar is repainted only when the text changes.
        if (n > 1) {
            std::string progress = "Adding TestPoints... "
                + formatZeroPadded(static_cast<double>(i) / (n - 1) * 100.0, 2) + " % Complete";
            if (progress != lastProgress) {
                status.showText(progress);
                lastProgress = std::move(progress);
            }
        }
        const PadRecord& pad = std::as_const(gPadTable)[pads[i]];
        // Pads on all layers get side 1 here, unlike the single add, which uses the allocation
        // surface or the view layer.
        const LayerCode access = TP_NewTestPointAccess(pad.Access, 1);
        if (existing.contains({ pad.Component, pad.Pin, access }) || isVia(pad)
            || pad.Status == kKeepOutStatus)
            continue;
        gTestPointTable.append(TP_NewTestPoint(pad, access, defaults));
        // The key is recorded at once, so a later pad in the window with the same component, pin
        // and side gets no second point.
        existing.insert({ pad.Component, pad.Pin, access });
    }
    view.setWaitPointer(false);

    if (viaCount != 0)
        showMessage("There were " + std::to_string(viaCount)
                + " VIA points in the selected area.\r\nTest Points not added to these points.",
            MsgButtons::OK, MsgIcon::Information);
}

void TP_Delete_TestPoint(TestPointEditView& view, StatusPanel& /*status*/)
{
    const auto found = nearestTestPointAtCursor(view);
    if (!found)
        return;
    const TestPointRecord& tp = std::as_const(gTestPointTable)[*found];
    // The cursor is set from the record before removeAt, while the reference still names that
    // record.
    view.setCursor(tp.X, tp.Y);
    gTestPointTable.removeAt(*found);
}

void TP_Remove_ComponentTestPoints(TestPointEditView& view, StatusPanel& /*status*/)
{
    const auto found = nearestTestPointAtCursor(view);
    if (!found)
        return;
    // This is a copy, not a reference, because the removal compacts the table while its predicate
    // still reads tp.Component.
    const TestPointRecord tp = std::as_const(gTestPointTable)[*found];
    view.setCursor(tp.X, tp.Y);
    removeTestPointsWhere([&](const TestPointRecord& r) { return r.Component == tp.Component; });
}

void TP_Remove_AllTestPoints(TestPointEditView& view, StatusPanel& status)
{
    // Only the status text is set here; which records go is decided by the view's
    // removeTestPointsInWindow.
    status.showText("Removing TestPoint Data... ");
    view.removeTestPointsInWindow();
}

} // namespace ktv
