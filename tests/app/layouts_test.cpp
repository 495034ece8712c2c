/*
 * Checks the window layout planner, the status bar widths and the tiling helper on twip and pixel
 * numbers alone, with no window shown. A plan lists steps, each naming a view with its target
 * rect, and complete says whether every step could be applied. The tests compare the plan's work
 * area and each view's rect with worked numbers.
 */
#include "app/window_layouts.h"

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // Returns the rect of the first step for the view. If no step names it, the test is marked
    // failed and an empty rect is returned so that the test can go on.
    TwipRect rectOf(const LayoutPlan& plan, std::string_view view)
    {
        for (const auto& step : plan.steps) {
            if (step.view == view)
                return step.rect;
        }
        ADD_FAILURE() << "no step for " << view;
        return {};
    }

    TEST(WindowLayouts, DefaultLayoutOfTheWorkedExample)
    {
        // The work area is 19020 x 10200. The camera's left edge and the test list's width come
        // from 19020 - 4830 = 14190, the signature and board widths 7500 + 11520 fill 19020, and
        // the row heights 3630 + 6570 fill 10200.
        const LayoutPlan plan = planDefaultLayout({ 19200, 12000, 4830, 3630, false });
        EXPECT_TRUE(plan.complete);
        EXPECT_EQ(plan.workWidth, 19020);
        EXPECT_EQ(plan.workHeight, 10200);
        ASSERT_EQ(plan.steps.size(), 4u);
        EXPECT_EQ(plan.steps[0].view, kCameraView);
        // The camera step only moves the view and keeps the camera's own size.
        EXPECT_TRUE(plan.steps[0].moveOnly);
        EXPECT_EQ(plan.steps[0].rect.left, 14190);
        EXPECT_EQ(plan.steps[0].rect.top, 0);
        EXPECT_EQ(rectOf(plan, kTestListView), (TwipRect { 0, 0, 14190, 3630 }));
        EXPECT_EQ(rectOf(plan, kSignatureView), (TwipRect { 0, 3630, 7500, 6570 }));
        EXPECT_EQ(rectOf(plan, kBoardView), (TwipRect { 7500, 3630, 11520, 6570 }));
    }

    TEST(WindowLayouts, LargeLayoutAndOpenSchematic)
    {
        const LayoutPlan large = planLargeLayout({ 19200, 12000, 4830, 3630, true });
        EXPECT_TRUE(large.complete);
        for (auto view : { kTestListView, kSignatureView, kBoardView, kSchematicView })
            EXPECT_EQ(rectOf(large, view), (TwipRect { 0, 0, 14190, 10200 })) << view;
        // The schematic view is placed by the last step of the large layout.
        EXPECT_EQ(large.steps.back().view, kSchematicView);

        const LayoutPlan def = planDefaultLayout({ 19200, 12000, 4830, 3630, true });
        EXPECT_EQ(rectOf(def, kSchematicView), (TwipRect { 0, 3970, 7500, 6230 }));
    }

    TEST(WindowLayouts, AWindowTooSmallStopsAtTheFirstStepThatCannotBeApplied)
    {
        // W = 4020 < camera width: the test list would get a negative width.
        const LayoutPlan narrow = planDefaultLayout({ 4200, 12000, 4830, 3630, false });
        EXPECT_FALSE(narrow.complete);
        ASSERT_EQ(narrow.steps.size(), 1u);
        EXPECT_EQ(narrow.steps[0].view, kCameraView);

        // H below the camera height: the test list is placed, the signature view is not.
        const LayoutPlan low = planDefaultLayout({ 19200, 5000, 4830, 3630, false });
        EXPECT_FALSE(low.complete);
        // Two steps are kept: the camera and the test list, which were placed before the signature
        // view failed.
        EXPECT_EQ(low.steps.size(), 2u);

        // Large camera moves and resizes the others accordingly.
        const LayoutPlan big = planDefaultLayout({ 19200, 12000, 7245, 5445, false });
        // With the larger camera the test list is 19020 - 7245 = 11775 wide and as high as the
        // camera.
        EXPECT_EQ(rectOf(big, kTestListView), (TwipRect { 0, 0, 11775, 5445 }));
    }

    TEST(WindowLayouts, StatusPanelsAndTiles)
    {
        EXPECT_EQ(
            statusPanelWidths(19200, false), (std::array<int, 5> { 7680, 2880, 2880, 4800, 960 }));
        EXPECT_EQ(
            statusPanelWidths(19200, true), (std::array<int, 5> { 9600, 2880, 2880, 3840, 3840 }));

        const auto rows = tileRects(3, 300, 100, true);
        ASSERT_EQ(rows.size(), 3u);
        // Each row is 100 / 3 = 33 pixels high and the last row takes the remaining 34, so the
        // rows fill the whole height of 100.
        EXPECT_EQ(rows[1], (PixelRect { 0, 33, 300, 33 }));
        EXPECT_EQ(rows[2], (PixelRect { 0, 66, 300, 34 }));
        const auto columns = tileRects(2, 300, 100, false);
        EXPECT_EQ(columns[1], (PixelRect { 150, 0, 150, 100 }));
        EXPECT_TRUE(tileRects(0, 300, 100, true).empty());
    }

} // namespace
} // namespace ktv
