// The board test report: fields from the job's name, component status and failed pins, wrapping,
// the PDF report read back line by line with poppler, names that cannot become file names, the
// printed report, and the report dialog run by its command key.
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "printing_board.h"
#include "qt_test_environment.h"
#include "reports/print_settings.h"
#include "reports/ui/board_report.h"
#include "reports/ui/print_option_form.h"
#include "reports/ui/print_report_dialog.h"
#include "reports/ui/report_commands.h"
#include "reports/ui/report_keys.h"
#include "temp_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cstdio>

namespace ktv::test
{
namespace
{

    // Runs pdftotext on the file and returns its text as lines. If the pipe cannot be opened,
    // there are no lines. Otherwise the output is read in 4096-byte pieces until fread returns
    // zero.
    std::vector<std::string> pdftotextLines(const std::filesystem::path& path)
    {
        // -raw keeps the text in content order, and the trailing - sends it to standard output.
        // The path is wrapped in single quotes for the shell.
        const std::string command = "pdftotext -raw -enc UTF-8 '" + path.string() + "' -";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
                out.append(buf, n);
            ::pclose(pipe);
        }
        // Splits the text at each LF. A last piece with no LF after it, such as the form feed
        // pdftotext ends with, is not kept. So "a\nb\n\f" gives {"a", "b"}.
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t cut; (cut = out.find('\n', start)) != std::string::npos; start = cut + 1)
            lines.push_back(out.substr(start, cut - start));
        return lines;
    }

    // Resets the board model and loads five components whose setup states give one of each report
    // status. U1 has a failing pin 2 between two passing pins, C1 mixes learnt with learn, and X1
    // has no entries and is off. The statuses, failed pins and component order the tests expect
    // all come from this set.
    void loadReportBoard()
    {
        gBoardModel.reset();
        addPrintedPoint("U1", "1", "SOIC8", { 1, 2 }, kSetupPass);
        addPrintedPoint("U1", "2", "SOIC8", { 1 }, kSetupFail);
        addPrintedPoint("U1", "3 ", "SOIC8", { 1 }, kSetupPass);
        addPrintedPoint("R1", "1", "R0805", { 1 }, kSetupPass);
        addPrintedPoint("C1", "1", "C0603", { 1 }, kSetupLearnt);
        addPrintedPoint("C1", "2", "C0603", { 1 }, kSetupLearn);
        addPrintedPoint("X1", "1", "XTAL", {}, kSetupOff);
        addPrintedPoint("R2", "1", "R0603", { 1 }, kSetupLearnt);
    }

    // Each test starts from the loaded board, this job path, the last listed printer with system
    // printers hidden, both report forms unloaded and known header values. TearDown undoes what
    // the tests change.
    class BoardReportTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            loadReportBoard();
            // The report fields BoardA, R1, 123, B and TOP come from the underscore parts of this
            // name, as FromTheJobFileName shows.
            gJobPath = "/jobs/BoardA_R1_123_B_TOP.ktv";
            printers().setSystemPrintersHidden(true);
            printers().setCurrent(printers().count() - 1);
            // The loaded flags are cleared here and again in TearDown, so one test's form state
            // does not carry into the next.
            printOptionForm().loaded = false;
            printReportForm().loaded = false;
            // Reports go into the temporary folder, which the refusal test checks stays empty.
            gGlobalSettings.PathToReports = reports.path().string();
            gCfgCompanyName = "Vorlo";
            gCfgOperatorName = "Ann";
            gCfgBatchNumber = "B7";
            gGlobalSettings.Comment = "ok";
            // Clearing results after printing is off here. The dialog test turns it on to count
            // the clear.
            gCfgPrintSpecialReport = 1;
            gCfgClearResultAfterPrinting = 0;
            // Fields are taken from the globals set above. The serial is fixed because it names
            // the report file.
            fields = PR_FillFields();
            fields.serialNumber = "0042";
        }
        void TearDown() override
        {
            printOptionForm().loaded = false;
            printReportForm().loaded = false;
            // Removes any modal runner a test installed and resets external mode, which the
            // automation test sets to -1.
            setReportModalRunner({});
            gExternalInstrumentsMode = 0;
        }
        // This is the file the tests expect: a folder named after the board type plus _Reports,
        // holding the serial number and PCB side, here 0042 and TOP.
        std::filesystem::path reportFile() const
        {
            return reports.path() / "BoardA_Reports" / "0042_TOP.pdf";
        }

        // Members are constructed before SetUp runs, so reports.path() is usable there.
        TempStationFolder station;
        TempFolder reports;
        ScopedRecordingMessages messages;
        PrintingRows rows;
        ReportFields fields;
    };

    // Five underscore parts fill every field. A backslash path with four parts leaves the item
    // revision empty, while its last part is still the side. A name without underscores clears the
    // fields set by the earlier call.
    TEST(ReportFields, FromTheJobFileName)
    {
        ReportFields f;
        PR_FieldsFromFileName("/jobs/BoardA_R1_123_B_TOP.ktv", f);
        EXPECT_EQ(f.boardType + "|" + f.hardwareRev + "|" + f.itemNumber + "|" + f.itemRev + "|"
                + f.pcbSide,
            "BoardA|R1|123|B|TOP");
        PR_FieldsFromFileName("C:\\jobs\\BoardA_R1_123_TOP.ktv", f);
        EXPECT_EQ(f.boardType + "|" + f.hardwareRev + "|" + f.itemNumber + "|" + f.itemRev + "|"
                + f.pcbSide,
            "BoardA|R1|123||TOP");
        PR_FieldsFromFileName("/station/Untitled.KTV", f);
        EXPECT_EQ(f.boardType + f.hardwareRev + f.itemNumber + f.itemRev + f.pcbSide, "");
        PR_FieldsFromFileName("a.k", f);
        EXPECT_EQ(f.boardType, "");
    }

    // Status codes 0 to 4 read UNUSED, UNLEARNT, UNTESTED, PASSED and FAILED. Each failed pin is
    // followed by a comma and a space, and passed and failed count pins.
    TEST(ReportStatus, WordsPinsAndCounts)
    {
        loadReportBoard();
        const struct {
            const char* component;
            std::int16_t status;
            const char* word;
            const char* failedPins;
            std::int16_t passed, failed;
        } cases[] = { { "U1", 4, "FAILED", "2, ", 2, 1 }, { "R1", 3, "PASSED", "", 1, 0 },
            { "C1", 1, "UNLEARNT", "", 0, 0 }, { "X1", 0, "UNUSED", "", 0, 0 },
            { "R2", 2, "UNTESTED", "", 0, 0 } };
        for (const auto& c : cases) {
            std::string pins;
            const ReportComponentStatus s = PO_Component_Status(gBoardModel, c.component, pins);
            EXPECT_EQ(s.status, c.status) << c.component;
            EXPECT_EQ(PO_StatusText(s.status), c.word) << c.component;
            EXPECT_EQ(pins, c.failedPins) << c.component;
            EXPECT_EQ(s.passed, c.passed) << c.component;
            EXPECT_EQ(s.failed, c.failed) << c.component;
        }
        // A code outside 0 to 4 gives an empty word.
        EXPECT_EQ(PO_StatusText(9), "");
    }

    TEST(ReportWrap, BreaksAtTheLastBlankAndAtCarriageReturns)
    {
        // Every character is 100 units wide, so a width of 1000 holds ten characters and 500 holds
        // five.
        const TextWidth chars = [](const std::string& t) { return 100.0 * double(t.size()); };
        WrappedText lines;
        // Ten characters reach "Failed 3 P". The line is cut after its last blank, which stays on
        // the line, so the next line starts with "Pins". Slots past the end of the text are empty.
        PO_Wrap_Text("Failed 3 Pins  -  12, 13, 14, ", 1000, chars, lines);
        EXPECT_EQ(lines[0], "Failed 3 ");
        EXPECT_EQ(lines[1], "Pins  -  ");
        EXPECT_EQ(lines[2], "12, 13, ");
        EXPECT_EQ(lines[3], "14, ");
        EXPECT_EQ(lines[4], "");
        WrappedText cr;
        // A carriage return ends a line, and the 0x01 byte is dropped, giving "ab" and then
        // "cdef".
        PO_Wrap_Text("ab\rcd\x01"
                     "ef",
            1000, chars, cr);
        EXPECT_EQ(cr[0], "ab");
        EXPECT_EQ(cr[1], "cdef");
        WrappedText solid;
        // With no blank to cut at, each line is cut at the width, five characters here.
        PO_Wrap_Text("ABCDEFGHIJKLMN", 500, chars, solid);
        EXPECT_EQ(solid[0], "ABCDE");
        EXPECT_EQ(solid[1], "FGHIJ");
        EXPECT_EQ(solid[2], "KLMN");
        // A width that no character fits still ends, one character a line, at most 51 lines.
        WrappedText narrow;
        PO_Wrap_Text(std::string(200, 'x'), 0, chars, narrow);
        EXPECT_EQ(narrow[50], "x");
    }

    TEST_F(BoardReportTest, PdfReportReadsBackLineByLine)
    {
        // The comment's parentheses and backslash must read back unchanged from the PDF.
        fields.comment = "a(b)c\\d";
        ASSERT_TRUE(PO_Report_ToPdf(fields, kReportAllComponents, &rows));
        ASSERT_TRUE(std::filesystem::exists(reportFile()));
        const std::vector<std::string> lines = pdftotextLines(reportFile());
        const std::vector<std::string> expected = { "Company Name: Vorlo", "Operator Name: Ann",
            "Board Type: BoardA", "Batch Number: B7", "Serial Number: 0042", "Comment: a(b)c\\d",
            "Hardware Rev: R1", "Item Number: 123", "Item Rev: B", "PCB Side: TOP",
            "Component: U1, Description: SOIC8 - FAILED", "NI: FAILED", "Failed 1 Pins - 2,",
            "Component: R1, Description: R0805 - PASSED", "NI: PASSED",
            "Component: C1, Description: C0603 - UNLEARNT", "NI: UNLEARNT",
            "Component: X1, Description: XTAL - UNUSED", "NI: UNUSED",
            "Component: R2, Description: R0603 - UNTESTED", "NI: UNTESTED",
            "BoardA_R1_123_B_TOP.ktv", "Page 1" };
        // Extra lines after the expected ones are allowed, and each expected line is matched by
        // its index.
        ASSERT_GE(lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << i;
        // After a one-page report the page counter reads 2.
        EXPECT_EQ(gPrintPageNumber, 2);
        EXPECT_TRUE(messages.texts().empty());

        // A second reader, QPdfDocument, must load the same file as one page.
        QPdfDocument pdf;
        ASSERT_EQ(
            pdf.load(QString::fromStdString(reportFile().string())), QPdfDocument::Error::None);
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_TRUE(pdf.getAllText(0).text().contains("Serial Number: 0042"));
    }

    TEST_F(BoardReportTest, FailedComponentsOnlyAndLongTablesStartNewPages)
    {
        // With 400 more passing pads, the failed-only report lists U1 alone on one page. The full
        // report, written to the same file, needs more than two pages and shows Page 2 on the
        // second.
        for (int i = 0; i < 400; ++i)
            addPrintedPoint(("P" + std::to_string(i)).c_str(), "1", "PAD", { 1 }, kSetupPass);
        ASSERT_TRUE(PO_Report_ToPdf(fields, kReportFailedComponents, &rows));
        const std::vector<std::string> lines = pdftotextLines(reportFile());
        int components = 0;
        for (const std::string& l : lines)
            components += l.starts_with("Component: ");
        EXPECT_EQ(components, 1);
        QPdfDocument pdf;
        ASSERT_EQ(
            pdf.load(QString::fromStdString(reportFile().string())), QPdfDocument::Error::None);
        EXPECT_EQ(pdf.pageCount(), 1);

        ASSERT_TRUE(PO_Report_ToPdf(fields, kReportAllComponents, &rows));
        QPdfDocument all;
        ASSERT_EQ(
            all.load(QString::fromStdString(reportFile().string())), QPdfDocument::Error::None);
        EXPECT_GT(all.pageCount(), 2);
        EXPECT_TRUE(all.getAllText(1).text().contains("Page 2"));
    }

    TEST_F(BoardReportTest, NamesThatCannotBeFileNamesAreRefusedAndNothingIsWritten)
    {
        // Every serial with a slash, a backslash, two dots or a control byte is refused, each with
        // one message that names Serial Number.
        for (const char* serial : { "12/34", "..", "a..b", "x\\y", "ok\x01" }) {
            ReportFields f = fields;
            f.serialNumber = serial;
            messages.clear();
            EXPECT_FALSE(PO_Report_ToPdf(f, kReportAllComponents, &rows)) << serial;
            ASSERT_EQ(messages.texts().size(), 1u) << serial;
            EXPECT_NE(messages.texts()[0].find("Serial Number"), std::string::npos);
        }
        // A board type that climbs out of the folder and an empty item number are refused as well.
        ReportFields f = fields;
        f.boardType = "../up";
        EXPECT_FALSE(PO_Report_ToPdf(f, kReportAllComponents, &rows));
        f = fields;
        f.itemNumber.clear();
        EXPECT_FALSE(PO_Report_ToPdf(f, kReportAllComponents, &rows));
        // Refusal happens before any folder or file is made, so the reports folder stays empty.
        EXPECT_TRUE(std::filesystem::is_empty(reports.path()));
        // A reports folder that does not exist is refused and is not created.
        gGlobalSettings.PathToReports = (reports.path() / "missing").string();
        EXPECT_FALSE(PO_Report_ToPdf(fields, kReportAllComponents, &rows));
        EXPECT_TRUE(std::filesystem::is_empty(reports.path()));
    }

    TEST_F(BoardReportTest, PrintedReportOnThePdfPrinter)
    {
        // The PDF printer driver is set to write printed.pdf without asking, so the printed report
        // can be read back. It carries the header and the components, but no PCB Side or Reference
        // lines.
        PdfPrinterDriver& driver = pdfPrinterDriver();
        driver.setValue("Output", (reports.path() / "printed.pdf").string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        ASSERT_TRUE(PO_Report_ToPrinter(fields, kReportAllComponents));
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(QString::fromStdString((reports.path() / "printed.pdf").string())),
            QPdfDocument::Error::None);
        ASSERT_EQ(pdf.pageCount(), 1);
        const QString text = pdf.getAllText(0).text();
        EXPECT_TRUE(text.contains("Company Name: Vorlo"));
        EXPECT_TRUE(text.contains("Component: U1, Description: SOIC8 - FAILED"));
        EXPECT_TRUE(text.contains("Page 1"));
        EXPECT_FALSE(text.contains("PCB Side"));
        EXPECT_FALSE(text.contains("Reference:"));
    }

    TEST_F(BoardReportTest, ReportDialogByItsKeyWritesTheReportThenClearsResults)
    {
        CommandRegistry registry;
        int cleared = 0;
        // TL_ClearResults is registered as a counter of how often results are cleared.
        registry.add("TL_ClearResults", [&cleared] { ++cleared; });
        installReportCommands(registry, [] { return nullptr; });
        ASSERT_TRUE(registry.isAvailable(keys::frmKTV_PrintReport));
        gCfgClearResultAfterPrinting = 1;
        // The runner gets the dialog instead of showing it. It checks the title and the fields
        // filled from the job name, picks passed components only, and presses Return in the serial
        // box to print.
        setReportModalRunner([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Print Report Options");
            EXPECT_EQ(dialog.findChild<QLineEdit*>("txtBoardType")->text(), "BoardA");
            EXPECT_EQ(dialog.findChild<QLineEdit*>("txtItemRev")->text(), "B");
            dialog.findChild<QRadioButton*>("optReportPassedComponents")->click();
            auto* serial = dialog.findChild<QLineEdit*>("txtSerialNumber");
            serial->setText("0042");
            emit serial->returnPressed();
        });
        // Printing writes the report, clears results once because gCfgClearResultAfterPrinting is
        // 1, and leaves the form unloaded.
        ASSERT_TRUE(registry.run(keys::frmKTV_PrintReport));
        ASSERT_TRUE(std::filesystem::exists(reportFile()));
        EXPECT_EQ(cleared, 1);
        EXPECT_FALSE(printReportForm().loaded);
        const std::vector<std::string> lines = pdftotextLines(reportFile());
        // Only passed components appear in the report.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "NI: PASSED"), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "NI: FAILED"), lines.end());

        // A refused report clears nothing.
        setReportModalRunner([](QDialog& dialog) {
            // A serial that climbs out of the folder is refused. The command still runs, but
            // cleared stays at 1.
            dialog.findChild<QLineEdit*>("txtSerialNumber")->setText("../0042");
            dialog.findChild<QPushButton*>("cmdPrint")->click();
        });
        ASSERT_TRUE(registry.run(keys::frmKTV_PrintReport));
        EXPECT_EQ(cleared, 1);
    }

    TEST_F(BoardReportTest, AutomationPrintsOnlyInExternalMode)
    {
        PdfPrinterDriver& driver = pdfPrinterDriver();
        const auto out = reports.path() / "automation.pdf";
        driver.setValue("Output", out.string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        // With external mode 0 the automation call prints nothing. At -1 it prints to the PDF
        // printer's output file and leaves the report form loaded.
        printReportForAutomation();
        EXPECT_FALSE(std::filesystem::exists(out));
        gExternalInstrumentsMode = -1;
        printReportForAutomation();
        EXPECT_TRUE(std::filesystem::exists(out));
        EXPECT_TRUE(printReportForm().loaded);
    }

} // namespace
} // namespace ktv::test
