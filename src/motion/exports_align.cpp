// Export: image auto-alignment. Compares the back camera's snapshot (the shift-point image of the
// runtime folder) with the reference image of an alignment point. Sets no error code.
#include "motion/auto_align.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/paths.h"

#include <cstdio>
#include <string>

using namespace ktv::motion;

extern "C" {

int32_t ProberAutoAlign(const char* referenceImagePath, int32_t offsetX, int32_t offsetY,
    int32_t width, int32_t height, ProberAlignResult* result)
{
    if (result)
        *result = ProberAlignResult {};
    ImageShift shift { kNoImageShift, kNoImageShift };
    try {
        if (referenceImagePath)
            shift = measureImageShift(
                ktv::paths::shiftPointImagePath().string(), referenceImagePath, width, height);
    } catch (...) {
        // No path to the snapshot: not measured.
    }
    const AlignDecision d = decideAlignment(shift, offsetX, offsetY);
    if (d.aligned) {
        std::printf("Prober aligned!!!!!!\n");
        return 1;
    }
    // Diagnostics only: where the prober stands before the caller moves by the shift.
    double x = 0, y = 0, value = 0;
    LibraryState& lib = library();
    lib.link.BeginSequence();
    if (lib.link.ReadDouble(ktv::ads::var::kActPosX, &value))
        x = value;
    if (lib.link.ReadDouble(ktv::ads::var::kActPosY, &value))
        y = value;
    std::printf("Actual position before MoveXY: %g %g\n", x, y);
    if (result) {
        result->ShiftX = d.shiftXmm;
        result->ShiftY = d.shiftYmm;
    }
    return 0;
}

} // extern "C"
