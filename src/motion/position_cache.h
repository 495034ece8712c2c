// The position cache of the motion library: the last known X and Y set positions (millimetres)
// and Z (steps), refreshed from the PLC, with the squareness correction written on each X or Y
// refresh; and the rotation mapping of board points with a mapping record.
#pragma once

#include "motion/kinetrax.h"
#include "platform/ads/plc_symbols.h"

#include <cstdint>

namespace ktv::motion
{

// ProberAxis: the axis index used across the library (the one axis order of the PLC link).
using ProberAxis = ads::PlcAxis;
using ads::kAxisRotate;
using ads::kAxisX;
using ads::kAxisY;
using ads::kAxisZ;

// Millimetres per Z step (1/1600 inch).
inline constexpr double kMmPerStep = 0.0158749725;

// A double truncated toward zero into 32 bits, saturating where it does not fit (NaN gives 0).
int32_t truncToInt32(double v);

// A PLC Z position (millimetres) as a step count: nearest step, halves away from zero.
int32_t plcZToSteps(double millimetres);

// The cached position of `axis`: Y and X truncated toward zero, Z in steps. Another axis latches
// TIMEOUT_ERROR and gives 0.
int32_t cachedPosition(int32_t axis);
// Sets the cache entry of `axis` (Z truncated). Another axis latches TIMEOUT_ERROR.
void setCachedPosition(int32_t axis, double value);
// Reads the axis's position from the PLC into the cache; for X and Y also writes the squareness
// correction of the other axis. A failed read (or another axis) latches TIMEOUT_ERROR, leaves the
// cache as it was and returns false.
bool refreshCachedPosition(int32_t axis);

// After an aborted move: reads where the axis stopped into the cache, leaving the error record as
// it was. When the read fails the entry is marked unknown, so no later move is skipped as
// already there.
void refreshAfterAbort(int32_t axis);
// Whether the cache entry of `axis` is where the axis stands, as far as the library knows.
bool cacheKnown(int32_t axis);

// Rotation mapping of an integer point with `m` (board to machine, whole units).
void rotationMapping(const ProberMapping& m, int32_t& x, int32_t& y);
// Inverse rotation mapping of a point with `m` (machine to board, whole units relative to the
// origin). Returns the whole units of y before the origin is added.
int32_t inverseRotationMapping(const ProberMapping& m, double& x, double& y);

} // namespace ktv::motion
