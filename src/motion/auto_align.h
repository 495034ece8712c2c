// Image auto-alignment: the shift between the back camera's snapshot of an alignment point and the
// reference image taught for it, by phase correlation, accepted only when ORB feature matching
// finds a plausible pair of corresponding points. Plain C++ over OpenCV; no exception leaves here.
#pragma once

#include <string>

namespace ktv::motion
{

// Shift of an axis that has no usable measurement.
inline constexpr double kNoImageShift = 7000.0;
// Millimetres per Z/XY step of 1/1600 inch, the unit the alignment offsets count in.
inline constexpr double kMillimetresPerStep = 0.0158749725;

struct ImageShift {
    double dx = 0.0; // pixels
    double dy = 0.0;
};

// Shift of the snapshot against the reference, measured on the full grey images and checked on
// the central width x height crop of both. Unreadable or empty images, images of different
// sizes, a crop that is empty or does not fit, no surviving feature pair and any failure inside
// the image library all give kNoImageShift on both axes.
ImageShift measureImageShift(const std::string& snapshotPath, const std::string& referencePath,
    int width, int height) noexcept;

struct AlignDecision {
    bool aligned = false;
    double stepsX = 0.0; // offset X x dx / 10000
    double stepsY = 0.0;
    double shiftXmm = 0.0; // the shift in millimetres; the caller moves by minus this
    double shiftYmm = 0.0;
};

// Turns a pixel shift into steps with the camera's steps per 10000 pixels and decides whether the
// board is aligned (both axes within two steps, inclusive).
AlignDecision decideAlignment(ImageShift shift, int offsetX, int offsetY) noexcept;

} // namespace ktv::motion
