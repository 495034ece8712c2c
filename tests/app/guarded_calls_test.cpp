// A client's call that acts owns the station from its arrival to its return: File > New, File >
// Open, the touch panel and the External Instruments button, clicked in a message loop the call
// lets run, start nothing, and the job the client asked for is the one open when the call returns;
// the main window's close is refused without a word, unless a test run the call started has its
// own message. What the call opens for the operator works in full: Align Board's Save and Auto
// Align, the test summary's Print Report and the report dialog's Print. The main window takes
// every command it registered with it.
#include "automation_station.h"

#include "app/camera_command_keys.h"
#include "app/job_commands.h"
#include "app/main_window_keys.h"
#include "app/station_startup.h"
#include "app/touch_screen_view.h"
#include "database/job_database.h"
#include "prober/alignment_dialog.h"
#include "prober/board_alignment.h"
#include "prober/camera_view.h"
#include "prober/prober_keys.h"
#include "reports/ui/print_report_dialog.h"
#include "reports/ui/report_commands.h"
#include "temp_folder.h"
#include "testlist/editors/test_list_editor_commands.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;
    using test::DialogOperator;

    // The operator's click or key as the window system delivers it to `window` at the next turn
    // of whatever message loop runs.
    void operatorAt(QWidget* window, std::function<void()> action)
    {
        QMetaObject::invokeMethod(window, std::move(action), Qt::QueuedConnection);
    }

    class GuardedCalls : public test::AutomationStation
    {
    protected:
        void SetUp() override
        {
            test::AutomationStation::SetUp();
            if (HasFatalFailure())
                return;
            const auto parent = [this] { return static_cast<QWidget*>(window_.get()); };
            installJobCommands(*window_, registry_);
            installReportCommands(registry_, parent);
            installTestListEditorCommands(registry_, parent);
            window_->setCloseHandlers(
                [this] { return MDIForm_QueryUnload(*window_); }, [this] { ++unloads_; });
            window_->show();
            panel_ = std::make_unique<TouchScreenView>(registry_, true, window_.get());

            // The operator's action goes to the message loop that the recompute of
            // auto-alignment's availability lets run (as Open_KTVDatabase's does at its end).
            registry_.add(keys::MDI_DisableOrEnableAutoAlign, [this] {
                if (auto action = std::exchange(inRecompute_, {}))
                    action();
                StationAlignmentServices services(*window_, registry_);
                MDI_DisableOrEnableAutoAlign(services);
            });

            // Two jobs on disk told apart by their tolerance, and a third for File > Open.
            demo_ = (jobs_.path() / "Demo.ktv").string();
            other_ = (jobs_.path() / "Other.ktv").string();
            third_ = (jobs_.path() / "Third.ktv").string();
            ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, demo_).ok);
            for (const auto& [path, tolerance] : { std::pair { other_, 25 }, { third_, 40 } }) {
                BoardModel board = gBoardModel;
                board.SetASA.Tolerance = std::int16_t(tolerance);
                ASSERT_TRUE(MDI_Write_KTVDatabase(board, path).ok);
            }
            messages_.clear();
        }

        void TearDown() override
        {
            panel_.reset();
            gTouchScreenTestRun = 0;
            test::AutomationStation::TearDown();
        }

        QAction* mainToolbarAction(const char* key) const
        {
            auto* bar = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
            return bar ? bar->findChild<QAction*>(QLatin1String(key)) : nullptr;
        }
        QAction* menuItem(const char* name) const
        {
            return window_->findChild<QAction*>(QLatin1String(name));
        }

        // What the operator does in a call's message loop: its window and its clicks.
        struct OperatorAction {
            const char* name;
            std::function<QWidget*()> window;
            std::function<void()> act;
            bool inExternalMode; // the external instruments mode leaves it enabled
        };
        std::vector<OperatorAction> operatorActions()
        {
            const auto main = [this] { return static_cast<QWidget*>(window_.get()); };
            const auto panel = [this] { return static_cast<QWidget*>(panel_.get()); };
            const auto item = [this](const char* name) {
                QAction* action = menuItem(name);
                ASSERT_NE(action, nullptr) << name;
                ASSERT_TRUE(action->isEnabled()) << name;
                action->trigger();
            };
            return {
                { "File > New, answered Yes", main,
                    [this, item] {
                        messages_.answer(MsgResult::Yes);
                        item("mnuMDI_NewBoard");
                    },
                    false },
                { "File > Open of a third job", main,
                    [this, item] {
                        dialogs_.answer(third_);
                        item("mnuMDI_OpenKTVDatabase");
                    },
                    false },
                { "the touch panel's Test All", panel,
                    [this] { test::clickButton(*panel_, "cmdTestAll"); }, true },
                { "the External Instruments button", main,
                    [this] {
                        QAction* button = mainToolbarAction("MDI_External_Instruments");
                        ASSERT_NE(button, nullptr);
                        ASSERT_TRUE(button->isEnabled());
                        button->trigger();
                    },
                    true },
            };
        }

        // Nothing the operator clicked ran.
        void expectNothingStarted()
        {
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_TRUE(dialogs_.shown().empty()) << "the Open dialog came up";
            EXPECT_TRUE(summaries_.empty()) << "a test run";
            EXPECT_EQ(gTouchScreenTestRun, 0);
        }

        std::unique_ptr<TouchScreenView> panel_;
        ScopedRecordingFileDialogs dialogs_;
        std::function<void()> inRecompute_;
        std::string demo_;
        std::string other_;
        std::string third_;
        int unloads_ = 0;
    };

    TEST_F(GuardedCalls, WhatTheOperatorClicksInOpenKTVDatabasesMessageLoopRunsNothing)
    {
        window_->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
        // A run started meanwhile would open Align Board on the unaligned board: it is closed at
        // once, and the run shows as one that did not start.
        const DialogOperator<AlignmentDialog> none;
        bool flip = false;
        for (const OperatorAction& a : operatorActions()) {
            SCOPED_TRACE(a.name);
            flip = !flip;
            const std::string& asked = flip ? other_ : demo_;
            const std::int16_t tolerance = flip ? 25 : 10;
            messages_.clear();
            bool delivered = false;
            inRecompute_ = [&] {
                operatorAt(a.window(), [&] {
                    delivered = true;
                    a.act();
                });
            };
            const QDBusMessage reply = client_.call(
                QStringLiteral("Open_KTVDatabase"), { QString::fromStdString(asked) });
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
            EXPECT_TRUE(delivered) << "the click did not come inside the call";
            // The client's job is the one open, as read from its file.
            EXPECT_EQ(gJobPath, asked);
            EXPECT_EQ(gBoardModel.SetASA.Tolerance, tolerance);
            expectNothingStarted();
            EXPECT_EQ(gExternalInstrumentsMode, 0);
        }
        EXPECT_FALSE(none.seen()) << "a run opened Align Board";
        // With the call returned, the button works again.
        QAction* button = mainToolbarAction("MDI_External_Instruments");
        button->trigger();
        EXPECT_EQ(gExternalInstrumentsMode, -1);
        button->trigger();
        EXPECT_EQ(gExternalInstrumentsMode, 0);
    }

    TEST_F(GuardedCalls, InTheAlignBoardOfAClientsAlignOnlyTheDialogWorks)
    {
        align();
        enterExternalMode();
        messages_.clear();
        int backSwitches = 0;
        registry_.add(keys::CAM_Switch_Back, [&] {
            ++backSwitches;
            cameraView()->CAM_Switch_Back();
        });
        bool worked = false;
        const DialogOperator<AlignmentDialog> op([&](AlignmentDialog& dialog) {
            // The operator's clicks outside the dialog while it is up run nothing.
            for (const OperatorAction& a : operatorActions())
                if (a.inExternalMode)
                    operatorAt(a.window(), a.act);
            QCoreApplication::processEvents();
            EXPECT_EQ(gExternalInstrumentsMode, -1) << "the mode was switched in the call";
            expectNothingStarted();

            // Save takes point 1 and goes on to point 2, the camera switched back as it goes.
            const int switches = backSwitches;
            ASSERT_EQ(dialog.alignment().currentPoint(), 1);
            QTest::mouseClick(dialog.jogPanel()->saveButton(), Qt::LeftButton);
            EXPECT_EQ(dialog.alignment().currentPoint(), 2);
            EXPECT_GT(backSwitches, switches) << "the dialog's own step was held back";
            // "<<" goes back to point 1, the same way.
            const int atPoint2 = backSwitches;
            QTest::mouseClick(dialog.jogPanel()->leftButton(), Qt::LeftButton);
            EXPECT_EQ(dialog.alignment().currentPoint(), 1);
            EXPECT_GT(backSwitches, atPoint2) << "the dialog's own step was held back";
            // Auto Align finishes the alignment and closes the dialog.
            test::clickButton(dialog, "cmdAutoAlign");
            worked = !dialog.isVisible();
            if (!worked)
                dialog.reject();
        });
        const QDBusMessage reply = client_.call(QStringLiteral("Align"));
        ASSERT_TRUE(op.seen());
        EXPECT_TRUE(worked) << "Auto Align did not finish the alignment";
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_EQ(gExternalInstrumentsMode, -1);
        EXPECT_EQ(gJobPath, gBoardModel.JobPath);
    }

    TEST_F(GuardedCalls, ThePrintReportOfAClientsTestAllOpensAReportDialogWhosePrintWorks)
    {
        align();
        const test::TempFolder reports;
        gGlobalSettings.PathToReports = reports.path().string();
        gCfgPrintSpecialReport = 1;
        gCfgClearResultAfterPrinting = 1;
        summaryAnswer_ = [](TestSummaryDialog& summary) {
            const DialogOperator<TestSummaryDialog> op(
                [](TestSummaryDialog& d) { test::clickButton(d, "cmdPrintReport"); });
            summary.exec();
        };
        bool printed = false;
        const DialogOperator<PrintReportDialog> report([&](PrintReportDialog& dialog) {
            for (const auto& [field, text] :
                { std::pair { "txtItemNumber", "4711" }, std::pair { "txtSerialNumber", "S1" } }) {
                auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(field));
                ASSERT_NE(edit, nullptr) << field;
                edit->clear();
                QTest::keyClicks(edit, QLatin1String(text));
            }
            test::clickButton(dialog, "cmdPrint");
            printed = !dialog.isVisible();
        });
        const QDBusMessage reply = client_.call(QStringLiteral("TL_TestAll"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
        ASSERT_TRUE(report.seen());
        EXPECT_TRUE(printed);
        // The report is written, and the results cleared after printing as the settings ask.
        std::vector<fs::path> pdfs;
        for (const auto& entry : fs::recursive_directory_iterator(reports.path()))
            if (entry.path().extension() == ".pdf")
                pdfs.push_back(entry.path());
        EXPECT_EQ(pdfs.size(), 1u);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        bool anyCurrent = false;
        for (const TestPointRecord& tp : std::as_const(gBoardModel.TestPointTable).records())
            for (const SignatureSlot& slot : tp.Slot)
                for (const auto value : slot.Reference.CurrentCurve)
                    anyCurrent = anyCurrent || value != 0;
        EXPECT_FALSE(anyCurrent) << "the results were not cleared after printing";
        gCfgPrintSpecialReport = 0;
        gCfgClearResultAfterPrinting = 0;
    }

    TEST_F(GuardedCalls, TheMainWindowsCloseDuringACallIsRefusedSilentlyButForATestRunsMessage)
    {
        align();
        window_->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
        struct Close {
            const char* name;
            std::function<void()> close;
        };
        const Close closes[] = {
            { "the close box", [this] { window_->close(); } },
            { "File > Exit", [this] { menuItem("mnuMDI_Exit")->trigger(); } },
        };
        for (const Close& c : closes) {
            SCOPED_TRACE(c.name);
            // The operator would let the job go unsaved, were the question asked.
            messages_.clear();
            messages_.answer(MsgResult::No);
            inRecompute_ = [&] { operatorAt(window_.get(), c.close); };
            const QDBusMessage open = client_.call(
                QStringLiteral("Open_KTVDatabase"), { QString::fromStdString(other_) });
            EXPECT_EQ(open.type(), QDBusMessage::ReplyMessage) << test::errorOf(open);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_TRUE(window_->isVisible());

            // In the client's test run, the run's own message.
            align();
            messages_.clear();
            messages_.answer(MsgResult::No);
            bool closed = false;
            setComponentTestYield([&] {
                if (!std::exchange(closed, true)) {
                    operatorAt(window_.get(), c.close);
                    QCoreApplication::processEvents();
                }
            });
            const QDBusMessage run = client_.call(QStringLiteral("TL_TestAll"));
            setComponentTestYield({});
            EXPECT_EQ(run.type(), QDBusMessage::ReplyMessage) << test::errorOf(run);
            EXPECT_TRUE(closed);
            EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgCloseDuringTest });
            EXPECT_TRUE(window_->isVisible());
            EXPECT_EQ(unloads_, 0);
        }
        // Nothing of it was kept: the next close asks its question and the window unloads.
        messages_.clear();
        messages_.answer(MsgResult::No);
        window_->close();
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSaveJobOnClose });
        EXPECT_EQ(unloads_, 1);
    }

    TEST(MainWindowCommands, NoneOfTheWindowsKeysOutliveIt)
    {
        CommandRegistry registry;
        std::vector<std::string> registered;
        {
            MainWindow window(registry);
            registered = registry.keys();
            EXPECT_TRUE(registry.contains(keys::mnuMDI_Exit_Click));
        }
        ASSERT_FALSE(registered.empty());
        for (const std::string& key : registered)
            EXPECT_FALSE(registry.contains(key)) << key;
    }

} // namespace
} // namespace ktv
