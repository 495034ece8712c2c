/*
 * Holds the hand-held live instrument: needle movement at the prober, range and frequency
 * selection, and one capture per call with its deviation. load() puts the needle into the up state
 * and starts the jog panel; LI_ToggleProbe() then alternates between lowering the needle where the
 * back camera looks and raising it back to that spot. probeState_ walks 1 → 2 → 3 → 1, and
 * LI_ProbeDownUp() acts on whichever state it finds. unload() raises the needle if it is down
 * before stopping the jog panel and restoring the mapping it switched off.
 */
#include "signature/live/live_instrument.h"

#include "database/settings.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"

#include <algorithm>
#include <limits>

namespace ktv
{

std::optional<std::int16_t> liveRangeOfKey(std::string_view key)
{
    // Same order as kLiveRangeKeys, so index i of the key picks name i for the driver's lookup.
    constexpr std::array<std::string_view, 5> names { "JUNCTION", "LOGIC", "LOW", "MEDIUM",
        "HIGH" };
    for (std::size_t i = 0; i < kLiveRangeKeys.size(); ++i)
        if (key == kLiveRangeKeys[i])
            return HMX_RangeNameToBitmask(names[i]);
    return std::nullopt;
}

std::optional<std::int16_t> liveFrequencyOfKey(std::string_view key)
{
    constexpr std::array<std::string_view, 3> names { "LOW", "MEDIUM", "HIGH" };
    for (std::size_t i = 0; i < kLiveFrequencyKeys.size(); ++i)
        if (key == kLiveFrequencyKeys[i])
            return HMX_FreqNameToBitmask(names[i]);
    return std::nullopt;
}

int nextCycledRange(int pressed)
{
    // With five range keys `last` is 4: pressed 0..3 gives pressed + 1, while 4, -1 or any
    // out-of-range value gives 0 (Junction).
    const int last = int(kLiveRangeKeys.size()) - 1;
    return pressed >= 0 && pressed < last ? pressed + 1 : 0;
}

LiveInstrument::LiveInstrument(ProberPort& prober, LiveInstrumentServices services)
    : prober_(prober)
    , services_(std::move(services))
{
}

void LiveInstrument::load()
{
    if (gCfgRfHeadMounted == 0)
        HMX_LoadOCReferenceData();
    // Marks the station busy and refreshes the lamp from that flag.
    gBusyTesting = -1;
    prober_.PRB_UpdateTestingLight();
    // Remembered so unload() can put the fiducial offsets back as they were.
    LiveMappingWasOn = PRB_FiducialOffsetsEnabled();
    PRB_EnableFiducialOffsets(0);
    // Starting in the needle-up state makes the following call park Z, show the back camera and
    // start the jog panel.
    probeState_ = kNeedleUp;
    LI_ProbeDownUp();
}

void LiveInstrument::unload()
{
    // Raising first goes through LI_ToggleProbe, which restarts the jog panel; the stopJog() after
    // it turns it off again.
    if (probeState_ == kNeedleDown)
        LI_ToggleProbe();
    stopJog();
    PRB_EnableFiducialOffsets(LiveMappingWasOn ? 1 : 0);
    probeState_ = kClosed;
    gBusyTesting = 0;
    prober_.PRB_UpdateTestingLight();
}

void LiveInstrument::stopJog()
{
    if (services_.stopJogPanel)
        services_.stopJogPanel();
}

void LiveInstrument::LI_ProbeDownUp()
{
    switch (probeState_) {
    // Needle up: the back camera is shown and Z parked before the operator can jog again.
    case kNeedleUp:
        if (services_.cameras.back)
            services_.cameras.back();
        prober_.PRB_ParkZ();
        if (services_.startJogPanel)
            services_.startJogPanel();
        break;
    case kNeedleDown:
        stopJog();
        LI_ProbeDown();
        break;
    case kGoingUp:
        stopJog();
        LI_ProbeUp();
        break;
    default:
        break;
    }
}

void LiveInstrument::LI_ToggleProbe()
{
    stopJog();
    if (probeState_ == kClosed)
        return;
    // From up (1) this steps to down (2) and lowers the needle; from down (2) it steps to going up
    // (3) and raises it.
    if (probeState_ < kGoingUp) {
        ++probeState_;
        LI_ProbeDownUp();
    }
    // Going up is only a passing state: it falls straight back to needle up, which parks Z again
    // and restarts the jog panel.
    if (probeState_ == kGoingUp) {
        probeState_ = kNeedleUp;
        LI_ProbeDownUp();
    }
}

void LiveInstrument::LI_ProbeDown()
{
    if (services_.cameras.front)
        services_.cameras.front();
    // Cleared first, so a failure below leaves LI_ProbeUp() with no position to return to.
    probeMovedDown_ = false;
    ProberPosition position {};
    // Where the position cannot be read, the prober stays where it is and the needle stays up.
    if (!prober_.PRB_GetPosition(position))
        return;
    LiveProbeX = PRB_MmToMils(position.X);
    LiveProbeY = PRB_MmToMils(position.Y);
    // The offset is on while moving to the same coordinates, so the needle itself, rather than the
    // camera, ends up over that spot.
    prober_.PRB_EnableProbeOffset(1);
    // The needle comes to where the back camera was looking, and goes down only when it got there.
    if (!prober_.PRB_MoveXY(PRB_MilsToMm(LiveProbeX), PRB_MilsToMm(LiveProbeY)))
        return;
    prober_.PRB_TouchZ(-1, 0, 0);
    probeMovedDown_ = true;
}

void LiveInstrument::LI_ProbeUp()
{
    if (services_.cameras.back)
        services_.cameras.back();
    prober_.PRB_ParkZ();
    prober_.PRB_EnableProbeOffset(0);
    // Brings the camera back over the spot the needle touched, only when the needle really went
    // down there.
    if (probeMovedDown_)
        prober_.PRB_MoveXY(PRB_MilsToMm(LiveProbeX), PRB_MilsToMm(LiveProbeY));
    probeMovedDown_ = false;
}

bool LiveInstrument::LI_Acquire()
{
    try {
        // Both open-circuit curves come from the one reference for the set-up; with no matching
        // entry they keep their previous contents.
        if (const OCReferenceEntry* e = findOCReference(LiveRange, LiveFrequency)) {
            std::copy_n(e->Curve.begin(), 100, FirstOCCurve.begin());
            std::copy_n(e->Curve.begin(), 100, SecondOCCurve.begin());
        }
        requireInstrument(HMX_SetAsaHardware(0, LiveRange, LiveFrequency, -1));
        // 200 samples are requested: the first 100 become the first curve, the next 100 the
        // second.
        std::array<std::uint8_t, 201> channelData {};
        requireInstrument(HMX_GetAsaChannelData(channelData, 200, 0, 0));
        std::copy_n(channelData.begin(), 100, FirstCurve.begin());
        std::copy_n(channelData.begin() + 100, 100, SecondCurve.begin());
        const std::int32_t d = HMX_CalculateAsaDeviation(std::span(FirstOCCurve).first(100),
            std::span(FirstCurve).first(100), std::span(SecondOCCurve).first(100),
            std::span(SecondCurve).first(100));
        // A deviation outside int16 fails the capture; the curves are already overwritten but
        // LiveDeviation keeps its old value.
        if (d < std::numeric_limits<std::int16_t>::min()
            || d > std::numeric_limits<std::int16_t>::max())
            return false;
        LiveDeviation = std::int16_t(d);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string LiveInstrument::deviationText() const
{
    // A deviation of 12 is shown as "12%".
    return std::to_string(LiveDeviation) + "%";
}

} // namespace ktv
