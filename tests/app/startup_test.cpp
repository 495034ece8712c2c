// The program's own start-up (the function main runs) against the simulated station, the single
// running copy, the screen check and the close question.
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "app/station_startup.h"
#include "app/window_layouts.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "platform/file_dialogs.h"
#include "prober/linked_motion.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ktv
{
namespace
{

    TEST(ScreenCheck, WarnsAtOrBelow1024By768)
    {
        struct Row {
            int width, height;
            bool warned;
        };
        const Row rows[] = {
            { 1024, 768, true },
            { 1024, 1024, true },
            { 1280, 768, true },
            { 800, 600, true },
            { 1025, 769, false },
            { 1280, 800, false },
            { 1280, 1024, false },
            { 1920, 1080, false },
        };
        for (const Row& row : rows)
            EXPECT_EQ(screenBelowRecommended(row.width, row.height), row.warned)
                << row.width << " x " << row.height;
    }

    std::vector<std::string> smallScreenWarning()
    {
        const QSize size = QGuiApplication::primaryScreen()->size();
        if (screenBelowRecommended(size.width(), size.height()))
            return { kMsgSmallScreen };
        return {};
    }

    TEST(SingleInstance, ASecondCopyIsToldAndEndsBeforeAnythingStarts)
    {
        // The lock is taken here, in the test's own process. The start-up below must still find it
        // held and refuse, so a lock held by the same process counts as held by another copy.
        ScopedRecordingMessages messages;
        InstanceLock first(instanceLockPath());
        ASSERT_EQ(first.outcome(), InstanceLock::Outcome::Acquired);
        std::vector<std::string> steps;
        StationOptions options;
        options.qtDialogs = false;
        // Each start-up step reports its name here, so the test can show that nothing after the
        // instance check ran.
        options.trace = [&steps](const std::string& step) { steps.push_back(step); };
        // A null station is how the start-up reports that it ended early.
        EXPECT_EQ(startStation(options), nullptr);
        ASSERT_EQ(messages.texts(), std::vector<std::string> { kMsgAnotherInstance });
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_EQ(steps, std::vector<std::string> { "single instance" });
        // No window may have been shown before the refusal.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // The first copy keeps its lock; once it ends, the next start may take it.
        EXPECT_EQ(InstanceLock(instanceLockPath()).outcome(), InstanceLock::Outcome::HeldElsewhere);
    }

    TEST(SingleInstance, TheLockIsFreeAgainWhenItsHolderEnds)
    {
        {
            // The lock lives only in this block. Its destruction must release the path, so the
            // next lock on the same path is acquired again.
            InstanceLock held(instanceLockPath());
            EXPECT_EQ(held.outcome(), InstanceLock::Outcome::Acquired);
        }
        InstanceLock again(instanceLockPath());
        EXPECT_EQ(again.outcome(), InstanceLock::Outcome::Acquired);
    }

    TEST(DemoStation, ItsSettingsFileIsOneTheStationWouldWriteItself)
    {
        // The file is read in binary, so the bytes compared below are the file's exact bytes, line
        // endings included.
        std::ifstream in(std::string(KTV_FIXTURES_DIR) + "/demo/ktv.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        GlobalSettings s;
        // Parsing the settings and writing them out again must give the fixture byte for byte. A
        // field the writer formats differently, or a key it drops, fails the comparison.
        ASSERT_TRUE(readSettingsText(text.str(), s));
        EXPECT_EQ(settingsFileText(s), text.str());
        // It fits the simulated table and homes to the nominal cylinder position.
        EXPECT_EQ(s.TableMaxX, 17250);
        EXPECT_EQ(s.PositionAdjustmentCylinderX, 43.0);
        EXPECT_EQ(s.RfHeadMounted, 0);
    }

    // Counts the library calls the start-up and the unload make, passing them on.
    struct Counted {
        // The counting lambdas in SetUp capture nothing, so the counts are static members they can
        // reach. SetUp zeroes them because they outlive each test.
        static inline int home = 0;
        static inline int fastHome = 0;
        static inline int unload = 0;
    };

    class StationOnSimulator : public test::ProberStationFixture
    {
    protected:
        void SetUp() override
        {
            test::ProberStationFixture::SetUp();
            // If the base fixture failed fatally, nothing below runs on a half-built station.
            if (HasFatalFailure())
                return;
            Counted::home = Counted::fastHome = Counted::unload = 0;
            // The table starts as the linked library's functions. Three entries are wrapped so
            // each counts its call and then calls the global function of the same name, so the
            // motion still reaches the simulator.
            counted_ = test::linkedMotionFunctions();
            counted_.ProberHome = [] {
                ++Counted::home;
                return ::ProberHome();
            };
            counted_.ProberFastHome = [] {
                ++Counted::fastHome;
                return ::ProberFastHome();
            };
            counted_.ProberUnloadOperatingSystem = [] {
                ++Counted::unload;
                return ::ProberUnloadOperatingSystem();
            };
            // From here the start-up and the unload call through this table. It points at
            // counted_, a member that lives as long as the fixture.
            setMotionLibrary(&counted_);
            // The wait returns at once, so starting the instrument does not pause the test.
            // TearDown puts back the empty function.
            setInstrumentStartupWait([](std::chrono::milliseconds) {});

            // A small board on the bed, off the origin and a little turned.
            GrowableTable<PadRecord> pads;
            PadRecord pad;
            pad.Component = "R1";
            pad.Pin = "1";
            pad.NetName = "SENSE";
            pad.X = 1000;
            pad.Y = 1000;
            pads.append(pad);
            // The bench holds the board that the simulated machine and its cameras see: one pad at
            // 1000, 1000, placed with the given offsets and turn.
            bench_ = std::make_shared<sim::Bench>();
            bench_->setBoard(pads);
            bench_->setPlacement({ 30.0, 20.0, 1.5 });
            sim::attachBench(sim(), bench_);
            sim::attachBenchCameras(sim(), bench_);

            // These are the factory values with the table limits, calibration and a few other
            // fields overridden. The first start-up test expects the loaded settings to equal this
            // value exactly, so every field must survive the file.
            known_ = GlobalSettings {};
            applyFactoryValues(known_);
            known_.TableMinX = 100;
            known_.TableMinY = 100;
            known_.TableMaxX = 16000;
            known_.TableMaxY = 11000;
            known_.CalibrationX = 0;
            known_.CalibrationY = 0;
            known_.ComPort = 1;
            known_.CrosshairLength = 420;
            known_.ZCompression = 40;
            known_.SoftwareName = "KTV730 bench";
            writeSettings(known_);

            // The globals are emptied, so the start-up must fill them from the file and the reset
            // rather than inherit them from an earlier test.
            gGlobalSettings = {};
            gOCReferenceTable = {};
            gBoardModel = BoardModel {};
        }
        void TearDown() override
        {
            setInstrumentStartupWait({});
            gGlobalSettings = {};
            gBoardModel = BoardModel {};
            test::ProberStationFixture::TearDown();
        }

        static void writeSettings(const GlobalSettings& s)
        {
            // An ASSERT in a helper ends only the helper. The failure is still recorded as fatal
            // on the running test.
            ASSERT_TRUE(writeFileAtomically(settingsFilePath(), settingsFileText(s)));
        }

        std::unique_ptr<Station> start()
        {
            StationOptions options;
            options.qtDialogs = false;
            // Each step name is appended to steps_, which the tests compare in order.
            options.trace = [this](const std::string& step) { steps_.push_back(step); };
            return startStation(options);
        }

        // Started means every open-circuit reference set-up holds a non-zero range and a curve
        // with at least one non-zero value. SetUp empties the table, so any set-up still at zero
        // shows that the instrument was never read.
        bool instrumentStarted() const
        {
            for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
                const auto& curve = gOCReferenceTable[i].Curve;
                if (gOCReferenceTable[i].Range == 0
                    || std::all_of(curve.begin(), curve.end(), [](auto v) { return v == 0; }))
                    return false;
            }
            return true;
        }

        // SetUp gives this member's address to setMotionLibrary, so it must outlive any station
        // the test starts.
        MotionFunctions counted_;
        std::shared_ptr<sim::Bench> bench_;
        GlobalSettings known_;
        std::vector<std::string> steps_;
        ScopedRecordingMessages messages_;
    };

    TEST_F(StationOnSimulator, StartsWithTheSettingsAResetBoardAHomedProberAndTheInstrument)
    {
        // Something of a previous board that the reset must clear.
        PadRecord stale;
        stale.Component = "OLD";
        gPadTable.append(stale);
        gJobPath = "/tmp/old.ktv";

        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        // The trace fixes the start-up's order: the instance check first, the board reset before
        // the toolbars, the prober before the instrument, and automation last.
        EXPECT_EQ(steps_,
            (std::vector<std::string> { "single instance", "screen check", "board reset",
                "toolbar and status bar", "splash", "prober", "instrument", "default views",
                "auto-align buttons", "automation" }));
        EXPECT_EQ(messages_.texts(), smallScreenWarning());

        // The settings read at start-up equal, field for field, those written in SetUp.
        EXPECT_EQ(gGlobalSettings, known_);
        EXPECT_EQ(gCfgLoaded, -1);
        EXPECT_EQ(gPadTable.count(), 0);
        EXPECT_EQ(gJobPath, BoardModel::untitledJobPath());
        // Exactly one home and one fast home: a start-up that homed twice or skipped either fails
        // here.
        EXPECT_EQ(Counted::home, 1);
        EXPECT_EQ(Counted::fastHome, 1);
        EXPECT_TRUE(instrumentStarted());

        // The views stand where the default layout puts them, none minimised.
        MainWindow& window = station->window();
        EXPECT_TRUE(window.isVisible());
        QMdiSubWindow* board = window.childView(QString::fromLatin1(kBoardView.data()));
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(board->isVisible());
        EXPECT_FALSE(board->isMinimized());
        // The window's horizontal logical DPI converts both axes between pixels and twips.
        const double dpi = window.logicalDpiX();
        QMdiSubWindow* camera = window.childView(QString::fromLatin1(kCameraView.data()));
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(camera->isVisible());
        // The plan is computed again from the window's outer frame and the camera view's size,
        // both in twips. The board and signature views must sit exactly on the rectangles it
        // returns.
        LayoutInput in;
        in.outerWidth = pixelsToTwips(window.frameGeometry().width(), dpi);
        in.outerHeight = pixelsToTwips(window.frameGeometry().height(), dpi);
        in.cameraWidth = toInt32(pixelsToTwips(camera->width(), dpi));
        in.cameraHeight = toInt32(pixelsToTwips(camera->height(), dpi));
        QMdiSubWindow* signature = window.childView(QString::fromLatin1(kSignatureView.data()));
        ASSERT_NE(signature, nullptr);
        EXPECT_TRUE(signature->isVisible());
        const LayoutPlan plan = planDefaultLayout(in);
        int placed = 0;
        // Only the board and signature steps are compared and other views in the plan are skipped.
        // placed shows that both of these two were found.
        for (const ViewPlacement& step : plan.steps) {
            QMdiSubWindow* sub = step.view == kBoardView
                ? board
                : (step.view == kSignatureView ? signature : nullptr);
            if (!sub)
                continue;
            ++placed;
            EXPECT_EQ(sub->geometry(),
                QRect(twipsToPixels(step.rect.left, dpi), twipsToPixels(step.rect.top, dpi),
                    twipsToPixels(step.rect.width, dpi), twipsToPixels(step.rect.height, dpi)));
        }
        EXPECT_TRUE(plan.complete);
        EXPECT_EQ(placed, 2);
        EXPECT_EQ(window.layoutMode(), 0);

        // A move inside the table area goes through.
        messages_.clear();
        // The target is given in mils and converted to millimetres. It lies inside the table
        // limits written in SetUp, so no message may appear.
        EXPECT_TRUE(PRB_MoveXY(PRB_MilsToMm(8000), PRB_MilsToMm(5000)));
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // File > Exit asks the close question; No ends the program and releases the PLC link.
        messages_.answer(MsgResult::No);
        window.findChild<QAction*>(QStringLiteral("mnuMDI_Exit"))->trigger();
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSaveJobOnClose });
        EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Question);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(Counted::unload, 1);
        // Destroying the station after the exit must not unload the library a second time.
        station.reset();
        EXPECT_EQ(Counted::unload, 1) << "the unload runs once";
    }

    TEST_F(StationOnSimulator, WithAnRfHeadTheInstrumentIsNeverOpened)
    {
        // With the RF head flag set, the instrument step never runs, while the prober still starts
        // and homes once.
        known_.RfHeadMounted = 1;
        writeSettings(known_);
        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "instrument"), 0);
        EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "prober"), 1);
        EXPECT_EQ(Counted::home, 1);
        EXPECT_FALSE(instrumentStarted());
    }

    TEST_F(StationOnSimulator, AMissingSettingsFileOpensTheSettingsDialogBeforeTheSplash)
    {
        std::filesystem::remove(settingsFilePath());
        bool applied = false;
        // The zero timer fires in the first event loop that runs, which is the settings dialog's
        // modal loop inside startStation. So the active modal widget there is that dialog, and
        // Apply lets the start-up go on.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->cmdApply_Click();
            applied = true;
        });
        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        EXPECT_TRUE(applied);
        // This gives a step's index in the trace. A step that never ran yields the trace's length,
        // which places it after every step that did.
        const auto at = [this](const char* step) {
            return std::find(steps_.begin(), steps_.end(), step) - steps_.begin();
        };
        EXPECT_LT(at("board reset"), at("settings dialog"));
        EXPECT_LT(at("settings dialog"), at("splash"));
        // The dialog's Apply created the settings file that the start-up found missing.
        EXPECT_TRUE(std::filesystem::exists(settingsFilePath()));
        EXPECT_EQ(gCfgOffsetOpenCVX, 6900) << "the dialog's default set";
    }

    TEST_F(StationOnSimulator, TheCloseQuestionKeepsTheProgramOnCancelAFailedSaveOrATestRun)
    {
        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        MainWindow& window = station->window();
        messages_.clear();

        // With Cancel, close() returns false, the window stays and the library is not unloaded.
        messages_.answer(MsgResult::Cancel);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Counted::unload, 0);

        // Yes, and the save fails: reported, and the program stays.
        setCloseSaveProcedure([] {
            showMessage(kMsgJobNotSaved);
            return JobSaveOutcome::Failed;
        });
        messages_.clear();
        // The replaced save procedure lets Yes fail without a file dialog. Its own report must
        // follow the close question, and the window stays.
        messages_.answer(MsgResult::Yes);
        EXPECT_FALSE(window.close());
        EXPECT_EQ(
            messages_.texts(), (std::vector<std::string> { kMsgSaveJobOnClose, kMsgJobNotSaved }));
        EXPECT_TRUE(window.isVisible());

        // A test run in progress: no question, the program stays.
        window.MDI_MenuSwitchHandler(QStringLiteral("Test_Mode"));
        messages_.clear();
        EXPECT_FALSE(window.close());
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgCloseDuringTest });
        window.MDI_MenuSwitchHandler(QStringLiteral("NonTest_Mode"));

        // Yes with a save that works closes.
        int saves = 0;
        // A save that succeeds must run once and let the close unload the library once.
        setCloseSaveProcedure([&saves] {
            ++saves;
            return JobSaveOutcome::Saved;
        });
        messages_.clear();
        messages_.answer(MsgResult::Yes);
        EXPECT_TRUE(window.close());
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(Counted::unload, 1);
        // The empty procedure is put back, so the replacement does not reach later tests.
        setCloseSaveProcedure({});
    }

    TEST_F(StationOnSimulator, YesSavesThroughSaveKTVDatabaseAndClosesOnlyWhenTheJobWasWritten)
    {
        // File dialogs are answered from the queue given to dialogs. nullopt answers as a
        // cancelled dialog, which must leave the window open.
        RecordingFileDialogs dialogs;
        setFileDialogs(&dialogs);
        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        PadRecord pad;
        pad.Component = "U1";
        pad.Pin = "1";
        // One pad is added, so the job read back must show exactly one.
        gPadTable.append(pad);
        messages_.clear();

        // The save dialog cancelled: nothing written, the program stays.
        messages_.answer(MsgResult::Yes);
        dialogs.answer(std::nullopt);
        EXPECT_FALSE(station->window().close());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].mode, FileDialogMode::Save);

        // Reading the job back from the station folder shows that the close wrote it through the
        // job writer before closing.
        const std::string job = (stationFolder() / "bench.ktv").string();
        messages_.answer(MsgResult::Yes);
        dialogs.answer(job);
        EXPECT_TRUE(station->window().close());
        BoardModel read;
        ASSERT_EQ(MDI_Read_KTVDatabase(read, job).status, JobReadStatus::Read);
        EXPECT_EQ(read.PadTable.count(), 1);
        station.reset();
        // dialogs is a local, so the global pointer to it is cleared before it goes out of scope.
        setFileDialogs(nullptr);
    }

    TEST_F(StationOnSimulator, TheSettingsDialogIsReachableFromTheToolsMenu)
    {
        std::unique_ptr<Station> station = start();
        ASSERT_NE(station, nullptr);
        QAction* item
            = station->window().findChild<QAction*>(QStringLiteral("mnuMDI_KTV_Configuration"));
        ASSERT_NE(item, nullptr);
        bool shown = false;
        // The zero timer fires inside the settings dialog's modal loop that trigger opens. Cancel
        // ends that loop, so trigger returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            dialog->cmdCancel_Click();
        });
        item->trigger();
        EXPECT_TRUE(shown);
    }

} // namespace
} // namespace ktv
