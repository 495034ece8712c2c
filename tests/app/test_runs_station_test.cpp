// Test runs on the simulated station: the demonstration board imported from its IPC-D-356 file,
// one test per net allocated, aligned through "Align Board", learnt and tested through the test
// list's toolbar and the Test List menu, with faults injected on the bench, a stop and a PLC link
// lost in the middle of a run, and a critical-net list imported from XML.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "testlist/bench_station_settings.h"

#include "app/alignment_commands.h"
#include "app/camera_commands.h"
#include "app/main_window.h"
#include "cadimport/common/import_context.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "prober/alignment_dialog.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "prober/screen_cam.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "testlist/component_status.h"
#include "testlist/component_test.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "testlist/test_summary_dialog.h"
#include "testpoints/allocation.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>

namespace ktv
{
namespace
{

    class TestRunsOnTheStation : public test::ProberStationFixture
    {
    protected:
        sim::SimSettings simSettings() override
        {
            // The needle settles on the pad before the capture asks what it touches.
            sim::SimSettings s = test::ProberStationFixture::simSettings();
            s.secondsPerRequest = 0.05;
            return s;
        }

        void SetUp() override
        {
            test::ProberStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            gGlobalSettings = {};
            applyFactoryValues(gGlobalSettings);
            gGlobalSettings.WaitBeforeTakeImage = 0;
            gGlobalSettings.LearnZHeight = 0;
            gGlobalSettings.DisplaySummaryAfterTest = 1;
            gGlobalSettings.AutoHomeMode = 0;
            gGlobalSettings.AlignBeforeTestAll = 0;
            test::useBenchStationSettings();
            gCfgRetestOnFail = 0;
            // The simulated needle is where the camera is.
            gCfgCalibrationX = 0;
            gCfgCalibrationY = 0;
            gCfgAdjustmentX = 0;
            gCfgAdjustmentY = 0;
            frmBRTestList = {};
            gRepeatOnFail = 0;
            gStopTest = 0;
            gCriticalNetRun = 0;
            gZHeightLearned = 0;
            gBoardZ = 0;
            gProberTrackCursor = 0;
            gCameraSystemReady = 0;
            gBackCameraStarted = 0;
            gFrontCameraStarted = 0;
            gBoardModel = BoardModel {};

            // The board from its netlist, as "IPC-D-356 Netlist" reads it.
            RecordingImportContext import;
            import.fileToChoose = std::string(KTV_FIXTURES_DIR) + "/ipcd356/demo_board.ipc";
            ASSERT_TRUE(IP_IPCD356_ReadNetlist(import));
            gBoardModel.JobPath = (jobs_.path() / "Demo.ktv").string();
            // Alignment points on three pads of the board.
            const double points[3][2] = { { 1000, 2600 }, { 2300, 1380 }, { 800, 1400 } };
            for (std::size_t i = 0; i < 3; ++i) {
                gBoardModel.ProberAlignment[i].X = points[i][0];
                gBoardModel.ProberAlignment[i].Y = points[i][1];
            }
            // Two set-ups per test point (Logic at Medium frequency, Medium at Low); one test per
            // net on the top side.
            JobTestProperties& p = gBoardModel.SetASA;
            p = {};
            p.SigRangeBitmask[0] = kRangeLogic;
            p.SigFreqBitmask[0] = kFrequencyMedium;
            p.SigRangeBitmask[1] = kRangeMedium;
            p.SigFreqBitmask[1] = kFrequencyLow;
            p.Tolerance = 10;
            p.ProberSwitchComs = kAllSwitchableCommons;
            gBoardModel.TPA.TPASurface = 1; // the top side
            ASSERT_FALSE(TPA_Allocate(
                AllocationMode::OneTestPerNet, TPA_JobFromBoard(), gBoardModel.TestPointTable)
                             .empty());
            gTestPointsChanged = -1;

            bench_ = std::make_shared<sim::Bench>();
            bench_->setBoard(gBoardModel);
            bench_->setPlacement({ 0.0, 0.0, 0.0 });
            sim::attachBench(sim(), bench_);
            sim::attachBenchCameras(sim(), bench_);

            MDI_Prober_Initialise();
            ASSERT_TRUE(MDI_HMXTdx_Initialise());
            window_ = std::make_unique<MainWindow>(registry_);
            openCameraView(*window_, registry_, camera::makeStationCameraSystem());
            installAlignmentCommands(*window_, registry_);
            list_ = new TestListWindow(registry_);
            window_->addChildView(list_);
            list_->setSummaryPresenter([this](TestSummaryDialog& summary) {
                summaries_.push_back(summary.counts());
                if (summaryAnswer_)
                    summaryAnswer_(summary);
                else
                    summary.cmdOK_Click();
            });
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        void TearDown() override
        {
            setComponentTestYield({});
            setFileDialogs(nullptr);
            window_.reset();
            setInstrumentStartupWait({});
            gBoardModel = BoardModel {};
            gGlobalSettings = {};
            frmBRTestList = {};
            gRepeatOnFail = 0;
            gStopTest = 0;
            test::ProberStationFixture::TearDown();
        }

        // "Align Board" with an operator who saves each point where the dialog put the camera
        // (the board lies square at the machine's origin).
        void align()
        {
            bool seen = false;
            QTimer watcher;
            watcher.setInterval(5);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<AlignmentDialog*>(QApplication::activeModalWidget());
                if (!dialog || seen)
                    return;
                seen = true;
                for (int point = 1; point <= 3; ++point) {
                    dialog->alignment().setDescription("Point " + std::to_string(point));
                    dialog->jogPanel()->saveButton()->click();
                }
            });
            watcher.start();
            ASSERT_TRUE(registry_.run(keys::MDI_Prober_Align));
            ASSERT_TRUE(seen);
            ASSERT_EQ(gBoardNotAligned, 0);
        }

