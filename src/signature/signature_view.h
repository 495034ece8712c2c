// The signature view's working part, without a window: the list of shown set-ups of one
// component, the page of eight thumbnails over it with its scroll bar, the sorts with their menu
// marks, the marked pin, the keys, the thumbnail layout and what each thumbnail shows. The window
// (signature/view) turns its events into these procedures and draws what they describe.
#pragma once

#include "database/board_model.h"
#include "signature/signature_list.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ktv
{

inline constexpr int kThumbnailsPerPage = 8;

// The window's caption before a component is shown.
inline constexpr std::string_view kSignatureViewCaption = "Signature View";

// Size of the background the caption font is made for, twips.
inline constexpr double kReferenceBackgroundWidth = 9000;
inline constexpr double kReferenceBackgroundHeight = 5330;

// The background's user scale.
inline constexpr double kBackgroundUserWidth = 1000;
inline constexpr double kBackgroundUserHeight = 500;

// The popup menu's entries, in menu order (object names).
inline constexpr std::array<std::string_view, 9> kSignatureViewPopupItems
    = { "mnuPU_SV_SortByJunction", "mnuPU_SV_SortByLogic", "mnuPU_SV_SortByLow",
          "mnuPU_SV_SortByMedium", "mnuPU_SV_SortByHigh", "mnuPU_SV_SortByError",
          "mnuPU_SV_SortByPins", "mnuPU_SV_GoToSelectedPin", "mnuPU_SV_ViewAlternateSignatures" };

// Orders of the list: deviation, one range first, pins.
enum SignatureSortMode : std::int16_t {
    kSortByDeviation = 0,
    kSortByJunction = 1,
    kSortByLogic = 2,
    kSortByLow = 4,
    kSortByMedium = 8,
    kSortByHigh = 16,
    kSortByPins = 32,
};

// The command key of each order's sort and of the main window's command that sets its mark.
std::string_view sortCommandKey(SignatureSortMode mode);
std::string_view sortMarkKey(SignatureSortMode mode);

// One thumbnail's place on the background, in its user units.
struct ThumbnailBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ThumbnailBox&, const ThumbnailBox&) = default;
};

struct ThumbnailLayout {
    int width = 0;
    int height = 0;
    int horizontalGap = 0;
    int verticalGap = 0;
    int topMargin = 0;
    std::array<ThumbnailBox, kThumbnailsPerPage> boxes {};
};

// Two rows of four thumbnails over a background of user size sw x sh, every value to the
// nearest integer with halves to even: 230 x 212 with lefts 16, 262, 508, 754 and tops 12 and
// 255 on the usual 1000 x 500.
ThumbnailLayout SV_LayoutThumbnails(
    double sw = kBackgroundUserWidth, double sh = kBackgroundUserHeight);

// The caption font's scale for a background of that size (twips), between 0.1 and 1.2.
double SV_FontScale(double backgroundHeight, double backgroundWidth);

// The caption names below a thumbnail: the range and the frequency, shortened.
std::string shortRangeName(std::int16_t range);
std::string shortFrequencyName(std::int16_t frequency);

// What one thumbnail shows: the four curves of its set-up, the texts on it and below it.
struct ThumbnailContent {
    std::int32_t position = -1; // in the list
    SignatureViewEntry entry;
    SignatureCurve referenceOC {}, reference {}, currentOC {}, current {};
    std::string component; // as stored, 20 characters
    std::string pin; // as stored
    std::string rangeText, frequencyText, deviationText; // below the thumbnail
    bool overTolerance = false; // texts on the thumbnail red, otherwise green
    bool highlighted = false; // red frame
    bool drawsSignature = false; // a slot number outside 1 .. 5 draws nothing

    friend bool operator==(const ThumbnailContent&, const ThumbnailContent&) = default;
};
ThumbnailContent thumbnailContent(
    const TestPointRecord& testPoint, const SignatureViewEntry& entry, std::int32_t position);

