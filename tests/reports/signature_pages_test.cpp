// The signature pages written to PDF files through the PDF printer driver and read back: pages,
// texts, drawn cells, the choice of components, page numbers, and a file that cannot be written.
#include "printing_board.h"
#include "qt_test_environment.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_form.h"
#include "temp_folder.h"

#include <QImage>
#include <QPdfDocument>
#include <gtest/gtest.h>

#include "platform/compat/operator_messages.h"

namespace ktv::test
{
namespace
{

    // Each test starts with an empty board, a job path whose file name must appear on every page,
    // the system printers hidden and the form unloaded.
    class SignaturePagesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel.reset();
            gJobPath = "/jobs/BoardA_R1_123_TOP.ktv";
            printers().setSystemPrintersHidden(true);
            printOptionForm().loaded = false;
        }
        void TearDown() override { printOptionForm().loaded = false; }

        // Loads the PDF file or fails the test.
        bool load(QPdfDocument& pdf, const std::filesystem::path& path)
        {
            // Any result other than Error::None counts as a failed load.
            return pdf.load(QString::fromStdString(path.string())) == QPdfDocument::Error::None;
        }

        TempStationFolder station;
        TempFolder out;
        ScopedRecordingMessages messages;
        PrintingRows rows;
    };

    // Does the rendered page hold green pixels (the learnt curves) inside its cells?
    bool hasGreen(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Green must exceed both red and blue by more than 60, so black, white and grey do
                // not count.
                if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                    return true;
            }
        return false;
    }

    TEST_F(SignaturePagesTest, AllComponentsOnNumberedPagesReadBackWithTheirTexts)
    {
        // U1 has five pins with five set-ups each, 25 cells in all. At 20 per page, pins 1 to 4
        // fill page 1 and pin 5 goes to page 2. R1 starts page 3 with no U1 on it, so each
        // component begins on a new page.
        for (const char* pin : { "1", "2", "3", "4", "5" })
            addPrintedPoint("U1", pin, "SOIC8", { 1, 2, 3, 4, 5 }, kSetupLearnt);
        addPrintedPoint("R1", "1", "R0805", { 1 }, kSetupPass);
        addPrintedPoint("R1", "2", "R0805", { 3 }, kSetupPass);
        // This pin name ends in a blank; the page text is still expected to hold 'Pin 3'.
        addPrintedPoint("R1", "3 ", "R0805", { 5 }, kSetupPass);
        rows.list = { { "U1" }, { "R1" } };
        const auto file = out.path() / "signatures.pdf";

        PO_Print_SignaturesToPdf(file.string(), kPdfAllComponents, rows);

        QPdfDocument pdf;
        ASSERT_TRUE(load(pdf, file));
        ASSERT_EQ(pdf.pageCount(), 3);
        const std::string first = pageText(pdf, 0), second = pageText(pdf, 1),
                          third = pageText(pdf, 2);
        for (const std::string& page : { first, second, third })
            EXPECT_NE(page.find("BoardA_R1_123_TOP.ktv"), std::string::npos) << page;
        EXPECT_NE(first.find("Page 1"), std::string::npos) << first;
        EXPECT_NE(second.find("Page 2"), std::string::npos) << second;
        EXPECT_NE(third.find("Page 3"), std::string::npos) << third;
        EXPECT_NE(first.find("Pin 1"), std::string::npos);
        EXPECT_NE(first.find("Pin 4"), std::string::npos);
        EXPECT_EQ(first.find("Pin 5"), std::string::npos);
        EXPECT_NE(second.find("Pin 5"), std::string::npos);
        EXPECT_NE(first.find("Reference: U1"), std::string::npos);
        EXPECT_NE(first.find("Package Description/Type: SOIC8"), std::string::npos);
        EXPECT_NE(first.find("Med"), std::string::npos);
        // 12% is the deviation that addPrintedPoint gives every set-up.
        EXPECT_NE(first.find("12%"), std::string::npos);
        EXPECT_NE(third.find("Reference: R1"), std::string::npos);
        EXPECT_NE(third.find("Pin 3"), std::string::npos);
        EXPECT_EQ(third.find("U1"), std::string::npos);
        // 20 cells per page, portrait, margins of 10 mm stay set afterwards.
        EXPECT_EQ(gPrintSignaturesPerPage, 20);
        EXPECT_EQ(gPrintGridColumns, 4);
        EXPECT_EQ(gPrintGridRows, 5);
        EXPECT_EQ(printOptionForm().slider[kLeftSlider], 10);
        EXPECT_EQ(printOptionForm().copiesText, "1");
        // The current row ends on 2, R1's row.
        EXPECT_EQ(rows.current, 2);

        // 595 x 842 points is the A4 page. At three pixels per point and 20 twips per point, each
        // twip is 3/20 of a pixel.
        const QImage page = pdf.render(0, QSize(595 * 3, 842 * 3));
        ASSERT_FALSE(page.isNull());
        // The first cell's square: left margin plus its gap, below the header.
        const double px = 3.0 / 20; // pixels per twip
        // The first cell starts one X gap in from the left margin and 720 twips below the top
        // margin. It is a square with the cell width as its side.
        const QRect cell(int((gPrintLeftMarginTwips + gPrintCellGapX) * px),
            int((gPrintTopMarginTwips + 720) * px), int(gPrintCellWidth * px),
            int(gPrintCellWidth * px));
        EXPECT_TRUE(hasGreen(page.copy(cell)));
        // Nothing green lies above the cell (less 2 pixels for rounding), so the curves stay
        // inside their cells.
        EXPECT_FALSE(hasGreen(page.copy(QRect(0, 0, page.width(), cell.top() - 2))));
    }

    TEST_F(SignaturePagesTest, FailedChoiceTakesOnlyTheFailedTestPoints)
    {
        // Only Q1 pin 2 has failed set-ups, so the failed printout holds just that pin, on one
        // page.
        addPrintedPoint("Q1", "1", "SOT23", { 1 }, kSetupPass);
        addPrintedPoint("Q1", "2", "SOT23", { 1, 2 }, kSetupFail);
        addPrintedPoint("Q1", "3", "SOT23", { 1 }, kSetupPass);
        addPrintedPoint("R7", "1", "R0805", { 1 }, kSetupPass);
        addPrintedPoint("C5", "1", "C0603", { 1 }, kSetupLearnt);
        rows.list = { { "C5" }, { "Q1" }, { "R7" } };
        const auto failed = out.path() / "failed.pdf";
        PO_Print_SignaturesToPdf(failed.string(), kPdfFailedComponents, rows);
        QPdfDocument pdf;
        ASSERT_TRUE(load(pdf, failed));
        ASSERT_EQ(pdf.pageCount(), 1);
        const std::string text = pageText(pdf, 0);
        EXPECT_NE(text.find("Pin 2"), std::string::npos);
        EXPECT_EQ(text.find("Pin 1"), std::string::npos);
        EXPECT_EQ(text.find("Pin 3"), std::string::npos);

        const auto passed = out.path() / "passed.pdf";
        // R7's set-up passed and C5's is only learnt, so the passed printout names R7 and leaves
        // C5 out.
        PO_Print_SignaturesToPdf(passed.string(), kPdfPassedComponents, rows);
        QPdfDocument passedPdf;
        ASSERT_TRUE(load(passedPdf, passed));
        ASSERT_EQ(passedPdf.pageCount(), 1);
        EXPECT_NE(pageText(passedPdf, 0).find("Reference: R7"), std::string::npos);
        EXPECT_EQ(pageText(passedPdf, 0).find("C5"), std::string::npos);
    }

    TEST_F(SignaturePagesTest, AFileThatCannotBeWrittenIsAnError)
    {
        addPrintedPoint("U1", "1", "SOIC8", { 1 }, kSetupLearnt);
        rows.list = { { "U1" } };
        // The folder does not exist, so the job fails with kPrintJobFailed and nothing is created.
        // An empty path raises PrintError as well.
        const auto file = out.path() / "no-such-folder" / "signatures.pdf";
        try {
            PO_Print_SignaturesToPdf(file.string(), kPdfAllComponents, rows);
            FAIL() << "no error raised";
        } catch (const PrintError& e) {
            EXPECT_EQ(e.number(), kPrintJobFailed);
        }
        EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
        EXPECT_THROW(PO_Print_SignaturesToPdf("", kPdfAllComponents, rows), PrintError);
    }

    TEST_F(SignaturePagesTest, PageNumbersRunOnForAllAndRestartPerComponentOtherwise)
    {
        addPrintedPoint("U1", "1", "SOIC8", { 1 }, kSetupPass);
        addPrintedPoint("R1", "1", "R0805", { 1 }, kSetupPass);
        rows.list = { { "U1" }, { "R1", true } };
        // The grid is set up here because TL_ printing goes through the current printer rather
        // than a named file.
        PO_Calc_PageLayout(&rows);
        PdfPrinterDriver& driver = pdfPrinterDriver();
        driver.setValue("Output", (out.path() / "job.pdf").string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        // Printing goes to the PDF printer, with its output file set and the save-as prompt off.
        printers().setCurrent(printers().find(driver.defaultprintername()));
        gPrintCopies = 3;
        rows.current = 2;
        // Two components of one page each, printed in three copies, give six pages numbered
        // straight on, so the counter ends at 7. The current row comes back as 2.
        TL_PrintAllSignatures(rows);
        EXPECT_EQ(gPrintPageNumber, 7);
        EXPECT_EQ(rows.current, 2);
        // The settings were the first printout's alone; the next one is given its own.
        driver.setValue("Output", (out.path() / "job.pdf").string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        TL_PrintPassedSignatures(rows);
        // Passed printing restarts the numbering per component, so the counter is back at 1 and
        // the file's first page reads Page 1.
        EXPECT_EQ(gPrintPageNumber, 1);
        QPdfDocument pdf;
        ASSERT_TRUE(load(pdf, out.path() / "job.pdf"));
        EXPECT_NE(pageText(pdf, 0).find("Page 1"), std::string::npos);

        // Selected printing with no marked row says so once, whatever the copies.
        rows.list[1].selected = false;
        // The copies are still 3, yet the missing selection is reported only once.
        TL_PrintSelectedSignatures(rows);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0],
            "A Device must be selected in the TestList in order for selected printing.");
        // Copies is a global, so it is set back.
        gPrintCopies = 1;
    }

    TEST_F(SignaturePagesTest, ALogoThatCannotBeLoadedEndsTheFirstFrameOnly)
    {
        // 21 pins at 20 per page need two pages.
        for (int pin = 1; pin <= 21; ++pin)
            addPrintedPoint("U1", std::to_string(pin).c_str(), "SOIC8", { 1 }, kSetupLearnt);
        rows.list = { { "U1" } };
        loadedPrintOptionForm(&rows);
        gPrintSignaturesPerPage = 20;
        PO_Calc_PageLayout(&rows);
        // This logo path does not exist.
        gPrintLogo = (out.path() / "missing.bmp").string();
        PdfPrinterDriver& driver = pdfPrinterDriver();
        driver.setValue("Output", (out.path() / "logo.pdf").string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        printers().setCurrent(printers().find(driver.defaultprintername()));
        PO_Reset_PageNumber();
        ASSERT_TRUE(PO_Print_Signatures("U1"));
        // The failed load clears the logo setting. The first page then has the job name but no
        // page number, and numbering starts at 1 on the second page.
        EXPECT_TRUE(gPrintLogo.empty());
        QPdfDocument pdf;
        ASSERT_TRUE(load(pdf, out.path() / "logo.pdf"));
        ASSERT_EQ(pdf.pageCount(), 2);
        EXPECT_EQ(pageText(pdf, 0).find("Page"), std::string::npos);
        EXPECT_NE(pageText(pdf, 0).find("BoardA_R1_123_TOP.ktv"), std::string::npos);
        EXPECT_NE(pageText(pdf, 1).find("Page 1"), std::string::npos);
    }

} // namespace
} // namespace ktv::test
