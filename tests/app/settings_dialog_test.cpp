// The settings dialog: its working copy, the rules of every tab's fields (as tables, through the
// widgets the operator types into), Apply and Cancel, and the round trip through the menu.
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "app/station_commands.h"
#include "app/working_settings.h"
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "prober/fake_motion.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "scoped_locale.h"
#include "temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ktv
{
namespace
{

    // Tests for the settings dialog, driven through its real widgets and through the free
    // functions behind its field rules. The fixture saves a known settings set to the settings
    // file, keeps the file's bytes, and reloads the set, so every test starts from settings that
    // came from disk. Widget tests find controls by object name and either type into them key by
    // key with QTest or emit their signals. They then check the dialog's working copy, the
    // settings in force (gGlobalSettings and the gCfg names) and the file's bytes. Colour and
    // folder choosers are replaced through setSettingsChoosers, and operator messages are recorded
    // rather than shown.
    std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Settings with a distinct value in every field the dialog shows.
    GlobalSettings knownSettings()
    {
        // Starting from the factory values leaves every field not listed here defined. The values
        // set here are the ones the tests later expect in the widgets and in the settings in
        // force.
        GlobalSettings s;
        applyFactoryValues(s);
        s.VideoControlEnabled = 1;
        s.BackCameraIndex = 1;
        s.FrontCameraIndex = 0;
        s.OffsetOpenCVX = 6543;
        s.OffsetOpenCVY = 6210;
        s.WaitBeforeTakeImage = 180;
        s.MaxDistanceX = 111;
        s.MaxDistanceY = 222;
        s.PathToAutoAlignImages = "/srv/station/align";
        s.ImageWidth = 321;
        s.ImageHeight = 312;
        s.CrosshairLength = 400;
        s.TableMinX = 10;
        s.TableMinY = 20;
        s.TableMaxX = 17000;
        s.TableMaxY = 11000;
        s.CalibrationX = 12.5;
        s.CalibrationY = 1060;
        s.StepsPerInch = 1600;
        s.AutoHomeMode = 1;
        s.AlignBeforeTestAll = 1;
        s.ZCompression = 90;
        s.LearnZHeight = 1;
        s.ClearResultAfterPrinting = 1;
        s.RfHeadMounted = 0;
        s.AdjustmentX = 0.2;
        s.AdjustmentY = 0.1;
        s.PositionAdjustmentCylinderX = 43;
        s.PositionAdjustmentCylinderY = 33;
        s.BarcodeReaderMounted = 1;
        s.ComPort = 2;
        s.IdleMode = 1;
        s.SignatureBackgroundColour = 0x102030;
        s.SignatureAxisColour = 0x405060;
        s.SignatureLearntColour = 0x00FF00;
        s.SignatureCurrentColour = 0x0000FF;
        s.Signature1Range = 16;
        s.Signature1Freq = 4;
        s.Signature2Range = 8;
        s.Signature2Freq = 1;
        s.Signature3Range = 4;
        s.Signature3Freq = 2;
        s.Signature4Range = 2;
        s.Signature4Freq = 0;
        s.Signature5Range = 0;
        s.Signature5Freq = 0;
        s.AsaTolerance = 7;
        s.AsaPrecharge = 250;
        s.SwitchableCommons = 10;
        s.BusTestStatus = 1;
        s.BusTestTolerance = 30;
        s.RetestOnFail = 3;
        s.FESelection = 2;
        s.ShowBoardNotesOnFileOpen = 1;
        s.ConfirmBeforeDeletionOfData = 1;
        s.ConfirmBeforeSavingDuplicateVendor = 1;
        s.ConfirmBeforeSavingOpenCircuits = 0;
        s.DisplaySummaryAfterTest = 0;
        s.CompanyName = "Kinetrax, Ltd";
        // Latin-1 bytes; the opening test expects the operator field to show them as é and ô.
        s.OperatorName = "J\xE9r\xF4me";
        s.BatchNumber = "B-17";
        s.Comment = "first run, bench 2";
        s.PathToReports = "/srv/station/reports";
        s.PrintSpecialReport = 1;
        s.SoftwareName = "KTV730 Demo";
        return s;
    }

    class SettingsDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Slow motion and the Zel option are cleared before the save so each test opens from
            // the same state. The settings are then cleared and reloaded, and gCfgLoaded must read
            // -1 afterwards, so tests run on values that really came back from the file.
            gGlobalSettings = knownSettings();
            gSlowMotionMode = 0;
            gZelOptionPresent = 0;
            ASSERT_TRUE(CFG_SaveGlobalSettings());
            fileBefore_ = readFile(settingsFilePath());
            gGlobalSettings = {};
            CFG_LoadGlobalSettings();
            ASSERT_EQ(gCfgLoaded, -1);
            ASSERT_EQ(gGlobalSettings, knownSettings());
        }
        void TearDown() override
        {
            // Drops any chooser hooks a test installed and clears the globals, so no test sees
            // another test's settings, load marker or slow-motion mode.
            setSettingsChoosers({});
            gGlobalSettings = {};
            gCfgLoaded = 0;
            gSlowMotionMode = 0;
        }

        template <typename T> T* child(SettingsDialog& d, const char* name)
        {
            // A missing widget fails the test with its object name but still returns null to the
            // caller.
            T* found = d.findChild<T*>(QString::fromLatin1(name));
            EXPECT_NE(found, nullptr) << name;
            return found;
        }
        // Selects the whole text of a field and types over it, key by key.
        void typeOver(QLineEdit* field, const QString& keys)
        {
            // The window is shown so focus and key events reach the field, and the text is
            // selected so the first key replaces it. keyClicks sends one key at a time, so the
            // field's rules run after each key and the end text depends on every step: "150" in a
            // field bounded at 100 stops at 15.
            field->window()->show();
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, keys);
        }
        void click(SettingsDialog& d, const char* name)
        {
            // click() emits the button's signals as a mouse click would, so check boxes and radio
            // buttons toggle. The ASSERT only returns from this helper.
            QAbstractButton* button = child<QAbstractButton>(d, name);
            ASSERT_NE(button, nullptr);
            button->click();
        }

        // An English interface: numbers with the decimal point.
        test::ScopedLocale locale_ { test::ScopedLocale::english() };
        test::TempStationFolder folder_;
        // Collects every operator message instead of showing it; tests read shown() for icons and
        // texts() for wording.
        ScopedRecordingMessages messages_;
        // The bytes of the file SetUp wrote. Equal bytes later show that nothing was written, or
        // that a rewrite produced the same bytes.
        std::string fileBefore_;
        // Handed to every dialog. Apply runs the crosshair command through it, as the crosshair
        // test shows.
        CommandRegistry registry_;
    };

    // ------------------------------------------------------------------ the working copy

    TEST_F(SettingsDialogTest, OpeningFillsEveryTabFromTheSettingsAndChangesNothing)
    {
        SettingsDialog d(nullptr, registry_);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("KTV Configuration"));
        QTabWidget* tabs = d.tabs();
        // Eight tabs, checked by caption in their order.
        ASSERT_EQ(tabs->count(), 8);
        const QStringList captions = { "Cam/Video", "Prober/Zel", "Colours", "Testing",
            "Fault Entry", "Prompts", "Print Report", "Adjustment" };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tabs->tabText(i), captions[i]);

        // ZCompression 90 appears as "1.422", the same text compressionText gives for 90 counts.
        const std::vector<std::pair<const char*, QString>> texts = {
            { "txtOffsetOpenCVX", "6543" },
            { "txtOffsetOpenCVY", "6210" },
            { "txtWaitBeforeTakeImage", "180" },
            { "txtMaxDistanceX", "111" },
            { "txtMaxDistanceY", "222" },
            { "txtImageWidth", "321" },
            { "txtImageHeight", "312" },
            { "tbCrossHairLength", "400" },
            { "txtProberTableSizeMinX", "10" },
            { "txtProberTableSizeMaxY", "11000" },
            { "txtProberStepsPerInch", "1600" },
            { "txtBoxZCompression", "1.422" },
            { "txtHMXTdxASATolerance", "7" },
            { "txtHMXTdxASAPrecharge", "250" },
            { "txtHMXTdxBusTestTolerance", "30" },
            { "txtRetestFailedMaxTries", "3" },
            { "txtCompanyName", "Kinetrax, Ltd" },
            { "txtOperatorName", QStringLiteral("J\u00e9r\u00f4me") },
        };
        for (const auto& [name, text] : texts)
            EXPECT_EQ(child<QLineEdit>(d, name)->text(), text) << name;
        // Lists show entries, not raw numbers: IdleMode 1 shows "Junction", range 16 shows "High",
        // freq 1 shows "Low" and range 0 shows "None".
        EXPECT_EQ(child<QComboBox>(d, "cboBackCameraIndex")->currentText(), "1");
        EXPECT_EQ(child<QComboBox>(d, "cboIdleMode")->currentText(), "Junction");
        EXPECT_EQ(child<QComboBox>(d, "cboSig1HMXTdxRangeBitmask")->currentText(), "High");
        EXPECT_EQ(child<QComboBox>(d, "cboSig2HMXTdxFreqBitmask")->currentText(), "Low");
        EXPECT_EQ(child<QComboBox>(d, "cboSig5HMXTdxRangeBitmask")->currentText(), "None");
        // ComPort 2 selects the Com2 button and FESelection 2 selects the net-number button.
        EXPECT_TRUE(child<QRadioButton>(d, "optHMX_Com2")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(d, "optFaultEntry_NetNumber")->isChecked());
        // Commons 10 = boxes 1 and 3.
        const std::array<bool, 4> commons = { true, false, true, false };
        for (int i = 0; i < 4; ++i) {
            const std::string name = "chkProberCommon" + std::to_string(i + 1);
            EXPECT_EQ(child<QCheckBox>(d, name.c_str())->isChecked(), commons[std::size_t(i)]);
        }
        // The height option is enabled because AlignBeforeTestAll is 1. The report folder button
        // is enabled because PrintSpecialReport is 1. The Zel frame is hidden because SetUp
        // cleared gZelOptionPresent.
        EXPECT_TRUE(child<QCheckBox>(d, "checkBoxLearnZHeight")->isEnabled());
        EXPECT_TRUE(
            child<QCheckBox>(d, "chkConfirmBeforeSavingDuplicateVendorPrompt")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "chkConfirmBeforeSavingOpenCircuitsPrompt")->isChecked());
        EXPECT_EQ(child<QLabel>(d, "lblPathToReports")->text(), "/srv/station/reports");
        EXPECT_TRUE(child<QPushButton>(d, "cmdSelectPathToReports")->isEnabled());
        EXPECT_TRUE(child<QWidget>(d, "fraZelTest")->isHidden());

        // Building the dialog fills the working copy and widgets only; the settings in force stay
        // equal to the loaded set.
        EXPECT_EQ(gGlobalSettings, knownSettings()) << "opening stores nothing";
        // The Cancel slot is called directly; it must leave both the settings in force and the
        // file bytes alone.
        d.cmdCancel_Click();
        EXPECT_EQ(gGlobalSettings, knownSettings());
        EXPECT_EQ(readFile(settingsFilePath()), fileBefore_);
    }

    TEST_F(SettingsDialogTest, RoundTripThroughTheMenuChangesNoByteOfTheSettingsFile)
    {
        test::FakeMotionScope motion;
        MainWindow window(registry_);
        registerStationCommands(window, registry_);
        QAction* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_KTV_Configuration"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        bool shown = false;
        // trigger() opens the dialog modally and returns only after it closes. The zero-delay
        // timer therefore runs inside the dialog's event loop, finds it as the active modal widget
        // and applies it. The flag proves the lambda ran before trigger() returned.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            d->cmdApply_Click();
        });
        item->trigger();
        EXPECT_TRUE(shown);
        // Applying unchanged settings writes the same bytes and shows no message.
        EXPECT_EQ(readFile(settingsFilePath()), fileBefore_);
        EXPECT_EQ(gGlobalSettings, knownSettings());
        EXPECT_TRUE(messages_.shown().empty());
    }

    TEST_F(SettingsDialogTest, ApplyStoresTheEditsAndWritesTheFile)
    {
        SettingsDialog d(nullptr, registry_);
        // Edits go through a line edit, a check box, a radio button and the compression field. 1.5
        // is stored as 95 counts, the component-pin button as FESelection 3, and slow motion turns
        // from 0 to 1.
        typeOver(child<QLineEdit>(d, "txtMaxDistanceX"), "250");
        click(d, "checkBoxSlowMotion");
        click(d, "optFaultEntry_ComponentPin");
        typeOver(child<QLineEdit>(d, "txtBoxZCompression"), "1.5");
        d.cmdApply_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(gCfgMaxDistanceX, 250);
        EXPECT_EQ(gCfgFESelection, 3);
        EXPECT_EQ(gCfgZCompression, 95);
        EXPECT_EQ(gSlowMotionMode, 1);
        GlobalSettings onFile;
        // The file parsed back must equal the settings in force after Apply.
        ASSERT_TRUE(readSettingsText(readFile(settingsFilePath()), onFile));
        EXPECT_EQ(onFile, gGlobalSettings);
    }

    TEST_F(SettingsDialogTest, CancelThrowsTheWorkingCopyAway)
    {
        SettingsDialog d(nullptr, registry_);
        typeOver(child<QLineEdit>(d, "txtImageWidth"), "250");
        click(d, "checkBoxRFHeadMounted");
        // The working copy follows the typing at once, yet Cancel leaves the settings in force and
        // the file untouched.
        EXPECT_EQ(d.working().ImageWidth, 250);
        click(d, "cmdCancel");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(gGlobalSettings, knownSettings());
        EXPECT_EQ(readFile(settingsFilePath()), fileBefore_);
    }

    TEST_F(SettingsDialogTest, AFailedWriteIsReportedAndKeepsTheDialogOpenWithItsEdits)
    {
        SettingsDialog d(nullptr, registry_);
        d.show();
        typeOver(child<QLineEdit>(d, "txtImageHeight"), "123");
        // A folder where the file should be: the write cannot replace it.
        std::filesystem::remove(settingsFilePath());
        std::filesystem::create_directory(settingsFilePath());
        // The first Apply fails: the dialog stays visible and exactly one exclamation message
        // appears. The edit survives in the working copy and the field, and the settings in force
        // keep the loaded values.
        d.cmdApply_Click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(d.working().ImageHeight, 123);
        EXPECT_EQ(child<QLineEdit>(d, "txtImageHeight")->text(), "123");
        EXPECT_EQ(gGlobalSettings, knownSettings()) << "the settings in force stay as they were";

        // Once the empty folder is removed, a second Apply writes the file, accepts the dialog and
        // puts the edit in force.
        std::filesystem::remove(settingsFilePath());
        d.cmdApply_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(gCfgImageHeight, 123);
    }

    TEST_F(
        SettingsDialogTest, WithoutASettingsFileTheDefaultSetIsInForceAtOnceAndCancelWritesNothing)
    {
        // No file, cleared settings and a load marker of 0.
        std::filesystem::remove(settingsFilePath());
        gGlobalSettings = {};
        gCfgLoaded = 0;
        {
            // Opening puts the factory set in force straight away, before any Apply, and fills the
            // fields from it.
            SettingsDialog d(nullptr, registry_);
            EXPECT_EQ(gCfgOffsetOpenCVX, 6900);
            EXPECT_EQ(gCfgTableMaxX, 17250);
            EXPECT_EQ(gCfgSignatureBackgroundColour, 0x808080);
            EXPECT_EQ(child<QLineEdit>(d, "txtOffsetOpenCVX")->text(), "6900");
            d.cmdCancel_Click();
        }
        // After Cancel the factory set is still in force (IdleMode 2 among it), but no file has
        // been created.
        EXPECT_EQ(gCfgOffsetOpenCVX, 6900);
        EXPECT_EQ(gCfgIdleMode, 2);
        EXPECT_FALSE(std::filesystem::exists(settingsFilePath()));

        SettingsDialog d(nullptr, registry_);
        // Apply writes the factory set to disk and marks it as loaded.
        d.cmdApply_Click();
        EXPECT_TRUE(std::filesystem::exists(settingsFilePath()));
        EXPECT_EQ(gCfgLoaded, -1);
    }

    TEST_F(SettingsDialogTest, TheDefaultSetTakesThePromptsTheLastOpeningLoaded)
    {
        {
            // This first opening follows a load from the file SetUp wrote.
            SettingsDialog first(nullptr, registry_);
            first.cmdCancel_Click();
        }
        gGlobalSettings = {};
        gCfgLoaded = 0;
        SettingsDialog d(nullptr, registry_);
        // With the load marker back at 0, the next opening keeps the four prompt flags the first
        // opening loaded. RetestOnFail and CompanyName take 0 and an empty name, not the file's 3
        // and company name.
        EXPECT_EQ(gCfgShowBoardNotesOnFileOpen, 1);
        EXPECT_EQ(gCfgConfirmBeforeDeletionOfData, 1);
        EXPECT_EQ(gCfgConfirmBeforeSavingDuplicateVendor, 1);
        EXPECT_EQ(gCfgConfirmBeforeSavingOpenCircuits, 0);
        EXPECT_EQ(gCfgRetestOnFail, 0);
        EXPECT_EQ(gCfgCompanyName, "");
    }

    TEST_F(SettingsDialogTest, ChangingTheComPortWarnsOnceOnApplyUnlessItWasChangedBack)
    {
        {
            SettingsDialog d(nullptr, registry_);
            // Choosing Com3 and then Com2 ends on the loaded port, so Apply warns nothing.
            click(d, "optHMX_Com3");
            click(d, "optHMX_Com2");
            d.cmdApply_Click();
            EXPECT_TRUE(messages_.shown().empty());
        }
        SettingsDialog d(nullptr, registry_);
        // The warning waits for Apply, appears once with its own text and an exclamation icon, and
        // the new port is in force.
        click(d, "optHMX_Com4");
        EXPECT_TRUE(messages_.shown().empty());
        d.cmdApply_Click();
        ASSERT_EQ(messages_.texts(), std::vector<std::string> { kMsgComPortChanged });
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(gCfgComPort, 4);
    }

    TEST_F(SettingsDialogTest, ApplyResizesTheCrossHairThroughTheCameraView)
    {
        std::vector<std::string> log;
        // Registering a command under this name records each call; one Apply makes exactly one
        // call even with nothing changed.
        registry_.add("CAM_ChangeCrossHairSize", [&] { log.push_back("size"); });
        SettingsDialog d(nullptr, registry_);
        d.cmdApply_Click();
        EXPECT_EQ(log, std::vector<std::string> { "size" });
    }

    // -------------------------------------------------------------- each tab's field rules

    struct TypingRow {
        // The member pointer lets one loop check a different working-copy field per row. shown is
        // the field text after the last key, and stored is the value the working copy must then
        // hold.
        const char* field;
        const char* typed; // after selecting the whole text
        const char* shown;
        std::int32_t WorkingSettings::*member;
        std::int32_t stored;
    };

    TEST_F(SettingsDialogTest, CamVideoWholeNumberFieldsFollowTheirRules)
    {
        // "1000" keeps three digits and "12345" keeps four. The letter in "25x" and the minus in
        // "-5" are refused, and the point in "2.5" is dropped, leaving 25. Backspace empties the
        // field and brings back 321, and a single 0 is accepted.
        const TypingRow rows[] = {
            { "txtMaxDistanceX", "1000", "100", &WorkingSettings::MaxDistanceX, 100 },
            { "txtMaxDistanceX", "250", "250", &WorkingSettings::MaxDistanceX, 250 },
            { "txtMaxDistanceY", "25x", "25", &WorkingSettings::MaxDistanceY, 25 },
            { "txtImageWidth", "\b", "321", &WorkingSettings::ImageWidth, 321 },
            { "txtWaitBeforeTakeImage", "12345", "1234", &WorkingSettings::WaitBeforeTakeImage,
                1234 },
            { "txtOffsetOpenCVX", "9999", "9999", &WorkingSettings::OffsetOpenCVX, 9999 },
            { "txtOffsetOpenCVY", "-5", "6210", &WorkingSettings::OffsetOpenCVY, 6210 },
            { "tbCrossHairLength", "2.5", "25", &WorkingSettings::CrosshairLength, 25 },
            { "txtImageHeight", "0", "0", &WorkingSettings::ImageHeight, 0 },
        };
        for (const TypingRow& row : rows) {
            // A fresh dialog per row, so every row starts from the known settings.
            SettingsDialog d(nullptr, registry_);
            QLineEdit* field = child<QLineEdit>(d, row.field);
            typeOver(field, QString::fromLatin1(row.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(row.shown))
                << row.field << " typed " << row.typed;
            EXPECT_EQ(d.working().*row.member, row.stored) << row.field << " typed " << row.typed;
        }
    }

    TEST_F(SettingsDialogTest, CamVideoListsStoreOnlyAChosenEntry)
    {
        SettingsDialog d(nullptr, registry_);
        QComboBox* back = child<QComboBox>(d, "cboBackCameraIndex");
        // Text typed into the list is ignored; only activated() stores, and it stores the entry at
        // that index (index 0 stores 0).
        ASSERT_EQ(back->count(), 2);
        back->setEditText("0");
        EXPECT_EQ(d.working().BackCameraIndex, 1) << "typed text is not taken";
        emit back->activated(0);
        EXPECT_EQ(d.working().BackCameraIndex, 0);
        emit child<QComboBox>(d, "cboFrontCameraIndex")->activated(1);
        EXPECT_EQ(d.working().FrontCameraIndex, 1);
    }

    TEST_F(SettingsDialogTest, FolderChoicesTakeTheChosenFolderAndNeverChangeTheCurrentFolder)
    {
        const QString current = QDir::currentPath();
        std::vector<QString> starts;
        std::optional<QString> answer = QStringLiteral("/srv/elsewhere");
        // The second slot is the folder chooser. It records the folder it was started at and
        // returns answer, where an empty optional means the operator cancelled.
        setSettingsChoosers({ {}, [&](const QString& start, QWidget*) {
                                 starts.push_back(start);
                                 return answer;
                             } });
        SettingsDialog d(nullptr, registry_);
        click(d, "cmdSelectFolder");
        EXPECT_EQ(d.working().PathToAutoAlignImages, "/srv/elsewhere");
        EXPECT_EQ(child<QLabel>(d, "lblPahToAutoAlignImages")->text(), "/srv/elsewhere");
        answer.reset();
        click(d, "cmdSelectPathToReports");
        // A cancelled choice keeps the old path. Deleting empties both the working path and its
        // label.
        EXPECT_EQ(d.working().PathToReports, "/srv/station/reports") << "cancelled";
        click(d, "cmdDeletePathToReports");
        EXPECT_EQ(d.working().PathToReports, "");
        EXPECT_TRUE(child<QLabel>(d, "lblPathToReports")->text().isEmpty());
        click(d, "cmdSelectPathToReports");
        // The chooser starts at the path currently in the working copy; with an empty path it
        // starts at the home folder.
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[0], "/srv/station/align");
        EXPECT_EQ(starts[1], "/srv/station/reports");
        EXPECT_EQ(starts[2], QDir::homePath()) << "an empty label starts at home";
        click(d, "cmdDeletePathToAlignImages");
        EXPECT_EQ(d.working().PathToAutoAlignImages, "");
        // Neither choosing nor deleting a folder moves the process's current folder.
        EXPECT_EQ(QDir::currentPath(), current);
    }

    TEST_F(SettingsDialogTest, ProberTabControlsStoreTheirValues)
    {
        SettingsDialog d(nullptr, registry_);
        struct Row {
            const char* box;
            std::int16_t WorkingSettings::*member;
            std::int16_t before;
        };
        const Row boxes[] = {
            { "checkBoxBarcodeReader", &WorkingSettings::BarcodeReaderMounted, 1 },
            { "checkBoxRFHeadMounted", &WorkingSettings::RfHeadMounted, 0 },
            { "checkBoxClearResults", &WorkingSettings::ClearResultAfterPrinting, 1 },
            { "checkBoxSlowMotion", &WorkingSettings::SlowMotionMode, 0 },
            { "chkProberAutoHomeMode", &WorkingSettings::AutoHomeMode, 1 },
        };
        // Each click flips the stored flag between 0 and 1. Slow motion starts at 0 because SetUp
        // cleared gSlowMotionMode.
        for (const Row& row : boxes) {
            EXPECT_EQ(d.working().*row.member, row.before) << row.box;
            click(d, row.box);
            EXPECT_EQ(d.working().*row.member, 1 - row.before) << row.box;
        }
        click(d, "optHMX_Com1");
        EXPECT_EQ(d.working().ComPort, 1);
        // Index 0 is "Logic" and stores 2, while the loaded value 1 opened as "Junction".
        emit child<QComboBox>(d, "cboIdleMode")->activated(0);
        EXPECT_EQ(d.working().IdleMode, 2) << "Logic";

        // The table size and resolution are shown, never taken.
        typeOver(child<QLineEdit>(d, "txtProberTableSizeMaxX"), "99");
        EXPECT_EQ(d.working().TableMaxX, 17000);

        // Unticking "Always Align before Test All" clears and disables the height option.
        EXPECT_EQ(d.working().LearnZHeight, 1);
        // Ticking the box again only re-enables the height option; the test leaves its value
        // aside.
        click(d, "chkAlignBeforeTestAll");
        EXPECT_EQ(d.working().AlignBeforeTestAll, 0);
        EXPECT_EQ(d.working().LearnZHeight, 0);
        EXPECT_FALSE(child<QCheckBox>(d, "checkBoxLearnZHeight")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "checkBoxLearnZHeight")->isEnabled());
        click(d, "chkAlignBeforeTestAll");
        EXPECT_TRUE(child<QCheckBox>(d, "checkBoxLearnZHeight")->isEnabled());
    }

    TEST_F(SettingsDialogTest, WithoutAlignBeforeTestAllTheHeightOptionOpensClearedAndDisabled)
    {
        // The height option is 1 in force, but opening with AlignBeforeTestAll at 0 clears it in
        // the working copy and disables the box.
        gCfgAlignBeforeTestAll = 0;
        gCfgLearnZHeight = 1;
        SettingsDialog d(nullptr, registry_);
        EXPECT_EQ(d.working().LearnZHeight, 0);
        EXPECT_FALSE(child<QCheckBox>(d, "checkBoxLearnZHeight")->isEnabled());
    }

    TEST_F(SettingsDialogTest, CompressionFieldTakesTheInterfaceDecimalsWithinItsRange)
    {
        struct Row {
            bool german;
            const char* typed;
            const char* shown;
            double stored;
        };
        // "0.1": 0 is out of range and brings back "1.422", the point is refused, and the 1 is
        // appended, giving 1.4221. "1,2": 1 stores 1.0, the comma is refused, and 12 is out of
        // range, restoring 1.0 as "1.000". ".5": the point is refused, the 5 replaces the selected
        // text and, being out of range, brings back 1.422. "1..3": the second point is refused.
        // German rows mirror these with the comma.
        const Row rows[] = {
            { false, "1.5", "1.5", 1.5 },
            // "0" alone is out of range: the previous value shows, and the point is refused.
            { false, "0.1", "1.4221", 1.4221 },
            { false, "1,2", "1.000", 1.0 }, // the comma never reaches the field
            { false, ".5", "1.422", 1.422 },
            { false, "1..3", "1.3", 1.3 },
            { true, "1,5", "1,5", 1.5 },
            { true, "0,1", "1,4221", 1.4221 },
            { true, "1.2", "1,000", 1.0 }, // the full stop never reaches the field
            { true, ",5", "1,422", 1.422 },
            { true, "1,,3", "1,3", 1.3 },
        };
        for (const Row& row : rows) {
            // The row's locale is set before the dialog is built, so the dialog reads that
            // separator for the field and for its caption. The locale is restored at the end of
            // each row.
            test::ScopedLocale locale(
                row.german ? test::ScopedLocale::german() : test::ScopedLocale::english());
            SettingsDialog d(nullptr, registry_);
            QLineEdit* field = child<QLineEdit>(d, "txtBoxZCompression");
            typeOver(field, QString::fromLatin1(row.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(row.shown)) << row.typed;
            EXPECT_NEAR(d.working().ZCompression, row.stored, 1e-9) << row.typed;
            const auto captions = d.findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [&](const QLabel* l) {
                return l->text()
                    == (row.german ? "Test Pin Compression (Enter value ranging from 0,1 and 1,5)"
                                   : "Test Pin Compression (Enter value ranging from 0.1 and 1.5)");
            })) << row.typed;
        }
    }

    TEST_F(SettingsDialogTest, ColourButtonsTakeAChosenColourAndKeepTheOldOneOnCancel)
    {
        // The first slot is the colour chooser. It records the colour offered and returns answer,
        // where an empty optional means cancelled.
        std::optional<QColor> answer = QColor(1, 2, 3);
        std::vector<QColor> offered;
        setSettingsChoosers({ [&](const QColor& current, QWidget*) {
                                 offered.push_back(current);
                                 return answer;
                             },
            {} });
        SettingsDialog d(nullptr, registry_);
        click(d, "cmdSigColor_Axis");
        // QColor(1, 2, 3) is stored as 0x030201: red in the low byte, blue in the high byte. The
        // offered axis colour shows the same order, with 0x405060 read back as (0x60, 0x50, 0x40).
        EXPECT_EQ(d.working().SignatureAxisColour, 0x030201);
        answer.reset();
        click(d, "cmdSigColor_Background");
        EXPECT_EQ(d.working().SignatureBackgroundColour, 0x102030) << "cancelled";
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(offered[0], QColor(0x60, 0x50, 0x40));
        // The default button resets all four colours at once and repaints the buttons; the
        // background button's style sheet carries the grey.
        click(d, "cmdSigColor_Default");
        EXPECT_EQ(d.working().SignatureBackgroundColour, 0x808080);
        EXPECT_EQ(d.working().SignatureAxisColour, 0);
        EXPECT_EQ(d.working().SignatureLearntColour, 0x00FF00);
        EXPECT_EQ(d.working().SignatureCurrentColour, 0x0000FF);
        EXPECT_TRUE(child<QPushButton>(d, "cmdSigColor_Background")
                        ->styleSheet()
                        .contains(QStringLiteral("#808080")));
        // The working copy also holds the sample curves the colour preview draws.
        EXPECT_EQ(d.working().SampleCurves[0][0], 131);
        EXPECT_EQ(d.working().SampleCurves[1][99], 123);
    }

    TEST_F(SettingsDialogTest, TestingTabListsBoundedFieldsCommonsAndRetests)
    {
        SettingsDialog d(nullptr, registry_);
        QComboBox* range3 = child<QComboBox>(d, "cboSig3HMXTdxRangeBitmask");
        // The range list has six entries: index 4 stores 1 and index 5 stores 0. In the frequency
        // list, index 0 stores 4.
        ASSERT_EQ(range3->count(), 6);
        emit range3->activated(4);
        EXPECT_EQ(d.working().SignatureRange[2], 1) << "Junction";
        emit child<QComboBox>(d, "cboSig4HMXTdxFreqBitmask")->activated(0);
        EXPECT_EQ(d.working().SignatureFreq[3], 4) << "High";
        emit child<QComboBox>(d, "cboSig1HMXTdxRangeBitmask")->activated(5);
        EXPECT_EQ(d.working().SignatureRange[0], 0) << "None";

        struct Row {
            const char* field;
            const char* typed;
            const char* shown;
            std::int16_t WorkingSettings::*member;
            std::int16_t stored;
        };
        // "150": 15 is kept and 150 exceeds 100, so 15 comes back. "1000" at the limit is kept.
        // "1001": 100 is kept and 1001 exceeds 1000, so 100 comes back. Backspace empties the
        // field, which shows 0 and stores 0.
        const Row rows[] = {
            { "txtHMXTdxASATolerance", "150", "15", &WorkingSettings::AsaTolerance, 15 },
            { "txtHMXTdxASATolerance", "42ab", "42", &WorkingSettings::AsaTolerance, 42 },
            { "txtHMXTdxASAPrecharge", "1000", "1000", &WorkingSettings::AsaPrecharge, 1000 },
            { "txtHMXTdxASAPrecharge", "1001", "100", &WorkingSettings::AsaPrecharge, 100 },
            { "txtHMXTdxBusTestTolerance", "\b", "0", &WorkingSettings::BusTestTolerance, 0 },
        };
        for (const Row& row : rows) {
            QLineEdit* field = child<QLineEdit>(d, row.field);
            typeOver(field, QString::fromLatin1(row.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(row.shown)) << row.field << row.typed;
            EXPECT_EQ(d.working().*row.member, row.stored) << row.field << row.typed;
        }

        // Loaded commons 10 plus box 2 gives 14, and removing box 1 gives 6, so box 1 is worth 8
        // and box 2 is worth 4.
        click(d, "chkProberCommon2");
        EXPECT_EQ(d.working().SwitchableCommons, 14);
        click(d, "chkProberCommon1");
        EXPECT_EQ(d.working().SwitchableCommons, 6);
        click(d, "chkHMXTdxBusTestStatus");
        EXPECT_EQ(d.working().BusTestStatus, 0);
        // Typing "1234" stops at 123.
        typeOver(child<QLineEdit>(d, "txtRetestFailedMaxTries"), "1234");
        EXPECT_EQ(d.working().RetestOnFail, 123);
    }

    TEST_F(SettingsDialogTest, FaultEntryPromptsAndPrintReportTabsStoreTheirControls)
    {
        SettingsDialog d(nullptr, registry_);
        click(d, "optFaultEntry_NetName");
        EXPECT_EQ(d.working().FESelection, 1);

        click(d, "chkConfirmBeforeSavingOpenCircuitsPrompt");
        EXPECT_EQ(d.working().ConfirmBeforeSavingOpenCircuits, 1);
        click(d, "chkShowBoardNotesOnFileOpenPrompt");
        EXPECT_EQ(d.working().ShowBoardNotesOnFileOpen, 0);
        click(d, "chkDisplaySummaryAfterTest");
        EXPECT_EQ(d.working().DisplaySummaryAfterTest, 1);

        typeOver(child<QLineEdit>(d, "txtBatchNumber"), "B-18, late");
        EXPECT_EQ(d.working().BatchNumber, "B-18, late");
        // setText without key presses still stores. The é goes to the working copy as the Latin-1
        // byte 0xE9.
        child<QLineEdit>(d, "txtComment")->setText(QStringLiteral("caf\u00e9"));
        EXPECT_EQ(d.working().Comment, "caf\xE9");

        // Unticking stores 0 and disables both report folder buttons and the path label; ticking
        // again enables them.
        click(d, "cbkPrintToPdf");
        EXPECT_EQ(d.working().PrintSpecialReport, 0);
        for (const char* name : { "cmdSelectPathToReports", "cmdDeletePathToReports" })
            EXPECT_FALSE(child<QWidget>(d, name)->isEnabled()) << name;
        EXPECT_FALSE(child<QWidget>(d, "lblPathToReports")->isEnabled());
        click(d, "cbkPrintToPdf");
        EXPECT_EQ(d.working().PrintSpecialReport, 1);
        EXPECT_TRUE(child<QWidget>(d, "cmdSelectPathToReports")->isEnabled());
    }

    // ------------------------------------------------------------------ rules without widgets

    TEST(SettingsFieldRules, WholeNumberFields)
    {
        // width is the most characters kept. rejected is the flag rejectedKeyAfter gave for the
        // key behind the change, and a nonzero flag brings the old value back. before and after
        // are the working value around the call.
        struct Row {
            const char* text;
            int width;
            std::int16_t rejected;
            std::int32_t before;
            const char* shown;
            std::int32_t after;
        };
        // Too long a text is cut to width ("1000" at 3 gives "100"). Empty text and a refused key
        // bring back the old value. A leading space is kept in the text but read as 12, while
        // "1.5" is not a whole number and brings back 7.
        const Row rows[] = {
            { "250", 3, 0, 100, "250", 250 },
            { "1000", 3, 0, 100, "100", 100 },
            { "", 4, 0, 200, "200", 200 },
            { "25a", 3, -1, 25, "25", 25 },
            { "12345", 4, 0, 1234, "1234", 1234 },
            { "1234", 3, 0, 123, "123", 123 },
            { "9999", 4, 0, 1, "9999", 9999 },
            { "12", 4, -1, 7, "7", 7 },
            { " 12", 4, 0, 7, " 12", 12 },
            { "1.5", 4, 0, 7, "7", 7 },
        };
        for (const Row& row : rows) {
            std::int32_t working = row.before;
            EXPECT_EQ(wholeNumberFieldChange(row.text, row.width, row.rejected, working), row.shown)
                << row.text;
            EXPECT_EQ(working, row.after) << row.text;
        }
        // Digits, backspace (8) and space (32) clear the flag; letters and other key codes set it
        // to -1.
        EXPECT_EQ(rejectedKeyAfter('7'), 0);
        EXPECT_EQ(rejectedKeyAfter(8), 0);
        EXPECT_EQ(rejectedKeyAfter(32), 0);
        EXPECT_EQ(rejectedKeyAfter('a'), -1);
        EXPECT_EQ(rejectedKeyAfter(22), -1);
    }

    TEST(SettingsFieldRules, BoundedNumberFields)
    {
        // limit is inclusive. Over the limit or below zero brings back the old value. A leading
        // number is kept with the rest of the text dropped, and empty text stores 0.
        struct Row {
            const char* text;
            int limit;
            std::int16_t before;
            const char* shown;
            std::int16_t after;
        };
        const Row rows[] = {
            { "150", 100, 5, "5", 5 },
            { "-3", 100, 5, "5", 5 },
            { "42abc", 100, 5, "42", 42 },
            { "", 100, 5, "0", 0 },
            { "2.5", 100, 5, "2", 2 },
            { "3.5", 100, 5, "4", 4 },
            { "1000", 1000, 0, "1000", 1000 },
            { "1001", 1000, 7, "7", 7 },
        };
        for (const Row& row : rows) {
            std::int16_t working = row.before;
            EXPECT_EQ(boundedFieldChange(row.text, row.limit, working), row.shown) << row.text;
            EXPECT_EQ(working, row.after) << row.text;
        }
    }

    TEST(SettingsFieldRules, CompressionField)
    {
        struct Row {
            const char* text;
            const char* shown;
            double after;
        };
        // The range is 0.1 to 1.5 inclusive. Outside it, with a leading separator, the other
        // separator or empty text, the old value comes back in three-decimal form ("1,422"). A
        // trailing separator is kept as typed and read as 1.0.
        const Row rows[] = {
            { "1,5", "1,5", 1.5 },
            { "0,1", "0,1", 0.1 },
            { "1,51", "1,422", 1.422 },
            { "0,09", "1,422", 1.422 },
            { ",5", "1,422", 1.422 },
            { ".5", "1,422", 1.422 },
            { "", "1,422", 1.422 },
            { "1", "1", 1.0 },
            { "1,", "1,", 1.0 },
            { "2", "1,422", 1.422 },
        };
        for (const Row& row : rows) {
            double working = 1.422;
            EXPECT_EQ(compressionFieldChange(row.text, working, ','), row.shown) << row.text;
            EXPECT_DOUBLE_EQ(working, row.after) << row.text;
        }
        // Digits, backspace (8), 13 and one interface separator are accepted. A second separator,
        // the other separator, letters and other key codes are refused.
        EXPECT_TRUE(compressionKeyAccepted('5', "1", ','));
        EXPECT_TRUE(compressionKeyAccepted(',', "1", ','));
        EXPECT_FALSE(compressionKeyAccepted(',', "1,", ','));
        EXPECT_FALSE(compressionKeyAccepted('.', "1", ','));
        EXPECT_TRUE(compressionKeyAccepted('.', "1", '.'));
        EXPECT_FALSE(compressionKeyAccepted(',', "1", '.'));
        EXPECT_TRUE(compressionKeyAccepted(8, "", ','));
        EXPECT_TRUE(compressionKeyAccepted(13, "", ','));
        EXPECT_FALSE(compressionKeyAccepted('a', "", ','));
        EXPECT_FALSE(compressionKeyAccepted(22, "", ','));

        // 0.1 converts to 6 counts and 1.5 to 95. Both text functions give three decimals for 90
        // counts with either separator.
        EXPECT_EQ(compressionCounts(0.1), 6);
        EXPECT_EQ(compressionCounts(1.5), 95);
        EXPECT_EQ(compressionText(compressionMillimetres(90), ','), "1,422");
        EXPECT_EQ(compressionText(compressionMillimetres(90), '.'), "1.422");
        EXPECT_EQ(compressionFixedText(compressionMillimetres(90), ','), "1,422");
        EXPECT_EQ(compressionFixedText(compressionMillimetres(90), '.'), "1.422");
        // A point typed in a comma interface, and the other way round, is no number.
        double working = 1.422;
        // The same text "1.5" is refused in a comma interface and accepted in a point interface,
        // where it becomes the working value.
        EXPECT_EQ(compressionFieldChange("1.5", working, ','), "1,422");
        EXPECT_EQ(compressionFieldChange("1.5", working, '.'), "1.5");
        EXPECT_DOUBLE_EQ(working, 1.5);
        // Three decimals are enough to get the same 90 counts back after converting to text and
        // parsing it again.
        double shown = 0;
        compressionFieldChange(compressionText(compressionMillimetres(90), ','), shown, ',');
        EXPECT_EQ(compressionCounts(shown), 90);
    }

    TEST(SettingsFieldRules, SampleCurvesAndPreview)
    {
        // Curves are split on whitespace. Entries past the parsed numbers read 0, and runs of
        // spaces around the numbers are skipped.
        const SampleCurve a = splitSampleCurve(kSampleCurveA);
        EXPECT_EQ(a[0], 131);
        EXPECT_EQ(a[99], 123);
        EXPECT_EQ(a[100], 0);
        EXPECT_EQ(splitSampleCurve("  7  8 ")[1], 8);
        const SampleCurve b = splitSampleCurve(kSampleCurveB);
        // Each preview holds 100 points, and an offset of 5 moves the first point's x and y up by
        // 5 each, from (130, -1) to (135, 4).
        const auto learnt = previewCurve(a, b, 0);
        const auto current = previewCurve(a, b, 5);
        ASSERT_EQ(learnt.size(), 100u);
        EXPECT_EQ(learnt[0], std::make_pair(130.0, -1.0));
        EXPECT_EQ(current[0], std::make_pair(135.0, 4.0));
        // Checks one end of each of the first two preview axes.
        EXPECT_EQ(previewAxes()[0].x1, 4);
        EXPECT_EQ(previewAxes()[1].y2, 124);
    }

} // namespace
} // namespace ktv
