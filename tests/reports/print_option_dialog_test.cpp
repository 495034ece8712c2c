// The print set-up dialog frmKTV_PrintOption: its start values, the copies check, the settings
// file it writes and reads, dragging a margin in the preview, and TL_Print run by its command key
// from the test list.
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "printing_board.h"
#include "reports/print_option_file.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_dialog.h"
#include "reports/ui/report_commands.h"
#include "reports/ui/report_keys.h"
#include "temp_folder.h"
#include "testlist/test_list_window.h"
#include "viewcore/flex_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace ktv::test
{
namespace
{

    // Each test starts from A4 portrait on the PDF printer, an unloaded form and the default
    // settings, since all of these live in shared state that other tests change.
    class PrintOptionDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gBoardModel.reset();
            printers().setSystemPrintersHidden(true);
            printers().setCurrent(printers().count() - 1);
            printers().setPaperSize(9);
            printers().setOrientation(1);
            printOptionForm().loaded = false;
            applyPrintOptionSettings(PrintOptionSettings());
        }
        void TearDown() override
        {
            // The modal runner is cleared so that a later dialog is not driven by this test's
            // lambda.
            printOptionForm().loaded = false;
            setReportModalRunner({});
        }
        template <class T> T* child(QWidget& w, const char* name)
        {
            // A widget is looked up by its object name; a missing one fails the test and reports
            // the name.
            T* c = w.findChild<T*>(QString::fromLatin1(name));
            EXPECT_NE(c, nullptr) << name;
            return c;
        }
        void typeCopies(QWidget& w, const char* text)
        {
            auto* box = child<QLineEdit>(w, "txtNumOfCopies");
            // setText alone does not emit textEdited, so the signal is sent by hand to run the
            // dialog's handler as typing would.
            box->setText(QString::fromLatin1(text));
            emit box->textEdited(box->text());
        }

        TempStationFolder station;
        ScopedRecordingMessages messages;
        PrintingRows rows;
    };

    TEST_F(PrintOptionDialogTest, OpensWithTheDefaultsWhenThereIsNoSettingsFile)
    {
        // With no settings file the defaults show: 10 per page, and margins of 567 twips on the
        // left and 623.7 on the right (10 mm, plus one more millimetre on the right). Opening the
        // dialog writes no file.
        PrintOptionDialog dialog(&rows);
        EXPECT_EQ(dialog.objectName(), "frmKTV_PrintOption");
        EXPECT_EQ(dialog.windowTitle(), "Signature Print Options");
        EXPECT_EQ(child<QComboBox>(dialog, "cboAvailablePrintersList")->currentText().toStdString(),
            pdfPrinterDriver().defaultprintername());
        EXPECT_EQ(child<QComboBox>(dialog, "cboPaperSize")->currentText(), "A4");
        EXPECT_TRUE(child<QRadioButton>(dialog, "optPrintOrientation0")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "optPrintSignatures0")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "optSelectedSignatures")->isChecked());
        for (const char* s :
            { "sldTopMargin", "sldBottomMargin", "sldLeftMargin", "sldRightMargin" })
            EXPECT_EQ(child<QSlider>(dialog, s)->value(), 10) << s;
        EXPECT_TRUE(child<QLabel>(dialog, "lblLeftMarginValue")->text().startsWith("10 mm, ("));
        EXPECT_TRUE(child<QLineEdit>(dialog, "txtLogoPath")->text().isEmpty());
        EXPECT_EQ(gPrintSignaturesPerPage, 10);
        EXPECT_EQ(gPrintNewRow, -1);
        EXPECT_NEAR(gPrintLeftMarginTwips, 567, 1e-9);
        EXPECT_NEAR(gPrintRightMarginTwips, 623.7, 1e-9);
        EXPECT_FALSE(std::filesystem::exists(printOptionPath()));
    }

    TEST_F(PrintOptionDialogTest, PrintChecksTheCopiesAndAlwaysWritesTheSettingsFile)
    {
        PrintOptionDialog dialog(&rows);
        child<QRadioButton>(dialog, "optPrintSignatures1")->click();
        child<QRadioButton>(dialog, "optPrintOrientation1")->click();
        child<QRadioButton>(dialog, "optFailedSignatures")->click();
        child<QSlider>(dialog, "sldTopMargin")->setValue(15);
        // Zero, a non-number and a negative count are each refused with the same message. The
        // dialog stays open (result 0), but the settings file is written all the same.
        for (const char* bad : { "0", "x2", "-3" }) {
            typeCopies(dialog, bad);
            child<QPushButton>(dialog, "cmdPrint")->click();
            EXPECT_EQ(dialog.result(), 0) << bad;
            EXPECT_TRUE(printOptionForm().loaded);
        }
        EXPECT_EQ(messages.texts(), std::vector<std::string>(3, kMsgBadCopies));
        ASSERT_TRUE(std::filesystem::exists(printOptionPath()));
        // A good count closes the dialog. 20 per page in landscape gives 5 columns by 4 rows on A4
        // landscape, which is 16838 twips wide.
        typeCopies(dialog, "3");
        child<QPushButton>(dialog, "cmdPrint")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(gPrintOptionResult, kPrintOptionPrint);
        EXPECT_EQ(gPrintCopies, 1); // only the up-down control sets the copies
        EXPECT_EQ(gPrintGridColumns, 5);
        EXPECT_EQ(gPrintGridRows, 4);
        EXPECT_EQ(gPrintPageWidth, 16838);

        // The file holds what the clicks chose: optPrintSignatures1 stored 20 per page and
        // optFailedSignatures stored types 2.
        PrintOptionSettings written;
        ASSERT_TRUE(
            readPrintOptionText(readWholeFile(printOptionPath().string()).value(), written));
        EXPECT_EQ(written.signaturesPerPage, 20);
        EXPECT_EQ(written.orientation, "Landscape");
        EXPECT_EQ(written.types, 2);
        EXPECT_EQ(written.topMargin, 15);

        // The next opening restores them, and applies the orientation to the printer.
        printers().setOrientation(1);
        // Rows count from 1, and the second row, R1, is the selected one, so the current row
        // becomes 2.
        rows.list = { { "U1" }, { "R1", true } };
        PrintOptionDialog again(&rows);
        EXPECT_TRUE(child<QRadioButton>(again, "optPrintSignatures1")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(again, "optPrintOrientation1")->isChecked());
        EXPECT_EQ(printers().metrics().orientation, 2);
        EXPECT_EQ(child<QSlider>(again, "sldTopMargin")->value(), 15);
        // A selected row makes the choice the selected components.
        EXPECT_TRUE(child<QRadioButton>(again, "optSelectedSignatures")->isChecked());
        EXPECT_EQ(rows.current, 2);
        // Cancel records kPrintOptionCancel as the result.
        child<QPushButton>(again, "cmdCancel")->click();
        EXPECT_EQ(gPrintOptionResult, kPrintOptionCancel);
        // The printer is shared, so portrait is put back.
        printers().setOrientation(1);
    }

    TEST_F(PrintOptionDialogTest, AnEmptyTestListIsReportedWhenTheSettingsAreRead)
    {
        // A settings file exists but the test list has no rows. Reading the file while the dialog
        // opens shows the no-component message exactly once.
        ASSERT_TRUE(PO_Write_Settings());
        PrintOptionDialog dialog(&rows);
        EXPECT_EQ(messages.texts(), std::vector<std::string> { kMsgNoComponentSelected });
    }

    TEST_F(PrintOptionDialogTest, DraggingTheLeftLineWinsNearACorner)
    {
        PrintOptionForm& form = loadedPrintOptionForm(&rows);
        // The preview lines are in the form's preview units. A move with button 1 drags a line
        // close to the pointer.
        const PrintOptionForm::PreviewLines lines = form.previewLines();
        // Near both the left and the top line: the left one moves.
        form.picPage_MouseMove(1, lines.left + 60, lines.top + 10);
        EXPECT_EQ(form.slider[kLeftSlider], 17); // 141 units: 17.4 mm
        EXPECT_EQ(form.slider[kTopSlider], 10);
        // The pointer value depends on the line: 9 on the left line, 0 away from every line, 7 on
        // the bottom line.
        EXPECT_EQ(form.pointer, 9);
        form.picPage_MouseMove(0, form.previewWidth / 2, form.previewHeight / 2);
        EXPECT_EQ(form.pointer, 0);
        // With button 1 down, 30 units past the bottom line drags that line there, leaving a
        // bottom margin of 6 mm.
        form.picPage_MouseMove(1, form.previewWidth / 2, lines.bottom + 30);
        EXPECT_EQ(form.pointer, 7);
        EXPECT_EQ(form.slider[kBottomSlider], 6);
    }

    TEST_F(PrintOptionDialogTest, TL_PrintByItsKeyPrintsAllSignaturesAfterTheQuestion)
    {
        TempFolder out;
        gJobPath = "/jobs/Board.ktv";
        addPrintedPoint("U1", "1", "SOIC8", { 1 }, kSetupPass);
        addPrintedPoint("R1", "1", "R0805", { 1 }, kSetupLearnt);
        CommandRegistry registry;
        registry.add("BV_Display_BoardView", [] {});
        TestListWindow list(registry);
        installReportCommands(registry, [] { return nullptr; });
        ASSERT_TRUE(registry.isAvailable(keys::TL_Print));
        // Output goes to a file in the temporary folder with no save-as prompt, so the job runs
        // without a window. WriteSettings stores this for the next job.
        PdfPrinterDriver& driver = pdfPrinterDriver();
        driver.setValue("Output", (out.path() / "tl_print.pdf").string());
        driver.setValue("ShowSaveAS", "never");
        driver.WriteSettings(true);
        // This stands in for the operator: it chooses all signatures and presses Print in the
        // modal dialog.
        setReportModalRunner([](QDialog& dialog) {
            dialog.findChild<QRadioButton*>("optAllSignatures")->click();
            dialog.findChild<QPushButton*>("cmdPrint")->click();
        });
        // The question asked before printing all signatures is answered Yes.
        messages.answer(MsgResult::Yes);
        ASSERT_TRUE(registry.run(keys::TL_Print));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
            "You are about to print ALL signatures available for all devices.\r"
            "This can take several minutes, continue?");
        EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
        // Each component is a job of its own; on the PDF printer the printout is one file.
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(QString::fromStdString((out.path() / "tl_print.pdf").string())),
            QPdfDocument::Error::None);
        // Two components give two pages numbered on from 1. The page counter is left at 3, the
        // number the next page would get.
        EXPECT_EQ(pdf.pageCount(), 2);
        EXPECT_NE(pageText(pdf, 0).find("Page 1"), std::string::npos);
        EXPECT_NE(pageText(pdf, 1).find("Page 2"), std::string::npos);
        EXPECT_EQ(gPrintPageNumber, 3);
        EXPECT_EQ(gPrintOptionResult, kPrintOptionPrint);
    }

} // namespace
} // namespace ktv::test
