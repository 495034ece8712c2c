// Test runs on the simulated station: the demonstration board imported from its IPC-D-356 file,
// one test per net allocated, aligned through "Align Board", learnt and tested through the test
// list's toolbar and the Test List menu, with faults injected on the bench, a stop and a PLC link
// lost in the middle of a run, and a critical-net list imported from XML.
#include "demo_board_station.h"

namespace ktv
{
namespace
{

    class TestRunsOnTheStation : public test::DemoBoardStation
    {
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
