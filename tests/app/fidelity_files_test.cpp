// The files the station names after its job and the programs it hands them to, through the menu
// items the operator uses: the allocation report beside the job (beside the CAD file after an
// import) opened in the desktop's text editor, Save's proposal, the NOXT export starting
// CreateQuibFile and leaving it to run, and boards of tracks alone read by the import items.
#include "app/noxt_export.h"
#include "boardview/board_view_state.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/neutral/gerber_reader.h"
#include "database/job_database.h"
#include "main_window_commands.h"
#include "platform/compat/paths.h"
#include "platform/outside_program.h"
#include "prober/fake_motion.h"
#include "qt_test_environment.h"
#include "viewcore/view_context.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    class FidelityFiles : public test::MainWindowCommands
    {
    protected:
        // Finds the menu action by object name anywhere under the window; a missing or disabled
        // item stops the calling test before anything is triggered.
        void chooseMenu(const char* name)
        {
            QAction* item = window.findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            ASSERT_TRUE(item->isEnabled()) << name;
            item->trigger();
        }

        // Runs `answer` on the modal dialog `name` that the menu item `item` opens; false when
        // no such dialog opened.
        bool whileModal(const char* item, const char* name, std::function<void(QDialog&)> answer)
        {
            // The zero-delay timer is queued before the item is triggered, so it fires from within
            // the dialog's own event loop; it fires once, and if the active modal window then has
            // another name it does nothing and seen stays false.
            bool seen = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog || dialog->objectName() != QLatin1String(name))
                    return;
                seen = true;
                answer(*dialog);
                // A dialog the answer left open is rejected so that trigger() can return instead
                // of waiting on it.
                if (dialog->isVisible())
                    dialog->reject();
            });
            chooseMenu(item);
            return seen;
        }

        // The ASSERT only leaves click itself, so the caller goes on after a missing button has
        // been reported.
        static void click(QWidget& dialog, const char* button)
        {
            auto* b = dialog.findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
        }

        // A copy of the demonstration board's CAD file in a folder whose name holds a dot.
        fs::path cadCopy()
        {
            // The dot in the folder name checks that names derived by cutting at a dot are cut in
            // the file name and not in the folder.
            const fs::path folder = station.home() / "cad.v2";
            fs::create_directories(folder);
            const fs::path cad = folder / "demo_board.ipc";
            // copy_file without options throws when the copy already exists, so a test that calls
            // this more than once removes the folder between calls.
            fs::copy_file(fs::path(KTV_FIXTURES_DIR) / "ipcd356" / "demo_board.ipc", cad);
            return cad;
        }

        void importCad(const fs::path& cad)
        {
            // The file dialog's answer is set before the menu item asks for it; the import must
            // fill the pad table and make the CAD file the job path.
            dialogs.answer(cad.string());
            chooseMenu("mnuMDI_IPCD356");
            ASSERT_GT(gPadTable.count(), 0);
            ASSERT_EQ(gJobPath, cad.string());
        }

        fs::path write(const std::string& name, const std::string& text)
        {
            const fs::path file = station.home() / name;
            std::ofstream(file, std::ios::binary) << text;
            return file;
        }

        // Records every program opened or started; answer() sets what those calls report.
        ScopedRecordingOutsidePrograms programs;
        // The station's timers reach the prober: a recording motion library stands in for it.
        test::FakeMotionScope motion;
    };

    // ------------------------------------------------------------------ allocation report

    TEST_F(FidelityFiles, TheAllocationReportLiesBesideTheCadFileAndOpensInTheDesktopsEditor)
    {
        const fs::path cad = cadCopy();
        importCad(cad);
        // The board view's Test Points mode, where the allocation is offered.
        view->BV_TestPoint_Mode();
        ASSERT_EQ(gBoardViewMode, kTestPointMode);
        // The report takes the CAD file's stem and the allocation mode: demo_board.ipc gives
        // demo_board_TPA_OneTestPerNet.txt in cad.v2.
        const fs::path report = cad.parent_path() / "demo_board_TPA_OneTestPerNet.txt";
        // The desktop's text editor, started on its own; the station's window only where the
        // desktop has no handler.
        for (const bool desktopHandler : { true, false }) {
            SCOPED_TRACE(desktopHandler);
            // With true the desktop's open succeeds and no text window should show the report;
            // with false it fails and the station's own frmTextFile window must show it.
            programs.answer(desktopHandler);
            const std::size_t opened = programs.opened().size();
            // Removed each round so that the existence check below proves this round's allocation
            // wrote it.
            fs::remove(report);
            QString shown;
            ASSERT_TRUE(whileModal(
                "mnuBV_AllocateTestPoints", "frmBRAllocateTestPoints", [&](QDialog& dialog) {
                    dialog.findChild<QRadioButton*>(QStringLiteral("optOneTestPerNet"))
                        ->setChecked(true);
                    click(dialog, "cmdAllocateTestPoint");
                    // The text window is a top-level window, not a modal one, so it is looked for
                    // among all top-level widgets right after the allocation and closed before the
                    // dialog is.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("frmTextFile") && w->isVisible()) {
                            shown = w->findChild<QPlainTextEdit*>()->toPlainText();
                            w->close();
                        }
                    click(dialog, "cmdClose");
                }));
            EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
            ASSERT_TRUE(fs::exists(report));
            EXPECT_GT(gTestPointTable.count(), 0);
            // Each round adds exactly one open, of the report itself, whether or not the desktop
            // handled it.
            ASSERT_EQ(programs.opened().size(), opened + 1);
            EXPECT_EQ(programs.opened().back(), report);
            if (desktopHandler)
                EXPECT_TRUE(shown.isEmpty());
            else
                EXPECT_TRUE(shown.contains(
                    QStringLiteral("KTV730 Test Point Allocation Report - One Test Per Net")));
        }
    }

    // ------------------------------------------------------------------ Save's proposal

    TEST_F(FidelityFiles, SaveProposesTheJobPathBeforeTheFirstDotOfItsNameAndAddsKtv)
    {
        // The proposal: the job path up to the first "." of its file name, in the job's folder.
        const std::vector<std::pair<std::string, std::string>> cases = {
            { "/jobs/Board.rev.ktv", "/jobs/Board" },
            { "/jobs.old/Board.ktv", "/jobs.old/Board" },
            { "/jobs.old/Board", "" },
        };
        // Worked cases: "Board.rev.ktv" is cut at its first dot to "Board"; the dot in "jobs.old"
        // is ignored; a name with no dot at all proposes nothing.
        for (const auto& [job, proposed] : cases) {
            gJobPath = job;
            // No answer means the operator cancels the save, so the job path must stay as it was
            // set.
            dialogs.answer(std::nullopt);
            chooseMenu("mnuMDI_SaveKTVDatabase");
            EXPECT_EQ(dialogs.shown().back().options.fileName, proposed) << job;
            EXPECT_EQ(gJobPath, job);
        }

        // After a CAD import: beside the CAD file; the name taken as proposed becomes a job file.
        const fs::path cad = cadCopy();
        importCad(cad);
        const fs::path proposal = cad.parent_path() / "demo_board";
        // Answering with the proposal as given: the job is written with .ktv added, nothing
        // appears at the bare name, and the .ktv path becomes the job path.
        dialogs.answer(proposal.string());
        chooseMenu("mnuMDI_SaveKTVDatabase");
        EXPECT_EQ(dialogs.shown().back().options.fileName, proposal.string());
        EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
        const fs::path job = cad.parent_path() / "demo_board.ktv";
        // The file must equal, byte for byte, the encoding of the model in memory.
        EXPECT_EQ(test::fileBytes(job), encodeJobDatabase(gBoardModel));
        EXPECT_FALSE(fs::exists(proposal));
        EXPECT_EQ(gJobPath, job.string());
    }

    // ------------------------------------------------------------------ NOXT export

    TEST_F(FidelityFiles, TheNoxtExportStartsCreateQuibFileAndLeavesItToRun)
    {
        // A board just large enough to export: two alignment X values and one GND test point; the
        // job name Board1 makes the export write Board1.txt in the home folder.
        gBoardModel.ProberAlignment[0].X = 1000;
        gBoardModel.ProberAlignment[1].X = 5000;
        TestPointRecord tp;
        tp.NetName = "GND";
        tp.X = 1500;
        tp.Access = 1;
        gBoardModel.TestPointTable.append(tp);
        gJobPath = (station.home() / "Board1.ktv").string();
        gBoardViewContext.DisplayLayer = 1;
        const fs::path text = station.home() / "Board1.txt";
        // The converter is expected in the program folder; it is absent there, so the system
        // starter cannot run it.
        const std::string converter = (paths::programFolder() / "CreateQuibFile").string();

        struct Case {
            const char* name;
            bool system; // the system's starter: the program folder holds no CreateQuibFile
            std::vector<std::string> messages;
        };
        // The first case uses the recording starter, which reports success; the second puts the
        // system starter in place, whose start of the absent converter fails and shows the
        // message. In both the text file is written.
        const Case cases[] = {
            { "started", false, {} },
            { "missing from the program folder", true, { "Vorlo NOXT Export file not saved" } },
        };
        ASSERT_FALSE(fs::exists(converter));
        programs.answer(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Held in an optional so that the system starter is in place for that iteration only
            // and its scope ends before the next one.
            std::optional<ScopedSystemOutsidePrograms> system;
            if (c.system)
                system.emplace();
            messages.clear();
            fs::remove(text);
            bool openAfterExport = false;
            ASSERT_TRUE(whileModal("mnuMDI_VorloNOXT", "frmKTV_ExportVorloNOXT", [&](QDialog& d) {
                d.findChild<QLineEdit*>(QStringLiteral("txtAlignmentPoint1Description"))
                    ->setText(QStringLiteral("Hole A"));
                d.findChild<QLineEdit*>(QStringLiteral("txtAlignmentPoint2Description"))
                    ->setText(QStringLiteral("Hole B"));
                click(d, "cmdExport");
                // The dialog goes on at once, ready for another export.
                openAfterExport = d.isVisible()
                    && d.findChild<QPushButton*>(QStringLiteral("cmdExport"))->isEnabled()
                    && QGuiApplication::overrideCursor() == nullptr;
                // Close ends the dialog only after its state was read, so the check saw it as the
                // export left it.
                click(d, "cmdClose");
            }));
            EXPECT_TRUE(openAfterExport);
            EXPECT_EQ(messages.texts(), c.messages);
            // The text file named after the job holds the first point's description in both cases.
            EXPECT_NE(test::fileBytes(text).find("<Fiducial 1 Prompt> Hole A"), std::string::npos);
        }
        // Only the recorded case counts: one start of the converter, with the text file's path as
        // its single argument.
        EXPECT_EQ(programs.started(),
            (std::vector<RecordingOutsidePrograms::Started> { { converter, { text.string() } } }));
    }

    TEST(FidelityOutsidePrograms, AProgramIsStartedWithItsArgumentsAndNotWaitedFor)
    {
        // The program blocks until the test lets it go: the start returns while it still runs.
        const test::TempFolder folder;
        // A space in the program's folder checks that the path reaches the start in one piece.
        const fs::path tools = folder.path() / "noxt tools";
        fs::create_directories(tools);
        const fs::path told = folder.path() / "told";
        const fs::path release = folder.path() / "release";
        // Opening a FIFO blocks until its other end opens: the script cannot write 'told' until
        // the test reads it, which the test does only after start() returns, so a start that
        // waited for the program would hang here.
        ASSERT_EQ(::mkfifo(told.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
        const fs::path program = tools / "CreateQuibFile";
        // The script prints its argument count and each argument on a line of its own, then waits
        // for a line from release.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << told.string()
                               << "\"\nread line < \"" << release.string() << "\"\n";
        fs::permissions(program, fs::perms::owner_all);

        SystemOutsidePrograms system;
        // Spaces, a semicolon and $(x) would be split or run by a shell; reading back "1" and the
        // argument whole shows the program got it directly.
        const std::string argument = (folder.path() / "a b; $(x).txt").string();
        ASSERT_TRUE(system.start(program.string(), { argument }));
        // The program's arguments, as it got them: one, whole, no shell between.
        std::string got;
        {
            std::ifstream in(told);
            // Reading to the end returns once the script has closed 'told' after its printf.
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(got, "1\n" + argument + "\n");
        // Opening for writing waits until the script opens release to read; the line written lets
        // its read finish, so the script ends.
        const int fd = ::open(release.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "go\n", 3), 3);
        ::close(fd);

        // A program that does not exist fails to start.
        EXPECT_FALSE(system.start((folder.path() / "none" / "CreateQuibFile").string(), {}));
    }

    // ------------------------------------------------------------------ boards of tracks

    TEST_F(FidelityFiles, AFileOfTracksAloneIsABoardAndOneOfNeitherIsRefused)
    {
        struct Case {
            const char* name;
            const char* item;
            fs::path file;
            std::int32_t tracks; // -1: refused, the board shown stays
            std::string message;
        };
        // Fills the Gerber form with the file and 3 in the fractions box, reads the file, and
        // closes the form.
        const auto gerber = [&](QDialog& form, const fs::path& file) {
            form.findChild<QLineEdit*>(QStringLiteral("txtGerberFilename"))
                ->setText(QString::fromStdString(file.string()));
            form.findChild<QComboBox*>(QStringLiteral("cboGerberFractions"))
                ->setEditText(QStringLiteral("3"));
            click(form, "cmdReadGerber");
            click(form, "cmdClose");
        };
        // Two C$T records give two tracks and no pads; a file with only its UNITS line has neither
        // and is refused. In Gerber D02 moves and D01 draws: two draws after a move give two
        // tracks, moves alone give none.
        const Case cases[] = {
            { "Lavenir track records", "mnuMDI_LavenirF04",
                write("tracks.f04",
                    "P  UNITS CUST 0\n"
                    "C$TGND:1:a:b:X100Y200:X300Y200:10\nC$TGND:2:a:b:X300Y200:X300Y400:10\n"),
                2, "" },
            { "Lavenir without pads or tracks", "mnuMDI_LavenirF04",
                write("nothing.f04", "P  UNITS CUST 0\n"), -1,
                std::string(kLavenirFailureText) + "\nNo pads were found in the file." },
            { "Gerber draws", "mnuMDI_GerberPlotData",
                write("draws.gbr", "D10*X0Y0D02*X100Y0D01*X100Y50D01*"), 2, "" },
            { "Gerber moves", "mnuMDI_GerberPlotData", write("moves.gbr", "X0Y0D02*X100Y0D02*"), -1,
                std::string(kGerberFailureText) + "\nNo pads were found in the file." },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The board shown before: the demonstration board.
            gBoardModel.reset();
            // Each case starts from the demonstration board, so a refusal can be checked to leave
            // its pads and job path as they were.
            importCad(cadCopy());
            const std::int32_t pads = gPadTable.count();
            const std::string job = gJobPath;
            messages.clear();
            // The Gerber item opens its own form for the file name; the Lavenir item asks through
            // the file dialog.
            if (std::string_view(c.item) == "mnuMDI_GerberPlotData") {
                ASSERT_TRUE(whileModal(
                    c.item, "frmBRGerber", [&](QDialog& form) { gerber(form, c.file); }));
            } else {
                dialogs.answer(c.file.string());
                chooseMenu(c.item);
            }
            if (c.tracks < 0) {
                EXPECT_EQ(messages.texts(), std::vector<std::string> { c.message });
                EXPECT_EQ(gPadTable.count(), pads);
                EXPECT_EQ(gJobPath, job);
            } else {
                // An accepted file replaces the board: no pads, the expected number of tracks, and
                // the file as the job path.
                EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
                EXPECT_EQ(gPadTable.count(), 0);
                EXPECT_EQ(gTracks.count(), c.tracks);
                EXPECT_EQ(gJobPath, c.file.string());
            }
            // Without this the next cadCopy would find its copy already there and throw.
            fs::remove_all(station.home() / "cad.v2");
        }
    }

} // namespace
} // namespace ktv
