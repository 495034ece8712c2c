// Test fixture: the simulated station with the demonstration board imported from its IPC-D-356
// file, one test per net allocated on the top side with two set-ups, the board on the bench, the
// prober and the instrument started, and a main window with the camera view, the alignment
// commands and the test list, whose summary is answered by the test.
#pragma once

#include "qt_test_environment.h"
#include "station_window_support.h"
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

namespace ktv::test
{

class DemoBoardStation : public MainWindowStation
{
protected:
    sim::SimSettings simSettings() override
    {
        // The needle settles on the pad before the capture asks what it touches.
        sim::SimSettings s = MainWindowStation::simSettings();
        s.secondsPerRequest = 0.05;
        return s;
    }

    void SetUp() override
    {
        MainWindowStation::SetUp();
        if (HasFatalFailure())
            return;
        gGlobalSettings.WaitBeforeTakeImage = 0;
        gGlobalSettings.LearnZHeight = 0;
        gGlobalSettings.DisplaySummaryAfterTest = 1;
        gGlobalSettings.AutoHomeMode = 0;
        gGlobalSettings.AlignBeforeTestAll = 0;
        useBenchStationSettings();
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

        placeBoard(gBoardModel, sim::BoardPlacement { 0.0, 0.0, 0.0 });

        MDI_Prober_Initialise();
        ASSERT_TRUE(MDI_HMXTdx_Initialise());
        openMainWindow();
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
        frmBRTestList = {};
        gRepeatOnFail = 0;
        gStopTest = 0;
        MainWindowStation::TearDown();
    }

    // The operator in Align Board saves each point where the dialog put the camera (the board
    // lies square at the machine's origin).
    static void saveThreePoints(AlignmentDialog& dialog)
    {
        for (int point = 1; point <= 3; ++point) {
            dialog.alignment().setDescription("Point " + std::to_string(point));
            dialog.jogPanel()->saveButton()->click();
        }
    }

    // "Align Board" with that operator.
    void align()
    {
        const DialogOperator<AlignmentDialog> op(saveThreePoints);
        ASSERT_TRUE(registry_.run(keys::MDI_Prober_Align));
        ASSERT_TRUE(op.seen());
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

    TestListWindow* list_ = nullptr;
    std::vector<SummaryCounts> summaries_;
    std::function<void(TestSummaryDialog&)> summaryAnswer_;
};

} // namespace ktv::test
