// The allocation dialog offscreen: the settings-file defaults and job options it loads, what it
// stores on closing and on Allocate, and a run started from it.
#include "qt_test_environment.h"
#include "testpoints/ui/allocate_test_points_dialog.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "signature/asa_types.h"
#include "temp_folder.h"
#include "testpoints/allocation_board.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace ktv
{
namespace
{

    // Looks the widget up by object name. When none is found, the EXPECT_NE failure carries the
    // name, so a renamed control in the form shows which lookup broke.
    template <class W> W* child(QWidget& dialog, const char* name)
    {
        W* w = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Each test gets a fresh board model, two plain layers named 1 and 2, and fixed settings-file
    // values, so the defaults the dialog loads are known before it is built.
    class AllocationDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel.reset();
            gLayerList = { "1", "2" };
            // Signature slots take range and frequency values that the tests read back as combo
            // texts. For ranges, 16 shows High, 8 Medium, 1 Junction and 0 None. For frequencies,
            // 4 shows High, 2 Medium, 1 Low and 0 None.
            gCfgSignature1Range = 16;
            gCfgSignature1Freq = 4;
            gCfgSignature2Range = 1;
            gCfgSignature2Freq = 1;
            gCfgSignature3Range = 0;
            gCfgSignature3Freq = 2;
            gCfgSignature4Range = 3; // no such range: "None"
            gCfgSignature4Freq = 0;
            gCfgSignature5Range = 8;
            gCfgSignature5Freq = 2;
            gCfgAsaTolerance = 12;
            gCfgAsaPrecharge = 250;
            // 9 is 1 + 8, which the first test expects as prober commons 1 and 4 ticked and 2 and
            // 3 clear.
            gCfgSwitchableCommons = 9;
            gCfgBusTestStatus = 1;
            gCfgBusTestTolerance = 25;
        }
    };

    TEST_F(AllocationDialogTest, LoadsTheDefaultsAndStoresThemOnClosing)
    {
        // Job options from an earlier run. All Points is set (-1) while single-pin elimination is
        // still stored as 1, and the job tolerance 99 differs from the settings file's 12.
        gTPAOneTestPerNet = 0;
        gTPAAllPoints = -1;
        gTPAEliminateViaPoints = 0;
        gTPAEliminateSinglePinNets = 1;
        gTPASplitTestFile = "/tmp/earlier.txt";
        gTPASurface = 2;
        gSetASATolerance = 99;

        AllocateTestPointsDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "Allocate Test Points");
        const std::vector<std::pair<const char*, const char*>> combos
            = { { "cboSig1HMXTdxRangeBitmask", "High" }, { "cboSig1HMXTdxFreqBitmask", "High" },
                  { "cboSig2HMXTdxRangeBitmask", "Junction" },
                  { "cboSig2HMXTdxFreqBitmask", "Low" }, { "cboSig3HMXTdxRangeBitmask", "None" },
                  { "cboSig3HMXTdxFreqBitmask", "Medium" }, { "cboSig4HMXTdxRangeBitmask", "None" },
                  { "cboSig4HMXTdxFreqBitmask", "None" }, { "cboSig5HMXTdxRangeBitmask", "Medium" },
                  { "cboSig5HMXTdxFreqBitmask", "Medium" }, { "cboTPSurface", "2" } };
        for (const auto& [name, text] : combos)
            EXPECT_EQ(child<QComboBox>(dialog, name)->currentText(), text) << name;
        // The range combo holds six entries. Slot 4's range 3 matches none of them and is shown as
        // None.
        EXPECT_EQ(child<QComboBox>(dialog, "cboSig1HMXTdxRangeBitmask")->count(), 6);
        EXPECT_EQ(child<QLineEdit>(dialog, "txtHMXTdxASATolerance")->text(), "12");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->text(), "250");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtHMXTdxBusTestTolerance")->text(), "25");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtSplitTestFilename")->text(), "/tmp/earlier.txt");
        const std::vector<std::pair<const char*, bool>> checks = { { "chkProberCommon1", true },
            { "chkProberCommon2", false }, { "chkProberCommon3", false },
            { "chkProberCommon4", true }, { "chkHMXTdxBusTestStatus", true },
            { "chkEliminateViaPoints", false }, { "chkEliminateMidNetPoints", true },
            // All Points unticks it, whatever was stored.
            { "chkEliminateSinglePinNets", false } };
        for (const auto& [name, checked] : checks)
            EXPECT_EQ(child<QCheckBox>(dialog, name)->isChecked(), checked) << name;
        // All Points is chosen because gTPAAllPoints is -1. The split filename stays filled in but
        // is disabled while Split Test is not selected.
        EXPECT_TRUE(child<QRadioButton>(dialog, "optAllPoints")->isChecked());
        EXPECT_FALSE(child<QLineEdit>(dialog, "txtSplitTestFilename")->isEnabled());
        EXPECT_TRUE(child<QGroupBox>(dialog, "fraZelTest")->isHidden());

        // Close stores what the dialog shows, not what the job held before. Slot 4's unmatched
        // range comes back as 0, tolerance as the settings file's 12 instead of 99, and single-pin
        // elimination as 0 because All Points cleared the box.
        child<QPushButton>(dialog, "cmdClose")->click();

        EXPECT_EQ(gSetASASig1RangeBitmask, 16);
        EXPECT_EQ(gSetASASig2FreqBitmask, 1);
        EXPECT_EQ(gSetASASig4RangeBitmask, 0);
        EXPECT_EQ(gSetASASig5RangeBitmask, 8);
        EXPECT_EQ(gSetASATolerance, 12);
        EXPECT_EQ(gSetASAPrecharge, 250);
        EXPECT_EQ(gSetASAProberSwitchComs, 9);
        EXPECT_EQ(gSetASABusTestStatus, 1);
        EXPECT_EQ(gSetASABusTestTolerance, 25);
        EXPECT_EQ(gTPAAllPoints, -1);
        EXPECT_EQ(gTPAOneTestPerNet, 0);
        EXPECT_EQ(gTPASplitTest, 0);
        EXPECT_EQ(gTPAEliminateSinglePinNets, 0);
        EXPECT_EQ(gTPAEliminateViaPoints, 0);
        EXPECT_EQ(gTPASurface, 2);
    }

    // Surfaces 0 and 7 have no entry among layers 1 and 2, yet closing without touching the combo
    // leaves each job surface unchanged.
    TEST_F(AllocationDialogTest, OpeningAndClosingKeepsTheJobSurface)
    {
        for (LayerCode surface : { LayerCode { 0 }, LayerCode { 2 }, LayerCode { 7 } }) {
            gTPASurface = surface;
            AllocateTestPointsDialog dialog;
            dialog.reject();
            EXPECT_EQ(gTPASurface, surface);
        }
        // A surface chosen by the operator is stored on closing.
        AllocateTestPointsDialog dialog;
        // Index 1 is the second layer, text 2, so picking it is what gets stored.
        child<QComboBox>(dialog, "cboTPSurface")->setCurrentIndex(1);
        dialog.reject();
        EXPECT_EQ(gTPASurface, 2);
    }

    TEST_F(AllocationDialogTest, OpensOnTheJobSurfaceWhenTheLayersCarryNames)
    {
        // Layer entries carry a name after the number, and the expected indexes show the job
        // surface matched against that number. Surface 12 opens on index 2, and the unlisted
        // surface 5 opens on index 0 but is still kept on closing.
        gLayerList = { "1 - TOP", "2 - BOTTOM", "12 - INNER" };
        for (const auto& [surface, index] : { std::pair { 2, 1 }, { 12, 2 }, { 1, 0 }, { 5, 0 } }) {
            SCOPED_TRACE(surface);
            gTPASurface = static_cast<LayerCode>(surface);
            AllocateTestPointsDialog dialog;
            EXPECT_EQ(child<QComboBox>(dialog, "cboTPSurface")->currentIndex(), index);
            dialog.reject();
            EXPECT_EQ(gTPASurface, surface);
        }
    }

    TEST_F(AllocationDialogTest, APrechargeTheJunctionRangeCannotRaiseIsRefused)
    {
        // Messages are recorded so the refusal text can be checked. The board is loaded because
        // the precharge limit depends on its junction range, and 32667 is the highest value
        // accepted here.
        ScopedRecordingMessages messages;
        test::loadAllocationBoard(gPadTable);
        gSetASAPrecharge = 40;
        AllocateTestPointsDialog dialog;
        // A no-op opener keeps any report from being opened should allocation go ahead.
        dialog.setReportOpener([](const QString&) {});
        child<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->setText("32668");
        // 32668 is one above the accepted limit. Allocate shows the too-high message, keeps the
        // stored precharge of 40 and allocates nothing.
        child<QPushButton>(dialog, "cmdAllocateTestPoint")->click();
        EXPECT_EQ(messages.texts(), std::vector<std::string> { kPrechargeTooHighText });
        EXPECT_EQ(gSetASAPrecharge, 40);
        EXPECT_EQ(gTestPointTable.count(), 0) << "nothing allocated";

        child<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->setText("32667");
        // Storing directly accepts 32667 without a further message, so the message count stays at
        // one.
        EXPECT_TRUE(dialog.TPA_StoreDefaults());
        EXPECT_EQ(gSetASAPrecharge, 32667);
        EXPECT_EQ(messages.texts().size(), 1u);
        dialog.reject();
    }

    TEST_F(AllocationDialogTest, TheCommandRefreshesTheViewsAfterTheDialog)
    {
        // Each pass checks which refresh command runs after the dialog. The first pass registers
        // only the board view command; the second adds the test-list command.
        for (const bool testList : { false, true }) {
            SCOPED_TRACE(testList);
            CommandRegistry registry;
            std::vector<std::string> ran;
            registry.add("BV_Display_BoardView", [&] { ran.push_back("BV_Display_BoardView"); });
            if (testList)
                registry.add("TL_Display_AllViews", [&] { ran.push_back("TL_Display_AllViews"); });
            // The zero-delay timer fires once the modal dialog's event loop runs and rejects it,
            // so BV_Allocate_TestPoints returns without operator input.
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
            BV_Allocate_TestPoints(nullptr, registry);
            // Exactly one refresh runs: the test-list command when it is registered, otherwise the
            // board view. The changed flag is set to -1 either way.
            EXPECT_EQ(ran,
                std::vector<std::string> {
                    testList ? "TL_Display_AllViews" : "BV_Display_BoardView" });
            EXPECT_EQ(gTestPointsChanged, -1);
        }
    }

    TEST_F(AllocationDialogTest, SplitTestReopensAsOneTestPerNetAndBadNumbersKeepTheirValue)
    {
        // A stored split test (-1) with one-test-per-net 0 reopens with One Test Per Net selected
        // and single-pin elimination ticked.
        gTPAOneTestPerNet = 0;
        gTPASplitTest = -1;
        gSetASAPrecharge = 40;
        gSetASATolerance = 5;
        AllocateTestPointsDialog dialog;
        EXPECT_TRUE(child<QRadioButton>(dialog, "optOneTestPerNet")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(dialog, "optSplitTest")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "chkEliminateSinglePinNets")->isChecked());

        // Choosing Split Test enables the browse button for the split filename.
        child<QRadioButton>(dialog, "optSplitTest")->click();
        EXPECT_TRUE(child<QPushButton>(dialog, "cmdSplitTestFilenameBrowse")->isEnabled());
        // 70000 and a non-number are not stored, so the earlier precharge 40 and tolerance 5
        // remain. The mode flags come out as split test -1 with one-test-per-net 0.
        child<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->setText("70000");
        child<QLineEdit>(dialog, "txtHMXTdxASATolerance")->setText("abc");
        dialog.TPA_StoreDefaults();
        EXPECT_EQ(gSetASAPrecharge, 40);
        EXPECT_EQ(gSetASATolerance, 5);
        EXPECT_EQ(gTPASplitTest, -1);
        EXPECT_EQ(gTPAOneTestPerNet, 0);
    }

    TEST_F(AllocationDialogTest, AllocateRunsTheChosenModeAndOpensItsReport)
    {
        ScopedRecordingMessages messages;
        // The job file sits in a temporary folder, and the report is named from it there. The one
        // blank record stands for an earlier table that allocation replaces.
        const test::TempFolder temp;
        const std::filesystem::path folder = temp.path();
        test::loadAllocationBoard(gPadTable);
        gJobPath = (folder / "board.ktv").string();
        gTestPointTable.append(TestPointRecord {});

        AllocateTestPointsDialog dialog;
        QString opened;
        dialog.setReportOpener([&](const QString& path) { opened = path; });
        // The fixed clock keeps the report stamp stable.
        dialog.setReportClock(test::fixedStamp);
        child<QRadioButton>(dialog, "optOneTestPerNet")->click();
        // Index 0 is layer 1, the surface from which the loaded board yields two points, R1's
        // first.
        child<QComboBox>(dialog, "cboTPSurface")->setCurrentIndex(0);
        child<QPushButton>(dialog, "cmdAllocateTestPoint")->click();

        EXPECT_EQ(opened.toStdString(), (folder / "board_TPA_OneTestPerNet.txt").string());
        ASSERT_EQ(gTestPointTable.count(), 2);
        EXPECT_EQ(gTestPointTable[0].Component, FixedText<20>("R1"));
        // New points take the settings-file values the dialog loaded, such as slot 1 range 16 and
        // tolerance 12.
        EXPECT_EQ(gTestPointTable[0].Slot[0].RangeBitmask, 16);
        EXPECT_EQ(gTestPointTable[0].Tolerance, 12);
        EXPECT_TRUE(messages.shown().empty());
    }

} // namespace
} // namespace ktv
