// The live instrument of frmBRProberLiveInstrument without its window: the station as a hand-held
// signature instrument at the prober. The needle goes down where the back camera looks and comes
// up again, the instrument's live output is taken as two curves of one set-up compared by the
// driver's deviation, and the range can step through the five ranges by itself. Nothing of the
// board model is read or written.
#pragma once

#include "database/board_model.h"
#include "signature/live/live_signature.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ktv
{

class ProberPort;

// The range buttons in toolbar order (Junction .. High) and the frequency buttons (Low .. High).
inline constexpr std::array<std::string_view, 5> kLiveRangeKeys { "LI_RangeJunction",
    "LI_RangeLogic", "LI_RangeLow", "LI_RangeMedium", "LI_RangeHigh" };
inline constexpr std::array<std::string_view, 3> kLiveFrequencyKeys { "LI_FreqLow", "LI_FreqMedium",
    "LI_FreqHigh" };
inline constexpr std::string_view kLiveCycleKey = "LI_Cycle";

// The range or frequency a button key stands for; nothing for any other key.
std::optional<std::int16_t> liveRangeOfKey(std::string_view key);
std::optional<std::int16_t> liveFrequencyOfKey(std::string_view key);
// The range button pressed by a cycling tick after button `pressed` (0 .. 4; none pressed: -1):
// the next one, after High Junction again.
int nextCycledRange(int pressed);

// What the window does around the needle: the cameras and the jog panel.
struct LiveInstrumentServices {
    LiveCameras cameras;
    std::function<void()> startJogPanel; // joystick mode on, status and joystick ticks running
    std::function<void()> stopJogPanel;
};

class LiveInstrument
{
public:
    enum ProbeStates : std::int16_t { kClosed = 0, kNeedleUp = 1, kNeedleDown = 2, kGoingUp = 3 };

    LiveInstrument(ProberPort& prober, LiveInstrumentServices services);
    void setServices(LiveInstrumentServices services) { services_ = std::move(services); }

    // Load: references reloaded (unless an RF head is mounted), the operate lamp on, the board
    // mapping off (the window works in machine coordinates), the needle up over the back camera.
    void load();
    // Unload: the needle up first when it is down, the joystick off, the mapping as it was, the
    // operate lamp off.
    void unload();

    // The probe button (or the joystick's save button): down in state 1, up again in state 2.
    void LI_ToggleProbe();
    std::int16_t probeState() const { return probeState_; }

    void setRange(std::int16_t range) { LiveRange = range; }
    void setFrequency(std::int16_t frequency) { LiveFrequency = frequency; }
    std::int16_t range() const { return LiveRange; }
    std::int16_t frequency() const { return LiveFrequency; }

    // One live capture: 200 samples of the set-up as two curves, their open-circuit references
    // and the deviation of the second from the first. False when the instrument failed (reported
    // by its wrapper); the live updates stop then.
    bool LI_Acquire();
    std::int16_t deviation() const { return LiveDeviation; }
    const SignatureCurve& firstOCCurve() const { return FirstOCCurve; }
    const SignatureCurve& firstCurve() const { return FirstCurve; }
    const SignatureCurve& secondOCCurve() const { return SecondOCCurve; }
    const SignatureCurve& secondCurve() const { return SecondCurve; }
    // The deviation as shown: its number followed by "%".
    std::string deviationText() const;

private:
    void LI_ProbeDownUp();
    void LI_ProbeDown();
    void LI_ProbeUp();
    void stopJog();

    ProberPort& prober_;
    LiveInstrumentServices services_;
    std::int16_t probeState_ = kClosed;
    std::int16_t LiveRange = 0;
    std::int16_t LiveFrequency = 0;
    std::int16_t LiveDeviation = 0;
    double LiveProbeX = 0;
    double LiveProbeY = 0;
    bool LiveMappingWasOn = false;
    bool probeMovedDown_ = false; // the needle was lowered at LiveProbeX, LiveProbeY
    SignatureCurve FirstOCCurve {};
    SignatureCurve FirstCurve {};
    SignatureCurve SecondOCCurve {};
    SignatureCurve SecondCurve {};
};

} // namespace ktv
