// The external instruments mode switched through the bus and the toolbar button on the simulated
// station: one switch runs to its end before another starts, also when the relay's wrapper shows
// its failure box in the middle of it, and the mode, the operator's controls and the testing lamp
// agree afterwards; during a test run the switch is served.
#include "automation_station.h"

#include "platform/command_action.h"
#include "prober/motion_binding.h"

#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace ktv
{
namespace
{
    using test::errorNumber;
    using test::errorOf;

    const std::string kRelayBox = "Is the Prober Connected ?\rIs the Prober Powered Up ?\r[Prober "
                                  "Error RESET_SAFETY_ERROR]";

    // Passes each message on to the recording one; the first one shown runs `inBox` first, as the
    // station serves its event loop while a box is open.
    class ServingInBox : public OperatorMessages
    {
    public:
        ServingInBox(OperatorMessages& next, std::function<void()> inBox)
            : next_(next)
            , inBox_(std::move(inBox))
        {
            setOperatorMessages(this);
        }
        ~ServingInBox() override { setOperatorMessages(&next_); }
        ServingInBox(const ServingInBox&) = delete;
        ServingInBox& operator=(const ServingInBox&) = delete;

        MsgResult show(const OperatorMessage& message) override
        {
            if (auto inBox = std::exchange(inBox_, {}))
                inBox();
            return next_.show(message);
        }

    private:
        OperatorMessages& next_;
        std::function<void()> inBox_;
    };

    class ModeSwitch : public test::AutomationStation
    {
    protected:
        QAction* modeButton() const
        {
            return ktv::toolbarButton(
                window_->mainToolbar(), QStringLiteral("MDI_External_Instruments"));
        }

        // The flag, the client's reading, the operator's controls and the testing lamp all say
        // the same about the mode.
        void expectStationAgrees(bool on)
        {
            EXPECT_EQ(gExternalInstrumentsMode, on ? -1 : 0);
            EXPECT_EQ(ok(QStringLiteral("ExternalInstrumentsEnabled")).value(0).toBool(), on);
            for (QAction* button : window_->mainToolbar()->actions()) {
                if (button->isSeparator() || toolbarKey(button) == QLatin1String("place"))
                    continue;
                EXPECT_EQ(button->isEnabled(), !on || button == modeButton())
                    << toolbarKey(button).toStdString();
            }
            for (QAction* menu : window_->menuBar()->actions())
                EXPECT_EQ(menu->isEnabled(), !on) << menu->text().toStdString();
            EXPECT_EQ(window_->childView(QStringLiteral("frmBRTestList"))->isEnabled(), !on);
            EXPECT_EQ(lamps().operate, on);
        }
    };

    TEST_F(ModeSwitch, ASwitchInsideAnotherSwitchsRelayFailureBoxIsRefused)
    {
        // Tracking off, so that the testing lamp shows the mode alone.
        gProberNoTracking = -1;
        gProberTrackCursor = 0;
        // A relay matrix that does not answer: its wrapper shows the box.
        const MotionFunctions* station = motionLibrary();
        MotionFunctions failingRelay = *station;
        failingRelay.ProberSetRelayMatrix
            = [](std::int32_t, std::int32_t) -> std::int32_t { return 0; };
        failingRelay.ProberGetLastError = [](ProberError* error) -> std::int32_t {
            *error = {};
            error->Code = PROBER_RESET_SAFETY_ERROR;
            return 1;
        };
        const std::string switching = ": the station is switching the external instruments "
                                      "mode; only TL_StopTest and the reading calls are served "
                                      "until the switch ends.";
        struct Case {
            const char* name;
            bool byButton; // else by the client
            bool leaving; // else entering
        };
        const Case cases[] = {
            { "the client enters", false, false },
            { "the client leaves", false, true },
            { "the button enters", true, false },
            { "the button leaves", true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.leaving)
                enterExternalMode();
            messages_.clear();
            setMotionLibrary(&failingRelay);
            bool served = false;
            const ServingInBox box(messages_, [&] {
                served = true;
                // Another client's switch, and the calls that act, are refused with the reason.
                for (const auto& [method, args] :
                    { std::pair {
                          QStringLiteral("EnableDisableExternalInstruments"), QVariantList {} },
                        std::pair { QStringLiteral("MoveToXY"), QVariantList { 10, 10 } } }) {
                    const QDBusMessage reply = client_.call(method, args);
                    EXPECT_EQ(errorNumber(reply), automation::kErrBusy) << errorOf(reply);
                    EXPECT_EQ(reply.errorMessage().toStdString(),
                        std::to_string(automation::kErrBusy) + ": " + method.toStdString()
                            + switching);
                }
                // The operator's press of the button does nothing.
                modeButton()->trigger();
                // The reading calls and the stop request are served.
                ok(QStringLiteral("ExternalInstrumentsEnabled"));
                ok(QStringLiteral("TL_StopTest"));
            });
            if (c.byButton)
                modeButton()->trigger();
            else
                ok(QStringLiteral("EnableDisableExternalInstruments"));
            setMotionLibrary(station);
            gStopTest = 0;
            EXPECT_TRUE(served);
            // The one box of the first switch; the mode changed all the same.
            EXPECT_EQ(messages_.texts(), std::vector<std::string> { kRelayBox });
            expectStationAgrees(!c.leaving);
            if (!c.leaving)
                ok(QStringLiteral("EnableDisableExternalInstruments"));
        }
    }

    TEST_F(ModeSwitch, ASwitchDuringATestRunIsServedAndTheRunGoesOn)
    {
        gProberNoTracking = -1;
        gProberTrackCursor = 0;
        align();
        bool runWentOn = false;
        int yields = 0;
        setComponentTestYield([&] {
            if (++yields == 3) {
                ok(QStringLiteral("EnableDisableExternalInstruments"));
                runWentOn = list_->runActive();
            }
        });
        ok(QStringLiteral("TL_TestAll"));
        setComponentTestYield({});
        EXPECT_TRUE(runWentOn);
        // The run went to its end, and left the station locked in the mode.
        for (const auto& [component, status] : rowStatus())
            EXPECT_EQ(status, "3") << component << " learnt";
        expectStationAgrees(true);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

} // namespace
} // namespace ktv
