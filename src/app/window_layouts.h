// The arrangements of the main window's child views, computed in twips (1/1440 inch) from the
// main window's outer size so that they are checked without a window.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace ktv
{

inline constexpr std::string_view kCameraView = "frmKTV_CameraView";
inline constexpr std::string_view kTestListView = "frmBRTestList";
inline constexpr std::string_view kSignatureView = "frmKTV_SignatureView";
inline constexpr std::string_view kBoardView = "frmBRMain";
inline constexpr std::string_view kSchematicView = "frmKTV_Schematic";

// Camera window sizes that the camera module gives its view.
inline constexpr int kCameraSmallWidth = 4830;
inline constexpr int kCameraSmallHeight = 3630;
inline constexpr int kCameraLargeWidth = 7245;
inline constexpr int kCameraLargeHeight = 5445;

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct ViewPlacement {
    std::string_view view;
    TwipRect rect;
    bool moveOnly = false; // the camera view keeps its size
};

// The steps of a layout in the order they are applied.  A step whose width or height is below
// zero cannot be applied: the layout stops there (`complete` false), the steps before it stand.
struct LayoutPlan {
    int workWidth = 0; // W: outer width - 180
    int workHeight = 0; // H: outer height - 1800
    std::vector<ViewPlacement> steps;
    bool complete = true;
};

struct LayoutInput {
    double outerWidth = 0; // main window's outer size, twips
    double outerHeight = 0;
    int cameraWidth = kCameraSmallWidth;
    int cameraHeight = kCameraSmallHeight;
    bool schematicOpen = false;
};

// Test list and camera across the top, signature view in a 7500-twip column below at the left,
// board view filling the rest; an open schematic over the signature view, 340 twips lower.
LayoutPlan planDefaultLayout(const LayoutInput& in);
// Test list, signature view and board view (and an open schematic) on one rectangle left of the
// camera, as high as the working area.
LayoutPlan planLargeLayout(const LayoutInput& in);

// Rectangles (pixels) of `count` windows tiled one above another (horizontally) or side by side.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};
std::vector<PixelRect> tileRects(int count, int areaWidth, int areaHeight, bool horizontally);

// Status-bar panel widths (twips) for a main window of that outer width, at start-up and after
// every resize.
std::array<int, 5> statusPanelWidths(double windowWidth, bool atStartUp);

// Twips and pixels at a logical resolution in dots per inch.
int twipsToPixels(double twips, double dpi);
double pixelsToTwips(int pixels, double dpi);

} // namespace ktv
