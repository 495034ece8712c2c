// The external instruments mode switched through the bus and the toolbar button on the simulated
// station: one switch runs to its end before another starts, also when the relay's wrapper shows
// its failure box in the middle of it, and the mode, the operator's controls and the testing lamp
// agree afterwards; during a test run the switch is served.
#include "automation_station.h"

#include "platform/command_action.h"
#include "prober/motion_binding.h"

#include <QMdiSubWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>

namespace ktv
{
namespace
{
    using test::errorNumber;
    using test::errorOf;
    using test::ServingInBox;

    const std::string kRelayBox = "Is the Prober Connected ?\rIs the Prober Powered Up ?\r[Prober "
                                  "Error RESET_SAFETY_ERROR]";

    class ModeSwitch : public test::AutomationStation
    {
    protected:
        void SetUp() override
        {
            test::AutomationStation::SetUp();
            if (HasFatalFailure())
                return;
            // The toolbar as the operator has it outside the mode.
            for (QAction* button : window_->mainToolbar()->actions())
                enabledOutside_[toolbarKey(button)] = button->isEnabled();
        }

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
                EXPECT_EQ(button->isEnabled(),
                    on ? button == modeButton() : enabledOutside_[toolbarKey(button)])
                    << toolbarKey(button).toStdString();
            }
            for (QAction* menu : window_->menuBar()->actions())
                EXPECT_EQ(menu->isEnabled(), !on) << menu->text().toStdString();
            EXPECT_EQ(window_->childView(QStringLiteral("frmBRTestList"))->isEnabled(), !on);
            EXPECT_EQ(lamps().operate, on);
        }

        std::map<QString, bool> enabledOutside_;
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
        // A second switch while the first one's box is open: the client's is refused, the
        // operator's press of the button does nothing.
        struct Case {
            const char* name;
            bool firstByButton; // else by the client
            bool secondByButton;
            bool leaving; // else entering
        };
        const Case cases[] = {
            { "client, then client, entering", false, false, false },
            { "client, then client, leaving", false, false, true },
            { "button, then client, entering", true, false, false },
            { "button, then client, leaving", true, false, true },
            { "client, then button, entering", false, true, false },
            { "client, then button, leaving", false, true, true },
        };
        auto expectRefused = [&](const QString& method, const QVariantList& args) {
            const QDBusMessage reply = client_.call(method, args);
            EXPECT_EQ(reply.errorMessage().toStdString(),
                std::to_string(automation::kErrBusy) + ": " + method.toStdString() + switching);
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
                if (c.secondByButton)
                    modeButton()->trigger();
                else
                    expectRefused(QStringLiteral("EnableDisableExternalInstruments"), {});
                // The calls that act wait for the switch too; the reading calls and the stop
                // request are served.
                expectRefused(QStringLiteral("MoveToXY"), { 10, 10 });
                ok(QStringLiteral("ExternalInstrumentsEnabled"));
                ok(QStringLiteral("TL_StopTest"));
            });
            if (c.firstByButton)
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