// The scroll bar's numbers. Setting Max below Value moves Value to Max; a Value outside the range
// is taken to the nearer end.
struct ScrollBarState {
    std::int32_t Min = 1;
    std::int32_t Max = 1;
    std::int32_t SmallChange = 1;
    std::int32_t LargeChange = kThumbnailsPerPage;
    std::int32_t Value = 1;
};

// Key codes of the view's keys.
enum SignatureViewKey : int {
    kKeyPageUp = 33,
    kKeyPageDown = 34,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyUp = 38,
    kKeyDown = 40,
    kKeyAdd = 107,
    kKeyPlus = 187,
    kKeySubtract = 109,
    kKeyMinus = 189,
};

class SignatureView
{
public:
    // What the view asks of its window and of the other windows.
    struct Hooks {
        std::function<void()> drawPage; // the page changed: redraw the thumbnails shown
        std::function<void()> clearView; // background cleared, thumbnails hidden
        std::function<void(bool)> showBackground;
        std::function<void(bool zoomIn)> zoomBoard; // the board view one step in or out
        // A command key of the main window (the check marks of the sort entries).
        std::function<void(std::string_view)> runCommand;
    };

    explicit SignatureView(const BoardModel& model = gBoardModel);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Public procedures.
    void SV_DisplaySignatures(const std::string& component);
    void SV_SortByPins();
    void SV_SortByDeviation();
    void SV_SortByJunctionRange();
    void SV_SortByLogicRange();
    void SV_SortByLowRange();
    void SV_SortByMediumRange();
    void SV_SortByHighRange();
    // `pin` becomes the padded 20-character text.
    void SV_DisplayFirstSignaturePin(std::string& pin);
    void SV_HighlightPinSignatures(const std::string& pin);

    // A key code on the view: scrolls, zooms the board view or only redraws.
    void SV_HandleKey(int keyCode);
    // The wheel over a picture of the view, turned with no key or button held.
    void wheelStep(int rotation);
    // The scroll bar moved to a value by the operator.
    void scrollTo(std::int32_t value);
    // Draws the page again (while the list has entries).
    void SV_DrawPage();

    // The page: list positions first .. last, or none when the list is empty.
    std::int32_t firstPosition() const { return scroll_.Value - 1; }
    std::optional<std::int32_t> lastPosition() const;
    // The list entry under thumbnail k, while it lies inside the list.
    std::optional<SignatureViewEntry> entryUnderThumbnail(int k) const;
    // What thumbnails 0 .. 7 show now; an empty optional for a hidden one.
    std::array<std::optional<ThumbnailContent>, kThumbnailsPerPage> pageContents() const;

    // The popup entries usable now, in the order of kSignatureViewPopupItems.
    std::array<bool, kSignatureViewPopupItems.size()> popupEnabled() const;

    const SignatureList& list() const { return list_; }
    const ScrollBarState& scrollBar() const { return scroll_; }
    std::int32_t signatureCount() const { return SignatureCount; }
    SignatureSortMode sortMode() const { return SortMode; }
    const std::string& caption() const { return caption_; }
    const std::string& highlightedPin() const { return HighlightedPin; }
    bool viewCleared() const { return ViewCleared; }
    bool backgroundVisible() const { return backgroundVisible_; }

    std::int16_t SelectedThumbnail = 0;

private:
    void SV_BuildSignatureList(const std::string& component);
    void SV_SetScrollRange();
    void SV_ReapplySort();
    void SV_ClearView();
    void sortBy(SignatureSortMode mode);
    void setValue(std::int32_t value);
    void run(std::string_view key) const;

    const BoardModel* model_;
    SignatureList list_;
    ScrollBarState scroll_;
    Hooks hooks_;
    std::string caption_ { kSignatureViewCaption };
    bool backgroundVisible_ = true;

    std::int32_t SignatureCount = 0;
    SignatureSortMode SortMode = kSortByDeviation;
    std::int32_t SavedScrollValue = 1;
    std::string LastComponent;
    std::string HighlightedPin;
    bool ViewCleared = false;
};

} // namespace ktv
