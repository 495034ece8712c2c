// The NOXT export: the tagged text of a small board against its hand-written file, the numbers,
// the checks, VorloNOXT.ini, the outside program started by the export, and the menu command.
#include "app/main_window.h"
#include "app/noxt_export.h"
#include "app/noxt_export_dialog.h"
#include "app/station_commands.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "platform/outside_program.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    // Reads the whole file in binary mode, so the "\r\n" line ends of the export stay as written
    // and byte-for-byte comparisons hold. A file that cannot be opened reads as an empty string.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    fs::path fixture(const char* name)
    {
        // Every expected file of these tests sits in the "noxtexport" folder under
        // KTV_FIXTURES_DIR.
        return fs::path(KTV_FIXTURES_DIR) / "noxtexport" / name;
    }

    // Sets only the net, the position and the access layer. The record's other fields keep
    // whatever a default-constructed TestPointRecord holds.
    TestPointRecord point(const char* net, double x, double y, LayerCode access)
    {
        TestPointRecord tp;
        tp.NetName = net;
        tp.X = x;
        tp.Y = y;
        tp.Access = access;
        return tp;
    }

    // The reset comes first, so a board filled twice (the fixture's own board, then gBoardModel in
    // the command tests) never carries records over. The two alignment points share Y and lie 4000
    // apart on X. Two test points have access 1 and one, VCC as the second record, has access 2.
    void fixtureBoard(BoardModel& board)
    {
        board.reset();
        board.ProberAlignment[0].X = 1000;
        board.ProberAlignment[0].Y = 2000;
        board.ProberAlignment[1].X = 5000;
        board.ProberAlignment[1].Y = 2000;
        board.TestPointTable.append(point("GND", 1500, 2500, 1));
        board.TestPointTable.append(point("VCC", 3000, 1000, 2));
        board.TestPointTable.append(point("CLK", 750, 2000, 1));
    }

    // Fills every box the checks look at with values that pass them. The offsets are written with
    // four decimals, the form tidyNoxtOffset gives, so the hand-written file matches.
    NoxtEntries fixtureEntries(const std::string& exportName = "/jobs/Board1.cif")
    {
        NoxtEntries e;
        e.exportFilename = exportName;
        e.point1Description = "Top left hole";
        e.point2Description = "Top right hole";
        e.xCount = "2";
        e.yCount = "1";
        e.xOffset = "1.5000";
        e.yOffset = "2.2500";
        return e;
    }

    // Each test gets its own station folder and records both the operator messages and the program
    // starts, so nothing is shown or started for real. The board is rebuilt from the fixture
    // before every test.
    class NoxtExport : public ::testing::Test
    {
    protected:
        void SetUp() override { fixtureBoard(board); }

        // The station's starter of CreateQuibFile, recording what it is asked to start.
        std::vector<RecordingOutsidePrograms::Started> converterStart(const fs::path& text) const
        {
            // The expected start is CreateQuibFile from the program folder, with the text file's
            // path as its only argument.
            return { { (paths::programFolder() / "CreateQuibFile").string(), { text.string() } } };
        }

        ktv::test::TempStationFolder station;
        ScopedRecordingMessages messages;
        ScopedRecordingOutsidePrograms programs;
        BoardModel board;
    };

    TEST_F(NoxtExport, FixtureBoardGivesTheHandWrittenFile)
    {
        // The whole text for layer 1 must equal the hand-written file, line ends included.
        EXPECT_EQ(noxtText(fixtureEntries(), board, 1), slurp(fixture("board.txt")));
    }

    TEST_F(NoxtExport, MetricFiducialAndTextPath)
    {
        NoxtEntries e = fixtureEntries();
        e.imperial = false;
        e.metric = true;
        e.noxt410 = true;
        e.noxt420 = false;
        // For layer 2 only VCC is exported. The test expects it to be named test 2, its place in
        // the table, and no test 1 to appear.
        const std::string text = noxtText(e, board, 2);
        // The units line is followed directly by the version tag chosen by the radio buttons.
        EXPECT_NE(text.find("<Dimension Units> Metric\r\n<NOXT410>\r\n"), std::string::npos);
        EXPECT_NE(text.find("<Fiducial 2 X> 103.1000\r\n"), std::string::npos);
        EXPECT_NE(text.find("<Description> Impedance Test 2 - VCC"), std::string::npos);
        EXPECT_EQ(text.find("Impedance Test 1 "), std::string::npos);
        // The extension is swapped for ".txt" and Windows separators are kept. A dot in a folder
        // name is not taken as an extension, and a name with no extension gets ".txt" added.
        EXPECT_EQ(noxtTextPath("C:\\Jobs\\Board1.cif"), "C:\\Jobs\\Board1.txt");
        EXPECT_EQ(noxtTextPath("/home/op/.config/Board1.cif"), "/home/op/.config/Board1.txt");
        EXPECT_EQ(noxtTextPath("/jobs/Board1"), "/jobs/Board1.txt");
    }

    TEST_F(NoxtExport, ChecksGiveTheirMessagesInOrder)
    {
        struct Case {
            NoxtEntries entries;
            std::vector<std::string> messages;
        };
        NoxtEntries noNames = fixtureEntries();
        noNames.point1Description = "  ";
        noNames.point2Description = "";
        NoxtEntries tooMany = fixtureEntries();
        tooMany.xCount = "41";
        NoxtEntries none = fixtureEntries();
        none.yCount = "0";
        NoxtEntries noOffset = fixtureEntries();
        noOffset.xCount = "3";
        noOffset.xOffset = "0.0000";
        // The checks report every problem rather than stopping at the first: noNames gives both
        // description messages, point 1 before point 2. A blank-only description counts as
        // missing. Counts of 41 and 0 are both outside 1 to 40. A zero X offset with an X count of
        // 3 is reported.
        const std::vector<Case> cases {
            { fixtureEntries(), {} },
            { noNames,
                { "Alignment Point 1 Description must be entered.",
                    "Alignment Point 2 Description must be entered." } },
            { tooMany, { "Step and Repeat X Count range is 1 to 40." } },
            { none, { "Step and Repeat Y Count range is 1 to 40." } },
            { noOffset, { "No Step and Repeat X Offset entered." } },
        };
        for (const Case& c : cases)
            EXPECT_EQ(noxtValidationMessages(c.entries), c.messages);
        // The validating call shows the same messages it finds, one box each, with the critical
        // icon, and returns false.
        EXPECT_FALSE(NXE_Validate(noNames));
        EXPECT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    }

    TEST_F(NoxtExport, TidyingOfTheBoxes)
    {
        // A count that is not a number becomes "0". An offset is given four decimals, and one that
        // is not a number becomes "0.0000".
        EXPECT_EQ(tidyNoxtCount("abc"), "0");
        EXPECT_EQ(tidyNoxtCount("3"), "3");
        EXPECT_EQ(tidyNoxtOffset("2"), "2.0000");
        EXPECT_EQ(tidyNoxtOffset("x"), "0.0000");
    }

    TEST_F(NoxtExport, SettingsFileIsWrittenAndReadBack)
    {
        NoxtEntries e;
        e.point1Description = "Hole A";
        e.point2Description = "Hole B";
        e.noxt410 = true;
        e.noxt420 = false;
        e.imperial = false;
        e.metric = true;
        e.xCount = "3";
        e.xOffset = "0.5000";
        const fs::path ini = station.home() / "VorloNOXT.ini";
        // Fields left unset in the entries (export name, Y count, Y offset) are written with their
        // defaults, and the whole file must match the hand-written one.
        ASSERT_TRUE(NXE_SaveSettings(e, ini));
        EXPECT_EQ(slurp(ini), slurp(fixture("VorloNOXT.ini")));

        // The export name comes from the job path with ".ktv" replaced by ".cif". Offsets come
        // back as stored, without the four-decimal tidying.
        const NoxtEntries back = NXE_DefaultFilename("/jobs/Board1.ktv", ini);
        EXPECT_EQ(back.exportFilename, "/jobs/Board1.cif");
        EXPECT_TRUE(back.noxt410);
        EXPECT_FALSE(back.noxt420);
        EXPECT_TRUE(back.metric);
        EXPECT_FALSE(back.imperial);
        EXPECT_EQ(back.point1Description, "Hole A");
        EXPECT_EQ(back.xCount, "3");
        EXPECT_EQ(back.xOffset, "0.5");
        EXPECT_EQ(back.yOffset, "0");

        // With no settings file, the defaults are imperial units and NOXT420 with a tidied zero
        // offset. A job path without an extension is used unchanged as the export name.
        const NoxtEntries defaults = NXE_DefaultFilename("/jobs/Board1", station.home() / "none");
        EXPECT_EQ(defaults.exportFilename, "/jobs/Board1");
        EXPECT_TRUE(defaults.imperial && defaults.noxt420);
        EXPECT_EQ(defaults.xOffset, "0.0000");
    }

    TEST_F(NoxtExport, TheProgramGetsTheTextFileAndAFailedStartIsReported)
    {
        const std::string cif = (station.home() / "Board1.cif").string();
        const fs::path txt = station.home() / "Board1.txt";
        // The recorded starter reports a successful start.
        programs.answer(true);
        EXPECT_TRUE(NXE_Export(fixtureEntries(cif), board, 1));
        EXPECT_EQ(programs.started(), converterStart(txt));
        EXPECT_TRUE(messages.shown().empty());
        // The text file is written beside the ".cif" name and holds exactly the text noxtText
        // builds.
        EXPECT_EQ(slurp(txt), noxtText(fixtureEntries(cif), board, 1));

        // The text file is removed so the second export must write it again. The file is written
        // even when the start then fails.
        fs::remove(txt);
        programs.answer(false);
        EXPECT_FALSE(NXE_Export(fixtureEntries(cif), board, 1));
        EXPECT_EQ(
            messages.texts(), std::vector<std::string> { "Vorlo NOXT Export file not saved" });
        EXPECT_EQ(slurp(txt), noxtText(fixtureEntries(cif), board, 1));
    }

    TEST_F(NoxtExport, WithoutTheProgramTheFileIsWrittenAndTheOperatorTold)
    {
        // The system's starter: the program folder holds no CreateQuibFile.
        ASSERT_FALSE(fs::exists(paths::programFolder() / "CreateQuibFile"));
        // The real starter is used here. With no program to start, the export still writes the
        // text file but returns false and tells the operator.
        const ScopedSystemOutsidePrograms system;
        const std::string cif = (station.home() / "B.cif").string();
        EXPECT_FALSE(NXE_Export(fixtureEntries(cif), board, 1));
        EXPECT_TRUE(fs::exists(station.home() / "B.txt"));
        EXPECT_EQ(createQuibFilePath(), paths::programFolder() / "CreateQuibFile");
        EXPECT_EQ(
            messages.texts(), std::vector<std::string> { "Vorlo NOXT Export file not saved" });

        messages.clear();
        // The existing ".cif" (not the ".txt") triggers the replace question. Answering No ends
        // the export before any text file is written, and only the question is shown.
        std::ofstream(cif) << "x";
        messages.answer(MsgResult::No);
        fs::remove(station.home() / "B.txt");
        EXPECT_FALSE(NXE_Export(fixtureEntries(cif), board, 1));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, cif + " already exists.  Do you want to replace it?");
        EXPECT_FALSE(fs::exists(station.home() / "B.txt"));
    }

    class NoxtExportCommand : public NoxtExport
    {
    protected:
        // The base SetUp runs first because station.home() needs its folder. The menu command
        // reads the global board, job path and display layer, not the fixture's board, so those
        // are set before the commands are registered.
        void SetUp() override
        {
            NoxtExport::SetUp();
            fixtureBoard(gBoardModel);
            gJobPath = (station.home() / "Board1.ktv").string();
            gBoardViewContext.DisplayLayer = 1;
            registerStationCommands(window, registry);
        }
        // Members are built in declaration order, so the registry exists before the window that is
        // constructed from it.
        CommandRegistry registry;
        MainWindow window { registry };
    };

    TEST_F(NoxtExportCommand, WithoutAlignmentPoint2TheMenuItemOnlyTellsTheOperator)
    {
        // Alignment point 2 at zero blocks the command even though point 3 holds a value. The
        // command still counts as run, and one critical message is its only effect.
        gBoardModel.ProberAlignment[1].X = 0;
        gBoardModel.ProberAlignment[1].Y = 0;
        gBoardModel.ProberAlignment[2].X = 7;
        ASSERT_TRUE(registry.run("MDI_VorloNOXT"));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
            "Alignment Points have not been defined.  Please use the Set Alignment Point options "
            "before before creating a NOXT File.");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    }

    TEST_F(NoxtExportCommand, DialogExportsAndKeepsItsEntries)
    {
        programs.answer(true);
        bool seen = false;
        // The zero-delay timer fires inside the dialog's modal loop, which trigger() blocks on.
        // "seen" proves the callback found the dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            seen = true;
            auto box = [dialog](const char* name) {
                return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
            };
            // The export name box is prefilled from the job path Board1.ktv.
            EXPECT_EQ(box("txtExportFilename")->text().toStdString(),
                (station.home() / "Board1.cif").string());
            box("txtAlignmentPoint1Description")->setText(QStringLiteral("Top left hole"));
            box("txtAlignmentPoint2Description")->setText(QStringLiteral("Top right hole"));
            box("txtCouponXCount")->setText(QStringLiteral("2"));
            box("txtCouponXOffset")->setText(QStringLiteral("1.5"));
            box("txtCouponYOffset")->setText(QStringLiteral("2.25"));
            dialog->findChild<QRadioButton*>(QStringLiteral("optNOXT410"))->setChecked(true);
            // Export is clicked before Close, so the file is written and the converter started
            // while the dialog is still open. The Y count keeps its default.
            dialog->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        QAction* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_VorloNOXT"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(seen);
        EXPECT_TRUE(messages.shown().empty());
        const std::string text = slurp(station.home() / "Board1.txt");
        EXPECT_NE(text.find("<NOXT410>\r\n<Fiducial 1 Prompt> Top left hole\r\n<Fiducial 2 X> "
                            "5.5000\r\n"),
            std::string::npos);
        EXPECT_EQ(programs.started(), converterStart(station.home() / "Board1.txt"));
        // The dialog's export saved the chosen entries to the station's settings file, so reading
        // that file back returns them.
        const NoxtEntries kept = NXE_DefaultFilename(gJobPath, noxtSettingsPath());
        EXPECT_TRUE(kept.noxt410);
        EXPECT_EQ(kept.point2Description, "Top right hole");
    }

} // namespace
} // namespace ktv
