// The automation class while the operator has a window open on the simulated station: an acting
// call that arrives while a modal window or a message box of the operator's is open is answered
// busy and changes nothing, neither the job, another job's file, ktv.ini nor the prober's place;
// once the operator has closed it, the same call is served. The touch-screen panel alone does not
// hold the station.
#include "automation_station.h"

#include "app/help_commands.h"
#include "app/job_commands.h"
#include "app/prober_action_commands.h"
#include "app/touch_screen_view.h"
#include "database/job_database.h"
#include "database/settings.h"
#include "manualprog/ui/manual_programming_commands.h"
#include "platform/command_action.h"
#include "signature/live/live_view_commands.h"
#include "testlist/editors/test_list_editor_commands.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    class AutomationWithOperatorWindow : public test::AutomationStation
    {
    protected:
        void SetUp() override
        {
            test::AutomationStation::SetUp();
            if (HasFatalFailure())
                return;
            const auto parent = [this] { return static_cast<QWidget*>(window_.get()); };
            installJobCommands(*window_, registry_);
            installLiveViewCommands(registry_, parent, {});
            installTestListEditorCommands(registry_, parent);
            installManualProgrammingCommands(registry_, parent);
            installProberActionCommands(*window_, registry_);
            installHelpCommands(*window_, registry_);

            // This job on disk, and another one beside it, both written as the station writes a
            // job; the settings as the station keeps them.
            demo_ = jobs_.path() / "Demo.ktv";
            other_ = jobs_.path() / "Other.ktv";
            ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, demo_).ok);
            BoardModel other = gBoardModel;
            other.SetASA.Tolerance = 25;
            other.ProberAlignment[0].Z = 777;
            ASSERT_TRUE(MDI_Write_KTVDatabase(other, other_).ok);
            ASSERT_TRUE(CFG_SaveGlobalSettings());
            align();
        }

        // The operator's menu item, as a click on it.
        void chooseItem(const char* name)
        {
            auto* item = window_->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            ASSERT_TRUE(item->isEnabled()) << name;
            item->trigger();
        }

        static void click(QWidget& window, const char* button)
        {
            auto* control = window.findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(control, nullptr) << button;
            control->click();
        }

        // Everything an acting call could have changed.
        struct Station {
            std::string job;
            std::string path;
            std::string demoFile;
            std::string otherFile;
            std::string settingsFile;
            std::map<std::string, std::string> rows;
            std::size_t summaries;
        };
        Station station()
        {
            return { encodeJobDatabase(gBoardModel), gJobPath, test::contents(demo_),
                test::contents(other_), test::contents(settingsFilePath()), rowStatus(),
                summaries_.size() };
        }
        void expectUnchanged(const Station& before)
        {
            const Station now = station();
            EXPECT_EQ(now.path, before.path);
            EXPECT_TRUE(now.job == before.job) << "the job in memory changed";
            EXPECT_TRUE(now.demoFile == before.demoFile) << "the job's file changed";
            EXPECT_TRUE(now.otherFile == before.otherFile) << "the other job's file changed";
            EXPECT_EQ(now.settingsFile, before.settingsFile);
            EXPECT_EQ(now.rows, before.rows);
            EXPECT_EQ(now.summaries, before.summaries) << "a test run";
        }

        fs::path demo_;
        fs::path other_;
    };

    TEST_F(AutomationWithOperatorWindow, AnActingCallIsBusyWhileTheOperatorsWindowIsOpen)
    {
        // Each window opened as the operator opens it, and closed with its own button; without
        // a dialog, the question of the menu item.
        struct Window {
            const char* name;
            std::string shown; // how the reason names it
            const char* menu; // the test list's or the board view's menu, or the main menu
            const char* item;
            const char* dialog;
            const char* close;
        };
        const Window windows[] = {
            { "Set Test Properties", "the window \"Set Test Properties\"", "frmBRTestList",
                "mnuTL_SetAsaProperties", "frmBRSetASAProperties", "cmdCancel" },
            { "Manual Programming", "the window \"Manual Programming\"", "frmBRBoardView",
                "mnuBV_Manual_Program_SP", "frmBRProberManualProgramming", "cmdClose" },
            { "Prober Calibration", "the window \"Calibrate Probe\"", nullptr,
                "mnuMDI_Prober_Calibrate", "frmBRProberCalibrate", "cmdCancel" },
            { "the question of New Board", "a message box", nullptr, "mnuMDI_NewBoard", nullptr,
                nullptr },
        };
        // Runs `inWindow` while the operator has `window` open.
        const auto whileOpen = [this](const Window& window, const std::function<void()>& inWindow) {
            if (window.menu)
                window_->MDI_MenuSwitchHandler(QString::fromLatin1(window.menu));
            if (!window.dialog) {
                const test::ServingInBox box(messages_, inWindow);
                messages_.answer(MsgResult::No);
                chooseItem(window.item);
                EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgNewBoardQuestion });
                return;
            }
            const test::DialogOperator<QDialog> op([&](QDialog& dialog) {
                ASSERT_EQ(dialog.objectName().toStdString(), window.dialog);
                inWindow();
                click(dialog, window.close);
            });
            chooseItem(window.item);
            EXPECT_TRUE(op.seen());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        };
        const QString other = QString::fromStdString(other_.string());
        const QString demo = QString::fromStdString(demo_.string());
        struct Call {
            QString method;
            QVariantList args; // while the window is open
            QVariantList servedArgs; // once it is closed
            bool inMode; // called in the external instruments mode
            std::function<void()> served; // checks what the call did once served
        };
        const Call calls[] = {
            { QStringLiteral("TL_TestAll"), {}, {}, false,
                [this] { EXPECT_EQ(summaries_.size(), 1u); } },
            // Once served, the prober stands elsewhere than where the refused call would have
            // taken it.
            { QStringLiteral("MoveToXY"), { 60, 40 }, { 100, 50 }, true,
                [this] {
                    const auto [x, y] = test::gantryPosition(sim());
                    EXPECT_NEAR(x, 100.0, 0.01);
                    EXPECT_NEAR(y, 50.0, 0.01);
                } },
            { QStringLiteral("Open_KTVDatabase"), { other }, { other }, false,
                [&] { EXPECT_EQ(gJobPath, other_.string()); } },
        };
        for (const Window& window : windows) {
            for (const Call& call : calls) {
                SCOPED_TRACE(window.name + std::string(": ") + call.method.toStdString());
                summaries_.clear();
                messages_.clear();
                const Station before = station();
                QDBusMessage reply;
                bool prober = false;
                whileOpen(window, [&] {
                    // The mode switch, the reading calls and the stop request are served; the
                    // client switches the mode on when its call needs it.
                    if (call.inMode) {
                        enterExternalMode();
                        ok(QStringLiteral("GetXYZ"));
                    }
                    ok(QStringLiteral("ExternalInstrumentsEnabled"));
                    ok(QStringLiteral("TL_StopTest"));
                    const auto at = test::gantryPosition(sim());
                    reply = client_.call(call.method, call.args);
                    prober = test::gantryPosition(sim()) == at;
                    if (call.inMode)
                        ok(QStringLiteral("EnableDisableExternalInstruments"));
                });
                EXPECT_EQ(test::errorNumber(reply), automation::kErrBusy) << test::errorOf(reply);
                EXPECT_EQ(reply.errorMessage().toStdString(),
                    std::to_string(automation::kErrBusy) + ": " + call.method.toStdString()
                        + ": the operator has " + window.shown
                        + " open on the station; only TL_StopTest, the reading calls and the mode "
                          "switch are served until it is closed.");
                EXPECT_TRUE(prober) << "the prober stayed where it was";
                EXPECT_EQ(gExternalInstrumentsMode, 0);
                expectUnchanged(before);

                // The window closed, the same call is served, without a word on the station.
                messages_.clear();
                if (call.inMode)
                    enterExternalMode();
                ok(call.method, call.servedArgs);
                call.served();
                if (call.inMode)
                    ok(QStringLiteral("EnableDisableExternalInstruments"));
                // This job back, aligned, for the next case.
                if (gJobPath != demo_.string()) {
                    ok(QStringLiteral("Open_KTVDatabase"), { demo });
                    ASSERT_EQ(gJobPath, demo_.string());
                }
                if (gBoardNotAligned != 0)
                    align();
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            }
        }
    }

    TEST_F(AutomationWithOperatorWindow, TheTouchScreenPanelAloneOrAClosedWindowHoldsNothing)
    {
        // A modal window once shown and closed again, but not yet destroyed.
        QDialog closed(window_.get());
        closed.setModal(true);
        closed.show();
        closed.hide();
        QDBusMessage reply;
        const test::DialogOperator<TouchScreenView> op([&](TouchScreenView& panel) {
            reply = client_.call(QStringLiteral("TL_TestAll"));
            click(panel, "cmdClose");
        });
        QAction* button
            = ktv::toolbarButton(window_->mainToolbar(), QStringLiteral("MDI_TouchScreen_View"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
        EXPECT_TRUE(op.seen());
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
        EXPECT_EQ(summaries_.size(), 1u);
        for (const auto& [component, status] : rowStatus())
            EXPECT_EQ(status, "3") << component << " learnt";
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

} // namespace
} // namespace ktv
