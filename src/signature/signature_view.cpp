/*
 * Keeps the signature view's state without a window. SV_DisplaySignatures rebuilds the list of
 * shown set-ups of one component from the board model's test-point table and sets the scroll range
 * from the entry count. It then sorts by deviation for a new component, or for the same component
 * reapplies the previous order, pin mark and scroll value. Sorting, keys, the wheel and the scroll
 * bar move the page through setValue, which clamps the value and redraws only when it changes.
 * pageContents and entryUnderThumbnail read up to eight list positions from Value - 1, and every
 * hook is skipped when empty.
 */
#include "signature/signature_view.h"

#include "database/board_index.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "signature/hmx.h"
#include "signature/signature_view_keys.h"

#include <algorithm>

namespace ktv
{
namespace
{

    // Component and pin names are compared as stored, padded with blanks to this width.
    constexpr std::size_t kNameWidth = 20;
    // The barcode point has no signatures to show.
    constexpr std::string_view kBarcodePoint = "QRCode1";

    int nearest(double value)
    {
        // Halves go to the even neighbour: 2.5 gives 2 and 12.5 gives 12.
        return static_cast<int>(roundHalfEven(value));
    }

    bool shown(std::int16_t setupState)
    {
        // Only learnt, passed and failed set-ups get a list entry; a slot in any other state is
        // left out.
        return setupState == kSetupLearnt || setupState == kSetupPass || setupState == kSetupFail;
    }

} // namespace

std::string_view sortCommandKey(SignatureSortMode mode)
{
    // kSortByDeviation, and any value outside the enumerators, falls out of the switch to the
    // deviation key.
    switch (mode) {
    case kSortByJunction:
        return keys::SV_SortByJunctionRange;
    case kSortByLogic:
        return keys::SV_SortByLogicRange;
    case kSortByLow:
        return keys::SV_SortByLowRange;
    case kSortByMedium:
        return keys::SV_SortByMediumRange;
    case kSortByHigh:
        return keys::SV_SortByHighRange;
    case kSortByPins:
        return keys::SV_SortByPins;
    case kSortByDeviation:
        break;
    }
    return keys::SV_SortByDeviation;
}

std::string_view sortMarkKey(SignatureSortMode mode)
{
    switch (mode) {
    case kSortByJunction:
        return "MDI_CheckSignatureSortJunctionMenuItem";
    case kSortByLogic:
        return "MDI_CheckSignatureSortLogicMenuItem";
    case kSortByLow:
        return "MDI_CheckSignatureSortLowMenuItem";
    case kSortByMedium:
        return "MDI_CheckSignatureSortMediumMenuItem";
    case kSortByHigh:
        return "MDI_CheckSignatureSortHighMenuItem";
    case kSortByPins:
        return "MDI_CheckSignatureSortPinsMenuItem";
    case kSortByDeviation:
        break;
    }
    return "MDI_CheckSignatureSortErrorMenuItem";
}

ThumbnailLayout SV_LayoutThumbnails(double sw, double sh)
{
    ThumbnailLayout l;
    // On 1000 x 500: width 250 - 20 = 230, height 250 - 37.5 = 212.5 → 212, horizontal gap (1000 -
    // 920) / 5 = 16, vertical gap 76 / 3 → 25, top margin 12.5 → 12.
    l.width = nearest(sw / 4 - (sw / 4) * 0.08);
    l.height = nearest(sh / 2 - (sh / 2) * 0.15);
    l.horizontalGap = nearest((sw - 4.0 * l.width) / 5);
    l.verticalGap = nearest((sh - 2.0 * l.height) / 3);
    l.topMargin = nearest(l.verticalGap / 2.0);
    for (int k = 0; k < kThumbnailsPerPage; ++k) {
        ThumbnailBox& b = l.boxes[std::size_t(k)];
        b.width = l.width;
        b.height = l.height;
        if (k < 4) {
            b.left = (k + 1) * l.horizontalGap + k * l.width;
            b.top = l.topMargin;
        } else {
            // The second row repeats the first row's lefts: k = 5 gives one width plus two gaps,
            // as k = 1 does, so both give 262.
            b.left = (k - 4) * l.width + (k - 3) * l.horizontalGap;
            // Half the top margin is added again: with margin 12, height 212 and gap 25 the top is
            // 6 + 12 + 212 + 25 = 255.
            b.top = nearest(l.topMargin / 2.0) + l.topMargin + l.height + l.verticalGap;
        }
    }
    return l;
}

double SV_FontScale(double backgroundHeight, double backgroundWidth)
{
    // The scale is the background's area relative to the 9000 x 5330 twip reference; half the
    // width at full height gives 0.5, and twice the size each way gives 4, held to 1.2.
    const double f = (backgroundHeight * backgroundWidth)
        / (kReferenceBackgroundHeight * kReferenceBackgroundWidth);
    return std::clamp(f, 0.1, 1.2);
}

std::string shortRangeName(std::int16_t range)
{
    std::string name = HMX_RangeBitmaskToName(range);
    // Only these three names are shortened; any other name passes through unchanged.
    if (name == "Junction")
        return "Junc";
    if (name == "Logic")
        return "Log";
    if (name == "Medium")
        return "Med";
    return name;
}

std::string shortFrequencyName(std::int16_t frequency)
{
    std::string name = HMX_FreqBitmaskToName(frequency);
    return name == "Medium" ? "Med" : name;
}

ThumbnailContent thumbnailContent(
    const TestPointRecord& testPoint, const SignatureViewEntry& entry, std::int32_t position)
{
    ThumbnailContent c;
    c.position = position;
    c.entry = entry;
    c.highlighted = entry.Highlighted != 0;
    c.component = testPoint.Component.str();
    c.pin = testPoint.Pin.str();
    // Outside the slot range, component and pin are filled, but drawsSignature stays false and the
    // curves and texts stay empty.
    if (entry.SlotNumber < 1 || entry.SlotNumber > static_cast<std::int16_t>(kSlotsPerTestPoint))
        return c;
    const SignatureSlot& slot = testPoint.Slot[std::size_t(entry.SlotNumber - 1)];
    c.drawsSignature = true;
    c.referenceOC = slot.Reference.LearntOCCurve;
    c.reference = slot.Reference.LearntCurve;
    c.currentOC = slot.Reference.CurrentOCCurve;
    c.current = slot.Reference.CurrentCurve;
    c.rangeText = shortRangeName(slot.RangeBitmask);
    c.frequencyText = shortFrequencyName(slot.FrequencyBitmask);
    c.deviationText = std::to_string(slot.Reference.Deviation) + "%";
    // Strictly greater: a deviation equal to the test point's tolerance counts as within it.
    c.overTolerance = slot.Reference.Deviation > testPoint.Tolerance;
    return c;
}

// ---------------------------------------------------------------------------------- view

SignatureView::SignatureView(const BoardModel& model)
    : model_(&model)
    , list_(model.TestPointTable)
{
}

void SignatureView::run(std::string_view key) const
{
    if (hooks_.runCommand)
        hooks_.runCommand(key);
}

void SignatureView::setValue(std::int32_t value)
{
    // Ordering Min and Max keeps std::clamp valid after an empty list sets Max to 0; with Min 1
    // and Max 0 any value becomes 0 or 1.
    const std::int32_t lo = std::min(scroll_.Min, scroll_.Max);
    const std::int32_t hi = std::max(scroll_.Min, scroll_.Max);
    value = std::clamp(value, lo, hi);
    // An unchanged value neither stores nor redraws, so callers that need a redraw regardless call
    // SV_DrawPage themselves.
    if (value == scroll_.Value)
        return;
    scroll_.Value = value;
    SV_DrawPage();
}

void SignatureView::scrollTo(std::int32_t value)
{
    setValue(value);
}

void SignatureView::SV_DisplaySignatures(const std::string& component)
{
    // Padding lets the name compare with the stored 20-character names; the caption shows it
    // trimmed instead.
    const std::string padded = padText(component, kNameWidth);
    caption_
        = std::string(kSignatureViewCaption) + " - [" + std::string(trimBlanks(component)) + "]";
    // The value is saved before the rebuild resets the range, so showing the same component again
    // can return to it in SV_ReapplySort.
    SavedScrollValue = scroll_.Value;
    SignatureCount = 0;
    backgroundVisible_ = padded != padText(kBarcodePoint, kNameWidth);
    if (hooks_.showBackground)
        hooks_.showBackground(backgroundVisible_);
    SV_BuildSignatureList(padded);
    SignatureCount = list_.entries().count();
    SV_SetScrollRange();
    // This draws the rebuilt list in table order; the sort that follows draws again in its own
    // order.
    SV_DrawPage();
    // LastComponent holds the padded name, so the comparison is between padded texts.
    if (padded != LastComponent)
        SV_SortByDeviation();
    else
        SV_ReapplySort();
    LastComponent = padded;
}

void SignatureView::SV_BuildSignatureList(const std::string& component20)
{
    auto& entries = list_.entries();
    entries.clear();
    const auto& table = model_->TestPointTable;
    const auto add = [&](std::int32_t i) {
        const TestPointRecord& tp = table[std::size_t(i)];
        for (std::int16_t s = 1; s <= static_cast<std::int16_t>(kSlotsPerTestPoint); ++s)
            if (shown(tp.Slot[std::size_t(s - 1)].Reference.SetupState))
                entries.append(SignatureViewEntry { i, s, 0 });
    };
    // With an index, only its rows for the component are visited; otherwise every row is scanned.
    // Either way each test point's shown slots are appended in slot order.
    if (const TestPointIndex* index = testPointIndexIfWorthIt(*model_)) {
        for (const std::int32_t i : index->byComponent(component20))
            add(i);
    } else {
        for (std::int32_t i = 0; i < table.count(); ++i)
            if (table[std::size_t(i)].Component.view() == component20)
                add(i);
    }
    if (entries.count() == 0) {
        SV_ClearView();
        // For component U12 the caption then reads "Signature View - [U12] - Unlearnt]".
        caption_ += " - Unlearnt]";
    } else {
        ViewCleared = false;
    }
}

void SignatureView::SV_ClearView()
{
    // The flag stops clearView from repeating on successive empty lists; a non-empty list resets
    // it above.
    if (ViewCleared)
        return;
    ViewCleared = true;
    if (hooks_.clearView)
        hooks_.clearView();
}

void SignatureView::SV_SetScrollRange()
{
    // Max is the entry count, so a Value of Max puts only the last entry on the page, in the first
    // thumbnail.
    scroll_.Max = SignatureCount;
    // The scroll bar keeps its value inside the new range.
    const std::int32_t lo = std::min(scroll_.Min, scroll_.Max);
    const std::int32_t hi = std::max(scroll_.Min, scroll_.Max);
    scroll_.Value = std::clamp(scroll_.Value, lo, hi);
}

std::array<bool, kSignatureViewPopupItems.size()> SignatureView::popupEnabled() const
{
    std::array<bool, kSignatureViewPopupItems.size()> on {};
    // With no entries every item stays disabled, including the ones not tied to a range.
    if (SignatureCount < 1)
        return on;
    // A range item is enabled when some entry's range equals that mode's value; popup items 0 .. 4
    // are these five modes in this order.
    const std::array<std::int16_t, 5> ranges
        = { kSortByJunction, kSortByLogic, kSortByLow, kSortByMedium, kSortByHigh };
    for (std::int32_t p = 0; p < SignatureCount; ++p) {
        const std::int16_t range = list_.SV_GetSignatureRange(p);
        for (std::size_t r = 0; r < ranges.size(); ++r)
            if (range == ranges[r])
                on[r] = true;
    }
    // The other items (by error, by pins, go to pin, alternate signatures) are enabled whenever
    // the list has entries.
    for (std::size_t i = ranges.size(); i < on.size(); ++i)
        on[i] = true;
    return on;
}

void SignatureView::SV_ReapplySort()
{
    // The rebuilt entries all start with Highlighted 0, so the pin mark is applied again after
    // sorting. The sort's own scroll value is then replaced by the saved one.
    sortBy(SortMode);
    SV_HighlightPinSignatures(HighlightedPin);
    if (SavedScrollValue > scroll_.Max)
        SavedScrollValue = scroll_.Max > 7 ? scroll_.Max - 7 : 1;
    setValue(SavedScrollValue);
}

void SignatureView::sortBy(SignatureSortMode mode)
{
    std::int32_t value = 1;
    switch (mode) {
    case kSortByDeviation:
        list_.SV_ShellSortByDeviation();
        break;
    case kSortByPins:
        list_.SV_ShellSortByPins();
        break;
    case kSortByJunction:
        list_.SV_ShellSortByRange();
        break;
    case kSortByLogic:
    case kSortByLow:
    case kSortByMedium:
    case kSortByHigh:
        list_.SV_ShellSortByRange();
        // The found position is 0-based, so +1 turns it into a scroll value; when no entry has the
        // range it gives 0, and the page starts at the top.
        value = list_.SV_FindFirstInstanceOfRange(mode) + 1;
        break;
    }
    SV_DrawPage();
    SortMode = mode;
    setValue(value);
    // The clear command runs before the mark command so that only the chosen order is left
    // checked.
    run("MDI_ClearSignatureSort_Checked_MenuItems");
    run(sortMarkKey(mode));
}

void SignatureView::SV_SortByPins()
{
    sortBy(kSortByPins);
}
void SignatureView::SV_SortByDeviation()
{
    sortBy(kSortByDeviation);
}
void SignatureView::SV_SortByJunctionRange()
{
    sortBy(kSortByJunction);
}
void SignatureView::SV_SortByLogicRange()
{
    sortBy(kSortByLogic);
}
void SignatureView::SV_SortByLowRange()
{
    sortBy(kSortByLow);
}
void SignatureView::SV_SortByMediumRange()
{
    sortBy(kSortByMedium);
}
void SignatureView::SV_SortByHighRange()
{
    sortBy(kSortByHigh);
}

void SignatureView::SV_HighlightPinSignatures(const std::string& pin)
{
    auto& entries = list_.entries();
    for (std::int32_t p = 0; p < entries.count(); ++p) {
        // Pins compare as stored with their blanks, so only the padded text matches. Every entry's
        // mark is reset, so the previous pin's marks are removed.
        const std::int16_t mark = list_.SV_GetSignaturePin(p) == pin ? -1 : 0;
        if (entries[std::size_t(p)].Highlighted != mark)
            entries[std::size_t(p)].Highlighted = mark;
    }
    HighlightedPin = pin;
    SV_DrawPage();
}

void SignatureView::SV_DisplayFirstSignaturePin(std::string& pin)
{
    // The caller gets the padded text back through `pin`.
    pin.resize(kNameWidth, ' '); // padded with blanks or cut
    for (std::int32_t p = 0; p < SignatureCount; ++p) {
        if (list_.SV_GetSignaturePin(p) == pin) {
            // Scroll value p + 1 puts position p in the first thumbnail; when no pin matches, the
            // page is left as it is.
            setValue(p + 1);
            SV_DrawPage();
            return;
        }
    }
}

void SignatureView::SV_HandleKey(int keyCode)
{
    const std::int32_t v = scroll_.Value;
    switch (keyCode) {
    case kKeyPageUp:
        // Page keys move by LargeChange, one page of eight, and stop at Min; the arrow keys move
        // by SmallChange.
        setValue(std::max(v - scroll_.LargeChange, scroll_.Min));
        break;
    case kKeyPageDown:
        setValue(std::min(v + scroll_.LargeChange, scroll_.Max));
        break;
    case kKeyUp:
        setValue(std::max(v - scroll_.SmallChange, scroll_.Min));
        break;
    case kKeyDown:
        setValue(std::min(v + scroll_.SmallChange, scroll_.Max));
        break;
    case kKeyHome:
        setValue(scroll_.Min);
        break;
    case kKeyEnd:
        setValue(scroll_.Max);
        break;
    case kKeyAdd:
    case kKeyPlus:
        if (hooks_.zoomBoard)
            hooks_.zoomBoard(true);
        break;
    case kKeySubtract:
    case kKeyMinus:
        if (hooks_.zoomBoard)
            hooks_.zoomBoard(false);
        break;
    // Any other key only redraws the page.
    default:
        SV_DrawPage();
        break;
    }
}

void SignatureView::wheelStep(int rotation)
{
    // A positive rotation acts as the Up key, and zero or a negative one as Down.
    SV_HandleKey(rotation > 0 ? kKeyUp : kKeyDown);
}

std::optional<std::int32_t> SignatureView::lastPosition() const
{
    if (SignatureCount < 1)
        return std::nullopt;
    const std::int32_t first = firstPosition();
    // With 20 entries, Value 3 shows positions 2 .. 9, and Value 18 shows 17 .. 19.
    return SignatureCount > first + 7 ? first + 7 : SignatureCount - 1;
}

std::optional<SignatureViewEntry> SignatureView::entryUnderThumbnail(int k) const
{
    // Thumbnail k maps to list position Value - 1 + k; a thumbnail past the list's end gives no
    // entry.
    const std::int32_t position = scroll_.Value + k - 1;
    if (k < 0 || k >= kThumbnailsPerPage || position < 0 || position >= SignatureCount
        || position >= list_.entries().count())
        return std::nullopt;
    return list_.entries()[std::size_t(position)];
}

std::array<std::optional<ThumbnailContent>, kThumbnailsPerPage> SignatureView::pageContents() const
{
    std::array<std::optional<ThumbnailContent>, kThumbnailsPerPage> page;
    const auto last = lastPosition();
    if (!last)
        return page;
    const auto& table = model_->TestPointTable;
    for (std::int32_t p = firstPosition(); p <= *last; ++p) {
        const SignatureViewEntry& e = list_.entries()[std::size_t(p)];
        if (e.TestPointIndex < 0 || e.TestPointIndex >= table.count())
            continue; // the table changed under the list; its next display rebuilds it
        // Thumbnails past the last position keep empty optionals, so a short last page hides them.
        page[std::size_t(p - firstPosition())]
            = thumbnailContent(table[std::size_t(e.TestPointIndex)], e, p);
    }
    return page;
}

void SignatureView::SV_DrawPage()
{
    // An empty list draws nothing here; SV_ClearView deals with the empty case instead.
    if (SignatureCount < 1)
        return;
    if (hooks_.drawPage)
        hooks_.drawPage();
}

} // namespace ktv
