/*
 * Moves the prober by one keyboard jog step. The position is read in millimetres, converted to
 * mils, offset by jogDelta for the key, and converted back to millimetres for the move.
 */
#include "manualprog/prober_jog.h"

#include "prober/jog_panel.h"
#include "prober/prober.h"
#include "prober/prober_port.h"

namespace ktv
{

void jogOneMil(int keyCode, const std::function<void()>& stop, const std::function<void()>& start)
{
    ProberPort& prober = proberPort();
    const bool mappingWasOn = prober.PRB_FiducialOffsetsEnabled();
    // Off for the read and the move; switched back on only if it was on before.
    prober.PRB_EnableFiducialOffsets(0);
    ProberPosition position {};
    prober.PRB_GetPosition(position);
    double x = PRB_MmToMils(position.X);
    double y = PRB_MmToMils(position.Y);
    stop();
    const auto [dx, dy] = jogDelta(keyCode);
    x += dx;
    y += dy;
    prober.PRB_MoveXY(PRB_MilsToMm(x), PRB_MilsToMm(y));
    start();
    if (mappingWasOn)
        prober.PRB_EnableFiducialOffsets(1);
}

} // namespace ktv
