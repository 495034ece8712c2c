// Exports never hold up the station and never write where they must not: the NOXT export runs
// CreateQuibFile while the station's windows go on repainting (busy pointer, the dialog's buttons
// off), ends a helper that outlives its time limit and tells the operator, and checks how the
// helper ended; the NOXT and IPC-D-356 exports refuse paths they must not take.
#include "app/ipc_export.h"
#include "app/main_window.h"
#include "app/noxt_export.h"
#include "app/station_commands.h"
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "viewcore/view_context.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    std::string slurp(const fs::path& p)
    {
        return readWholeFile(p.string()).value_or(std::string());
    }

    // A window that counts its paint events.
    class CountingWindow : public QWidget
    {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };

    class ExportSafety : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel.reset();
            gBoardModel.ProberAlignment[0].X = 1000;
            gBoardModel.ProberAlignment[0].Y = 2000;
            gBoardModel.ProberAlignment[1].X = 5000;
            gBoardModel.ProberAlignment[1].Y = 2000;
            TestPointRecord tp;
            tp.NetName = "GND";
            tp.X = 1500;
            tp.Y = 2500;
            tp.Access = 1;
            gBoardModel.TestPointTable.append(tp);
            gJobPath = (station.home() / "Board1.ktv").string();
            gBoardViewContext.DisplayLayer = 1;
            gCfgCreateQuibFile.clear();
            gCfgCreateQuibFileTimeLimit = 120;
        }
        void TearDown() override
        {
            gCfgCreateQuibFile.clear();
            gCfgCreateQuibFileTimeLimit = 120;
        }

        // A stand-in for CreateQuibFile made of the shell lines `body`; it writes its process id
        // to pid.txt first.
        fs::path helper(const std::string& body)
        {
            const fs::path script = station.home() / "CreateQuibFile";
            std::ofstream(script) << "#!/bin/sh\necho $$ > \""
                                  << (station.home() / "pid.txt").string() << "\"\n"
                                  << body << "\n";
            fs::permissions(script, fs::perms::owner_all);
            return script;
        }

        NoxtEntries entries() const
        {
            NoxtEntries e;
            e.exportFilename = (station.home() / "Board1.cif").string();
            e.point1Description = "Hole A";
            e.point2Description = "Hole B";
            return e;
        }

        ktv::test::TempStationFolder station;
        ScopedRecordingMessages messages;
    };

    TEST_F(ExportSafety, TheStationRepaintsWhileCreateQuibFileRunsFromTheMenu)
    {
        CommandRegistry registry;
        MainWindow window { registry };
        registerStationCommands(window, registry);
        CountingWindow other;
        other.resize(200, 100);
        other.show();
        // The helper waits for a line on a pipe, which the test writes only from the station's
        // event loop, once the other window has repainted while the helper runs. The time limit
        // only ends a run the test failed to release.
        const fs::path go = station.home() / "go";
        ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
        gCfgCreateQuibFile = helper("read line < \"" + go.string() + "\"\nexit 0").string();
        gCfgCreateQuibFileTimeLimit = 60;
        bool released = false;

        bool exported = false, buttonsOff = false, closeRefused = false;
        int paintsBefore = -1, busyTicks = 0, idleTicks = 0, idleShape = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || released)
                return;
            auto* exportButton = dialog->findChild<QPushButton*>(QStringLiteral("cmdExport"));
            if (exportButton->isEnabled())
                return; // the export has not started yet
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor) {
                ++busyTicks;
            } else {
                ++idleTicks;
                idleShape = cursor ? int(cursor->shape()) : -1;
            }
            buttonsOff = !dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->isEnabled();
            dialog->reject();
            closeRefused = dialog->isVisible();
            if (paintsBefore < 0) {
                paintsBefore = other.paints;
                other.update();
                return;
            }
            if (other.paints <= paintsBefore)
                return;
            // Fails while the helper has not yet opened its end; tried again on the next tick.
            const int fd = ::open(go.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return;
            released = ::write(fd, "go\n", 3) == 3;
            ::close(fd);
        });
        ticks.start(5);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto box = [dialog](const char* name) {
                return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
            };
            box("txtAlignmentPoint1Description")->setText(QStringLiteral("Hole A"));
            box("txtAlignmentPoint2Description")->setText(QStringLiteral("Hole B"));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
            exported = true;
            dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        QAction* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_VorloNOXT"));
        ASSERT_TRUE(item);
        item->trigger();
        ASSERT_TRUE(exported);
        // The station's own timers ran meanwhile and may have spoken; the export said nothing.
        for (const std::string& text : messages.texts())
            EXPECT_EQ(text.find("NOXT"), std::string::npos) << text;
        EXPECT_TRUE(released);
        EXPECT_GT(busyTicks, 0);
        EXPECT_EQ(idleTicks, 0) << "pointer shape " << idleShape;
        EXPECT_TRUE(buttonsOff);
        EXPECT_TRUE(closeRefused);
        EXPECT_GT(other.paints, paintsBefore);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_NE(slurp(station.home() / "Board1.txt").find("<Fiducial 1 Prompt> Hole A"),
            std::string::npos);
    }

    TEST_F(ExportSafety, AHelperThatOutlivesItsTimeLimitIsEndedAndTheOperatorTold)
    {
        // The helper hands over to a program of its own, which holds the writing end of a pipe
        // the test reads and leaves a mark should it ever run to its end.
        const fs::path pipe = station.home() / "held";
        const fs::path late = station.home() / "late.txt";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        gCfgCreateQuibFile = helper("( sleep 20; echo late > \"" + late.string() + "\" ) 3> \""
            + pipe.string() + "\" &\nexec sleep 20")
                                 .string();
        gCfgCreateQuibFileTimeLimit = 0.2;
        EXPECT_FALSE(NXE_Export(entries(), gBoardModel, 1));
        // The read ends when no writer is left: at once when the helper's own program was ended
        // with it.
        ::fcntl(reader, F_SETFL, 0);
        char c = 0;
        EXPECT_EQ(::read(reader, &c, 1), 0);
        ::close(reader);
        EXPECT_FALSE(fs::exists(late));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
            "Vorlo NOXT Export file not saved\rCreateQuibFile did not finish within 0.2 seconds "
            "and was ended.");
        // The helper is gone (a machine under load may end it even before its first line ran).
        const std::string pid = slurp(station.home() / "pid.txt");
        if (!pid.empty()) {
            errno = 0;
            EXPECT_EQ(::kill(std::stoi(pid), 0), -1);
            EXPECT_EQ(errno, ESRCH);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    TEST_F(ExportSafety, TheProgramAndItsTimeLimitComeFromKtvIni)
    {
        // The operator's stand-in lies in a folder of its own and records its argument; a second
        // one never ends by itself.
        const fs::path tools = station.home() / "noxt tools";
        fs::create_directories(tools);
        const fs::path record = station.home() / "argument.txt";
        const auto standIn = [&](const char* name, const std::string& body) {
            const fs::path script = tools / name;
            std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
            fs::permissions(script, fs::perms::owner_all);
            return script;
        };
        const fs::path recording
            = standIn("Recording", "echo \"$1\" > \"" + record.string() + "\"\nexit 0");
        const fs::path hanging = standIn("Hanging", "exec sleep 20");

        struct Case {
            const char* name;
            fs::path program;
            double limit;
            bool exported;
            std::string message;
        };
        const Case cases[] = {
            { "the program named there runs", recording, 120, true, "" },
            { "its time limit ends a program that runs on", hanging, 0.25, false,
                "Vorlo NOXT Export file not saved\rCreateQuibFile did not finish within 0.25 "
                "seconds and was ended." },
        };
        const GlobalSettings before = gGlobalSettings;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            GlobalSettings file = before;
            file.CreateQuibFile = c.program.string();
            file.CreateQuibFileTimeLimit = c.limit;
            const std::string text = settingsFileText(file);
            ASSERT_NE(text.find("\r\n[NOXT Export]\r\nPath To CreateQuibFile," + c.program.string()
                          + "\r\nCreateQuibFile Time Limit,"),
                std::string::npos);
            std::ofstream(settingsFilePath(), std::ios::binary) << text;
            gCfgCreateQuibFile.clear();
            gCfgCreateQuibFileTimeLimit = 120;
            CFG_LoadGlobalSettings();
            ASSERT_EQ(gCfgLoaded, -1);
            EXPECT_EQ(createQuibFilePath(), c.program);

            messages.clear();
            fs::remove(record);
            EXPECT_EQ(NXE_Export(entries(), gBoardModel, 1), c.exported);
            if (c.message.empty())
                EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
            else
                EXPECT_EQ(messages.texts(), std::vector<std::string> { c.message });
            EXPECT_EQ(slurp(record),
                c.exported ? (station.home() / "Board1.txt").string() + "\n" : std::string());
        }

        // A relative name is taken from the program folder.
        gCfgCreateQuibFile = "noxt/CreateQuibFile";
        EXPECT_EQ(createQuibFilePath(), paths::programFolder() / "noxt" / "CreateQuibFile");
        gGlobalSettings = before;
    }

    TEST_F(ExportSafety, HowTheHelperEndedIsChecked)
    {
        struct Case {
            std::string body;
            bool exported;
            std::string message;
        };
        const Case cases[] = {
            { "exit 0", true, "" },
            { "exit 4", false,
                "Vorlo NOXT Export file not saved\rCreateQuibFile ended with exit code 4." },
            { "kill -9 $$", false,
                "Vorlo NOXT Export file not saved\rCreateQuibFile stopped abnormally: " },
        };
        for (const Case& c : cases) {
            messages.clear();
            gCfgCreateQuibFile = helper(c.body).string();
            EXPECT_EQ(NXE_Export(entries(), gBoardModel, 1), c.exported) << c.body;
            if (c.message.empty()) {
                EXPECT_TRUE(messages.shown().empty()) << c.body;
            } else {
                ASSERT_EQ(messages.shown().size(), 1u) << c.body;
                EXPECT_TRUE(messages.shown()[0].text.starts_with(c.message))
                    << messages.shown()[0].text;
            }
        }
    }

    TEST_F(ExportSafety, ExportsRefusePathsTheyMustNotTake)
    {
        gCfgCreateQuibFile = helper("exit 0").string();
        const fs::path folderTxt = station.home() / "Dir.txt";
        fs::create_directory(folderTxt);
        struct Case {
            std::string exportName;
            std::string why;
        };
        const Case cases[] = {
            { "Board1.cif", "\"Board1.txt\" is not a full path." },
            { (station.home() / "Dir.cif").string(),
                "\"" + folderTxt.string() + "\" is not a file." },
            { (station.station() / "ktv.cif").string(),
                "\"" + (station.station() / "ktv.txt").string()
                    + "\" is in the station's own folder " + paths::stationFolder().string()
                    + "." },
            { (station.home() / "none" / "B.cif").string(),
                "The folder of \"" + (station.home() / "none" / "B.txt").string()
                    + "\" does not exist." },
        };
        for (const Case& c : cases) {
            messages.clear();
            NoxtEntries e = entries();
            e.exportFilename = c.exportName;
            EXPECT_FALSE(NXE_Export(e, gBoardModel, 1)) << c.exportName;
            ASSERT_EQ(messages.shown().size(), 1u) << c.exportName;
            EXPECT_EQ(messages.shown()[0].text, "Vorlo NOXT Export file not saved\r" + c.why);
        }
        EXPECT_FALSE(fs::exists(station.home() / "pid.txt"));
        EXPECT_FALSE(fs::exists(station.station() / "ktv.txt"));

        // The IPC-D-356 export: a name in the station's own folder is refused before the question
        // whether to replace it.
        ScopedRecordingFileDialogs dialogs;
        const fs::path ini = station.station() / "ktv.ini";
        std::ofstream(ini) << "settings";
        dialogs.answer(ini.string());
        messages.clear();
        ExportViews views;
        EXPECT_FALSE(EXP_Write_IPCD356(gBoardModel, views));
        EXPECT_EQ(messages.texts(), std::vector<std::string> { "IPC-D-356 file not exported" });
        EXPECT_EQ(slurp(ini), "settings");
    }

} // namespace
} // namespace ktv
