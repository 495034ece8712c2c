// The signature view without its window: thumbnail layout, font scale, what a thumbnail shows,
// the list of a component with its pages, sorts, marked pin, keys and popup entries.
#include "signature/signature_view.h"
#include "signature_view_board.h"

#include "platform/compat/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    using svfixture::addPins;
    using svfixture::addTestPoint;
    using svfixture::SlotSpec;

    // Columns step by the width 230 plus the gap 16: 16, 16 + 246 = 262, 508 and 754. Places 0 to
    // 3 form the top row at 12, and places 4 to 7 form the second row at 255.
    TEST(SignatureViewLayout, TwoRowsOfFourOnTheBackground)
    {
        const ThumbnailLayout l = SV_LayoutThumbnails();
        EXPECT_EQ(l.width, 230);
        EXPECT_EQ(l.height, 212);
        EXPECT_EQ(l.horizontalGap, 16);
        EXPECT_EQ(l.verticalGap, 25);
        EXPECT_EQ(l.topMargin, 12);
        const int lefts[] = { 16, 262, 508, 754 };
        for (int k = 0; k < kThumbnailsPerPage; ++k) {
            const ThumbnailBox& b = l.boxes[std::size_t(k)];
            EXPECT_EQ(b.left, lefts[k % 4]) << k;
            EXPECT_EQ(b.top, k < 4 ? 12 : 255) << k;
            EXPECT_EQ(b.width, 230);
            EXPECT_EQ(b.height, 212);
        }
    }

    // The scale tracks the background size. Halving the width of a 5330 by 9000 background gives
    // 0.5, a tenth-size background gives 0.1, and doubling the height reaches 1.2.
    TEST(SignatureViewLayout, FontScaleFollowsTheBackgroundWithinBounds)
    {
        const struct {
            double height, width, scale;
        } cases[] = {
            { 5330, 9000, 1.0 },
            { 5330, 4500, 0.5 },
            { 10660, 9000, 1.2 },
            { 533, 900, 0.1 },
        };
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(SV_FontScale(c.height, c.width), c.scale)
                << c.height << "x" << c.width;
    }

    // Three set-ups: range bitmasks 1, 8 and 2 read Junc, Med and Log, and frequencies 2, 4 and 1
    // read Med, High and Low. With tolerance 10, a deviation of 10 stays green and 11 turns red.
    // Entries marked -1 are highlighted.
    TEST(SignatureViewThumbnail, CaptionsAndTheirColour)
    {
        BoardModel model;
        addTestPoint(model, "U7", "3",
            { SlotSpec { 1, 10, kSetupPass, 2 }, SlotSpec { 8, 11, kSetupFail, 4 },
                SlotSpec { 2, 0, kSetupLearnt, 1 } },
            0, 0, 10);
        const TestPointRecord& tp = model.TestPointTable[0];
        const struct {
            std::int16_t slot;
            const char *range, *frequency, *deviation;
            bool red;
        } cases[] = {
            { 1, "Junc", "Med", "10%", false }, // equal to the tolerance: green
            { 2, "Med", "High", "11%", true },
            { 3, "Log", "Low", "0%", false },
        };
        for (const auto& c : cases) {
            const ThumbnailContent content = thumbnailContent(tp, { 0, c.slot, -1 }, 4);
            EXPECT_TRUE(content.drawsSignature);
            EXPECT_EQ(content.rangeText, c.range);
            EXPECT_EQ(content.frequencyText, c.frequency);
            EXPECT_EQ(content.deviationText, c.deviation);
            EXPECT_EQ(content.overTolerance, c.red) << c.slot;
            EXPECT_TRUE(content.highlighted);
            EXPECT_EQ(content.component, padText("U7", 20));
            EXPECT_EQ(content.pin, padText("3", 20));
        }
        // Set-up 2 failed, so its current curve is the fixture's failedCurve. Slot 6 is empty and
        // draws no signature.
        EXPECT_EQ(thumbnailContent(tp, { 0, 2, 0 }, 0).current, svfixture::failedCurve());
        EXPECT_FALSE(thumbnailContent(tp, { 0, 6, 0 }, 0).drawsSignature);
        EXPECT_EQ(shortRangeName(16), "High");
        EXPECT_EQ(shortRangeName(0), "None");
    }

    // The hooks only count or record what the view asks its window to do, so tests can check
    // draws, clears, background and commands.
    class SignatureViewCore : public ::testing::Test
    {
    protected:
        SignatureViewCore()
        {
            view.setHooks({
                .drawPage = [this] { ++draws; },
                .clearView = [this] { ++clears; },
                .showBackground = [this](bool v) { background = v; },
                .zoomBoard = [this](bool in) { ran.emplace_back(in ? "zoom in" : "zoom out"); },
                .runCommand = [this](std::string_view key) { ran.emplace_back(key); },
            });
        }

        // Counts the page places that hold a thumbnail; empty places are nullopt.
        int shownThumbnails() const
        {
            int n = 0;
            for (const auto& c : view.pageContents())
                n += c.has_value();
            return n;
        }
        // "pin range" of each list entry in list order.
        std::string order() const
        {
            std::string out;
            for (std::int32_t p = 0; p < view.signatureCount(); ++p) {
                out += std::string(trimBlanks(view.list().SV_GetSignaturePin(p))) + ":"
                    + shortRangeName(view.list().SV_GetSignatureRange(p)) + " ";
            }
            return out;
        }

        // model is declared before view, which is built from it, so model exists first.
        BoardModel model;
        SignatureView view { model };
        int draws = 0;
        int clears = 0;
        bool background = true;
        std::vector<std::string> ran;
    };

    // Value is the 1-based list position of the first thumbnail and moves by LargeChange 8,
    // clamped to 1 and Max. Page Down from 1 gives 9, capped at Max for 1 or 8 pins. End puts the
    // last entry alone on the page, and Page Up from the end of 2000 pins gives 1992.
    TEST_F(SignatureViewCore, PagesOfOneEightNineAndTwoThousandPins)
    {
        const struct {
            int pins;
            int firstPage; // thumbnails shown at the top
            int pageDown; // Value after Page Down from the top
            int endShown; // thumbnails shown after End
            int pageUpFromEnd;
        } cases[] = {
            { 1, 1, 1, 1, 1 },
            { 8, 8, 8, 1, 1 },
            { 9, 8, 9, 1, 1 },
            { 2000, 8, 9, 1, 1992 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pins);
            model.TestPointTable.clear();
            addPins(model, "U1", c.pins);
            // Showing a different component first makes the next call a new component, which
            // starts at the top instead of keeping a page from the previous case.
            view.SV_DisplaySignatures("U1" + std::to_string(c.pins)); // another component first
            view.SV_DisplaySignatures("U1");
            EXPECT_EQ(view.signatureCount(), c.pins);
            EXPECT_EQ(view.scrollBar().Max, c.pins);
            EXPECT_EQ(view.scrollBar().LargeChange, 8);
            EXPECT_EQ(view.scrollBar().Value, 1);
            EXPECT_EQ(shownThumbnails(), c.firstPage);
            view.SV_HandleKey(kKeyPageDown);
            EXPECT_EQ(view.scrollBar().Value, c.pageDown);
            view.SV_HandleKey(kKeyEnd);
            EXPECT_EQ(view.scrollBar().Value, c.pins);
            EXPECT_EQ(shownThumbnails(), c.endShown);
            EXPECT_EQ(view.pageContents()[0]->position, c.pins - 1);
            view.SV_HandleKey(kKeyPageUp);
            EXPECT_EQ(view.scrollBar().Value, c.pageUpFromEnd);
            view.SV_HandleKey(kKeyHome);
            EXPECT_EQ(view.scrollBar().Value, 1);
        }
    }

    // Up at 1 and Down at 20 do nothing. Page Down steps 8, from 2 to 10 to 18, and stops at 20.
    // Page Up from 20 gives 12, and at 1 it stays 1.
    TEST_F(SignatureViewCore, KeysScrollWithinTheRangeZoomTheBoardOrOnlyRedraw)
    {
        addPins(model, "U1", 20);
        view.SV_DisplaySignatures("U1");
        const struct {
            int key;
            std::int32_t value;
        } steps[] = {
            { kKeyUp, 1 },
            { kKeyDown, 2 },
            { kKeyPageDown, 10 },
            { kKeyPageDown, 18 },
            { kKeyPageDown, 20 },
            { kKeyDown, 20 },
            { kKeyPageUp, 12 },
            { kKeyHome, 1 },
            { kKeyPageUp, 1 },
            { kKeyEnd, 20 },
        };
        for (const auto& s : steps) {
            view.SV_HandleKey(s.key);
            EXPECT_EQ(view.scrollBar().Value, s.value) << s.key;
        }
        // Both plus keys zoom in and both minus keys zoom out, through the zoomBoard hook.
        ran.clear();
        for (int key : { kKeyAdd, kKeyPlus, kKeySubtract, kKeyMinus })
            view.SV_HandleKey(key);
        EXPECT_EQ(ran, (std::vector<std::string> { "zoom in", "zoom in", "zoom out", "zoom out" }));
        // Key 65 only triggers one redraw and leaves Value at 20. A wheel step of +120 scrolls up
        // one and -120 scrolls down one.
        const int before = draws;
        view.SV_HandleKey(65);
        EXPECT_EQ(draws, before + 1);
        EXPECT_EQ(view.scrollBar().Value, 20);
        view.wheelStep(120);
        EXPECT_EQ(view.scrollBar().Value, 19);
        view.wheelStep(-120);
        EXPECT_EQ(view.scrollBar().Value, 20);
    }

    // Pins 10, 2, A and 1 with set-ups of several ranges and deviations.
    void mixedComponent(BoardModel& model)
    {
        addTestPoint(model, "U1", "10", { { 4, 30 }, { 1, 5 } });
        // A point of another component, left out of U1's list.
        addTestPoint(model, "OTHER", "2", { { 4, 99 } });
        addTestPoint(model, "U1", "2", { { 4, 12 }, { 16, 40 } });
        addTestPoint(model, "U1", "A", { { 1, 30 } });
        addTestPoint(model, "U1", "1", { { 8, 0, kSetupPass } });
    }

    // A new component lists by deviation, largest first with ties in table order: 2:High 40,
    // 10:Low 30, A:Junc 30, 2:Low 12, 10:Junc 5, 1:Med 0. Every range sort gives the same order,
    // Junc, Low, Med, High with pins by number, but moves Value to the chosen range's first entry:
    // Low at 3, Med at 5, High at 6. No entry has the Logic range, so that sort goes to the top
    // like Junction.
    TEST_F(SignatureViewCore, EverySortOrderWithItsPageAndMenuMark)
    {
        mixedComponent(model);
        view.SV_DisplaySignatures("U1");
        EXPECT_EQ(order(), "2:High 10:Low A:Junc 2:Low 10:Junc 1:Med "); // a new component
        const struct {
            void (SignatureView::*command)();
            SignatureSortMode mode;
            const char* order;
            std::int32_t value;
            const char* mark;
        } cases[] = {
            { &SignatureView::SV_SortByPins, kSortByPins,
                "1:Med 2:Low 2:High 10:Junc 10:Low A:Junc ", 1,
                "MDI_CheckSignatureSortPinsMenuItem" },
            { &SignatureView::SV_SortByDeviation, kSortByDeviation,
                "2:High 10:Low A:Junc 2:Low 10:Junc 1:Med ", 1,
                "MDI_CheckSignatureSortErrorMenuItem" },
            { &SignatureView::SV_SortByJunctionRange, kSortByJunction,
                "10:Junc A:Junc 2:Low 10:Low 1:Med 2:High ", 1,
                "MDI_CheckSignatureSortJunctionMenuItem" },
            { &SignatureView::SV_SortByLogicRange, kSortByLogic,
                "10:Junc A:Junc 2:Low 10:Low 1:Med 2:High ", 1,
                "MDI_CheckSignatureSortLogicMenuItem" },
            { &SignatureView::SV_SortByLowRange, kSortByLow,
                "10:Junc A:Junc 2:Low 10:Low 1:Med 2:High ", 3,
                "MDI_CheckSignatureSortLowMenuItem" },
            { &SignatureView::SV_SortByMediumRange, kSortByMedium,
                "10:Junc A:Junc 2:Low 10:Low 1:Med 2:High ", 5,
                "MDI_CheckSignatureSortMediumMenuItem" },
            { &SignatureView::SV_SortByHighRange, kSortByHigh,
                "10:Junc A:Junc 2:Low 10:Low 1:Med 2:High ", 6,
                "MDI_CheckSignatureSortHighMenuItem" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.mark);
            // Starting each case at End shows that the sort itself resets Value.
            view.SV_HandleKey(kKeyEnd);
            ran.clear();
            (view.*c.command)();
            EXPECT_EQ(order(), c.order);
            EXPECT_EQ(view.sortMode(), c.mode);
            EXPECT_EQ(view.scrollBar().Value, c.value);
            // Each command first clears every sort mark in the menu, then checks its own.
            EXPECT_EQ(ran,
                (std::vector<std::string> { "MDI_ClearSignatureSort_Checked_MenuItems", c.mark }));
            EXPECT_EQ(sortCommandKey(c.mode), sortCommandKey(view.sortMode()));
        }
        EXPECT_EQ(sortCommandKey(kSortByLow), "SV_SortByLowRange");
    }

    // Showing the same component again keeps the pin sort, the page at End and the mark on pin 4,
    // which sits at position 3 in pin order.
    TEST_F(SignatureViewCore, TheSameComponentAgainKeepsItsSortPinAndPage)
    {
        addPins(model, "U1", 20);
        view.SV_DisplaySignatures("U1");
        view.SV_SortByPins();
        view.SV_HighlightPinSignatures(padText("4", 20));
        view.SV_HandleKey(kKeyEnd);
        view.SV_DisplaySignatures("U1");
        EXPECT_EQ(view.sortMode(), kSortByPins);
        EXPECT_EQ(view.scrollBar().Value, 20);
        EXPECT_EQ(view.list().entries()[3].Highlighted, -1);
        // Pins removed: a saved page beyond the new end goes a page back from it.
        const struct {
            int keep;
            std::int32_t value;
        } cases[] = { { 10, 3 }, { 5, 1 } };
        // After pins are removed, a saved Value past the new Max becomes Max - 8 + 1, clamped to
        // 1. A Value of 20 with 10 pins left gives 3, and 10 with 5 left gives 1.
        for (const auto& c : cases) {
            while (model.TestPointTable.count() > c.keep)
                model.TestPointTable.removeAt(model.TestPointTable.count() - 1);
            view.SV_DisplaySignatures("U1");
            EXPECT_EQ(view.scrollBar().Max, c.keep);
            EXPECT_EQ(view.scrollBar().Value, c.value) << c.keep;
            view.SV_HandleKey(kKeyEnd);
        }
        // Another component starts in deviation order at the top.
        addPins(model, "U2", 3);
        // U2 is a different component, so its list starts in deviation order at Value 1.
        view.SV_DisplaySignatures("U2");
        EXPECT_EQ(view.sortMode(), kSortByDeviation);
        EXPECT_EQ(view.scrollBar().Value, 1);
    }

    // Off and Learn set-ups count as unlearnt. The caption says so, clearView runs once, nothing
    // is drawn and every popup entry is disabled.
    TEST_F(SignatureViewCore, AnUnlearntComponentClearsTheViewOnce)
    {
        addTestPoint(model, "U7", "1", { { 4, 0, kSetupOff }, { 8, 0, kSetupLearn } });
        const int before = draws;
        view.SV_DisplaySignatures("U7");
        EXPECT_EQ(view.caption(), "Signature View - [U7] - Unlearnt]");
        EXPECT_EQ(clears, 1);
        EXPECT_TRUE(view.viewCleared());
        EXPECT_EQ(draws, before);
        for (bool on : view.popupEnabled())
            EXPECT_FALSE(on);
        // The padded name is the same component, so the view is not cleared again and stays empty.
        view.SV_DisplaySignatures("U7 ");
        EXPECT_EQ(clears, 1);
        EXPECT_EQ(shownThumbnails(), 0);
        EXPECT_FALSE(view.entryUnderThumbnail(0));
    }

    // Of the five range entries only Logic is off, since no set-up of U1 has range 2; the others
    // stay on.
    TEST_F(SignatureViewCore, PopupEntriesFollowTheRangesListed)
    {
        mixedComponent(model);
        view.SV_DisplaySignatures("U1");
        // Junction, Logic, Low, Medium, High, Error, Pins, Go to, Alternates.
        const std::array<bool, 9> expected
            = { true, false, true, true, true, true, true, true, true };
        EXPECT_EQ(view.popupEnabled(), expected);
    }

    // Showing QRCode1 hides the board background through the hook. Any other component turns it
    // back on, and the caption uses the name without its padding.
    TEST_F(SignatureViewCore, TheBarcodePointHidesTheBackground)
    {
        addTestPoint(model, "QRCode1", "1", { {} });
        addPins(model, "U1", 2);
        view.SV_DisplaySignatures("QRCode1");
        EXPECT_FALSE(view.backgroundVisible());
        EXPECT_FALSE(background);
        view.SV_DisplaySignatures(padText("U1", 20));
        EXPECT_TRUE(background);
        EXPECT_EQ(view.caption(), "Signature View - [U1]");
    }

    // One pin with five set-ups fills places 0 to 4. Place 4 shows slot number 5, because slot
    // numbers start at 1.
    TEST_F(SignatureViewCore, FiveSetUpsFillTheFirstRowAndOneMore)
    {
        addTestPoint(model, "U1", "1", { {}, {}, {}, {}, {} });
        view.SV_DisplaySignatures("U1");
        const auto page = view.pageContents();
        for (int k = 0; k < kThumbnailsPerPage; ++k)
            EXPECT_EQ(page[std::size_t(k)].has_value(), k < 5) << k;
        EXPECT_EQ(page[4]->entry.SlotNumber, 5);
    }

    // In pin order 1, 2, 2, 10, 10, A, both 10 entries get mark -1 and the rest get 0. The mark
    // matches the stored 20-character pin, so an unpadded "10" clears it.
    TEST_F(SignatureViewCore, TheMarkedPinAndTheFirstSignatureOfAPin)
    {
        mixedComponent(model);
        view.SV_DisplaySignatures("U1");
        view.SV_SortByPins(); // 1, 2, 2, 10, 10, A
        view.SV_HighlightPinSignatures(padText("10", 20));
        std::vector<std::int16_t> marks;
        for (const auto& e : view.list().entries())
            marks.push_back(e.Highlighted);
        EXPECT_EQ(marks, (std::vector<std::int16_t> { 0, 0, 0, -1, -1, 0 }));
        EXPECT_EQ(view.highlightedPin(), padText("10", 20));
        view.SV_HighlightPinSignatures("10"); // not the stored 20 characters
        EXPECT_EQ(view.list().entries()[3].Highlighted, 0);

        // SV_DisplayFirstSignaturePin pads the caller's pin in place and scrolls to that pin's
        // first entry, position 1. Value becomes 2, and the top thumbnail shows test point 2, U1
        // pin 2. An unknown pin leaves the page as it was.
        std::string pin = "2";
        view.SV_DisplayFirstSignaturePin(pin);
        EXPECT_EQ(pin, padText("2", 20));
        EXPECT_EQ(view.scrollBar().Value, 2);
        EXPECT_EQ(view.entryUnderThumbnail(0)->TestPointIndex, 2);
        std::string missing = "77";
        view.SV_DisplayFirstSignaturePin(missing);
        EXPECT_EQ(view.scrollBar().Value, 2);
        // With Value 2, the sixth place would be position 6, one past the six entries.
        EXPECT_FALSE(view.entryUnderThumbnail(5)); // past the list's end
    }

} // namespace
} // namespace ktv
