/*
 * Tests the station's peripheral windows and commands: the big-button touch-screen panel, the
 * version read-outs and about box, the licence text dialog, and the help and website menu entries.
 * Station builds a command registry whose station commands only record their keys, then a main
 * window on that registry and a recorder for operator messages. Modal windows are checked through
 * whenShown, which must be called before the command that opens the window, because its timer only
 * fires inside that window's own event loop. UrlCatcher takes over desktop URL opening for its
 * lifetime, so the tests can see the addresses without leaving the process.
 */
#include "app/help_commands.h"
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/touch_screen_view.h"
#include "platform/compat/operator_messages.h"
#include "platform/toolbar_images.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "testlist/run_state.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ktv
{

// Catches the addresses the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object's open slot as the desktop handler for the http, https and file
    // schemes, so QDesktopServices::openUrl for those schemes calls open instead of an outside
    // program.
    UrlCatcher()
    {
        for (const char* scheme : { "http", "https", "file" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Removes the three handlers so that no URL opened after this object is gone is routed to it.
    ~UrlCatcher() override
    {
        for (const char* scheme : { "http", "https", "file" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were opened; the website test relies on this order (index 0,
    // then 1).
    std::vector<QUrl> urls;

public slots:
    // The slot name must match the "open" string given to setUrlHandler, since Qt looks the slot
    // up by that name.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace
{

    namespace fs = std::filesystem;

    // Runs `check` on the modal window `name` once it shows, then closes it.
    void whenShown(const QString& name, std::function<void(QWidget&)> check, bool& seen)
    {
        // A zero-delay timer runs on the next event-loop pass. Queued before the command that
        // opens a modal window, it runs inside that window's event loop, while the window is up.
        QTimer::singleShot(0, [name, check, &seen] {
            QWidget* modal = QApplication::activeModalWidget();
            // Another modal window, or none yet, puts the check back on the queue for the next
            // pass. It keeps doing so until a window with the wanted object name is active.
            if (!modal || modal->objectName() != name) {
                whenShown(name, check, seen);
                return;
            }
            // Set before the check runs, so the caller's EXPECT_TRUE(seen) passes even when an
            // expectation inside the check fails.
            seen = true;
            check(*modal);
            // Closing the window ends its event loop, so the command that opened it returns and
            // the test goes on.
            modal->close();
        });
    }

    // Searches all descendants, not only direct children, for an object of type T with this object
    // name. Returns null when there is none.
    template <typename T> T* child(QWidget& parent, const char* name)
    {
        return parent.findChild<T*>(QString::fromLatin1(name));
    }

    // The members are constructed in declaration order, so registry exists before the window that
    // receives it.
    struct Station {
        CommandRegistry registry;
        MainWindow window { registry };
        std::vector<std::string> log;
        // Lives as long as the station. Tests that use a Station check it to make sure no operator
        // message was shown.
        ScopedRecordingMessages messages;

        Station()
        {
            // Each of these four keys gets a command that only appends its own key to log. Tests
            // can then tell which station commands a button ran, and in what order.
            for (const char* key : { "MDI_Prober_Auto_Align", "TL_TestAll", "TL_TestAll_AutoAlgin",
                     "TL_Display_AllViews" })
                registry.add(key, [this, k = std::string(key)] { log.push_back(k); });
            // The help commands are added after the recording ones. The enabled states are
            // refreshed last, and the toolbar tests assert that their buttons are enabled.
            installHelpCommands(window, registry);
            window.refreshEnabledStates();
        }
        QAction* menu(const char* name) { return child<QAction>(window, name); }
        // Looks the button up by command key in the main toolbar. The result can be null, which is
        // why callers assert on it.
        QAction* button(const char* key)
        {
            return toolbarButton(window.mainToolbar(), QString::fromLatin1(key));
        }
    };

    // temp is declared first, so it exists when path is copied from it. write opens the file in
    // binary mode, so "\r\n" reaches the file unchanged.
    struct LegalFolder {
        test::TempFolder temp;
        const fs::path path = temp.path();
        void write(const char* name, const std::string& text) const
        {
            std::ofstream(path / name, std::ios::binary) << text;
        }
    };

    // Only the two align buttons follow the auto-align flag. Test all, stop all and close stay
    // enabled in both states.
    TEST(TouchScreenPanel, ButtonsFollowTheAutoAlignState)
    {
        for (const bool active : { true, false }) {
            CommandRegistry registry;
            TouchScreenView panel(registry, active);
            EXPECT_EQ(panel.windowTitle(), QStringLiteral("Big Buttons View"));
            EXPECT_EQ(child<QPushButton>(panel, "cmdAlign")->isEnabled(), active);
            EXPECT_EQ(child<QPushButton>(panel, "cmdTestAll_Al")->isEnabled(), active);
            EXPECT_TRUE(child<QPushButton>(panel, "cmdTestAll")->isEnabled());
            EXPECT_TRUE(child<QPushButton>(panel, "cmdStopAll")->isEnabled());
            EXPECT_TRUE(child<QPushButton>(panel, "cmdClose")->isEnabled());
        }
    }

    // Trace: align leaves gTouchScreenTestRun at 0, and each test-all button sets it to -1. The
    // log shows the station commands in click order. Stop sets gStopTest to -1. Close brings the
    // run flag from -1 back to 0.
    TEST(TouchScreenPanel, ButtonsRunTheStationCommandsAndSetTheFlags)
    {
        Station station;
        TouchScreenView panel(station.registry, true);
        gTouchScreenTestRun = 0;
        child<QPushButton>(panel, "cmdAlign")->click();
        EXPECT_EQ(gTouchScreenTestRun, 0);
        child<QPushButton>(panel, "cmdTestAll_Al")->click();
        EXPECT_EQ(gTouchScreenTestRun, -1);
        gTouchScreenTestRun = 0;
        child<QPushButton>(panel, "cmdTestAll")->click();
        EXPECT_EQ(gTouchScreenTestRun, -1);
        EXPECT_EQ(station.log,
            (std::vector<std::string> {
                "MDI_Prober_Auto_Align", "TL_TestAll_AutoAlgin", "TL_TestAll" }));
        gStopTest = 0;
        child<QPushButton>(panel, "cmdStopAll")->click();
        EXPECT_EQ(gStopTest, -1);
        gStopTest = 0;
        child<QPushButton>(panel, "cmdClose")->click();
        EXPECT_EQ(gTouchScreenTestRun, 0);
    }

    // The main window's auto-align toolbar state is handed to the panel it opens modally. After
    // the panel closes, the log holds only TL_Display_AllViews, so no other station command ran.
    TEST(TouchScreenPanel, ToolbarButtonOpensThePanelWithTheMainWindowsAutoAlignState)
    {
        for (const bool active : { true, false }) {
            Station station;
            station.window.MDI_DisableOrEnableAutoAlignToolBarButton(active);
            bool seen = false;
            whenShown(
                QStringLiteral("frmBRTouchScreenView"),
                [active](QWidget& panel) {
                    EXPECT_EQ(child<QPushButton>(panel, "cmdAlign")->isEnabled(), active);
                    EXPECT_EQ(child<QPushButton>(panel, "cmdTestAll_Al")->isEnabled(), active);
                    EXPECT_TRUE(child<QPushButton>(panel, "cmdTestAll")->isEnabled());
                },
                seen);
            QAction* button = station.button("MDI_TouchScreen_View");
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            station.window.runToolbarButton(button);
            EXPECT_TRUE(seen);
            // Closing the panel shows the test list's current row again.
            EXPECT_EQ(station.log, (std::vector<std::string> { "TL_Display_AllViews" }));
        }
    }

    // Worked formats. Major 14, minor 6 and patch 0 give "v14.06.0", with the minor padded to two
    // digits. A ".bin" ending is dropped from the shown name. Major 0 gives "v.12.3". Library
    // parts are not padded, and a null version gives "Unknown" joined directly to the file name.
    TEST(VersionReadOut, Texts)
    {
        EXPECT_EQ(programVersionText(QStringLiteral("/station/KTV730"), 14, 6, 0),
            QStringLiteral("/station/KTV730  v14.06.0"));
        EXPECT_EQ(programVersionText(QStringLiteral("/station/KTV730.bin"), 0, 12, 3),
            QStringLiteral("/station/KTV730  v.12.3"));
        LibraryVersion v { "/opt/ktv/libkinetrax.so", 1, 2, 3, 4 };
        EXPECT_EQ(libraryVersionText(kMotionLibraryFile, &v),
            QStringLiteral("/opt/ktv/libkinetrax.so  v1.2.3.4"));
        v = { "/opt/ktv/libhmx.so", 2, 40000, 7, 65535 };
        EXPECT_EQ(libraryVersionText(kInstrumentLibraryFile, &v),
            QStringLiteral("/opt/ktv/libhmx.so  v2.40000.7.65535"));
        EXPECT_EQ(libraryVersionText(kMotionLibraryFile, nullptr),
            QStringLiteral("Unknownlibkinetrax.so"));
        // An all-zero hardware record gives firmware "v0.00" and serial "0".
        InstrumentHardwareInfo info {};
        EXPECT_EQ(firmwareVersionText(info), QStringLiteral("Firmware Version  v0.00"));
        EXPECT_EQ(serialNumberText(info), QStringLiteral("Serial Number  0"));
        // The empty middle entry is skipped, and each remaining name is followed by the same run
        // of spaces.
        const char* const entries[] = { "Ann", "", "Bo" };
        EXPECT_EQ(creditsText(entries), QStringLiteral("Ann      Bo      "));
        // Exactly at minus its width it moves once more; beyond, it starts again at the right.
        EXPECT_EQ(nextCreditsLeft(-100, 100, 397), -101);
        EXPECT_EQ(nextCreditsLeft(-101, 100, 397), 397);
        EXPECT_EQ(nextCreditsLeft(5, 100, 397), 4);
    }

    // dlopen with RTLD_NOLOAD returns null when the library is not already in the process. This
    // check comes first, so the test starts with the library unloaded.
    TEST(VersionReadOut, OnlyALoadedLibraryIsRead)
    {
        const fs::path folder = KTV_BIN_DIR;
        const std::string hmx = (folder / kInstrumentLibraryFile).string();
        ASSERT_TRUE(fs::exists(hmx));
        ASSERT_EQ(::dlopen(hmx.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
        LibraryVersion version;
        // Reading the version of an unloaded library fails, and major is left at -1.
        EXPECT_FALSE(DVE_GetFileVersion(kInstrumentLibraryFile, version, folder));
        EXPECT_EQ(version.major, -1);
        // Asking did not load it.
        EXPECT_EQ(::dlopen(hmx.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);

        // Once the program has loaded it, the version it reports is shown.
        void* loaded = ::dlopen(hmx.c_str(), RTLD_NOW | RTLD_LOCAL);
        // After the process has loaded the library, the version is read from it: the filename
        // matches and the version is 1.0.
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(DVE_GetFileVersion(kInstrumentLibraryFile, version, folder));
        EXPECT_EQ(fs::path(version.path).filename(), kInstrumentLibraryFile);
        EXPECT_EQ(version.major, 1);
        EXPECT_EQ(version.minor, 0);
        ::dlclose(loaded);
    }

    // EXPECT_EXIT runs the block in a child process. std::_Exit ends that process without running
    // destructors or atexit handlers. The exit code is 0 only if the library loads, its version
    // reads, and the text is its full path followed by the build's major, minor and patch numbers
    // with a fourth part of 0.
    TEST(VersionReadOut, TheMotionLibraryCarriesTheProgramVersionInItsFileName)
    {
        // In a child process, so that this program never has the motion library loaded.
        EXPECT_EXIT(
            {
                const fs::path folder = KTV_BIN_DIR;
                const std::string motion = (folder / kMotionLibraryFile).string();
                void* loaded = ::dlopen(motion.c_str(), RTLD_NOW | RTLD_LOCAL);
                LibraryVersion version;
                const bool read = loaded && DVE_GetFileVersion(kMotionLibraryFile, version, folder)
                    && libraryVersionText(kMotionLibraryFile, &version)
                        == QString::fromStdString(motion)
                            + QStringLiteral("  v%1.%2.%3.0")
                                  .arg(KTV_VERSION_MAJOR)
                                  .arg(KTV_VERSION_MINOR)
                                  .arg(KTV_VERSION_PATCH);
                std::_Exit(read ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }

    // The sources are injected. The library lookup answers only for the instrument library, so the
    // motion library label falls back to "Unknown". Firmware 3.7 is shown as "v3.07", with the
    // minor padded to two digits.
    TEST(AboutBox, ShowsTheVersionsOfTheProgramLibrariesAndInstrument)
    {
        AboutSources sources;
        sources.programFile = QStringLiteral("/station/KTV730");
        sources.softwareName = QStringLiteral("KTV730 Bench");
        sources.libraryVersion = [](const std::string& name, LibraryVersion& version) {
            if (name != kInstrumentLibraryFile)
                return false;
            version = { "/station/libhmx.so", 1, 2, 3, 4 };
            return true;
        };
        sources.hardwareInfo = [](InstrumentHardwareInfo& info) {
            info.FirmwareMajor = 3;
            info.FirmwareMinor = 7;
            info.SerialNumber = 40123;
            return true;
        };
        AboutBox box(sources);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Vorlo KTV/MQD/NOXT Software"));
        EXPECT_EQ(child<QLabel>(box, "lblTitle")->text(), QStringLiteral("KTV730 Bench"));
        EXPECT_TRUE(child<QLabel>(box, "lblApplicationInformation")
                        ->text()
                        .startsWith(QStringLiteral("/station/KTV730  v")));
        EXPECT_EQ(child<QLabel>(box, "lblProberDLLVersion")->text(),
            QStringLiteral("Unknownlibkinetrax.so"));
        EXPECT_EQ(child<QLabel>(box, "lblHMXDLLInformation")->text(),
            QStringLiteral("/station/libhmx.so  v1.2.3.4"));
        EXPECT_EQ(child<QLabel>(box, "lblHardwareFirmwareVersion")->text(),
            QStringLiteral("Firmware Version  v3.07"));
        EXPECT_EQ(child<QLabel>(box, "lblHardwareSerialNumber")->text(),
            QStringLiteral("Serial Number  40123"));
        // The credits start just outside the right edge and scroll left.
        QLabel* credits = child<QLabel>(box, "lblScrollingEngineers");
        // The credits label starts at x equal to the picture's width, just past its right edge.
        // One ScrollCredits call moves it left by exactly one pixel.
        const int start = credits->x();
        EXPECT_EQ(start, child<QWidget>(box, "picScrollingEngineers")->width());
        box.ScrollCredits();
        EXPECT_EQ(credits->x(), start - 1);
    }

    // When the hardware query returns false, the firmware and serial labels keep their texts
    // without numbers. With no software name, the title is empty. With no library lookup, the
    // instrument library shows as "Unknownlibhmx.so".
    TEST(AboutBox, SilentInstrumentKeepsTheDesignTexts)
    {
        AboutSources sources;
        sources.programFile = QStringLiteral("/station/KTV730");
        sources.hardwareInfo = [](InstrumentHardwareInfo&) { return false; };
        AboutBox box(sources);
        EXPECT_EQ(child<QLabel>(box, "lblTitle")->text(), QString());
        EXPECT_EQ(child<QLabel>(box, "lblHardwareFirmwareVersion")->text(),
            QStringLiteral("Firmware Version"));
        EXPECT_EQ(
            child<QLabel>(box, "lblHardwareSerialNumber")->text(), QStringLiteral("Serial Number"));
        EXPECT_EQ(
            child<QLabel>(box, "lblHMXDLLInformation")->text(), QStringLiteral("Unknownlibhmx.so"));
    }

    // Way 0 uses the help menu and way 1 the toolbar. Both use the same station, and each pass
    // queues its own whenShown before triggering.
    TEST(AboutBox, OpensFromTheHelpMenuAndTheToolbar)
    {
        Station station;
        for (int way = 0; way < 2; ++way) {
            bool seen = false;
            whenShown(
                QStringLiteral("frmBRAboutVorlo"),
                [](QWidget& box) {
                    // Nothing loaded the motion library in this program.
                    EXPECT_EQ(child<QLabel>(box, "lblProberDLLVersion")->text(),
                        QStringLiteral("Unknownlibkinetrax.so"));
                },
                seen);
            if (way == 0)
                station.menu("mnuMDI_HelpAboutVorlo")->trigger();
            else
                station.window.runToolbarButton(station.button("MDI_Vorlo_Icon"));
            EXPECT_TRUE(seen);
        }
    }

    // Trace: the file "A\r\nB\r\n" is read as "\r\nA\r\nB". A line end is added in front and the
    // trailing one is dropped. The dialog then shows each "\r\n" as "\n".
    TEST(LicenceText, TwoLinesReadWithALeadingLineEnd)
    {
        LegalFolder folder;
        folder.write(kLegalFileName, "A\r\nB\r\n");
        const LegalText legal = LGL_ReadLegalFile(folder.path);
        EXPECT_TRUE(legal.readable);
        EXPECT_EQ(legal.text, QStringLiteral("\r\nA\r\nB"));

        ScopedRecordingMessages messages;
        LegalDialog dialog(folder.path);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("License Agreement"));
        EXPECT_EQ(
            child<QPlainTextEdit>(dialog, "txtLegal")->toPlainText(), QStringLiteral("\nA\nB"));
        EXPECT_TRUE(messages.shown().empty());
    }

    // An empty file still leaves the dialog empty and shows no message.
    TEST(LicenceText, EmptyFileShowsAnEmptyBoxWithoutAMessage)
    {
        LegalFolder folder;
        folder.write(kLegalFileName, "");
        ScopedRecordingMessages messages;
        LegalDialog dialog(folder.path);
        EXPECT_TRUE(child<QPlainTextEdit>(dialog, "txtLegal")->toPlainText().isEmpty());
        EXPECT_TRUE(messages.shown().empty());
    }

    // With no file, reading reports unreadable. The dialog shows exactly one message naming the
    // full path of Legal.txt in the folder.
    TEST(LicenceText, MissingFileIsReported)
    {
        LegalFolder folder;
        EXPECT_FALSE(LGL_ReadLegalFile(folder.path).readable);
        ScopedRecordingMessages messages;
        LegalDialog dialog(folder.path);
        EXPECT_TRUE(child<QPlainTextEdit>(dialog, "txtLegal")->toPlainText().isEmpty());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.texts().front(),
            "The licence agreement could not be read from " + (folder.path / "Legal.txt").string()
                + ".");
    }

    // Reads the legal file from the real program folder. The expected dialog text is that file's
    // text with CR LF replaced by LF, as in the two-line case.
    TEST(LicenceText, MenuShowsTheProgramFoldersLegalText)
    {
        Station station;
        const LegalText legal = LGL_ReadLegalFile(paths::programFolder());
        ASSERT_TRUE(legal.readable);
        ASSERT_FALSE(legal.text.isEmpty());
        bool seen = false;
        whenShown(
            QStringLiteral("frmKTV_AboutLegal"),
            [&legal](QWidget& dialog) {
                EXPECT_EQ(child<QPlainTextEdit>(dialog, "txtLegal")->toPlainText(),
                    QString(legal.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            },
            seen);
        station.menu("mnuMDI_LicenceAgreement")->trigger();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(station.messages.shown().empty());
    }

    // Both menu entries go through desktop URL opening and are caught in order: the website
    // address first, then the help page as a local file in the program folder.
    TEST(HelpAndWebsite, OpenThroughTheDesktop)
    {
        Station station;
        UrlCatcher catcher;
        station.menu("mnuMDI_VisitWebsite")->trigger();
        station.menu("mnuMDI_HelpContents")->trigger();
        ASSERT_EQ(catcher.urls.size(), 2u);
        EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://www.vorlo.com")));
        EXPECT_EQ(catcher.urls[1].toLocalFile().toStdString(),
            (paths::programFolder() / "KTV730.html").string());
        EXPECT_TRUE(station.messages.shown().empty());
    }

} // namespace
} // namespace ktv

#include "periphery_test.moc"
