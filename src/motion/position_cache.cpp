/*
 * Keeps LibraryState's cached X, Y and Z positions in step with the PLC and converts between PLC
 * and library coordinates. X and Y are cached as doubles and handed out truncated, while Z is
 * cached in steps converted from the PLC position. Refreshing X or Y also writes the squareness
 * correction for the other axis. A failed refresh after an aborted move marks that axis's cache
 * unknown and leaves the latched error as it was.
 */
#include "motion/position_cache.h"

#include "motion/library_state.h"

#include <cmath>
#include <cstdint>

namespace ktv::motion
{

int32_t truncToInt32(double v)
{
    // NaN, the only value not equal to itself, maps to 0; values beyond the int32 range clamp, so
    // 3e9 gives INT32_MAX, and -3.7 truncates to -3.
    if (!(v == v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0)
        return INT32_MAX;
    if (t <= -2147483648.0)
        return INT32_MIN;
    return int32_t(t);
}

int32_t plcZToSteps(double p)
{
    const double half = kMmPerStep / 2;
    // Rounds p / kMmPerStep half away from zero, then mirrors it about -60: a position worth 2.6
    // steps gives -63, and one worth -1.4 steps gives -59.
    const double t = p >= 0 ? (p + half) / kMmPerStep : (p - half) / kMmPerStep;
    return truncToInt32(-60.0 - std::trunc(t));
}

int32_t cachedPosition(int32_t axis)
{
    const LibraryState& lib = library();
    switch (axis) {
    case kAxisY:
        return truncToInt32(lib.cachedY);
    case kAxisX:
        return truncToInt32(lib.cachedX);
    case kAxisZ:
        return lib.cachedZ;
    default:
        // An axis other than X, Y or Z latches TIMEOUT_ERROR and reads as 0.
        setErrorCode(PROBER_TIMEOUT_ERROR);
        return 0;
    }
}

void setCachedPosition(int32_t axis, double value)
{
    LibraryState& lib = library();
    switch (axis) {
    case kAxisY:
        lib.cachedY = value;
        break;
    case kAxisX:
        lib.cachedX = value;
        break;
    case kAxisZ:
        lib.cachedZ = truncToInt32(value);
        break;
    default:
        setErrorCode(PROBER_TIMEOUT_ERROR);
    }
}

bool refreshCachedPosition(int32_t axis)
{
    LibraryState& lib = library();
    const MotorSpeedSettings& s = lib.speeds;
    // X and Y: the set position, then the squareness correction of the other axis from it.
    auto refreshXY
        = [&lib](std::string_view setPosition, double& cache, std::string_view correctionName,
              double& correction, double maxCoordinate, double deviation) {
              double value = 0;
              if (!lib.link.ReadDouble(setPosition, &value))
                  return false;
              cache = value;
              // With the built-in settings, an X set position of -441.7364 (MaxXCoorinate) gives a
              // Y correction of 1 × DeviationY = 0.250042.
              correction = value / maxCoordinate * deviation;
              lib.link.WriteDouble(correctionName, correction);
              return true;
          };
    bool ok = false;
    double z = 0;
    switch (axis) {
    case kAxisX:
        ok = refreshXY(ads::var::kSetPosX, lib.cachedX, ads::var::kCorrectionY, lib.correctionY,
            s.MaxXCoorinate, s.DeviationY);
        break;
    case kAxisY:
        ok = refreshXY(ads::var::kSetPosY, lib.cachedY, ads::var::kCorrectionX, lib.correctionX,
            s.MaxYCoorinate, s.DeviationX);
        break;
    case kAxisZ:
        // Z is read from its actual position, not a set position, and converted to steps.
        ok = lib.link.ReadDouble(ads::var::kActPosZ, &z);
        if (ok)
            lib.cachedZ = plcZToSteps(z);
        break;
    default:
        break;
    }
    if (!ok)
        setErrorCode(PROBER_TIMEOUT_ERROR);
    else
        lib.cacheKnown[size_t(axis)] = true;
    return ok;
}

void refreshAfterAbort(int32_t axis)
{
    LibraryState& lib = library();
    if (axis < 0 || axis > kAxisZ)
        return;
    const ProberError before = lib.error;
    if (!refreshCachedPosition(axis))
        lib.cacheKnown[size_t(axis)] = false;
    lib.error = before;
}

bool cacheKnown(int32_t axis)
{
    return axis >= 0 && axis <= kAxisZ && library().cacheKnown[size_t(axis)];
}

void rotationMapping(const ProberMapping& m, int32_t& x, int32_t& y)
{
    const double dx = double(x) - m.OriginX;
    const double dy = double(y) - m.OriginY;
    const double r = std::hypot(dx, dy);
    const double theta = std::atan2(dy, dx) + m.Skew;
    // Treats (x, y) as polar coordinates around the origin, turns the point by Skew, scales the
    // radius by Stretch and then shifts it by the offset, truncating each result.
    x = truncToInt32(std::trunc(std::cos(theta) * (m.Stretch * r)) + (m.OffsetX + m.OriginX));
    y = truncToInt32(std::trunc(std::sin(theta) * (m.Stretch * r)) + (m.OffsetY + m.OriginY));
}

int32_t inverseRotationMapping(const ProberMapping& m, double& x, double& y)
{
    // Undoes rotationMapping's steps in reverse order: removes offset and origin, turns back by
    // Skew and divides the radius by Stretch.
    const double dx = x - m.OriginX - m.OffsetX;
    const double dy = y - m.OriginY - m.OffsetY;
    const double r = std::hypot(dx, dy);
    const double theta = std::atan2(dy, dx) - m.Skew;
    const double wholeY = std::trunc(std::sin(theta) * (r / m.Stretch));
    x = std::trunc(std::cos(theta) * (r / m.Stretch)) + m.OriginX;
    y = wholeY + m.OriginY;
    // Returns the y distance from the origin in whole units, before the origin is added back.
    return truncToInt32(wholeY);
}

} // namespace ktv::motion
