// A CAD read owns the job from its start to its return: what the operator or an outside program
// starts from the message loop the read lets run is refused, so the board read lands in the job it
// was started on; the main window's close still asks its question and ends the program. The
// station is the program's own start-up on the simulator, the read a menu item's.
#include "automation_station.h"

#include "app/external_instruments.h"
#include "app/job_commands.h"
#include "app/snapshot_dialogs.h"
#include "app/station_startup.h"
#include "cadimport/common/reader_procedure.h"
#include "cadimport/neutral/gencad_reader.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "database/job_database.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // The motion library's unloads, as the program's close makes them.
    int gUnloads = 0;

    class GuardedCadRead : public test::BenchStationFixture
    {
    protected:
        void SetUp() override
        {
            BenchStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            gUnloads = 0;
            counted_ = test::linkedMotionFunctions();
            counted_.ProberUnloadOperatingSystem = [] {
                ++gUnloads;
                return ::ProberUnloadOperatingSystem();
            };
            setMotionLibrary(&counted_);
            fs::copy_file(fs::path(KTV_FIXTURES_DIR) / "demo" / "ktv.ini",
                stationFolder() / "ktv.ini", fs::copy_options::overwrite_existing);

            // The job the reads start on: the demonstration board with one test point.
            RecordingImportContext import;
            import.fileToChoose = std::string(KTV_FIXTURES_DIR) + "/ipcd356/demo_board.ipc";
            ASSERT_TRUE(IP_IPCD356_ReadNetlist(import));
            demo_ = gBoardModel;
            placeBoard(demo_);

            StationOptions options;
            options.qtDialogs = false;
            station_ = startStation(options);
            ASSERT_NE(station_, nullptr);
            messages_.clear();

            // Another job on disk, and a snapshot of this one with a test point of its own.
            ASSERT_TRUE(MDI_Write_KTVDatabase(job("OTHER", otherPath()), otherPath()).ok);
            gBoardModel = job("SNAP", startPath());
            std::string snapshot = "Snap";
            ASSERT_TRUE(installedJobCommands()->saveSnapshotNamed(snapshot));
            gBoardModel = job("START", startPath());
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        void TearDown() override
        {
            station_.reset();
            gBoardModel = BoardModel {};
            BenchStationFixture::TearDown();
        }

        std::string startPath() const { return (jobs_.path() / "Start.ktv").string(); }
        std::string otherPath() const { return (jobs_.path() / "Other.ktv").string(); }
        static std::string cadPath() { return std::string(KTV_FIXTURES_DIR) + "/gencad/board.cad"; }
        // The read's own warning at its end: the file holds a pad too large to keep.
        static constexpr const char* kReadWarning
            = "1 pad was left out for being larger than 1000 thou.";

        // The demonstration board at `path`, with one test point named `component`.
        BoardModel job(const char* component, const std::string& path) const
        {
            BoardModel board = demo_;
            TestPointRecord point;
            point.Component = component;
            point.Pin = "1";
            point.NetNumber = 1;
            board.TestPointTable.append(point);
            board.JobPath = path;
            return board;
        }

        MainWindow& window() { return station_->window(); }
        QAction* menuItem(const char* name)
        {
            return window().findChild<QAction*>(QLatin1String(name));
        }

        // The GenCAD item of "Read CAD Netlist" chosen by the operator; `during` runs from the
        // first message loop the read lets run, as the operator's or a client's action there.
        void readCadFile(const std::function<void()>& during)
        {
            bool inRead = false;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    inRead = IP_CadReadRunning();
                    during();
                },
                Qt::QueuedConnection);
            dialogs_->answer(cadPath());
            QAction* item = menuItem("mnuMDI_GenCADCADFile");
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(inRead) << "the action came while the read ran";
        }

        // The board the read brings, with the file's path, and the test points of the job it
        // started on.
        void expectTheReadInTheStartJob()
        {
            BoardModel expected;
            RecordingImportContext import;
            import.fileToChoose = cadPath();
            ASSERT_TRUE(IP_GenCad_ReadGenCAD(import, expected));
            EXPECT_TRUE(std::ranges::equal(gPadTable.records(), expected.PadTable.records()));
            EXPECT_EQ(gJobPath, cadPath());
            ASSERT_EQ(gTestPointTable.count(), 1);
            EXPECT_EQ(gTestPointTable[0].Component, FixedText<20>("START"));
        }

        // The file dialogs' script, fresh for each read.
        void freshDialogs()
        {
            dialogs_.reset();
            dialogs_ = std::make_unique<ScopedRecordingFileDialogs>();
        }

        MotionFunctions counted_;
        BoardModel demo_;
        test::TempFolder jobs_;
        std::unique_ptr<ScopedRecordingFileDialogs> dialogs_
            = std::make_unique<ScopedRecordingFileDialogs>();
        test::Client client_;
        std::unique_ptr<Station> station_;
    };

    TEST_F(GuardedCadRead, OpenNewAndLoadSnapshotDuringTheReadAreRefusedAndTheBoardLandsInItsJob)
    {
        struct Case {
            const char* name;
            std::function<void()> act;
        };
        const Case cases[] = {
            { "File > Open",
                [this] {
                    dialogs_->answer(otherPath());
                    menuItem("mnuMDI_OpenKTVDatabase")->trigger();
                } },
            { "File > New",
                [this] {
                    messages_.answer(MsgResult::Yes);
                    menuItem("mnuMDI_NewBoard")->trigger();
                } },
            { "File > Load Snapshot",
                [this] {
                    // An operator who loads the snapshot should its list come up.
                    const test::DialogOperator<SnapshotsDialog> op([](SnapshotsDialog& dialog) {
                        auto* entries
                            = dialog.findChild<QListWidget*>(QStringLiteral("lstSnapshots"));
                        if (entries && entries->count() > 0)
                            entries->item(0)->setSelected(true);
                        dialog.findChild<QPushButton*>(QStringLiteral("cmdLoad"))->click();
                    });
                    menuItem("mnuMDI_LoadSnapshot")->trigger();
                    EXPECT_FALSE(op.seen());
                } },
            { "Open_KTVDatabase",
                [this] {
                    const QDBusMessage reply = client_.call(QStringLiteral("Open_KTVDatabase"),
                        { QString::fromStdString(otherPath()) });
                    EXPECT_EQ(test::errorNumber(reply), automation::kErrBusy)
                        << test::errorOf(reply);
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            gBoardModel = job("START", startPath());
            messages_.clear();
            freshDialogs();
            readCadFile([&] {
                c.act();
                // Nothing of it ran; the menus are as they were.
                EXPECT_EQ(gJobPath, startPath());
                EXPECT_TRUE(menuItem("mnuMDI_OpenKTVDatabase")->isEnabled());
                EXPECT_TRUE(menuItem("mnuMDI_NewBoard")->isEnabled());
            });
            // Only the read's own file dialog and warning.
            EXPECT_EQ(dialogs_->shown().size(), 1u);
            EXPECT_EQ(messages_.texts(), std::vector<std::string> { kReadWarning });
            expectTheReadInTheStartJob();
            EXPECT_TRUE(window().windowTitle().contains(QString::fromStdString(cadPath())));
        }
        // Once the read has ended, the same open runs.
        freshDialogs();
        dialogs_->answer(otherPath());
        menuItem("mnuMDI_OpenKTVDatabase")->trigger();
        EXPECT_EQ(gJobPath, otherPath());
    }

    TEST_F(GuardedCadRead, TheGerberFormKeepsTheJobUntilItClosesAndItsButtonsWork)
    {
        bool worked = false;
        const test::DialogOperator<GerberForm> op([&](GerberForm& form) {
            form.findChild<QLineEdit*>(QStringLiteral("txtGerberFilename"))
                ->setText(QString::fromStdString(
                    std::string(KTV_FIXTURES_DIR) + "/gerber/board_274d_inch.pho"));
            form.findChild<QPushButton*>(QStringLiteral("cmdReadGerber"))->click();
            form.findChild<QPushButton*>(QStringLiteral("cmdSaveToData"))->click();
            // A client's open while the form is up, after its read.
            const QDBusMessage reply = client_.call(
                QStringLiteral("Open_KTVDatabase"), { QString::fromStdString(otherPath()) });
            EXPECT_EQ(test::errorNumber(reply), automation::kErrBusy) << test::errorOf(reply);
            worked = true;
            form.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        menuItem("mnuMDI_GerberPlotData")->trigger();
        ASSERT_TRUE(worked);
        EXPECT_EQ(gPadTable.count(), 3);
        EXPECT_EQ(gJobPath, std::string(KTV_FIXTURES_DIR) + "/gerber/board_274d_inch.pho");
        ASSERT_EQ(gTestPointTable.count(), 1);
        EXPECT_EQ(gTestPointTable[0].Component, FixedText<20>("START"));
        // Closed, the same call is served.
        const QDBusMessage reply = client_.call(
            QStringLiteral("Open_KTVDatabase"), { QString::fromStdString(otherPath()) });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
        EXPECT_EQ(gJobPath, otherPath());
    }

    TEST_F(GuardedCadRead, TheClientsModeSwitchDuringTheReadRecomputesAutoAlignment)
    {
        // The job has no alignment pictures: auto-alignment is not available.
        const auto autoAlign = [this] {
            auto* bar = window().findChild<QToolBar*>(QStringLiteral("tlbMain"));
            QAction* button
                = bar ? bar->findChild<QAction*>(QStringLiteral("MDI_Auto_Align")) : nullptr;
            EXPECT_NE(button, nullptr);
            return button && button->isEnabled();
        };
        ASSERT_FALSE(autoAlign());
        readCadFile([&] {
            for (int i = 0; i < 2; ++i) {
                const QDBusMessage reply
                    = client_.call(QStringLiteral("EnableDisableExternalInstruments"));
                EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
            }
            EXPECT_EQ(gExternalInstrumentsMode, 0);
            EXPECT_FALSE(autoAlign()) << "after the switch";
        });
        expectTheReadInTheStartJob();
        EXPECT_FALSE(autoAlign()) << "after the read";
    }

    // File > Exit during the read, answered No or Yes (the job then saved under a new name).
    class GuardedCadReadExit : public GuardedCadRead,
                               public ::testing::WithParamInterface<MsgResult>
    {
    };

    TEST_P(GuardedCadReadExit, AsksTheSaveQuestionAndTheProgramEndsWithItsUnload)
    {
        const bool save = GetParam() == MsgResult::Yes;
        const std::string saved = (jobs_.path() / "Saved.ktv").string();
        ASSERT_NE(gBackCameraStarted, 0);
        readCadFile([&] {
            messages_.answer(GetParam());
            dialogs_->answer(saved);
            menuItem("mnuMDI_Exit")->trigger();
        });
        EXPECT_EQ(
            messages_.texts(), (std::vector<std::string> { kMsgSaveJobOnClose, kReadWarning }));
        EXPECT_FALSE(window().isVisible());
        // The unload: the motion library released and the cameras disconnected.
        EXPECT_EQ(gUnloads, 1);
        EXPECT_EQ(gBackCameraStarted, 0);
        EXPECT_EQ(fs::exists(saved), save);
        if (save) {
            BoardModel written;
            ASSERT_EQ(MDI_Read_KTVDatabase(written, saved).status, JobReadStatus::Read);
            ASSERT_EQ(written.TestPointTable.count(), 1);
            EXPECT_EQ(written.TestPointTable[0].Component, FixedText<20>("START"));
        }
        station_.reset();
        EXPECT_EQ(gUnloads, 1) << "the unload runs once";
    }

    INSTANTIATE_TEST_SUITE_P(
        Answers, GuardedCadReadExit, ::testing::Values(MsgResult::No, MsgResult::Yes));

} // namespace
} // namespace ktv
