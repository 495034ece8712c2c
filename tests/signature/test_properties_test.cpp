// The test-properties editors: the mask of differing values, the clamp and round tables, the
// greyed controls, the Apply question, the defaults, and that an untouched greyed value leaves
// each edited point its own value while the job's allocation defaults stay as they were.
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/command_registry.h"
#include "platform/compat/operator_messages.h"
#include "qt_test_environment.h"
#include "signature/asa_types.h"
#include "signature/live/live_view_commands.h"
#include "signature/live/live_view_keys.h"
#include "signature/live/test_properties.h"
#include "signature/live/test_properties_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace ktv
{
namespace
{

    // The cases cover an empty mask, the lowest bits, single high bits, a mix and all sixteen
    // bits; for example 1024 + 2048 + 16384 sets bits 10, 11 and 14 and nothing else.
    TEST(TestProperties, TheDiffersMaskDecodesBitByBit)
    {
        // Each case pairs a mask with the flag indexes expected to be set, in ascending order.
        struct Case {
            TestPropertiesDiffersMask mask;
            std::vector<int> set; // flag indexes
        };
        const Case cases[] = {
            { 0, {} }, { 3, { 0, 1 } }, { 4096, { 12 } }, { 32768, { 15 } },
            { 1024 + 2048 + 16384, { 10, 11, 14 } },
            { 65535, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
            { 65536 + 1, { 0 } }, // bits beyond the sixteen are not used
        };
        // The decoded array is turned back into an ascending list of set indexes so that it
        // compares directly with the case; the mask is printed when a case fails.
        for (const Case& c : cases) {
            const std::array<bool, 16> flags = SAP_DecodeDiffersMask(c.mask);
            std::vector<int> set;
            for (int i = 0; i < 16; ++i)
                if (flags[std::size_t(i)])
                    set.push_back(i);
            EXPECT_EQ(set, c.set) << c.mask;
        }
    }

    // From the cases, clampTyped gives both the box text and the stored value: above the upper
    // bound both become the bound, while negative, non-numeric or empty input shows "0". In range,
    // the typed text is kept, but the value rounds half to even (2.5 gives 2, 3.5 gives 4, 499.5
    // gives 500) and a trailing "%" is ignored.
    TEST(TestProperties, TypedNumbersAreClampedInTheBoxAndRoundedToEven)
    {
        struct Case {
            const char* typed;
            std::int16_t upper;
            const char* shown;
            std::int16_t value;
        };
        const Case cases[] = {
            { "150", 100, "100", 100 },
            { "101", 100, "100", 100 },
            { "-3", 100, "0", 0 },
            { "abc", 100, "0", 0 },
            { "", 100, "0", 0 },
            { "2.5", 100, "2.5", 2 },
            { "3.5", 100, "3.5", 4 },
            { "12%", 100, "12%", 12 },
            { "600", 500, "500", 500 },
            { "499.5", 500, "499.5", 500 },
        };
        for (const Case& c : cases) {
            const ClampedNumber n = clampTyped(c.typed, c.upper);
            EXPECT_EQ(n.text, c.shown) << c.typed;
            EXPECT_EQ(n.value, c.value) << c.typed;
        }
        // wholeTyped drops the fraction instead of rounding (2.5 gives 2), reads non-numbers as 0
        // and saturates 99999 at 32767, the largest int16 value.
        EXPECT_EQ(wholeTyped("25"), 25);
        EXPECT_EQ(wholeTyped("2.5"), 2);
        EXPECT_EQ(wholeTyped("x"), 0);
        EXPECT_EQ(wholeTyped("99999"), 32767);
    }

    // Points built here can differ only in the first slot's range, the tolerance, the commons and
    // the force-safe flag; frequency and precharge are fixed, so those bits never appear in a mask
    // built from them.
    TestPointRecord pointWith(
        std::int16_t range1, std::int16_t tolerance, std::int16_t commons, std::int16_t forceSafe)
    {
        TestPointRecord tp;
        tp.Slot[0].RangeBitmask = range1;
        tp.Slot[0].FrequencyBitmask = kFrequencyLow;
        tp.Tolerance = tolerance;
        tp.Precharge = 10;
        tp.SwitchableCommons = commons;
        tp.ForceSafeFlyHeight = forceSafe;
        return tp;
    }

    // Two equal points give an empty mask, and adding a third that differs in four fields sets
    // exactly those four bits; `first` carries the first selected point's values, and an empty
    // selection also gives 0.
    TEST(TestProperties, TheMaskMarksWhatDiffersAmongThePoints)
    {
        GrowableTable<TestPointRecord> table;
        table.append(pointWith(kRangeLow, 5, 15, 0));
        table.append(pointWith(kRangeLow, 5, 15, 0));
        table.append(pointWith(kRangeHigh, 7, 3, 1));
        EXPECT_EQ(testPropertiesOfPoints(table, { 0, 1 }).differs, 0u);
        const TestPropertiesOfPoints all = testPropertiesOfPoints(table, { 0, 1, 2 });
        EXPECT_EQ(all.differs,
            kDiffersRange1 | kDiffersTolerance | kDiffersCommons | kDiffersForceSafeFlyHeight);
        EXPECT_EQ(all.first.RangeBitmask[0], kRangeLow);
        EXPECT_EQ(all.first.Tolerance, 5);
        EXPECT_EQ(testPropertiesOfPoints(table, {}).differs, 0u);
    }

    // The global board model and settings are reset before and after each test, so a dialog
    // reading them starts from defaults and leaves nothing behind for the next test.
    class TestPropertiesDialogs : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel = BoardModel {};
            gGlobalSettings = GlobalSettings {};
            exchange_ = {};
            // Only the first two of the five slots are filled, which is why slot 3 loads as
            // "None".
            exchange_.values.RangeBitmask = { kRangeLow, kRangeHigh, 0, 0, 0 };
            exchange_.values.FreqBitmask = { kFrequencyMedium, kFrequencyLow, 0, 0, 0 };
            exchange_.values.Tolerance = 5;
            exchange_.values.Precharge = 20;
            exchange_.values.SwitchableCommons = 9; // commons 1 and 4
            exchange_.values.BusTestTolerance = 25;
        }
        void TearDown() override
        {
            gBoardModel = BoardModel {};
            gGlobalSettings = GlobalSettings {};
        }
        template <class T = QWidget> T* control(QWidget& dialog, const char* name)
        {
            T* w = dialog.findChild<T*>(QString::fromLatin1(name));
            EXPECT_NE(w, nullptr) << name;
            return w;
        }
        void click(QWidget& dialog, const char* button)
        {
            control<QPushButton>(dialog, button)->click();
        }

        // Records every operator message shown and supplies the answer set with answer(), so the
        // Apply question never blocks a test.
        ScopedRecordingMessages messages_;
        TestPropertiesExchange exchange_;
    };

    TEST_F(TestPropertiesDialogs, LoadsTheValuesAndGreysOnlyTheMaskedControls)
    {
        // Bits 0 and 1 are set, and the expected greyed list shows that these two bits grey
        // exactly the range and frequency boxes of signature 1.
        exchange_.differs = 3;
        TestPropertiesDialog dialog(exchange_);
        EXPECT_EQ(dialog.windowTitle(), "Set Test Properties");
        auto* range1 = control<QComboBox>(dialog, "cboSig1HMXTdxRangeBitmask");
        EXPECT_EQ(range1->currentText(), "Low");
        // Six range entries with "High" first; "Low" is selected because slot 1 holds kRangeLow.
        EXPECT_EQ(range1->count(), 6);
        EXPECT_EQ(range1->itemText(0), "High");
        EXPECT_EQ(control<QComboBox>(dialog, "cboSig1HMXTdxFreqBitmask")->currentText(), "Medium");
        EXPECT_EQ(control<QComboBox>(dialog, "cboSig3HMXTdxRangeBitmask")->currentText(), "None");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtHMXTdxASATolerance")->text(), "5");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->text(), "20");
        const char* commons[]
            = { "chkProberCommon1", "chkProberCommon2", "chkProberCommon3", "chkProberCommon4" };
        // Commons value 9 is bits 0 and 3, so boxes 1 and 4 are ticked and boxes 2 and 3 are not.
        const Qt::CheckState expected[]
            = { Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Checked };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(control<QCheckBox>(dialog, commons[i])->checkState(), expected[i]);
        EXPECT_TRUE(control<QGroupBox>(dialog, "fraZelTest")->isHidden());

        // The greyed state is gathered over every combo box, line edit and check box and sorted by
        // name, so the order findChildren returns does not matter.
        std::vector<std::string> greyed;
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
                    || qobject_cast<QCheckBox*>(w))
                && TestPropertiesDialog::showsMixed(w))
                greyed.push_back(w->objectName().toStdString());
        std::sort(greyed.begin(), greyed.end());
        EXPECT_EQ(greyed,
            (std::vector<std::string> { "cboSig1HMXTdxFreqBitmask", "cboSig1HMXTdxRangeBitmask" }));
    }

    // The first pass answers No: one Yes/No question is shown, the dialog stays visible and the
    // result stays cancel. The second pass answers Yes and checks the clamped values.
    TEST_F(TestPropertiesDialogs, ApplyAsksAndNoLeavesTheDialogOpen)
    {
        TestPropertiesDialog dialog(exchange_);
        dialog.show();
        messages_.answer(MsgResult::No);
        click(dialog, "cmdApply");
        ASSERT_EQ(messages_.shown().size(), 1u);
        const OperatorMessage& m = messages_.shown()[0];
        EXPECT_EQ(m.text,
            "Are you sure you want to Save the Test Properties ?\rExisting Signatures will be "
            "lost.");
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        EXPECT_EQ(m.icon, MsgIcon::Question);
        EXPECT_EQ(m.defaultButton, 2);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(exchange_.result, kSetAsaCancel);

        // Per the clamp table, 150 becomes 100 for the tolerance and 600 becomes 500 for the
        // precharge; the box text is rewritten to the clamped value, as checked after Apply.
        control<QLineEdit>(dialog, "txtHMXTdxASATolerance")->setText("150");
        control<QLineEdit>(dialog, "txtHMXTdxASAPrecharge")->setText("600");
        control<QComboBox>(dialog, "cboSig2HMXTdxRangeBitmask")->setCurrentText("Junction");
        control<QCheckBox>(dialog, "chkProberRelearnZHeight")->setChecked(true);
        messages_.answer(MsgResult::Yes);
        click(dialog, "cmdApply");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(exchange_.result, kSetAsaApply);
        EXPECT_EQ(control<QLineEdit>(dialog, "txtHMXTdxASATolerance")->text(), "100");
        EXPECT_EQ(exchange_.values.Tolerance, 100);
        EXPECT_EQ(exchange_.values.Precharge, 500);
        EXPECT_EQ(exchange_.values.RangeBitmask[1], kRangeJunction);
        // The commons were not touched, so 9 goes back unchanged; keepOwn is empty because nothing
        // was greyed.
        EXPECT_EQ(exchange_.values.SwitchableCommons, 9);
        EXPECT_EQ(exchange_.relearnZHeight, 1);
        EXPECT_EQ(exchange_.keepOwn, 0u);
    }

    // The two points differ in range, tolerance, commons and flag, so the dialog opens with the
    // first point's values and all four of these controls greyed.
    TEST_F(TestPropertiesDialogs, UntouchedGreyedValuesAreKeptByEachPoint)
    {
        GrowableTable<TestPointRecord> table;
        table.append(pointWith(kRangeLow, 5, 15, 0));
        table.append(pointWith(kRangeHigh, 7, 3, 1));
        const TestPropertiesOfPoints of = testPropertiesOfPoints(table, { 0, 1 });
        exchange_.values = of.first;
        exchange_.differs = of.differs;
        // The job's allocation defaults are copied before the dialog runs, so the final check
        // proves that Apply left them alone.
        const JobTestProperties jobDefaults = gBoardModel.SetASA;

        TestPropertiesDialog dialog(exchange_);
        EXPECT_TRUE(TestPropertiesDialog::showsMixed(
            control<QCheckBox>(dialog, "chkProberForceSafeFlyHeight")));
        for (const char* name : { "chkProberCommon1", "chkProberCommon4" })
            EXPECT_TRUE(TestPropertiesDialog::showsMixed(control<QCheckBox>(dialog, name)));
        // Only the tolerance is changed by hand; the greyed range, commons and flag stay untouched.
        auto* tolerance = control<QLineEdit>(dialog, "txtHMXTdxASATolerance");
        EXPECT_TRUE(TestPropertiesDialog::showsMixed(tolerance));
        tolerance->setText("12");
        // setText alone does not emit textEdited, so the signal is sent by hand to act as typing;
        // that is what clears the grey.
        emit tolerance->textEdited("12");
        EXPECT_FALSE(TestPropertiesDialog::showsMixed(tolerance));
        messages_.answer(MsgResult::Yes);
        click(dialog, "cmdApply");
        ASSERT_EQ(exchange_.result, kSetAsaApply);
        // The greyed, untouched flag comes back as 2 in the exchange, and its bit in keepOwn tells
        // the caller to ignore that value.
        EXPECT_EQ(exchange_.values.ForceSafeFlyHeight, 2);
        // Every greyed control that was left untouched sets its bit here; the tolerance bit is
        // absent because it was edited.
        EXPECT_EQ(exchange_.keepOwn, kDiffersRange1 | kDiffersCommons | kDiffersForceSafeFlyHeight);

        // applyTestProperties writes the dialog values into each point except the fields named in
        // keepOwn, so range, commons and flag stay per point while both tolerances become 12.
        for (std::int32_t i = 0; i < 2; ++i)
            applyTestProperties(table.at(i), exchange_.values, exchange_.keepOwn);
        EXPECT_EQ(table[0].Slot[0].RangeBitmask, kRangeLow);
        EXPECT_EQ(table[1].Slot[0].RangeBitmask, kRangeHigh);
        EXPECT_EQ(table[0].SwitchableCommons, 15);
        EXPECT_EQ(table[1].SwitchableCommons, 3);
        EXPECT_EQ(table[0].ForceSafeFlyHeight, 0);
        EXPECT_EQ(table[1].ForceSafeFlyHeight, 1);
        EXPECT_EQ(table[0].Tolerance, 12);
        EXPECT_EQ(table[1].Tolerance, 12);
        EXPECT_EQ(gBoardModel.SetASA, jobDefaults);
    }

    // Clicking the greyed commons box 2 ticks it and clears the others, ending the mixed state.
    // The commons are then written as one value for every point, which is why keepOwn is empty.
    TEST_F(TestPropertiesDialogs, ATouchedGreyedCommonsBoxClearsTheOthers)
    {
        exchange_.differs = kDiffersCommons;
        TestPropertiesDialog dialog(exchange_);
        control<QCheckBox>(dialog, "chkProberCommon2")->click(); // greyed -> ticked
        EXPECT_EQ(control<QCheckBox>(dialog, "chkProberCommon2")->checkState(), Qt::Checked);
        EXPECT_EQ(control<QCheckBox>(dialog, "chkProberCommon1")->checkState(), Qt::Unchecked);
        messages_.answer(MsgResult::Yes);
        click(dialog, "cmdApply");
        EXPECT_EQ(exchange_.values.SwitchableCommons, 4);
        EXPECT_EQ(exchange_.keepOwn, 0u);
    }

    // The configured defaults live in globals; the Defaults button loads them into the controls,
    // and Cancel still hands back those loaded values together with the cancel result, without
    // asking anything.
    TEST_F(TestPropertiesDialogs, DefaultsThenCancelHandsBackCancelWithTheDefaults)
    {
        gCfgSignature1Range = kRangeJunction;
        gCfgSignature1Freq = kFrequencyHigh;
        gCfgAsaTolerance = 9;
        gCfgAsaPrecharge = 3;
        gCfgSwitchableCommons = 6;
        gCfgBusTestTolerance = 30;
        // Range 1 starts greyed; the default fills it with Junction. The force-safe flag starts
        // greyed too.
        exchange_.differs = kDiffersRange1 | kDiffersForceSafeFlyHeight;
        TestPropertiesDialog dialog(exchange_);
        click(dialog, "cmdDefaults");
        EXPECT_EQ(
            control<QComboBox>(dialog, "cboSig1HMXTdxRangeBitmask")->currentText(), "Junction");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtHMXTdxASATolerance")->text(), "9");
        // The flag has no default and stays greyed.
        EXPECT_TRUE(TestPropertiesDialog::showsMixed(
            control<QCheckBox>(dialog, "chkProberForceSafeFlyHeight")));
        click(dialog, "cmdCancel");
        EXPECT_EQ(exchange_.result, kSetAsaCancel);
        EXPECT_EQ(exchange_.values.RangeBitmask[0], kRangeJunction);
        EXPECT_EQ(exchange_.values.FreqBitmask[0], kFrequencyHigh);
        EXPECT_EQ(exchange_.values.Tolerance, 9);
        EXPECT_EQ(exchange_.values.Precharge, 3);
        EXPECT_EQ(exchange_.values.SwitchableCommons, 6);
        EXPECT_EQ(exchange_.values.BusTestTolerance, 30);
        EXPECT_TRUE(messages_.shown().empty());
    }

    // The tolerance-only dialog clamps 101 to 100 and applies directly; no question is recorded.
    TEST_F(TestPropertiesDialogs, TheToleranceDialogClampsWithoutAsking)
    {
        TestToleranceDialog dialog(exchange_);
        EXPECT_EQ(dialog.windowTitle(), "Set Test Properties - Tolerance");
        auto* box = control<QLineEdit>(dialog, "txtHMXTdxASATolerance");
        EXPECT_EQ(box->text(), "5");
        box->setText("101");
        click(dialog, "cmdApply");
        EXPECT_EQ(box->text(), "100");
        EXPECT_EQ(exchange_.values.Tolerance, 100);
        EXPECT_EQ(exchange_.result, kSetAsaApply);
        EXPECT_TRUE(messages_.shown().empty());
    }

    // The registry runs each editor by its key on the global exchange. The modal runner stands in
    // for exec, records each dialog's object name and rejects it.
    TEST_F(TestPropertiesDialogs, TheEditorsRunByTheirKeysOnTheExchange)
    {
        CommandRegistry registry;
        installLiveViewCommands(registry, [] { return nullptr; }, {});
        std::vector<std::string> shown;
        setLiveViewModalRunner([&](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            d.reject(); // the close box
        });
        gTestPropertiesExchange = exchange_;
        // The result is preset to apply so that the check after the run proves a rejected dialog
        // writes cancel back.
        gTestPropertiesExchange.result = kSetAsaApply;
        EXPECT_TRUE(registry.run(keys::frmBRSetASAProperties));
        EXPECT_EQ(gTestPropertiesExchange.result, kSetAsaCancel);
        EXPECT_TRUE(registry.run(keys::frmBRSetASAPropertiesTolerance));
        // The runner is cleared before the test ends so that no later code reuses this lambda or
        // its captured vector.
        setLiveViewModalRunner({});
        EXPECT_EQ(shown,
            (std::vector<std::string> {
                "frmBRSetASAProperties", "frmBRSetASAPropertiesTolerance" }));
    }

} // namespace
} // namespace ktv
