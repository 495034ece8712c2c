/*
 * Runs the component test on the prober and instrument. testComponent builds a ComponentTest,
 * which selects the component's test points and gives every pin without a height one shared Z from
 * a single touch-down. It then probes each pin and learns or tests every active slot. Open pins
 * are retried with offsets and failing pins are retested, and the results land in the test-point
 * records and in `outcome`. A ProberRunError leaves the needle where it was, while any other
 * exception lifts it first; both set the stop request. The open-circuit prompt and the per-attempt
 * yield are process-wide slots that tests can replace.
 */
#include "testlist/component_test.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "prober/safe_fly_height.h"
#include "signature/setup_learning.h"
#include "signature/signature_instrument.h"
#include "testlist/component_status.h"
#include "testlist/open_circuit_dialog.h"
#include "testlist/run_state.h"
#include "viewcore/view_context.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace ktv
{

namespace
{

    // An open pin is retried while openRetries < 4, so it is probed at most five times before it
    // is judged open.
    constexpr std::int16_t kMaxOpenRetries = 4;
    constexpr std::int16_t kIdleFrequency = 2; // Medium

    // Function-local statics so the slot exists on first use; an empty function means the default
    // (dialog, or message loop for the yield).
    std::function<void()>& openCircuitPrompt()
    {
        static std::function<void()> prompt;
        return prompt;
    }

    std::function<void()>& yieldHook()
    {
        static std::function<void()> hook;
        return hook;
    }

    bool hasFailedSetup(const TestPointRecord& tp)
    {
        return std::any_of(tp.Slot.begin(), tp.Slot.end(),
            [](const SignatureSlot& s) { return s.Reference.SetupState == kSetupFail; });
    }

    class ComponentTest
    {
    public:
        ComponentTest(BoardModel& model, SignatureInstrument& instrument, ProberPort& prober)
            : model_(model)
            , table_(model.TestPointTable)
            , instrument_(instrument)
            , prober_(prober)
        {
        }

        // Order matters: all commons are switched, heights are learnt, then pins are tested. After
        // the loop, including after a stop request, the needle goes to safe fly height and is
        // lifted.
        void run(const FixedText<20>& component, bool onlyCritical)
        {
            // gRepeatOnFail == -1 limits the run to points with a failed set-up, which then
            // overrides onlyCritical in the selection.
            const std::vector<std::int32_t> pins
                = selectComponentTestPoints(model_, component, onlyCritical, gRepeatOnFail == -1);
            requireProber(prober_.PRB_SetRelayMatrix(0, kAllSwitchableCommons));
            learnHeight(pins);
            for (std::int32_t index : pins)
                if (!testPin(index))
                    break; // stop requested
            // With Low Profile Flight the || short-circuits and no Z move is sent.
            requireProber(lowProfileFlight() || prober_.PRB_MoveZ(safeFlyZ(), -1));
            gProbeDown = 0;
            prober_.PRB_ProbeDown(0, -1);
            // The prompt appears only when the setting asks for it and some pin in this run came
            // back open on every slot it learnt.
            if (gCfgConfirmBeforeSavingOpenCircuits == 1 && allOpen_) {
                gOpenCircuitViewContext.HighlightComponent = component.str();
                if (openCircuitPrompt())
                    openCircuitPrompt()();
                else
                    showOpenCircuitDialog();
            }
        }

        // After an error that is not the prober's the needle comes off the board before the run
        // stops; after a prober error it stays where the prober left it.
        void liftNeedle() noexcept
        {
            gProbeDown = 0;
            try {
                prober_.PRB_ProbeDown(0, -1);
            } catch (...) {
                // The run stops anyway; the prober's own report is all there is to say.
            }
        }

        // Public so testComponent can return it even after an exception ended run part-way.
        ComponentTestOutcome outcome;

    private:
        bool lowProfileFlight() const { return model_.ProberSafeFlyHeight == kLowProfileFlight; }
        // The Z of the safe fly height; Low Profile Flight flies at the top of the Z axis instead
        // of sending its marker value to the axis.
        std::int32_t safeFlyZ() const { return ktv::safeFlyZ(model_.ProberSafeFlyHeight); }

        TestPointRecord& point(std::int32_t index) { return table_[std::size_t(index)]; }

        void probeDown()
        {
            gProbeDown = 1;
            requireProber(prober_.PRB_ProbeDown(1, -1));
        }

        void moveZ(std::int32_t z) { requireProber(prober_.PRB_MoveZ(z, -1)); }

        // One touch-down, at the first pin without a height, gives every such pin its height.
        void learnHeight(const std::vector<std::int32_t>& pins)
        {
            // z stays 0 until the first touch-down, and every later pin without a height gets that
            // same value. The barcode point and pins that already have a height are passed over.
            std::int32_t z = 0;
            for (std::int32_t index : pins) {
                const TestPointRecord& tp = point(index);
                if (tp.Component == barcodePoint_ || tp.LearnedZ != 0)
                    continue;
                if (z == 0) {
                    if (lowProfileFlight())
                        moveZ(0);
                    requireProber(prober_.PRB_MoveXY(PRB_MilsToMm(tp.X), PRB_MilsToMm(tp.Y)));
                    requireProber(prober_.PRB_TouchZ(-1, 0, 0));
                    ProberPosition position {};
                    requireProber(prober_.PRB_GetPosition(position));
                    z = toInt32(position.Z);
                    gProbeDown = 0;
                    requireProber(prober_.PRB_ProbeDown(0, -1));
                    // Only the first touched pin's ForceSafeFlyHeight is honoured here; the others
                    // reuse z without moving.
                    if (tp.ForceSafeFlyHeight == 1)
                        moveZ(safeFlyZ());
                }
                point(index).LearnedZ = z;
            }
        }

        void probe(const TestPointRecord& tp, double x, double y)
        {
            // The barcode point is read rather than probed: the probe offset is off for the move
            // and back on before the read, and Z stays at safe fly height.
            if (tp.Component == barcodePoint_) {
                prober_.PRB_EnableProbeOffset(0);
                moveZ(safeFlyZ());
                prober_.PRB_MoveXY(x, y);
                frmBRTestList.LastProbeX = x;
                frmBRTestList.LastProbeY = y;
                requireProber(prober_.PRB_EnableProbeOffset(1));
                prober_.PRB_ReadBarcode(frmBRTestList.BarcodeResponse);
                return;
            }
            // The last position is recorded before requireProber checks the move, so it is set
            // even when the move failed.
            const bool moved = prober_.PRB_MoveXY(x, y);
            frmBRTestList.LastProbeX = x;
            frmBRTestList.LastProbeY = y;
            requireProber(moved);
            // Target Z is the learnt height plus the compression setting, so LearnedZ 1200 with
            // gCfgZCompression 50 gives 1250.
            const std::int32_t z = toInt32(double(tp.LearnedZ) + double(gCfgZCompression));
            // Normal motion moves Z and then lowers the needle; slow motion lowers first and then
            // moves Z. Both end with one more probeDown.
            if (gSlowMotionTest == 0) {
                moveZ(z);
                probeDown();
            } else {
                probeDown();
                moveZ(z);
            }
            probeDown();
        }

        void lift(const TestPointRecord& tp)
        {
            // In slow motion the needle is not lifted. Instead Z goes to safeFlyZ minus 200, or to
            // 0 with Low Profile Flight.
            if (gSlowMotionTest == 0) {
                gProbeDown = 0;
                requireProber(prober_.PRB_ProbeDown(0, -1));
            }
            if (tp.ForceSafeFlyHeight == 1)
                moveZ(safeFlyZ());
            if (gSlowMotionTest == 1)
                moveZ(lowProfileFlight() ? 0 : toInt32(double(safeFlyZ()) - 200.0));
        }

        void idle()
        {
            requireInstrument(instrument_.setAsaHardware(0, gCfgIdleMode, kIdleFrequency, -1));
        }

        // All attempts at one pin; false when a stop request ended it.
        bool testPin(std::int32_t index)
        {
            // openRetries also drives the XY offset of each retry; `again` repeats an open pin,
            // while `retest` repeats a failing one.
            std::int16_t openRetries = 0, failRetests = 0, dX = 0, dY = 0;
            int learnRuns = 0, learnOpen = 0;
            bool open = false, again = true, retest = true;
            while (again || retest) {
                // The stop request is checked only between attempts, so an attempt that has
                // started always completes and lifts.
                if (frmBRTestList.StopRequested == -1 || gStopTest == -1)
                    return false;
                idle();
                TL_RetryOffset(openRetries, dX, dY);
                const TestPointRecord& tp = point(index);
                probe(tp, PRB_MilsToMm(tp.X + dX), PRB_MilsToMm(tp.Y + dY));
                // Every pin gets its own commons, also all four after a pin that had fewer.
                requireProber(prober_.PRB_SetRelayMatrix(0, tp.SwitchableCommons));
                // Slots are 1-based for the learn and test calls; the state is re-read per slot
                // from the record.
                for (std::int16_t slot = 1; slot <= std::int16_t(kSlotsPerTestPoint); ++slot) {
                    const std::int16_t state
                        = point(index).Slot[std::size_t(slot - 1)].Reference.SetupState;
                    if (state == kSetupOff)
                        continue;
                    if (state == kSetupLearn) {
                        bool learntOpen = false;
                        ++learnRuns;
                        TL_LearnSetups(model_, instrument_, index, slot, learntOpen);
                        learnOpen += learntOpen ? 1 : 0;
                    } else {
                        TL_TestSetups(model_, instrument_, index, slot, open,
                            outcome.shortCircuitDetected, pass_);
                    }
                }
                idle();
                lift(point(index));
                // learnRuns and learnOpen add up over all attempts at this pin: two learn runs,
                // both open, mark the pin open on all slots.
                if (learnRuns > 0 && learnOpen == learnRuns) {
                    point(index).OpenOnAllSlots = 1;
                    allOpen_ = true;
                }
                // Open wins over failure. An open pin whose last set-up did not pass is re-probed;
                // once the retries are spent it is counted as open.
                if (open && !pass_ && openRetries < kMaxOpenRetries) {
                    ++openRetries;
                    again = true;
                    open = false;
                } else if (open) {
                    ++outcome.openCircuitCounter;
                    // pass_ is that of the last tested set-up, which may belong to an earlier pin
                    // when this pin tested none.
                    outcome.openCircuitDetected = outcome.openCircuitDetected || !pass_;
                    again = retest = false;
                } else if (hasFailedSetup(point(index)) && failRetests < gCfgRetestOnFail) {
                    ++failRetests;
                    retest = true;
                    again = false;
                } else {
                    again = retest = false;
                }
                // Counts attempts that saw a short and clears the flag, so
                // outcome.shortCircuitDetected is false on return.
                if (outcome.shortCircuitDetected) {
                    ++outcome.shortCircuitCounter;
                    outcome.shortCircuitDetected = false;
                }
                // Runs once per attempt; without a hook, events are processed only when a Qt
                // application exists.
                if (yieldHook())
                    yieldHook()();
                else if (QCoreApplication::instance() != nullptr)
                    QCoreApplication::processEvents();
            }
            return true;
        }

        BoardModel& model_;
        GrowableTable<TestPointRecord>& table_;
        SignatureInstrument& instrument_;
        ProberPort& prober_;
        // The test point with this component name is the barcode point, skipped by height learning
        // and read instead of probed.
        const FixedText<20> barcodePoint_ { "QRCode1" };
        bool allOpen_ = false;
        bool pass_ = true; // of the last tested set-up, kept from pin to pin
    };

} // namespace

ComponentTestOutcome testComponent(BoardModel& model, SignatureInstrument& instrument,
    ProberPort& prober, std::string& component, bool onlyCritical)
{
    // Padded in place so the caller sees the 20-character name the test used.
    component = padText(component, 20);
    ComponentTest test(model, instrument, prober);
    try {
        test.run(FixedText<20>(component), onlyCritical);
    } catch (const ProberRunError&) {
        frmBRTestList.StopRequested = -1;
        frmBRTestList.ProberFailed = true;
    } catch (const PrechargeTooHighError& e) {
        // The run stops, and says why.
        test.liftNeedle();
        frmBRTestList.StopRequested = -1;
        showMessage(std::string(e.what()) + "\nComponent " + std::string(trimBlanks(component))
                + ": the test was stopped.",
            MsgButtons::OK, MsgIcon::Exclamation);
    } catch (...) {
        test.liftNeedle();
        frmBRTestList.StopRequested = -1;
    }
    // Holds the counts gathered before an error as well.
    return test.outcome;
}

void TL_Test_Component(std::string& component, bool& openCircuitDetected,
    bool& shortCircuitDetected, std::int32_t& openCircuitCounter, std::int32_t& shortCircuitCounter,
    std::int16_t onlyCnt)
{
    // Only onlyCnt == -1 selects critical nets here; other values test every point.
    const ComponentTestOutcome o
        = testComponent(gBoardModel, testInstrument(), proberPort(), component, onlyCnt == -1);
    openCircuitDetected = o.openCircuitDetected;
    shortCircuitDetected = o.shortCircuitDetected;
    openCircuitCounter = o.openCircuitCounter;
    shortCircuitCounter = o.shortCircuitCounter;
}

void setOpenCircuitPrompt(std::function<void()> prompt)
{
    // An empty function brings back showOpenCircuitDialog, the default in run.
    openCircuitPrompt() = std::move(prompt);
}

void setComponentTestYield(std::function<void()> yield)
{
    // An empty function brings back QCoreApplication::processEvents, the default in testPin.
    yieldHook() = std::move(yield);
}

} // namespace ktv
