// The fiducial correction of the motion library: six coefficients computed from three board
// points and where they were measured on the machine, applied to every millimetre XY target
// while mapping is on.
#pragma once

#include "motion/kinetrax.h"

namespace ktv::motion
{

// Millimetres per thou, the factor by which board coordinates become machine millimetres.
inline constexpr double kMillimetresPerThou = 0.025399956;

struct FiducialCoefficients {
    double a = 0, b = 0, kX = 0, kY = 0, dX = 0, dY = 0;
    // False when the points give no correction: a measured point level with the first board
    // point in the axis it spans (a zero span), the board points themselves without span, or a
    // point that is not a finite number.
    bool usable = false;
};

// The entries of a fiducial set: board points C1..C3, then the measured points M1..M3.
enum FiducialPoint { kC1 = 0, kC2, kC3, kM1, kM2, kM3 };

FiducialCoefficients fiducialCoefficients(const ProberFiducialSet& set);

// Corrects the millimetre point (x, y) with the coefficients around the origin (ox, oy). Returns
// false, leaving the point as it was, when the coefficients are not usable or the result is not
// a finite number.
bool applyFiducialCorrection(
    const FiducialCoefficients& c, double ox, double oy, double& x, double& y);

} // namespace ktv::motion
