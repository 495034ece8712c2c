/*
 * Computes layouts as plain data. Each plan starts from the working area, which is the outer size
 * less fixed margins. It then appends placement steps in order and stops at the first step with a
 * negative size. Tiling, status panel widths and unit conversions are separate helpers.
 */
#include "app/window_layouts.h"

#include "platform/compat/numbers.h"

#include <cmath>

namespace ktv
{

namespace
{

    LayoutPlan startPlan(const LayoutInput& in)
    {
        LayoutPlan plan;
        // The working area is the outer size less 180 twips across and 1800 twips down.
        plan.workWidth = toInt32(in.outerWidth - 180.0);
        plan.workHeight = toInt32(in.outerHeight - 1800.0);
        return plan;
    }

    // Appends a step; false (and the plan marked incomplete) when it cannot be applied.
    bool place(LayoutPlan& plan, std::string_view view, TwipRect rect, bool moveOnly = false)
    {
        // Move-only steps keep their size, so their width and height are not checked.
        if (!moveOnly && (rect.width < 0 || rect.height < 0)) {
            plan.complete = false;
            return false;
        }
        plan.steps.push_back(ViewPlacement { view, rect, moveOnly });
        return true;
    }

} // namespace

LayoutPlan planDefaultLayout(const LayoutInput& in)
{
    LayoutPlan plan = startPlan(in);
    const int w = plan.workWidth;
    const int h = plan.workHeight;
    const int camW = in.cameraWidth;
    const int camH = in.cameraHeight;
    const TwipRect signature { 0, camH, 7500, h - camH };
    // Example: an outer size of 19200 x 14400 with the small camera gives W 19020 and H 12600. The
    // camera goes at 14190,0; the test list at 0,0,14190,3630; the signature view at
    // 0,3630,7500,8970; the board view at 7500,3630,11520,8970.
    if (!place(plan, kCameraView, { w - camW, 0, camW, camH }, true)
        || !place(plan, kTestListView, { 0, 0, w - camW, camH })
        || !place(plan, kSignatureView, signature)
        || !place(plan, kBoardView, { 7500, camH, w - 7500, h - camH }))
        return plan;
    // The schematic's result is not tested here; if it cannot be placed, place still marks the
    // plan incomplete.
    if (in.schematicOpen)
        place(plan, kSchematicView,
            { 0, signature.top + 340, signature.width, signature.height - 340 });
    return plan;
}

LayoutPlan planLargeLayout(const LayoutInput& in)
{
    LayoutPlan plan = startPlan(in);
    const int w = plan.workWidth;
    const int h = plan.workHeight;
    // All views except the camera share this one rectangle and overlap each other.
    const TwipRect left { 0, 0, w - in.cameraWidth, h };
    if (!place(plan, kCameraView, { w - in.cameraWidth, 0, in.cameraWidth, in.cameraHeight }, true)
        || !place(plan, kTestListView, left) || !place(plan, kSignatureView, left)
        || !place(plan, kBoardView, left))
        return plan;
    if (in.schematicOpen)
        place(plan, kSchematicView, left);
    return plan;
}

std::vector<PixelRect> tileRects(int count, int areaWidth, int areaHeight, bool horizontally)
{
    std::vector<PixelRect> out;
    if (count <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(count));
    const int total = horizontally ? areaHeight : areaWidth;
    for (int i = 0; i < count; ++i) {
        // Integer edges make the pieces cover the area exactly: 3 windows over 100 get 0 to 33, 33
        // to 66 and 66 to 100.
        const int from = total * i / count;
        const int to = total * (i + 1) / count;
        if (horizontally)
            out.push_back(PixelRect { 0, from, areaWidth, to - from });
        else
            out.push_back(PixelRect { from, 0, to - from, areaHeight });
    }
    return out;
}

std::array<int, 5> statusPanelWidths(double windowWidth, bool atStartUp)
{
    const std::array<double, 5> startUp = { 0.5, 0.15, 0.15, 0.2, 0.2 };
    const std::array<double, 5> resized = { 0.4, 0.15, 0.15, 0.25, 0.05 };
    const auto& share = atStartUp ? startUp : resized;
    std::array<int, 5> out {};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = toInt32(windowWidth * share[i]);
    return out;
}

int twipsToPixels(double twips, double dpi)
{
    // There are 1440 twips per inch, so at 96 dpi 1500 twips is 100 pixels.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double pixelsToTwips(int pixels, double dpi)
{
    return pixels * 1440.0 / dpi;
}

} // namespace ktv
