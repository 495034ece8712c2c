#include "prober/auto_align_loop.h"

#include "database/settings.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace ktv
{
namespace
{

    // Millimetres of one machine step (1/1600 inch), as the library converts its shift.
    constexpr double kMillimetresPerStep = 0.0158749725;

    AutoAlignHooks defaultHooks()
    {
        AutoAlignHooks h;
        h.pumpMessages = [] { QCoreApplication::processEvents(); };
        h.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        return h;
    }

    AutoAlignHooks& hooks()
    {
        static AutoAlignHooks installed = defaultHooks();
        return installed;
    }

} // namespace

void setAutoAlignHooks(AutoAlignHooks replacement)
{
    hooks() = std::move(replacement);
}

const AutoAlignHooks& autoAlignHooks()
{
    return hooks();
}

bool isUnmeasuredShift(double shiftMm, std::int32_t offset)
{
    if (offset == 0)
        return false;
    // Back to pixels: shift = offset × pixels / 10000 × mm per step.
    const double pixels = shiftMm / kMillimetresPerStep * 10000.0 / offset;
    return std::abs(pixels) >= kAutoAlignNoMeasurement - 0.5;
}

AutoAlignOutcome autoAlignLoop(const std::filesystem::path& reference, const AutoAlignGoOn& goOn)
{
    const AutoAlignHooks& h = hooks();
    const GlobalSettings& s = gGlobalSettings;
    // Without its reference the library would find no shift and call the board aligned.
    std::error_code error;
    if (!std::filesystem::is_regular_file(reference, error))
        return AutoAlignOutcome::GaveUp;
    const MotionFunctions* lib = motionLibrary();
    if (lib == nullptr)
        return AutoAlignOutcome::GaveUp;

    for (int tries = 0;;) {
        if (h.pumpMessages)
            h.pumpMessages();
        // What the messages did is looked at before the camera or the prober is used again.
        if (goOn && !goOn())
            return AutoAlignOutcome::Ended;
        // A picture that could not be taken would leave an older one for the library to read.
        if (!h.saveSnapshot || !h.saveSnapshot())
            return AutoAlignOutcome::GaveUp;
        ProberAlignResult result {};
        const std::string path = reference.string();
        const bool match = lib->ProberAutoAlign(path.c_str(), s.OffsetOpenCVX, -s.OffsetOpenCVY,
                               s.ImageWidth, s.ImageHeight, &result)
            != 0;
        // What the operator did while the picture was taken and matched is looked at before the
        // point is saved or the prober corrects.
        if (h.pumpMessages)
            h.pumpMessages();
        if (goOn && !goOn())
            return AutoAlignOutcome::Ended;
        if (match)
            return AutoAlignOutcome::Match;
        ProberPosition position {};
        if (!PRB_GetPosition(position))
            return AutoAlignOutcome::GaveUp;
        // The value the library gives for an axis it could not measure is no shift: moving by it
        // would send the prober far off the point.
        if (isUnmeasuredShift(result.ShiftX, s.OffsetOpenCVX)
            || isUnmeasuredShift(result.ShiftY, -s.OffsetOpenCVY))
            return AutoAlignOutcome::GaveUp;
        // Only a correction at or beyond both limits at once is given up; one beyond a single
        // limit is still moved by, and the next picture tells how near it came.
        if (std::abs(result.ShiftX) >= s.MaxDistanceX && std::abs(result.ShiftY) >= s.MaxDistanceY)
            return AutoAlignOutcome::GaveUp;
        // A failed move has shown its own message; the next picture tells where the prober is.
        PRB_MoveXY(position.X - result.ShiftX, position.Y - result.ShiftY);
        if (h.wait)
            h.wait(s.WaitBeforeTakeImage);
        if (++tries == kAutoAlignTries)
            return AutoAlignOutcome::RetriesUsedUp;
    }
}

bool PRB_AutoAlign(const std::string& reference, const AutoAlignGoOn& goOn)
{
    return autoAlignLoop(reference, goOn) == AutoAlignOutcome::Match;
}

} // namespace ktv
