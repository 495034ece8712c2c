// What the operator sees, checked by rule on the windows as laid out offscreen: read-outs in their
// shortest general form in the interface's number form, text that fits its widget, no text box
// over another, windows wide enough for their titles, and the traffic light's "BUSY" while
// something runs or a mode that lights it is on.
#include "prober/fake_motion.h"
#include "qt_test_environment.h"
#include "scoped_locale.h"
#include "screen_rules.h"

#include "app/main_window.h"
#include "app/prober_adjustment.h"
#include "app/settings_dialog.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/command_registry.h"
#include "platform/dialog_fit.h"
#include "platform/interface_numbers.h"
#include "platform/menu_mnemonics.h"
#include "platform/qt_file_dialog.h"
#include "platform/text_file_window.h"
#include "prober/camera_switch.h"
#include "prober/jog_panel.h"
#include "prober/jog_panel_widget.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober.h"
#include "prober/prober_options_dialog.h"
#include "prober/prober_state.h"
#include "signature/view/signature_view_drawing.h"
#include "temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// QString in test messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ktv
{
namespace
{

    using test::FakeMotion;
    using test::ScopedLocale;
    using Calls = std::vector<std::string>;

    // ------------------------------------------------------------------ read-outs

    TEST(ScreenReadouts, EachUnitInItsShortestGeneralFormInTheInterfaceForm)
    {
        // Each case pairs a locale, a unit and an X position with the expected read-out (x text, y
        // text, unit text). Y is always passed as -3, so it always shows "-3".
        struct Case {
            bool german;
            JogUnit unit;
            double xMm;
            JogReadout shown;
        };
        // Values show at most 15 significant digits with the locale's separator. Trailing zeros
        // are dropped, as in "12,5". A tiny residue such as -2.27e-13 keeps exponent form with an
        // upper-case E instead of showing as zero.
        const Case cases[] = {
            { false, JogUnit::Machine, 70.3851018425461, { "70.3851018425461", "-3", "mach" } },
            { true, JogUnit::Machine, 70.3851018425461, { "70,3851018425461", "-3", "mach" } },
            { true, JogUnit::Machine, 12.5, { "12,5", "-3", "mach" } },
            { false, JogUnit::Machine, -2.27373675443232e-13,
                { "-2.27373675443232E-13", "-3", "mach" } },
        };
        for (const Case& c : cases) {
            // The scoped locale is restored at the end of each iteration, so every case starts
            // from its own locale.
            const ScopedLocale locale(c.german ? ScopedLocale::german() : ScopedLocale::english());
            EXPECT_EQ(jogReadout(c.unit, c.xMm, -3), c.shown) << c.shown.x;
        }
    }

    TEST(ScreenReadouts, InterfaceNumbersTakeTheLocalesDecimalSeparator)
    {
        {
            // The inner scope restores the locale before the German one is set.
            const ScopedLocale locale(ScopedLocale::english());
            EXPECT_EQ(interfaceDecimalPoint(), QLatin1Char('.'));
            EXPECT_EQ(interfaceNumber(0.316, 3), "0.316");
            EXPECT_EQ(interfaceNumber(12345.5, 1), "12345.5"); // no group separator
        }
        const ScopedLocale locale(ScopedLocale::german());
        EXPECT_EQ(interfaceDecimalPoint(), QLatin1Char(','));
        EXPECT_EQ(interfaceNumber(0.316, 3), "0,316");
        EXPECT_EQ(interfaceNumber(12345.5, 1), "12345,5");
        // The general form: no trailing zeros, no group separator.
        EXPECT_EQ(interfaceGeneralNumber(12345.25), "12345,25");
        EXPECT_EQ(interfaceGeneralNumber(-70.3851018425461), "-70,3851018425461");
        EXPECT_EQ(interfaceGeneralNumber(1500), "1500");
    }

    // Installs a fake motion table whose position query reports a fixed X and Y. The long negative
    // X gives the widest read-out the boxes must hold.
    class ScreenJogPanel : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            table_ = FakeMotion::table();
            // The position is zeroed first, so only X and Y carry values.
            table_.ProberGetPosition = [](ProberPosition* p) {
                *p = {};
                p->X = -1234.5678901234;
                p->Y = 70.3851018425461;
            };
            // The library keeps a pointer to table_, so TearDown removes it before the fixture and
            // its table are destroyed.
            setMotionLibrary(&table_);
        }
        void TearDown() override { setMotionLibrary(nullptr); }

        MotionFunctions table_;
    };

    TEST_F(ScreenJogPanel, TheWidestReadOutFitsItsBoxInEveryUnit)
    {
        const ScopedLocale locale(ScopedLocale::english());
        JogPanelWidget widget;
        // The key source always returns an empty JogKeys, so the timer tick sees no jog keys.
        widget.setJogKeySource([] { return JogKeys {}; });
        widget.show();
        for (const JogUnit unit :
            { JogUnit::Machine, JogUnit::Millimetres, JogUnit::Inches, JogUnit::Mils }) {
            widget.setUnit(unit);
            // Calling the timer slot directly refreshes the read-outs for the new unit without
            // waiting for the timer.
            widget.timStatus_Timer();
            EXPECT_EQ(test::textsCut(widget), std::vector<std::string> {}) << int(unit);
            EXPECT_EQ(test::textsOverlapping(widget), std::vector<std::string> {});
        }
        // The loop ends in Mils, so Y is 70.3851018425461 / 0.025399956, about 2771.07, shown with
        // 15 significant digits.
        EXPECT_EQ(widget.findChild<QLineEdit*>("txtOriginY")->text(),
            QString::number(70.3851018425461 / 0.025399956, 'g', 15));
    }

    // ------------------------------------------------------------------ the traffic light

    TEST(ScreenTrafficLight, TrackingLightsBusyForAsLongAsItIsOn)
    {
        test::FakeMotionScope motion;
        // Gives the table a range that holds the positions used below.
        gCfgTableMinX = gCfgTableMinY = 0;
        gCfgTableMaxX = gCfgTableMaxY = 20000;
        // -1 switches cursor tracking on; updating the light then lights it.
        gProberTrackCursor = -1;
        PRB_UpdateTestingLight();
        EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(1)" });

        // The prober follows the cursor with the lamp lit throughout.
        FakeMotion::calls.clear();
        PRB_FollowCursor(1000, 1000);
        // Following the cursor parks Z and then moves, with no lamp call, because the lamp is
        // already lit.
        EXPECT_EQ(FakeMotion::calls, (Calls { "ProberParkZ", "ProberMoveXYDouble(0)" }));

        // A run in progress keeps the lamp on through its moves.
        FakeMotion::calls.clear();
        // While a run is marked busy, a move issues only the move call.
        gBusyTesting = -1;
        PRB_MoveXY(PRB_MilsToMm(1000), PRB_MilsToMm(1000));
        EXPECT_EQ(FakeMotion::calls, Calls { "ProberMoveXYDouble(0)" });
        gBusyTesting = 0;
        gProberTrackCursor = 0;
        FakeMotion::calls.clear();
        // With tracking off and no run busy, the update puts the lamp out.
        PRB_UpdateTestingLight();
        EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(0)" });

        // Without tracking or the external mode a move is made as before, the lamp untouched.
        FakeMotion::calls.clear();
        PRB_MoveXY(PRB_MilsToMm(1000), PRB_MilsToMm(1000));
        EXPECT_EQ(FakeMotion::calls, Calls { "ProberMoveXYDouble(0)" });

        // The external instruments mode hands the station to another program: lit throughout.
        FakeMotion::calls.clear();
        // Switching the mode on lights the lamp, the Z move leaves it alone, and switching the
        // mode off puts it out, in that order.
        gExternalInstrumentsMode = -1;
        PRB_UpdateTestingLight();
        PRB_MoveZ(0, -1);
        gExternalInstrumentsMode = 0;
        PRB_UpdateTestingLight();
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberMoveZ(0)", "ProberShowTesting(0)" }));
    }

    // ------------------------------------------------------------------ signature thumbnails

    // The texts all lie across the box's width, each fits its room, and none is over another.
    void expectReadable(const std::vector<CaptionText>& texts, const QFontMetricsF& metrics,
        const QRect& box, const char* what)
    {
        // For each text, the measured width must fit its rectangle and both edges must lie inside
        // the box, with half a pixel of slack. box.left() + box.width() is the box's outer edge,
        // one past QRect::right(). The inner loop starts at i + 1, so each pair is tested for
        // overlap once.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const CaptionText& t = texts[i];
            EXPECT_LE(metrics.horizontalAdvance(t.text), t.rect.width() + 0.5)
                << what << " " << t.text.toStdString();
            EXPECT_GE(t.rect.left(), box.left() - 0.5) << what << " " << t.text.toStdString();
            EXPECT_LE(t.rect.right(), box.left() + box.width() + 0.5)
                << what << " " << t.text.toStdString();
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(t.rect.intersects(texts[j].rect))
                    << what << " " << t.text.toStdString() << " / " << texts[j].text.toStdString();
        }
    }

    TEST(ScreenSignatureView, EachCaptionOnItsOwnLineElidedToTheThumbnail)
    {
        // The long component name and the pin padded with trailing spaces push elision. The boxes
        // go down to 12 by 10 pixels.
        ThumbnailContent content;
        content.drawsSignature = true;
        content.component = "CONNECTOR_BACKPLANE1";
        content.pin = "A123                ";
        content.rangeText = "Junc";
        content.frequencyText = "Med";
        content.deviationText = "100.0";
        const QFontMetricsF metrics(captionFont(1.0));
        for (const QRect& box : { QRect(0, 0, 230, 212), QRect(16, 12, 90, 80), QRect(5, 5, 40, 36),
                 QRect(0, 0, 12, 10) }) {
            const std::vector<CaptionText> on = SV_ThumbnailTexts(metrics, box, content);
            // On the thumbnail there are always two texts: the component, then the pin.
            ASSERT_EQ(on.size(), 2u);
            expectReadable(on, metrics, box, "on the thumbnail");
            // The component and the pin each have a line of their own.
            EXPECT_GE(on[1].rect.top(), on[0].rect.bottom());
            expectReadable(SV_CaptionTexts(metrics, box, content), metrics, box, "below");
        }
        // Where there is room, the texts are whole.
        const auto whole = SV_ThumbnailTexts(metrics, QRect(0, 0, 400, 300), content);
        EXPECT_EQ(whole[0].text, "CONNECTOR_BACKPLANE1");
        // Trailing spaces are dropped from the pin and "Pin " is put before it.
        EXPECT_EQ(whole[1].text, "Pin A123");
        // Below the thumbnail come range, frequency and deviation, in that order.
        const auto below = SV_CaptionTexts(metrics, QRect(0, 0, 400, 300), content);
        EXPECT_EQ(below[0].text, "Junc");
        EXPECT_EQ(below[1].text, "Med");
        EXPECT_EQ(below[2].text, "100.0");
    }

    // ------------------------------------------------------------------ dialogs

    TEST(ScreenDialogs, ProberOptionsTakesTheRoomOfItsTitleAndControls)
    {
        test::FakeMotionScope motion;
        ProberOptionsDialog dialog;
        dialog.show();
        EXPECT_TRUE(test::titleFits(dialog)) << dialog.width();
        // 185 pixels left "Prob… tions" of the title under a window manager.
        EXPECT_GT(dialog.width(), 185);
        EXPECT_EQ(test::textsCut(dialog), std::vector<std::string> {});
        EXPECT_EQ(test::textsOverlapping(dialog), std::vector<std::string> {});
        dialog.reject();
    }

    // Camera switching does nothing, so the calibration dialog can be built without a real camera
    // switch.
    class NoCameras : public CameraSwitch
    {
    public:
        void switchCameraFront() override { }
        void switchCameraBack() override { }
    };

    TEST_F(ScreenJogPanel, CalibrateProbeShowsItsReadOutsWholeInEveryUnit)
    {
        const ScopedLocale locale(ScopedLocale::english());
        // The fitter is installed before the dialog is shown.
        installDialogFitter();
        NoCameras cameras;
        ProbeCalibrationDialog dialog(cameras);
        JogPanelWidget* jog = dialog.jogPanel();
        jog->setJogKeySource([] { return JogKeys {}; });
        dialog.show();
        EXPECT_TRUE(test::titleFits(dialog)) << dialog.width();
        for (const JogUnit unit :
            { JogUnit::Machine, JogUnit::Millimetres, JogUnit::Inches, JogUnit::Mils }) {
            jog->setUnit(unit);
            jog->timStatus_Timer();
            EXPECT_EQ(test::textsCut(dialog), std::vector<std::string> {}) << int(unit);
            EXPECT_EQ(test::textsOverlapping(dialog), std::vector<std::string> {}) << int(unit);
        }
        jog->setUnit(JogUnit::Machine);
        jog->timStatus_Timer();
        // In machine units Y is the raw position, shown with its 15 significant digits.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtOriginY")->text(), "70.3851018425461");
        dialog.reject();
    }

    TEST_F(ScreenJogPanel, TheAdjustmentTabShowsItsReadOutsWholeInEveryUnit)
    {
        const ScopedLocale locale(ScopedLocale::english());
        test::TempStationFolder station;
        // Factory values give the settings dialog a complete set of settings to show.
        applyFactoryValues(gGlobalSettings);
        CommandRegistry registry;
        SettingsDialog dialog(nullptr, registry);
        dialog.adjustmentTab()->setJogKeySource([] { return JogKeys {}; });
        dialog.show();
        dialog.tabs()->setCurrentWidget(dialog.adjustmentTab());
        QCoreApplication::processEvents();
        for (const char* unit : { "optMachine", "optMils", "optInches", "optMillimetres" }) {
            // The options answer only while the adjustment is on.
            dialog.findChild<QWidget*>(QStringLiteral("frmOverAdjustment"))->setEnabled(true);
            dialog.findChild<QRadioButton*>(QLatin1String(unit))->click();
            EXPECT_EQ(test::textsCut(dialog), std::vector<std::string> {}) << unit;
            EXPECT_EQ(test::textsOverlapping(dialog), std::vector<std::string> {}) << unit;
        }
        // The loop ends in millimetres: 70.3851018425461 / 0.025399956 * 0.0254, about 70.3852.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtOriginY")->text(),
            QString::number(70.3851018425461 / 0.025399956 * 0.0254, 'g', 15));
        EXPECT_EQ(dialog.findChild<QLabel*>("lblOperatorInstruction")->text(),
            "Centre Camera on Cal Block");
        dialog.reject();
        // Clears the global settings, so later tests do not see the factory values.
        gGlobalSettings = {};
    }

    TEST(ScreenDialogs, TheFileDialogShowsEveryColumnWhole)
    {
        test::TempFolder folder;
        std::ofstream(folder.path() / "A board with a long job name.ktv") << "KTV";
        for (const FileDialogMode mode : { FileDialogMode::Open, FileDialogMode::Save }) {
            const auto dialog = makeFileDialog(nullptr, mode,
                { "Open KTV Database", "KTV (*.ktv)|*.ktv", {}, folder.path().string() });
            dialog->show();
            auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(details, nullptr);
            // The directory listing fills in asynchronously, so the checks wait until the first
            // row exists.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return details->model()->rowCount(details->rootIndex()) > 0; }));
            QApplication::processEvents();
            EXPECT_TRUE(test::titleFits(*dialog));
            const QModelIndex root = details->rootIndex();
            const QHeaderView* header = details->header();
            // Column 0, the name, is skipped; every other column's text plus a margin on each side
            // must fit its section.
            for (int column = 1; column < header->count(); ++column) {
                const QString text = details->model()->index(0, column, root).data().toString();
                // The text with the cell's margins.
                const int margin
                    = details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details)
                    + 1;
                EXPECT_LE(details->fontMetrics().horizontalAdvance(text) + 2 * margin,
                    header->sectionSize(column))
                    << column << " " << text.toStdString();
                // Each section's right edge must lie inside the viewport, so no column is pushed
                // out of view.
                EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                    details->viewport()->width())
                    << column;
            }
            dialog->reject();
        }
    }

    TEST(ScreenAllocation, AReportShowsWholeInTheStationsWindow)
    {
        test::TempStationFolder station;
        const std::filesystem::path report = station.home() / "demo_TPA_AllPoints.txt";
        // The report uses Windows line endings and the byte 0xB5, which must appear as U+00B5, the
        // Latin-1 micro sign.
        std::ofstream(report, std::ios::binary) << "Test Point Allocation\r\nU1 1 \xB5\r\n";
        QWidget owner;
        TextFileWindow* window = showTextFileWindow(report, &owner);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "demo_TPA_AllPoints.txt");
        EXPECT_TRUE(window->text()->isReadOnly());
        EXPECT_TRUE(window->text()->toPlainText().contains(QStringLiteral("U1 1 \u00B5")));
        window->close();
    }

    // ------------------------------------------------------------------ menus by keyboard

    TEST(ScreenMenus, EveryItemHasALetterOfItsOwnInItsMenu)
    {
        CommandRegistry registry;
        MainWindow window(registry);
        const auto menus = window.findChildren<QMenu*>();
        ASSERT_FALSE(menus.isEmpty());
        for (const QMenu* menu : menus) {
            std::set<QChar> letters;
            int items = 0;
            for (const QAction* action : menu->actions()) {
                // Separators and items without text take no mnemonic.
                if (action->isSeparator() || action->text().isEmpty())
                    continue;
                ++items;
                const QChar letter = mnemonicOf(action->text());
                EXPECT_FALSE(letter.isNull())
                    << menu->objectName().toStdString() << ": " << action->text().toStdString();
                letters.insert(letter);
            }
            // Only a menu longer than the alphabet shares letters.
            if (items <= 26) {
                EXPECT_EQ(int(letters.size()), items) << menu->objectName().toStdString();
            }
        }
        // The menu bar's own letters.
        std::set<QChar> titles;
        // insert().second is false for a letter already taken, so two menu-bar titles with the
        // same letter fail.
        for (const QAction* action : window.menuBar()->actions())
            EXPECT_TRUE(titles.insert(mnemonicOf(action->text())).second)
                << action->text().toStdString();
    }

    TEST(ScreenMenus, MnemonicsAreChosenOncePerMenu)
    {
        // Trace: "Prober Home" takes P. "Prober Fast Home" falls to the free word initial F, and
        // "Prober Options" to O. "&Help" keeps its H, and "Pan Up" takes U. "H" has only H left,
        // so it shares it. An empty text stays empty.
        EXPECT_EQ(withMnemonics({ "Prober Home", "Prober Fast Home", "Prober Options", "&Help",
                      "Pan Up - [Up]", "H", "" }),
            (QStringList { "&Prober Home", "Prober &Fast Home", "Prober &Options", "&Help",
                "Pan &Up - [Up]", "&H", "" }));
        EXPECT_EQ(withoutMnemonic("Prober &Options"), "Prober Options");
        // A single & is removed and "&&" becomes a literal "&".
        EXPECT_EQ(withoutMnemonic("&Save && Load"), "Save & Load");
        // More items than letters: a letter serves several items, each press the next of them.
        EXPECT_EQ(withMnemonics({ "Read A", "Read B", "Read AB" }),
            (QStringList { "&Read A", "Read &B", "Read &AB" }));
        EXPECT_EQ(mnemonicOf("&Save && Load"), QLatin1Char('S'));
        // "&&" is an escaped ampersand, not a mnemonic, so the result is null.
        EXPECT_TRUE(mnemonicOf("Save && Load").isNull());
    }

    TEST(ScreenMenus, AltPThenTheItemsLetterOpensProberOptions)
    {
        CommandRegistry registry;
        std::vector<std::string> run;
        MainWindow window(registry);
        // Each command records its name, so the test can see which one the key press ran.
        for (const char* key : { "MDI_Prober_Options", "MDI_Prober_FastHome" })
            registry.add(key, [&run, key] { run.push_back(key); });
        window.show();
        window.activateWindow();
        // The window must be active before key clicks are sent, or Alt+P would not reach its menu
        // bar.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        auto openProberMenu = [&] {
            QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_NE(menu, nullptr);
            EXPECT_EQ(menu ? menu->objectName() : QString(), "mnuMDI_Prober");
            return menu;
        };
        QMenu* menu = openProberMenu();
        ASSERT_NE(menu, nullptr);
        const QChar letter
            = mnemonicOf(window.findChild<QAction*>("mnuMDI_Prober_Options")->text());
        ASSERT_FALSE(letter.isNull());
        // The letter is read from the action's text instead of being fixed, so the test follows
        // whatever mnemonic was assigned.
        QTest::keyClick(menu, letter.toLatin1());
        EXPECT_EQ(run, std::vector<std::string> { "MDI_Prober_Options" });
        // Choosing the item closes the popup.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // The arrows reach it too: down from the item the menu opens on, then Return.
        run.clear();
        menu = openProberMenu();
        ASSERT_NE(menu, nullptr);
        // Steps down until the options item is active. The assertion stops the loop if a press
        // fails to move the highlight.
        while (menu->activeAction() != window.findChild<QAction*>("mnuMDI_Prober_Options")) {
            const QAction* before = menu->activeAction();
            QTest::keyClick(menu, Qt::Key_Down);
            ASSERT_NE(menu->activeAction(), before);
        }
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(run, std::vector<std::string> { "MDI_Prober_Options" });
        window.close();
    }

} // namespace
} // namespace ktv