        QAction* toolbarButton(const char* key) const
        {
            return list_->toolbar()->findChild<QAction*>(QLatin1String(key));
        }
        void clickToolbar(const char* key)
        {
            QAction* button = toolbarButton(key);
            ASSERT_NE(button, nullptr) << key;
            ASSERT_TRUE(button->isEnabled()) << key;
            button->trigger();
        }
        void chooseMenu(const char* name)
        {
            window_->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
            auto* item = window_->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            ASSERT_TRUE(item->isEnabled()) << name;
            item->trigger();
        }

        // Component name -> status number of its row.
        std::map<std::string, std::string> rowStatus() const
        {
            std::map<std::string, std::string> status;
            FlexGridModel& grid = list_->grid();
            for (int r = 1; r < grid.rows(); ++r)
                status[grid.text(r, kColComponent).toStdString()]
                    = grid.text(r, kColStatus).toStdString();
            return status;
        }

        // After a run: the machine and the program are out of test mode.
        void expectOutOfTestMode()
        {
            EXPECT_FALSE(list_->runActive());
            EXPECT_FALSE(registry_.gated());
            EXPECT_FALSE(window_->testRunActive());
            EXPECT_EQ(gBusyTesting, 0);
            EXPECT_EQ(gProbeDown, 0);
            EXPECT_TRUE(list_->gridView()->isEnabled());
            EXPECT_TRUE(toolbarButton("TL_TestAll")->isEnabled());
            EXPECT_TRUE(toolbarButton("TL_StopTest")->isEnabled());
        }

        void learnAll()
        {
            align();
            clickToolbar("TL_TestAll");
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            for (const auto& [component, status] : rowStatus())
                EXPECT_EQ(status, "3") << component << " learnt";
            summaries_.clear();
        }

