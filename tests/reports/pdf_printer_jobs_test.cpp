// The PDF printer keeps no job's file for the next one: after a client's export the operator's
// printout and the printed report ask for their own file and leave the client's alone; a printout
// makes one file with all its pages, asked for once; and a path the printer must not take is
// refused before anything is drawn. The PDF files are read back.
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "platform/file_dialogs.h"
#include "printing_board.h"
#include "qt_test_environment.h"
#include "reports/print_settings.h"
#include "reports/ui/board_report.h"
#include "reports/ui/print_option_form.h"
#include "reports/ui/print_report_dialog.h"
#include "reports/ui/report_commands.h"
#include "reports/ui/report_keys.h"
#include "temp_folder.h"
#include "testlist/test_list_window.h"

#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ktv::test
{
namespace
{
    namespace fs = std::filesystem;

    class PdfPrinterJobs : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel.reset();
            gJobPath = "/jobs/BoardA_R1_123_TOP.ktv";
            printers().setSystemPrintersHidden(true);
            printers().setCurrent(printers().count() - 1);
            printOptionForm().loaded = false;
            printReportForm().loaded = false;
            gPrintCopies = 1;
            addPrintedPoint("U1", "1", "SOIC8", { 1 }, kSetupPass);
            addPrintedPoint("R1", "1", "R0805", { 1 }, kSetupPass);
            rows.list = { { "U1" }, { "R1" } };
        }
        void TearDown() override
        {
            printOptionForm().loaded = false;
            printReportForm().loaded = false;
            setReportModalRunner({});
            gExternalInstrumentsMode = 0;
            gPrintCopies = 1;
        }

        static std::string bytesOf(const fs::path& path)
        {
            return readWholeFile(path.string()).value_or(std::string());
        }

        // The pages' texts of a PDF file; empty when it does not load.
        static std::vector<std::string> pages(const fs::path& path)
        {
            QPdfDocument pdf;
            if (pdf.load(QString::fromStdString(path.string())) != QPdfDocument::Error::None)
                return {};
            std::vector<std::string> texts;
            for (int i = 0; i < pdf.pageCount(); ++i)
                texts.push_back(pageText(pdf, i));
            return texts;
        }

        static void expectPrinterAsksAgain()
        {
            PdfPrinterDriver& driver = pdfPrinterDriver();
            EXPECT_EQ(driver.value("Output"), "");
            EXPECT_TRUE(driver.asksForFileName());
        }

        TempStationFolder station;
        TempFolder out;
        ScopedRecordingMessages messages;
        ScopedRecordingFileDialogs dialogs;
        PrintingRows rows;
    };

    TEST_F(PdfPrinterJobs, AClientsExportLeavesThePrinterAskingAndItsFileAlone)
    {
        const fs::path client = out.path() / "client.pdf";
        expectPrinterAsksAgain();
        PO_Print_SignaturesToPdf(client.string(), kPdfAllComponents, rows);
        ASSERT_EQ(pages(client).size(), 2u);
        const std::string clientBytes = bytesOf(client);
        // The export leaves its printer current, and the printer as it was before the job.
        EXPECT_EQ(printers().currentName(), pdfPrinterDriver().defaultprintername());
        expectPrinterAsksAgain();

        // The operator's Print Signatures, by its command key: the set-up dialog preselects the
        // PDF printer, which asks for the file once for the whole printout.
        CommandRegistry registry;
        registry.add("BV_Display_BoardView", [] {});
        TestListWindow list(registry);
        installReportCommands(registry, [] { return nullptr; });
        setReportModalRunner([](QDialog& dialog) {
            dialog.findChild<QRadioButton*>("optAllSignatures")->click();
            dialog.findChild<QPushButton*>("cmdPrint")->click();
        });
        messages.answer(MsgResult::Yes);
        const fs::path operatorFile = out.path() / "operator.pdf";
        dialogs.answer(operatorFile.string());
        ASSERT_TRUE(registry.run(keys::TL_Print));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].mode, FileDialogMode::Save);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Save PDF File As");
        EXPECT_EQ(bytesOf(client), clientBytes);
        const std::vector<std::string> printed = pages(operatorFile);
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_NE(printed[0].find("Page 1"), std::string::npos);
        EXPECT_NE(printed[1].find("Page 2"), std::string::npos);
        expectPrinterAsksAgain();

        // The printed board report asks too; a cancelled dialog writes nothing.
        ReportFields fields;
        fields.company = "Vorlo";
        EXPECT_FALSE(PO_Report_ToPrinter(fields, kReportAllComponents));
        EXPECT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(bytesOf(client), clientBytes);

        // The automation's PrintReport asks the operator as well; cancelled, nothing is printed
        // and the client is told.
        gExternalInstrumentsMode = -1;
        EXPECT_THROW(printReportForAutomation(), PrintError);
        EXPECT_EQ(dialogs.shown().size(), 3u);
        EXPECT_EQ(bytesOf(client), clientBytes);
    }

    TEST_F(PdfPrinterJobs, AnExportThatFailsLeavesThePrinterAsItWasToo)
    {
        const fs::path missing = out.path() / "missing" / "client.pdf";
        for (const std::string& name : { std::string(), missing.string() }) {
            EXPECT_THROW(PO_Print_SignaturesToPdf(name, kPdfAllComponents, rows), PrintError)
                << name;
            expectPrinterAsksAgain();
        }
        // Settings written for a job of the operator's own stay for that job only.
        PdfPrinterDriver& driver = pdfPrinterDriver();
        const fs::path first = out.path() / "first.pdf";
        driver.setValue("Output", first.string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        EXPECT_FALSE(driver.asksForFileName());
        PO_Reset_PageNumber();
        ASSERT_TRUE(PO_Print_Signatures("U1"));
        EXPECT_EQ(pages(first).size(), 1u);
        expectPrinterAsksAgain();
        const std::string firstBytes = bytesOf(first);
        dialogs.answer(std::nullopt);
        EXPECT_FALSE(PO_Print_Signatures("R1"));
        EXPECT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(bytesOf(first), firstBytes);
    }

    TEST_F(PdfPrinterJobs, APrintoutWithCopiesIsOneFileAskedForOnce)
    {
        PO_Calc_PageLayout(&rows);
        const fs::path file = out.path() / "copies.pdf";
        dialogs.answer(file.string());
        gPrintCopies = 3;
        TL_PrintAllSignatures(rows);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const std::vector<std::string> all = pages(file);
        ASSERT_EQ(all.size(), 6u);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_NE(all[i].find("Page " + std::to_string(i + 1)), std::string::npos) << i;
            EXPECT_NE(
                all[i].find(i % 2 == 0 ? "Reference: U1" : "Reference: R1"), std::string::npos)
                << i;
        }
        EXPECT_TRUE(messages.shown().empty());

        // The passed printout restarts its numbers per component, still in one file.
        gPrintCopies = 1;
        const fs::path passed = out.path() / "passed.pdf";
        dialogs.answer(passed.string());
        TL_PrintPassedSignatures(rows);
        ASSERT_EQ(dialogs.shown().size(), 2u);
        const std::vector<std::string> two = pages(passed);
        ASSERT_EQ(two.size(), 2u);
        for (const std::string& page : two)
            EXPECT_NE(page.find("Page 1"), std::string::npos);

        // A cancelled dialog stops the printout after one question and writes nothing.
        gPrintCopies = 2;
        dialogs.answer(std::nullopt);
        TL_PrintAllSignatures(rows);
        EXPECT_EQ(dialogs.shown().size(), 3u);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "The PDF printer was given no file name.");
    }

    TEST_F(PdfPrinterJobs, PathsThePrinterMustNotTakeAreRefusedBeforeAnythingIsWritten)
    {
        const fs::path folder = out.path() / "a folder.pdf";
        fs::create_directory(folder);
        const fs::path fifo = out.path() / "pipe.pdf";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path stationFile = paths::stationFolder() / "ktv.ini";
        writeFileAtomically(stationFile, "settings");
        const fs::path linkToStation = out.path() / "link.pdf";
        fs::create_symlink(stationFile, linkToStation);
        const std::string refused[] = { "relative.pdf", folder.string(), fifo.string(),
            stationFile.string(), linkToStation.string(), (out.path() / "none" / "x.pdf").string(),
            (paths::runtimeFolder() / "ShiftPoint.pdf").string(), out.path().string() + "/" };
        for (const std::string& name : refused) {
            EXPECT_TRUE(paths::outputFileRefusal(name).has_value()) << name;
            try {
                PO_Print_SignaturesToPdf(name, kPdfAllComponents, rows);
                ADD_FAILURE() << "no error for " << name;
            } catch (const PrintError& e) {
                EXPECT_EQ(e.number(), kPrintJobFailed) << name;
                EXPECT_NE(std::string(e.what()).find("cannot be written there"), std::string::npos)
                    << e.what();
            }
            expectPrinterAsksAgain();
        }
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(bytesOf(stationFile), "settings");
        EXPECT_FALSE(fs::exists(paths::runtimeFolder() / "ShiftPoint.pdf"));
        // A file in a folder of the operator's, existing or new, is taken; so is one in a folder
        // made below the station folder.
        writeFileAtomically(out.path() / "old.pdf", "old");
        const fs::path below = paths::stationFolder() / "Reports";
        fs::create_directory(below);
        for (const fs::path& taken :
            { out.path() / "new.pdf", out.path() / "old.pdf", below / "r.pdf" })
            EXPECT_EQ(paths::outputFileRefusal(taken), std::nullopt) << taken;
    }

} // namespace
} // namespace ktv::test
