// The auto-align loop PRB_AutoAlign: brings the back camera over the place of the board that a
// stored reference image shows, by taking a picture, letting the motion library measure its shift
// against the reference and moving by that shift until the library reports a match.
#pragma once

#include "motion/kinetrax.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ktv
{

// Pictures and corrective moves at most.
inline constexpr int kAutoAlignTries = 5;
// What the library reports, in pixels, for an axis it could not measure.
inline constexpr double kAutoAlignNoMeasurement = 7000.0;

enum class AutoAlignOutcome {
    Match, // the picture matches the reference
    RetriesUsedUp, // five corrective moves made without a match
    GaveUp, // no reference, no picture, no measurement, or a correction beyond both limits
    Ended, // its caller's condition to go on no longer held after the messages ran: no picture
};

// Asked after each turn of the message pump, before the next picture and again once the picture
// is matched, before the prober corrects: false ends the loop there (the operator closed the
// alignment, or the test run it serves was stopped).
using AutoAlignGoOn = std::function<bool()>;

// What the loop needs besides the prober wrappers; the program's are set by the camera view's
// owner, tests set their own.
struct AutoAlignHooks {
    // Saves the back camera's present picture as the library's snapshot (ShiftPoint.bmp); false
    // when no picture could be saved.
    std::function<bool()> saveSnapshot;
    // Lets pending window messages run.
    std::function<void()> pumpMessages;
    // Waits before the next picture (milliseconds).
    std::function<void(int)> wait;
};
void setAutoAlignHooks(AutoAlignHooks hooks);
const AutoAlignHooks& autoAlignHooks();

// Whether a shift the library returned (millimetres, for an offset of `offset` steps per 10000
// pixels) is its value for an axis it could not measure.
bool isUnmeasuredShift(double shiftMm, std::int32_t offset);

// The loop with the settings of the [Video] section and the hooks installed; without `goOn` it
// always goes on.
AutoAlignOutcome autoAlignLoop(
    const std::filesystem::path& reference, const AutoAlignGoOn& goOn = {});

// True when the camera picture matches the reference, false when the loop gave up, used up its
// tries or was ended by `goOn`. Gives up without a message and without touching the library's
// error record.
bool PRB_AutoAlign(const std::string& reference, const AutoAlignGoOn& goOn = {});

} // namespace ktv
