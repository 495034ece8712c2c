/*
 * Derives the fiducial coefficients from three board points and their measured positions, and
 * corrects a millimetre point with them; the usable flag set by the first gates the second, which
 * therefore never divides by a zero span.
 */
#include "motion/fiducial_mapping.h"

#include <cmath>

namespace ktv::motion
{

FiducialCoefficients fiducialCoefficients(const ProberFiducialSet& set)
{
    const ProberPosition& c1 = set.Points[kC1];
    const ProberPosition& c2 = set.Points[kC2];
    const ProberPosition& c3 = set.Points[kC3];
    const ProberPosition& m2 = set.Points[kM2];
    const ProberPosition& m3 = set.Points[kM3];
    FiducialCoefficients c;
    // Example: C1.X 0, C2.X 100, M2.X 200 gives dX 200 and kX 0.5, so the correction doubles X
    // distances from the origin.
    c.dY = m3.Y - c1.Y;
    c.a = m3.X - c3.X;
    c.dX = m2.X - c1.X;
    c.b = m2.Y - c2.Y;
    if (c.dX != 0)
        c.kX = (c2.X - c1.X) / c.dX;
    if (c.dY != 0)
        c.kY = (c3.Y - c1.Y) / c.dY;
    c.usable = c.dX != 0 && c.dY != 0 && c.kX != 0 && c.kY != 0 && std::isfinite(c.a)
        && std::isfinite(c.b) && std::isfinite(c.kX) && std::isfinite(c.kY) && std::isfinite(c.dX)
        && std::isfinite(c.dY) && std::isfinite(c1.X) && std::isfinite(c1.Y);
    return c;
}

bool applyFiducialCorrection(
    const FiducialCoefficients& c, double ox, double oy, double& x, double& y)
{
    if (!c.usable)
        return false;
    // Each axis is scaled by 1/k about the origin and sheared by the other axis: for X the shear
    // is (y − oy) · a / dY.
    const double cx = (100 / c.dY) * (y - oy) * (c.a / 100) + ((x - ox) / c.kX + ox);
    const double cy = ((y - oy) / c.kY + oy) + (100 / c.dX) * (x - ox) * (c.b / 100);
    if (!std::isfinite(cx) || !std::isfinite(cy))
        return false;
    x = cx;
    y = cy;
    return true;
}

} // namespace ktv::motion
