/*
 * Builds the rows of the component pins list from the pad and test point tables, and keeps the
 * critical-net list. CPL_GatherRows makes one row per pad of the component. Each row whose pin has
 * a test point then gets that point's set-up texts (setupText), status (CPL_PinStatus) and
 * settings, and is marked critical when its net name is in the list. pinTestPoints finds a pin's
 * points for the editors, and pinRowTexts turns a row into grid cells. AddArrayElement and
 * RemoveArrayElement change the critical-net list when the CNT column is clicked.
 */
#include "testlist/editors/pins_list.h"

#include "platform/compat/fixed_text.h"
#include "signature/hmx.h"
#include "testlist/component_status.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ktv
{

std::string setupText(std::int16_t range, std::int16_t frequency)
{
    // The names come from the HMX bitmask lookups, and a "None" from either one gives a blank
    // cell. A name shorter than three letters is kept whole, because substr stops at its end.
    const std::string r = HMX_RangeBitmaskToName(range);
    const std::string f = HMX_FreqBitmaskToName(frequency);
    if (r == "None" || f == "None")
        return std::string();
    return r.substr(0, 3) + "/" + f.substr(0, 1);
}

std::int16_t CPL_PinStatus(const TestPointRecord& tp)
{
    const auto any = [&tp](std::int16_t state) {
        return std::any_of(tp.Slot.begin(), tp.Slot.end(),
            [state](const SignatureSlot& s) { return s.Reference.SetupState == state; });
    };
    // The order of the checks sets precedence over all slots: learn, then learnt, then fail, then
    // pass. A point with one failed set-up and another still to learn gives 1.
    if (any(kSetupLearn))
        return 1;
    if (any(kSetupLearnt))
        return 2;
    if (any(kSetupFail))
        return 4;
    if (any(kSetupPass))
        return 3;
    return 0;
}

std::vector<PinRow> CPL_GatherRows(const BoardModel& model, std::string_view component)
{
    const FixedText<20> name(padText(component, 20));
    std::vector<PinRow> rows;
    const auto& pads = model.PadTable;
    for (std::int32_t i = 0; i < pads.count(); ++i) {
        const PadRecord& pad = pads[std::size_t(i)];
        if (!(pad.Component == name))
            continue;
        PinRow row;
        row.NetNumber = pad.NetNumber;
        // Padded to 50 and 20 characters so they match the keys built below: the critical set uses
        // 50 and lastOfPin uses 20.
        row.NetName = padText(pad.NetName.view(), 50);
        row.Pin = padText(pad.Pin.view(), 20);
        row.Setups.fill(std::string());
        rows.push_back(std::move(row));
    }
    // The last test point of each pin decides.
    std::unordered_map<std::string, std::int32_t> lastOfPin;
    // Each later point in the selection overwrites the earlier entry for its pin, so a pin whose
    // points come as 4 then 9 maps to 9.
    for (const std::int32_t i : selectComponentTestPoints(model, name, false))
        lastOfPin[padText(model.TestPointTable[std::size_t(i)].Pin.view(), 20)] = i;
    std::unordered_set<std::string> critical;
    for (const std::string_view net : model.CriticalNets)
        critical.insert(padText(net, 50));
    // A row whose pin has no test point keeps blank set-ups, status 0 and HasTestPoint false. Pads
    // that share a pin name all take the same point.
    for (PinRow& row : rows) {
        const auto found = lastOfPin.find(row.Pin);
        if (found == lastOfPin.end())
            continue;
        const TestPointRecord& tp = model.TestPointTable[std::size_t(found->second)];
        row.HasTestPoint = true;
        for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k)
            row.Setups[k] = setupText(tp.Slot[k].RangeBitmask, tp.Slot[k].FrequencyBitmask);
        row.Status = CPL_PinStatus(tp);
        row.Commons = tp.SwitchableCommons;
        row.Tolerance = tp.Tolerance;
        row.Precharge = tp.Precharge;
        row.ZelEnable = tp.BusTestEnable;
        row.ZelTolerance = tp.BusTestTolerance;
        row.Critical = critical.count(row.NetName) != 0;
    }
    return rows;
}

std::vector<std::int32_t> pinTestPoints(
    const BoardModel& model, std::string_view component, std::string_view pin)
{
    const FixedText<20> wanted(padText(pin, 20));
    std::vector<std::int32_t> out;
    for (const std::int32_t i :
        selectComponentTestPoints(model, FixedText<20>(padText(component, 20)), false))
        if (model.TestPointTable[std::size_t(i)].Pin == wanted)
            out.push_back(i);
    return out;
}

std::vector<std::string> pinRowTexts(const PinRow& row)
{
    // Sized to all twenty columns. The icon, test point, common and CNT cells stay empty here
    // because the grid shows pictures there.
    std::vector<std::string> cells(kPinsListColumns);
    cells[kPinColPin] = row.Pin;
    cells[kPinColNet] = std::to_string(row.NetNumber);
    cells[kPinColNetName] = row.NetName;
    for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k)
        cells[kPinColSetup1 + k] = row.Setups[k];
    cells[kPinColTolerance] = std::to_string(row.Tolerance);
    cells[kPinColPrecharge] = std::to_string(row.Precharge);
    cells[kPinColZel] = std::to_string(row.ZelEnable);
    cells[kPinColZelTolerance] = std::to_string(row.ZelTolerance);
    // Shown one higher, so status 0 reads "1", matching the picture number the window gives the
    // row.
    cells[kPinColStatus] = std::to_string(row.Status + 1);
    return cells;
}

void AddArrayElement(CriticalNetList& list, std::string_view name)
{
    const std::string trimmed(trimBlanks(name));
    // A list of zero or one entries is rebuilt with two: the old entry 0 (or an empty one) and the
    // name. No duplicate check is made in this case.
    if (list.size() < 2) {
        // A single entry: it stays, the name becomes entry 1.
        CriticalNetList grown;
        grown.push_back(list.empty() ? std::string_view() : list[0]);
        grown.push_back(trimmed);
        list = std::move(grown);
        return;
    }
    // The trimmed name is compared exactly, including case, so a name already in the list is not
    // added again.
    if (std::find(list.begin(), list.end(), std::string_view(trimmed)) != list.end())
        return;
    list.push_back(trimmed);
}

void RemoveArrayElement(CriticalNetList& list, std::string_view name)
{
    // Lists of fewer than two entries are left unchanged.
    if (list.size() < 2)
        return;
    const std::string wanted = padText(name, 50);
    std::size_t at = list.size();
    // The loop stops at the first match; at still equal to size() means the name was not found.
    for (std::size_t i = 0; i < list.size() && at == list.size(); ++i)
        if (padText(list[i], 50) == wanted)
            at = i;
    if (at == list.size())
        return;
    // Rebuilt without the matched entry; the other entries keep their order.
    CriticalNetList kept;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i != at)
            kept.push_back(list[i]);
    list = std::move(kept);
}

} // namespace ktv
