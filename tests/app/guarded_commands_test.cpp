// An automatic alignment owns the job and the machine from its start to its return, whichever
// road starts it: New, Open, Clear Alignment Points, the camera switch, a component renamed in the
// test list and the touch panel's Test All, made while its image loop lets messages run, do
// nothing, and the main window's close is refused with a message; once the alignment or the run
// is over, the close asks its question and the window unloads.
#include "demo_board_station.h"

#include "app/job_commands.h"
#include "app/station_startup.h"
#include "app/touch_screen_view.h"
#include "boardview/board_view_window.h"
#include "database/job_database.h"
#include "prober/auto_align_loop.h"
#include "prober/prober.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ktv
{
namespace
{
    using test::DialogOperator;

    // What starts the automatic alignment.
    enum class Road { ToolbarAutoAlign, TestAllWithAutoAlign, TouchPanelAlign };

    const char* roadName(Road road)
    {
        switch (road) {
        case Road::ToolbarAutoAlign:
            return "the toolbar's Auto Align";
        case Road::TestAllWithAutoAlign:
            return "Test All with Auto Align";
        case Road::TouchPanelAlign:
            break;
        }
        return "the touch panel's Align";
    }

    class GuardedRuns : public test::DemoBoardStation
    {
    protected:
        void SetUp() override
        {
            test::DemoBoardStation::SetUp();
            if (HasFatalFailure())
                return;
            hooksBefore_ = autoAlignHooks();
            hooksKept_ = true;
            installJobCommands(*window_, registry_);
            // A new board view starts with no alignment points; the job keeps its own.
            const auto points = gBoardModel.ProberAlignment;
            board_ = new BoardView(registry_);
            window_->addChildView(board_);
            gBoardModel.ProberAlignment = points;
            window_->setCloseHandlers(
                [this] { return MDIForm_QueryUnload(*window_); }, [this] { ++unloads_; });
            window_->show();
            learnAll();
            ASSERT_TRUE(IsAutoAlignActive(*window_));
            // Another job on disk for File > Open to pick.
            other_ = (jobs_.path() / "Other.ktv").string();
            ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, other_).ok);
            messages_.clear();
        }

        void TearDown() override
        {
            panel_.reset();
            if (hooksKept_)
                setAutoAlignHooks(hooksBefore_);
            test::DemoBoardStation::TearDown();
        }

        // The operator's action, made from the alignment's message loop before its first
        // picture, as a click the window system delivers there.
        void duringTheAlignment(std::function<void()> action)
        {
            AutoAlignHooks hooks = hooksBefore_;
            hooks.pumpMessages = [this, action = std::move(action)] {
                if (!clicked_) {
                    clicked_ = true;
                    QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
                }
                if (hooksBefore_.pumpMessages)
                    hooksBefore_.pumpMessages();
            };
            clicked_ = false;
            setAutoAlignHooks(std::move(hooks));
        }

        // The board is laid down again, away from where the last alignment found it, so that
        // each picture needs a correction; then the road starts an alignment.
        void alignThrough(Road road)
        {
            offBench_ = !offBench_;
            bench_->setPlacement(offBench_ ? sim::BoardPlacement { 0.4, 0.3, 0.0 }
                                           : sim::BoardPlacement { 0.0, 0.0, 0.0 });
            const DialogOperator<AlignmentDialog> none;
            summaries_.clear();
            switch (road) {
            case Road::ToolbarAutoAlign: {
                QAction* button = mainToolbarAction("MDI_Auto_Align");
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                button->trigger();
                break;
            }
            case Road::TestAllWithAutoAlign:
                // "Align Before Test All": the run aligns the board before its first pass.
                gGlobalSettings.AlignBeforeTestAll = 1;
                clickToolbar("TL_Test_All_Al");
                gGlobalSettings.AlignBeforeTestAll = 0;
                EXPECT_EQ(summaries_.size(), 1u) << "the run after the alignment";
                expectOutOfTestMode();
                break;
            case Road::TouchPanelAlign:
                panelButton("cmdAlign")->click();
                break;
            }
            setAutoAlignHooks(hooksBefore_);
            EXPECT_TRUE(clicked_) << "the operator's action was not made during the alignment";
            // The alignment completed on its own job.
            EXPECT_FALSE(none.seen()) << "Align Board opened after the alignment";
            EXPECT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        }

        QAction* mainToolbarAction(const char* key) const
        {
            auto* bar = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
            return bar ? bar->findChild<QAction*>(QLatin1String(key)) : nullptr;
        }
        // A menu item of the main window, as the menus of `view` show it.
        void chooseMainMenu(const char* view, const char* name)
        {
            window_->MDI_MenuSwitchHandler(QLatin1String(view));
            auto* item = window_->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            ASSERT_TRUE(item->isEnabled()) << name;
            item->trigger();
        }

        // A button of the touch-screen panel, which is opened the first time.
        QPushButton* panelButton(const char* name)
        {
            if (!panel_)
                panel_ = std::make_unique<TouchScreenView>(registry_, true, window_.get());
            return panel_->findChild<QPushButton*>(QLatin1String(name));
        }

        BoardView* board_ = nullptr;
        std::unique_ptr<TouchScreenView> panel_;
        ScopedRecordingFileDialogs dialogs_;
        std::string other_;
        AutoAlignHooks hooksBefore_;
        bool hooksKept_ = false;
        bool clicked_ = false;
        bool offBench_ = false;
        int unloads_ = 0;
    };

    TEST_F(GuardedRuns, CommandsPickedDuringAnAutomaticAlignmentDoNothing)
    {
        struct Case {
            const char* name;
            std::function<void()> operate;
        };
        const Case cases[] = {
            { "File > New, answered Yes",
                [this] {
                    messages_.answer(MsgResult::Yes);
                    chooseMainMenu("frmBRTestList", "mnuMDI_NewBoard");
                } },
            { "File > Open KTV Database of another job",
                [this] {
                    dialogs_.answer(other_);
                    chooseMainMenu("frmBRTestList", "mnuMDI_OpenKTVDatabase");
                } },
            { "Prober > Clear Alignment Points",
                [this] { chooseMainMenu("frmBRMain", "mnuBV_Clear_AlignmentPoints"); } },
            { "the board view's A0",
                [this] {
                    auto* button
                        = board_->findChild<QAction*>(QStringLiteral("BV_Clear_AlignmentPoints"));
                    ASSERT_NE(button, nullptr);
                    ASSERT_TRUE(button->isEnabled());
                    button->trigger();
                } },
            { "the main toolbar's camera switch",
                [this] {
                    QAction* button = mainToolbarAction("MDI_Camera_On");
                    ASSERT_NE(button, nullptr);
                    ASSERT_TRUE(button->isEnabled());
                    button->trigger();
                } },
            { "a name typed over a component in the test list",
                [this] {
                    list_->grid().setCurrentRow(1);
                    list_->grid().setCurrentColumn(kColComponent);
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
                    QCoreApplication::sendEvent(list_->gridView(), &key);
                } },
        };
        for (const Road road : { Road::ToolbarAutoAlign, Road::TestAllWithAutoAlign }) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " during " + roadName(road));
                const std::string path = gBoardModel.JobPath;
                const auto points = gBoardModel.ProberAlignment;
                const std::int32_t pads = gBoardModel.PadTable.count();
                messages_.clear();
                duringTheAlignment(c.operate);
                alignThrough(road);

                EXPECT_EQ(gBoardModel.JobPath, path);
                EXPECT_EQ(gBoardModel.PadTable.count(), pads);
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const AlignmentPoint& now = gBoardModel.ProberAlignment[i];
                    EXPECT_EQ(now.Desc.trimmed(), points[i].Desc.trimmed()) << "point " << i + 1;
                    // The alignment moves the board data by the shift it measured (a fraction of
                    // a millimetre), no more.
                    EXPECT_NEAR(now.X, points[i].X, 40.0) << "point " << i + 1;
                    EXPECT_NEAR(now.Y, points[i].Y, 40.0) << "point " << i + 1;
                }
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                EXPECT_TRUE(dialogs_.shown().empty()) << "the Open dialog came up";
                EXPECT_NE(mainToolbarAction("MDI_Camera_On"), nullptr) << "the camera shown off";
                EXPECT_FALSE(list_->editorOpen()) << "a component's name is being edited";
            }
        }
    }

    TEST_F(GuardedRuns, ThePanelsTestAllButtonsDuringItsAlignStartNothing)
    {
        ASSERT_NE(panelButton("cmdAlign"), nullptr);
        gTouchScreenTestRun = 0;
        duringTheAlignment([this] {
            for (const char* name : { "cmdTestAll_Al", "cmdTestAll" }) {
                QPushButton* button = panelButton(name);
                ASSERT_NE(button, nullptr) << name;
                ASSERT_TRUE(button->isEnabled()) << name;
                button->click();
            }
        });
        alignThrough(Road::TouchPanelAlign);
        EXPECT_TRUE(summaries_.empty()) << "a run started inside the alignment";
        EXPECT_EQ(gTouchScreenTestRun, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        // Once the alignment is over, the panel's Test All runs.
        panelButton("cmdTestAll")->click();
        EXPECT_EQ(summaries_.size(), 1u);
        EXPECT_EQ(gTouchScreenTestRun, -1);
        gTouchScreenTestRun = 0;
    }

    struct CloseCase {
        Road road;
        bool fileExit;
    };

    class ClosingDuringAnAlignment : public GuardedRuns,
                                     public ::testing::WithParamInterface<CloseCase>
    {
    };

    TEST_P(ClosingDuringAnAlignment, IsRefusedWithAMessageAndAskedAgainOnceItIsOver)
    {
        const CloseCase c = GetParam();
        // The operator would let the job go unsaved, were the question asked.
        messages_.answer(MsgResult::No);
        duringTheAlignment([this, c] {
            if (c.fileExit)
                chooseMainMenu("frmBRTestList", "mnuMDI_Exit");
            else
                window_->close();
        });
        alignThrough(c.road);
        // The close during Test All's alignment is a close during the run.
        const char* refusal
            = c.road == Road::ToolbarAutoAlign ? kMsgCloseDuringAlignment : kMsgCloseDuringTest;
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { refusal });
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(unloads_, 0);

        // The refused close is not kept: the next one asks whether to save, and the window
        // unloads.
        messages_.clear();
        messages_.answer(MsgResult::No);
        if (c.fileExit)
            chooseMainMenu("frmBRTestList", "mnuMDI_Exit");
        else
            window_->close();
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSaveJobOnClose });
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(unloads_, 1);
    }

    INSTANTIATE_TEST_SUITE_P(Roads, ClosingDuringAnAlignment,
        ::testing::Values(CloseCase { Road::ToolbarAutoAlign, false },
            CloseCase { Road::ToolbarAutoAlign, true },
            CloseCase { Road::TestAllWithAutoAlign, false },
            CloseCase { Road::TestAllWithAutoAlign, true }),
        [](const ::testing::TestParamInfo<CloseCase>& info) {
            return std::string(info.param.road == Road::ToolbarAutoAlign ? "ToolbarAutoAlign"
                                                                         : "TestAllAutoAlign")
                + (info.param.fileExit ? "FileExit" : "CloseBox");
        });

} // namespace
} // namespace ktv