        test::TempFolder jobs_;
        CommandRegistry registry_;
        std::unique_ptr<MainWindow> window_;
        TestListWindow* list_ = nullptr;
        std::shared_ptr<sim::Bench> bench_;
        ScopedRecordingMessages messages_;
        std::vector<SummaryCounts> summaries_;
        std::function<void(TestSummaryDialog&)> summaryAnswer_;
    };

    TEST_F(TestRunsOnTheStation, LearntBoardPassesAndTwoInjectedFaultsFailExactlyTheirComponents)
    {
        // Nothing aligned yet: no images for the automatic alignment, so it is not offered.
        auto* autoAlignItem = window_->findChild<QAction*>("mnuTL_TestAll_WithAutoAlign");
        ASSERT_NE(autoAlignItem, nullptr);
        EXPECT_FALSE(list_->IsTestAllAutoAlignActive());
        EXPECT_FALSE(autoAlignItem->isEnabled());
        EXPECT_EQ(rowStatus(),
            (std::map<std::string, std::string> { { "R1", "2" }, { "U1", "2" }, { "U2", "2" } }));
        learnAll();
        EXPECT_TRUE(list_->IsTestAllAutoAlignActive());
        EXPECT_TRUE(autoAlignItem->isEnabled());
        expectOutOfTestMode();

        clickToolbar("TL_TestAll");
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(rowStatus(),
            (std::map<std::string, std::string> { { "R1", "4" }, { "U1", "4" }, { "U2", "4" } }));
        ASSERT_EQ(summaries_.size(), 1u);
        EXPECT_EQ(summaries_[0].total, 3);
        EXPECT_EQ(summaries_[0].tested, 3);
        EXPECT_EQ(summaries_[0].passed, 3);
        EXPECT_EQ(summaries_[0].failed, 0);

        // An open pin of U1 and a short to ground on U2.
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        bench_->addFault({ sim::FaultKind::ShortToGround, "U2", "7" });
        clickToolbar("TL_TestAll");
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(rowStatus(),
            (std::map<std::string, std::string> { { "R1", "4" }, { "U1", "5" }, { "U2", "5" } }));
        ASSERT_EQ(summaries_.size(), 2u);
        EXPECT_EQ(summaries_[1].tested, 3);
        EXPECT_EQ(summaries_[1].passed, 1);
        EXPECT_EQ(summaries_[1].failed, 2);
        const ComponentCounts u1 = componentStatus(gBoardModel, "U1", false);
        EXPECT_EQ(u1.failed, 1);
        EXPECT_EQ(componentStatus(gBoardModel, "U2", false).failed, 1);
        expectOutOfTestMode();
        EXPECT_TRUE(list_->IsTestAllAutoAlignActive());
    }

    TEST_F(TestRunsOnTheStation, StopMidRunKeepsTheResultsSoFarAndLeavesTestMode)
    {
        learnAll();
        // The operator presses Stop in the middle of the second component.
        int attempts = 0;
        bool heldOff = false;
        setComponentTestYield([&] {
            if (++attempts == 5) {
                // While the run is on, nothing but the stop request is served.
                heldOff = registry_.gated() && !registry_.run(keys::MDI_Prober_Home)
                    && !registry_.run("TL_Test") && !toolbarButton("TL_TestAll")->isEnabled()
                    && toolbarButton("TL_StopTest")->isEnabled() && window_->testRunActive()
                    && !list_->gridView()->isEnabled();
            }
            if (attempts == 10) {
                list_->toolbar()->findChild<QAction*>(QStringLiteral("TL_StopTest"))->trigger();
            }
        });
        clickToolbar("TL_TestAll");
        setComponentTestYield({});
        EXPECT_TRUE(heldOff);
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        // The components tested so far show their results; the rest are as the learning left them.
        int tested = 0, untouched = 0;
        for (int r = 1; r < list_->grid().rows(); ++r) {
            const std::string c = list_->grid().text(r, kColComponent).toStdString();
            const ComponentCounts counts
                = componentStatus(gBoardModel, FixedText<20>(padText(c, 20)), false);
            if (counts.status == kComponentPass)
                ++tested;
            if (counts.status == kComponentLearnt || counts.passed < counts.testPoints)
                ++untouched;
        }
        EXPECT_GE(tested, 1);
        EXPECT_GE(untouched, 1);
        ASSERT_EQ(summaries_.size(), 1u);
        expectOutOfTestMode();
        EXPECT_TRUE(messages_.shown().empty());
    }

