// Exports: board-to-machine mapping, the probe and adjustment offsets and the position cache.
#include "motion/export_guard.h"
#include "motion/fiducial_mapping.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/position_cache.h"

#include <cmath>
#include <cstring>

using namespace ktv::motion;

namespace
{

// Shared by the skew getter and both conversions, so ProberRadToDeg(ProberDegToRad(d)) gives d
// back up to rounding.
constexpr double kDegreesPerRadian = 57.29577951471995;

// Computes the library's fiducial coefficients from `set`; 0 when the points give none (the moves
// with mapping on then fail until a usable set arrives).
int32_t storeCoefficients(const ProberFiducialSet& set)
{
    LibraryState& lib = library();
    lib.fiducial = fiducialCoefficients(set);
    return lib.fiducial.usable ? 1 : 0;
}

// Does nothing when either pointer is null, so the offset setters and getters ignore a null
// record.
void copyOffset(const ProberOffset* from, ProberOffset* to)
{
    if (from && to)
        std::memcpy(to, from, sizeof(ProberOffset));
}

} // namespace

extern "C" {

int32_t ProberSetFiducialOffsets(const ProberFiducialSet* set)
{
    if (!set)
        return 0;
    LibraryState& lib = library();
    const ProberPosition& c1 = set->Points[kC1];
    const ProberPosition& m1 = set->Points[kM1];
    // The Z offset is M1.Z minus C1.Z, each passed through truncToInt32 and subtracted in 64 bits
    // so the difference cannot overflow: M1.Z 1500 and C1.Z 200 give 1300.
    lib.fiducialZOffset = int32_t(int64_t(truncToInt32(m1.Z)) - int64_t(truncToInt32(c1.Z)));
    const int32_t usable = storeCoefficients(*set);
    // The origin is taken from C1 even when the coefficients are not usable.
    lib.mapping.OriginX = c1.X;
    lib.mapping.OriginY = c1.Y;
    return usable;
}

// Replaces the library's own coefficients as a side effect and drops the usable result; of the
// caller's mapping only the origin is written.
void ProberBuildMappingStruct(const ProberFiducialSet* set, ProberMapping* mapping)
{
    if (!set)
        return;
    storeCoefficients(*set);
    if (mapping) {
        mapping->OriginX = set->Points[kC1].X;
        mapping->OriginY = set->Points[kC1].Y;
    }
}

// Stores and returns b minus a: a 100, b 250 gives 150.
int32_t ProberSetFiducialZOffset(int32_t a, int32_t b)
{
    // Wraps like the 32-bit difference it is.
    library().fiducialZOffset = int32_t(uint32_t(b) - uint32_t(a));
    return library().fiducialZOffset;
}

// Resets the Z offset, XY offsets, skew and stretch; the origin, the coefficients and the enable
// flag stay as they are.
void ProberClearFiducialOffsets(void)
{
    LibraryState& lib = library();
    lib.fiducialZOffset = 0;
    lib.mapping.OffsetX = 0;
    lib.mapping.OffsetY = 0;
    lib.mapping.Skew = 0;
    lib.mapping.Stretch = 1.0;
}

int32_t ProberEnableFiducialOffsets(int32_t on)
{
    // Any value is stored; the code here tests it only against zero.
    library().mappingOn = on;
    return on;
}

int32_t ProberFiducialOffsetsEnabled(void)
{
    return library().mappingOn;
}

int32_t ProberGetOffset(int32_t which)
{
    const LibraryState& lib = library();
    // Only the low byte selects: 0 is Y, 1 is X, 2 the Z offset, so 257 reads X.
    switch (uint8_t(which)) {
    case 0:
        return truncToInt32(lib.mapping.OffsetY);
    case 1:
        return truncToInt32(lib.mapping.OffsetX);
    case 2:
        return lib.fiducialZOffset;
    default:
        return 0;
    }
}

double ProberGetSkew(int32_t radians)
{
    const double skew = library().mapping.Skew;
    // Non-zero asks for the stored radians; zero converts to degrees.
    return radians != 0 ? skew : skew * kDegreesPerRadian;
}

double ProberGetStretch(void)
{
    return library().mapping.Stretch;
}

int32_t ProberMapCoords(int32_t* x, int32_t* y, const ProberMapping* mapping)
{
    if (!x || !y || !mapping)
        return 0;
    // Works on a copy of the caller's mapping. The result is the Y after the call, so a Y of 0
    // looks the same as the 0 given for a null pointer.
    ProberMapping m;
    std::memcpy(&m, mapping, sizeof m);
    rotationMapping(m, *x, *y);
    return *y;
}

int32_t ProberUnMapCoords(double* x, double* y, const ProberMapping* mapping)
{
    if (!x || !y || !mapping)
        return 0;
    ProberMapping m;
    std::memcpy(&m, mapping, sizeof m);
    return inverseRotationMapping(m, *x, *y);
}

double ProberDegToRad(double degrees)
{
    return degrees / kDegreesPerRadian;
}

double ProberRadToDeg(double radians)
{
    return radians * kDegreesPerRadian;
}

void ProberSetProbeOffset(const ProberOffset* offset)
{
    copyOffset(offset, &library().probeOffset);
}

void ProberGetProbeOffset(ProberOffset* offset)
{
    copyOffset(&library().probeOffset, offset);
}

int32_t ProberEnableProbeOffset(int32_t on)
{
    library().probeOffsetOn = on;
    return on;
}

void ProberSetAdjustmentOffset(const ProberOffset* offset)
{
    copyOffset(offset, &library().adjustmentOffset);
}

void ProberGetAdjustmentOffset(ProberOffset* offset)
{
    copyOffset(&library().adjustmentOffset, offset);
}

int32_t ProberGetMachineCoordXY(int32_t x, int32_t y, int32_t wantX)
{
    const LibraryState& lib = library();
    // Mapping is applied to the argument copies only. One coordinate per call: non-zero wantX
    // gives X. Example: mapping off, x 1000, probe offset on with X 2 gives 998.
    if (lib.mappingOn != 0)
        rotationMapping(lib.mapping, x, y);
    if (lib.probeOffsetOn == 0)
        return wantX != 0 ? x : y;
    return wantX != 0 ? truncToInt32(x - lib.probeOffset.X) : truncToInt32(y - lib.probeOffset.Y);
}

void ProberGetPosition(ProberPosition* position)
{
    if (!position)
        return;
    const LibraryState& lib = library();
    // Built from the cache alone, with no PLC read; the Raw fields stay unmapped, and the mapped X
    // and Y are not truncated.
    ProberPosition p {};
    p.RawX = p.X = lib.cachedX;
    p.RawY = p.Y = lib.cachedY;
    p.RawZ = p.Z = lib.cachedZ;
    if (lib.mappingOn != 0) {
        double x = p.X, y = p.Y;
        inverseRotationMapping(lib.mapping, x, y);
        p.X = x;
        p.Y = y;
        p.Z = double(lib.cachedZ) - lib.fiducialZOffset;
    }
    std::memcpy(position, &p, sizeof p);
}

int32_t ReadActualPosition(double (*position)[3])
{
    return guarded(
        [position] {
            if (!position)
                return 0;
            // A failed X or Y read leaves that entry as it was while the others are still tried; a
            // failed Z read returns 0 at once with Z unwritten. Only Z is converted, by
            // plcZToSteps, and the cache is not updated.
            CTwincatInterface& plc = library().link;
            double value = 0;
            bool all = true;
            if (plc.ReadDouble(ktv::ads::var::kActPosX, &value))
                (*position)[0] = value;
            else
                all = false;
            if (plc.ReadDouble(ktv::ads::var::kActPosY, &value))
                (*position)[1] = value;
            else
                all = false;
            if (!plc.ReadDouble(ktv::ads::var::kActPosZ, &value))
                return 0;
            (*position)[2] = plcZToSteps(value);
            return all ? 1 : 0;
        },
        0);
}

double ProberGetPositionCorrectionX(void)
{
    // Returns the stored value; no PLC read.
    return library().correctionX;
}

double ProberGetPositionCorrectionY(void)
{
    return library().correctionY;
}

} // extern "C"