    TEST_F(TestRunsOnTheStation, LostPlcLinkStopsTheRunWithTheProbersMessageAndKeepsTheResults)
    {
        learnAll();
        int attempts = 0;
        setComponentTestYield([&] {
            if (++attempts == 10)
                sim().stop();
        });
        clickToolbar("TL_TestAll");
        setComponentTestYield({});
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
        // The prober's message, once: lifting and parking after it are tried without repeating it.
        ASSERT_EQ(messages_.texts(), (std::vector<std::string> { "Prober Error TIMEOUT_ERROR" }));
        // Results before the link went: at least the first component passed.
        int passedComponents = 0;
        for (const auto& [component, status] : rowStatus())
            passedComponents += status == "4" ? 1 : 0;
        EXPECT_GE(passedComponents, 1);
        EXPECT_FALSE(list_->runActive());
        EXPECT_FALSE(registry_.gated());
        EXPECT_FALSE(window_->testRunActive());
        EXPECT_EQ(gBusyTesting, 0);
        EXPECT_TRUE(list_->gridView()->isEnabled());
    }

    TEST_F(TestRunsOnTheStation, CriticalNetListMarksTheListAndTheRunProbesOnlyThoseTestPoints)
    {
        learnAll();
        for (std::int32_t i = 0; i < gTestPointTable.count(); ++i)
            for (SignatureSlot& slot : gTestPointTable[std::size_t(i)].Slot)
                if (slot.Reference.SetupState != kSetupOff)
                    slot.Reference.SetupState = kSetupLearnt;
        const auto file = jobs_.path() / "critical.xml";
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<Job><Lists>\n"
                               "  <CriticalNets>\n    <Net Name=\"M2\"/>\n"
                               "    <!-- the supply -->\n    <Net Name=\"VCC\"/>\n"
                               "    <Net Name=\"M2\"/>\n  </CriticalNets>\n</Lists>\n"
                               "<CriticalNets><Net Name=\"N1\"/></CriticalNets></Job>\n";
        RecordingFileDialogs dialogs;
        dialogs.answer(file.string());
        setFileDialogs(&dialogs);
        chooseMenu("mnuPU_TL_ImportCnt");
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Open Import CNT");
        EXPECT_EQ(gCriticalNetList, (CriticalNetList { "M2", "VCC", "M2" }));
        std::map<std::string, bool> marked;
        for (int r = 1; r < list_->grid().rows(); ++r)
            marked[list_->grid().text(r, kColComponent).toStdString()]
                = list_->grid().text(r, kColCnt) == "True";
        EXPECT_EQ(marked,
            (std::map<std::string, bool> { { "R1", true }, { "U1", false }, { "U2", true } }));

        chooseMenu("mnuTL_Test_CriticalNets");
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gCriticalNetRun, 0);
        std::vector<std::string> probed;
        for (std::int32_t i = 0; i < gTestPointTable.count(); ++i) {
            const TestPointRecord& tp = gTestPointTable[std::size_t(i)];
            if (tp.Slot[0].Reference.SetupState != kSetupLearnt)
                probed.push_back(std::string(trimBlanks(tp.NetName.view())));
        }
        std::sort(probed.begin(), probed.end());
        EXPECT_EQ(probed, (std::vector<std::string> { "M2", "VCC" }));
        ASSERT_EQ(summaries_.size(), 1u);
        EXPECT_EQ(summaries_[0].tested, 2);
        EXPECT_EQ(summaries_[0].passed, 2);
        expectOutOfTestMode();
    }

} // namespace
} // namespace ktv
