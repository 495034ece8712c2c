/*
 * Draws signature pages on a PrintCanvas through layout state kept in globals. PO_Next_Cell moves
 * gPrintCellX/gPrintCellY to the next square cell and closes a full page with PO_Print_PageHeader.
 * The frame, axes, curves and labels of that cell are then drawn at that spot, and
 * gPrintColumnCount is raised. PO_Print_Signatures prints one component as one job, and printRows
 * walks the test list's rows under one Printout, with a filter and an after-step for each printed
 * row. PO_Print_SignaturesToPdf sets the layout and the PDF driver itself, writes every chosen
 * component into one job, and throws PrintError where the row printers show messages instead.
 */
#include "reports/ui/signature_pages.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_form.h"
#include "signature/hmx.h"
#include "testlist/component_status.h"

#include <QDateTime>
#include <QLocale>

namespace ktv
{

namespace
{
    // Pen colours: black for frames, axes and rules, green for the learnt curve, red for the
    // current one.
    const QColor kBlack(0, 0, 0);
    const QColor kGreen(0, 255, 0);
    const QColor kRed(255, 0, 0);
    // The logo's box, in the same page units as the margins; it sits in the bottom-right corner
    // inside the margins, and the date is written at its left edge.
    constexpr double kLogoWidth = 2115;
    constexpr double kLogoHeight = 737;

    std::string jobTitle()
    {
        // Both separators are tried, so "C:\jobs\board.job" and "jobs/board.job" both give
        // "board.job"; a path with no separator is used whole.
        const auto cut = gJobPath.find_last_of("\\/");
        return cut == std::string::npos ? gJobPath : gJobPath.substr(cut + 1);
    }

    std::string nowText()
    {
        // Current date and time in the system locale's short format, written in the page frame.
        return QLocale::system()
            .toString(QDateTime::currentDateTime(), QLocale::ShortFormat)
            .toStdString();
    }

    // The cells of one test point's set-ups in use, in slot order.
    void printTestPointCells(PrintCanvas& canvas, const TestPointRecord& tp)
    {
        // PO_Print_PageHeader reads these header globals, also when PO_Next_Cell closes a full
        // page inside the loop below.
        gPrintHeaderComponent = tp.Component.str();
        gPrintHeaderPackage = tp.PackageDescription.str();
        for (const SignatureSlot& slot : tp.Slot) {
            // A set-up that is switched off gets no cell and takes no grid position.
            if (slot.Reference.SetupState == kSetupOff)
                continue;
            const ReferenceSignature& r = slot.Reference;
            // PO_Next_Cell must run first, since every drawing call after it reads gPrintCellX and
            // gPrintCellY.
            PO_Next_Cell(canvas);
            PO_Draw_CellFrame(canvas);
            PO_Draw_CellAxes(canvas);
            PO_Plot_SignatureCurves(
                canvas, r.LearntCurve, r.LearntOCCurve, r.CurrentCurve, r.CurrentOCCurve);
            PO_Print_Signature(canvas, tp.Component.str(), tp.Pin.str(), slot.RangeBitmask,
                slot.FrequencyBitmask, r.Deviation);
            // Counting the cell here is what lets PO_Next_Cell start a new row once the count
            // reaches gPrintGridColumns.
            ++gPrintColumnCount;
        }
    }

    std::int16_t statusOf(const std::string& component)
    {
        // The status call is given variables, not temporaries; of what it reports, only the status
        // is returned.
        std::string name = component;
        std::int16_t status = 0;
        std::int32_t points = 0, passed = 0, failed = 0;
        TL_ComponentStatus_Component(name, status, points, passed, failed, 0);
        return status;
    }

    // Walks the rows `gPrintCopies` times and prints every row that passes; the current row is
    // put back afterwards. The number of rows printed. The whole walk is one printout, so on the
    // PDF printer it makes one file.
    template <class Passes, class After>
    int printRows(ComponentRows& rows, Passes passes, After after)
    {
        // The current row moves as each row is printed, so the starting one is kept and put back
        // at the end, also when printing stops early.
        const int remembered = rows.currentRow();
        PO_Reset_PageNumber();
        rows.setBusy(true);
        Printout printout(printers());
        int printed = 0;
        bool stopped = false;
        // A failed component ends every remaining copy, not just the current pass; with two copies
        // and three printed rows per copy, printed comes to 6.
        for (int copy = 0; copy < gPrintCopies && !stopped; ++copy) {
            // Row 0 is the heading, so components start at row 1.
            for (int r = 1; r < rows.rows(); ++r) {
                rows.setCurrentRow(r);
                const std::string name = rows.component(r);
                if (!passes(r, name))
                    continue;
                if (!PO_Print_Signatures(name)) {
                    stopped = true;
                    break;
                }
                ++printed;
                // The filtered printers pass PO_Reset_PageNumber here, so each component's pages
                // are numbered from the start; the all-rows printer passes nothing, so numbering
                // runs on through the printout.
                after();
            }
            rows.setBusy(false);
        }
        rows.setBusy(false);
        std::string error;
        // Ending the printout can fail on its own; the reason is appended to the message, and the
        // row is still put back.
        if (!printout.end(&error)) {
            showMessage("The signature pages could not be printed.\r" + error, MsgButtons::OK,
                MsgIcon::Critical);
        }
        rows.setCurrentRow(remembered);
        return printed;
    }

} // namespace

// Worked example with cell width 2000, X gap 50 and left margin 1000: a row's first cell is at X
// 1050, the next at 1050 + 2000 + 100 = 3150. Rows step down by the width plus two Y gaps, because
// cells are square. Once the grid's row count is reached, the page is first closed with its frame
// and a new page begins at the top margin plus kPageHeaderTwips. gPrintNewRow at -1 means the next
// cell starts a row at the left margin.
void PO_Next_Cell(PrintCanvas& canvas)
{
    const double s = gPrintCellWidth;
    if (gPrintColumnCount == gPrintGridColumns) {
        gPrintColumnCount = 0;
        ++gPrintRowCount;
        gPrintCellY = gPrintCellY + s + 2 * gPrintCellGapY;
        gPrintNewRow = -1;
    }
    // This is checked after the row step, so the row that would overflow starts on the new page
    // instead.
    if (gPrintRowCount == gPrintGridRows) {
        PO_Print_PageHeader(canvas, 0);
        canvas.newPage();
        gPrintRowCount = 0;
        gPrintNewRow = -1;
        gPrintCellY = gPrintTopMarginTwips + kPageHeaderTwips;
    }
    if (gPrintNewRow == -1) {
        gPrintCellX = gPrintLeftMarginTwips + gPrintCellGapX;
        gPrintNewRow = 0;
    } else {
        gPrintCellX = gPrintCellX + s + 2 * gPrintCellGapX;
    }
}

void PO_Draw_CellFrame(PrintCanvas& canvas)
{
    const double s = gPrintCellWidth;
    canvas.setLineWidth(2);
    // The frame is square, the cell width in both directions, drawn with a 2-unit pen.
    canvas.rectangle(gPrintCellX, gPrintCellY, gPrintCellX + s, gPrintCellY + s, kBlack);
}

void PO_Draw_CellAxes(PrintCanvas& canvas)
{
    const double s = gPrintCellWidth;
    const double x = gPrintCellX, y = gPrintCellY;
    // The inset is 5% of the cell width and is kept in gPrintAxisInset: a 2000 cell gives 100, so
    // both axes run through the cell's centre and stop 100 short of each edge.
    gPrintAxisInset = toInt16(s * 5 / 100);
    const double m = gPrintAxisInset;
    canvas.setLineWidth(2);
    canvas.line(x + s / 2, y + m, x + s / 2, y + s - m, kBlack);
    canvas.line(x + m, y + s / 2, x + s - m, y + s / 2, kBlack);
}

void PO_Plot_SignatureCurves(PrintCanvas& canvas, const SignatureCurve& learnt,
    const SignatureCurve& learntOC, const SignatureCurve& current, const SignatureCurve& currentOC)
{
    const double s = gPrintCellWidth;
    const double x0 = gPrintCellX, y0 = gPrintCellY;
    // Each point goes across by its signature value, and down from the cell's middle by the
    // signature value less the open-circuit value, both times the scale k.
    const double k = PO_Calc_CurveScale();
    canvas.setLineWidth(3);
    const auto plot
        = [&](const SignatureCurve& curve, const SignatureCurve& oc, int shift, QColor colour) {
              double px = 0, py = 0;
              // Only points 0 .. 99 are drawn: point 0 as a dot, each later point as a segment
              // from the one before, with coordinates rounded half to even.
              for (std::size_t c = 0; c < 100; ++c) {
                  const double x = roundHalfEven(x0 + (curve[c] + shift) * k);
                  // Example with k 20: a learnt point with signature 50 and open-circuit 50 lands
                  // at x0 + 1000 on the horizontal axis. The same point drawn as current, with
                  // shift 5, lands at x0 + 1100 and 100 below the axis, because the shift is not
                  // applied to the open-circuit value.
                  const double y = roundHalfEven(y0 + s / 2 + (curve[c] + shift - oc[c]) * k);
                  if (c == 0)
                      canvas.point(x, y, colour);
                  else
                      canvas.line(px, py, x, y, colour);
                  px = x;
                  py = y;
              }
          };
    plot(learnt, learntOC, 0, kGreen);
    // The current curve is shifted 5 units, so it stays apart from the learnt one where both are
    // equal.
    plot(current, currentOC, 5, kRed);
    // The pen goes back to 1 for the text and lines drawn after.
    canvas.setLineWidth(1);
}

void PO_Print_Signature(PrintCanvas& canvas, const std::string& component, const std::string& pin,
    std::int16_t range, std::int16_t frequency, std::int16_t deviation)
{
    const double s = gPrintCellWidth;
    const double x = gPrintCellX, y = gPrintCellY;
    // A font size of 0 from cellFontPoints keeps the canvas's present font size.
    if (const int points = cellFontPoints(gPrintSignaturesPerPage))
        canvas.setFontSize(points);
    // Under the cell, 10 units below it: range at the left edge, frequency centred, deviation
    // right-aligned to the right edge.
    const double below = y + s + 10;
    canvas.text(x, below, shortCellName(HMX_RangeBitmaskToName(range)));
    const std::string freq = shortCellName(HMX_FreqBitmaskToName(frequency));
    canvas.text(x + s / 2 - canvas.textWidth(freq) / 2, below, freq);
    const std::string dev = std::to_string(deviation) + "%";
    canvas.text(x + s - canvas.textWidth(dev), below, dev);
    // Inside the cell, 100 down from its top: the component 50 in from the left, the pin
    // right-aligned 50 in from the right.
    canvas.text(x + 50, y + 100, component);
    const std::string pinText = "Pin " + std::string(trimBlanks(pin));
    canvas.text(x + s - 50 - canvas.textWidth(pinText), y + 100, pinText);
}

void PO_Print_PageHeader(PrintCanvas& canvas, std::int16_t omitReference)
{
    const double W = gPrintPageWidth, H = gPrintPageHeight;
    const double L = gPrintLeftMarginTwips, R = gPrintRightMarginTwips;
    const double T = gPrintTopMarginTwips, B = gPrintBottomMarginTwips;
    // C is the centre between the margins, rounded half to even; the title and the page number are
    // centred on it.
    const double C = roundHalfEven(L + (W - R - L) / 2);

    canvas.setFontSize(12);
    const std::string title = jobTitle();
    const double tw = canvas.textWidth(title);
    canvas.text(C - tw / 2, T, title);
    canvas.setLineWidth(10);
    const double h = canvas.textHeight("");
    // The rules sit at half the text height; the left one stops 40 short of the title, and the
    // right one starts at its edge.
    canvas.line(L, T + h / 2, C - tw / 2 - 40, T + h / 2, kBlack);
    canvas.line(C + tw / 2, T + h / 2, W - R, T + h / 2, kBlack);

    const bool withLogo = !gPrintLogo.empty();
    const double logoX = W - R - kLogoWidth, logoY = H - B - kLogoHeight;
    if (withLogo && !canvas.picture(gPrintLogo, logoX, logoY, kLogoWidth, kLogoHeight)) {
        // A logo that cannot be drawn ends this page's frame; later pages go without it.
        gPrintLogo.clear();
        // In this case no page number, reference, package or date is written, and gPrintPageNumber
        // is not raised.
        canvas.line(L, H - B + 1237, W - R, H - B + 1237, kBlack);
        return;
    }

    const std::string page = "Page " + std::to_string(gPrintPageNumber);
    const double pw = canvas.textWidth(page), ph = canvas.textHeight(page);
    const double footerY = H - B - 237;
    canvas.line(L, footerY, C - pw / 2, footerY, kBlack);
    canvas.text(C - pw / 2, footerY - ph / 2, page);
    // The footer's right rule ends at the logo's left edge when a logo is drawn, otherwise at the
    // right margin.
    canvas.line(C + pw / 2 + 40, footerY, withLogo ? logoX : W - R, footerY, kBlack);

    canvas.setLineWidth(1);
    canvas.setFontSize(10);
    if (omitReference == 0) {
        canvas.text(L, H - B - 1105.5, "Reference: " + gPrintHeaderComponent);
        canvas.text(L, H - B - 737, "Package Description/Type: " + gPrintHeaderPackage);
    }
    // The date is written even when omitReference is not 0.
    canvas.text(W - R - kLogoWidth, H - B - 1105.5, nowText());
    // The page number is raised only when the whole frame was written.
    ++gPrintPageNumber;
}

bool PO_Print_Signatures(const std::string& component)
{
    std::string error;
    // Each component is its own job on the current printer; a job that cannot start shows the
    // reason and returns false, which makes printRows stop.
    std::unique_ptr<PrintJob> job = printers().startJob(&error);
    if (!job) {
        showMessage(error, MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    job->setLineWidth(1);
    // Each job starts at the top of its first page; the X position is left to gPrintNewRow.
    gPrintCellY = gPrintTopMarginTwips + kPageHeaderTwips;
    // The name is padded to 20 characters into a FixedText<20> for the lookup of its test points.
    const FixedText<20> name(padText(component, 20));
    const BoardModel& model = gBoardModel;
    for (const std::int32_t i : selectComponentTestPoints(model, name, false))
        printTestPointCells(*job, model.TestPointTable[static_cast<std::size_t>(i)]);
    // The last page, full or not, still needs its frame.
    PO_Print_PageHeader(*job, 0);
    const bool written = job->end();
    // The cell position is reset whether or not the job was written, so the next component does
    // not start where this one ended.
    PO_Reset_CellPosition();
    if (!written) {
        showMessage("The signature pages of " + std::string(trimBlanks(component))
                + " could not be printed.",
            MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    return true;
}

void TL_PrintAllSignatures(ComponentRows& rows)
{
    // Every row prints, and page numbers carry on from one component to the next.
    printRows(
        rows, [](int, const std::string&) { return true; }, [] {});
}

void TL_PrintPassedSignatures(ComponentRows& rows)
{
    printRows(
        rows, [](int, const std::string& name) { return statusOf(name) == kComponentPass; },
        [] { PO_Reset_PageNumber(); });
}

void TL_PrintFailedSignatures(ComponentRows& rows)
{
    printRows(
        rows, [](int, const std::string& name) { return statusOf(name) == kComponentFail; },
        [] { PO_Reset_PageNumber(); });
}

void TL_PrintSelectedSignatures(ComponentRows& rows)
{
    const int printed = printRows(
        rows, [&rows](int r, const std::string&) { return rows.selected(r); },
        [] { PO_Reset_PageNumber(); });
    // printed is also 0 when the printout stopped at the first selected row, so this message then
    // follows the error.
    if (printed == 0)
        showMessage("A Device must be selected in the TestList in order for selected printing.",
            MsgButtons::OK, MsgIcon::Information);
}

void PO_Print_ComponentSignaturesToPdf(
    PrintCanvas& canvas, const std::string& component, std::int16_t choice)
{
    // Unlike PO_Print_Signatures, no job is started here: the cells go on the caller's canvas from
    // the current cell on, and the caller closes the page.
    gPrintCellY = gPrintTopMarginTwips + kPageHeaderTwips;
    const FixedText<20> name(padText(component, 20));
    const BoardModel& model = gBoardModel;
    for (const std::int32_t i :
        selectComponentTestPoints(model, name, false, choice == kPdfFailedComponents))
        printTestPointCells(canvas, model.TestPointTable[static_cast<std::size_t>(i)]);
}

void PO_Print_SignaturesToPdf(const std::string& fileName, std::int16_t choice, ComponentRows& rows)
{
    Printers& p = printers();
    // The dialog's load puts its own start values in place, so it is loaded before the fixed
    // settings are set.
    PrintOptionForm& form = loadedPrintOptionForm(&rows);
    // Fixed layout of the export: 20 cells per page, portrait, and all four margin sliders at 10;
    // PO_Calc_PageLayout then derives the grid from them.
    gPrintSignaturesPerPage = 20;
    gPrintOrientation = "Portrait";
    p.setOrientation(1);
    for (const int s : { kTopSlider, kLeftSlider, kRightSlider, kBottomSlider })
        form.setSlider(s, 10);
    PO_Calc_PageLayout(&rows);

    // The settings written below are this export's alone: whatever becomes of it, the driver is
    // afterwards as it was before, so no later job writes over the client's file unasked.
    PdfPrinterDriver& driver = pdfPrinterDriver();
    struct PutBack {
        PdfPrinterDriver& driver;
        PdfPrinterDriver::Settings before;
        ~PutBack() { driver.restoreSettings(std::move(before)); }
    } putBack { driver, driver.settings() };
    // The driver's own default printer name is both set on the driver and looked up among the
    // installed printers.
    const std::string name = driver.defaultprintername();
    driver.printerName = name;
    driver.setValue("Output", fileName);
    driver.setValue("ConfirmOverwrite", "no");
    driver.setValue("ShowSaveAS", "never");
    driver.setValue("ShowSettings", "never");
    driver.setValue("ShowPDF", "no");
    driver.setValue("RememberLastFileName", "no");
    driver.setValue("RememberLastFolderName", "no");
    // Output goes straight to fileName, with no dialogs, no overwrite question and no viewer.
    driver.WriteSettings(true);

    const int index = p.find(name);
    if (index < 0)
        throw PrintError(1000, "No printer was found by the name of '" + name + "'.");
    p.setCurrent(index);
    // The empty name is checked only after the settings were written; the restore still undoes
    // them.
    if (fileName.empty())
        throw PrintError(kPrintJobFailed, "No file name was given for the PDF file.");
    std::string error;
    std::unique_ptr<PrintJob> job = p.startJob(&error);
    if (!job)
        throw PrintError(kPrintJobFailed, error);
    job->setLineWidth(1);
    // Page numbers are reset once here and run on through the whole file.
    PO_Reset_PageNumber();
    for (int r = 1; r < rows.rows(); ++r) {
        rows.setCurrentRow(r);
        const std::string component = rows.component(r);
        const std::int16_t status = statusOf(component);
        std::int16_t print = -1;
        // Choice 4 keeps failed components, 3 keeps passed ones, and any other value keeps all.
        // For example, choice 3 with a failed component leaves print at -1, and the row is
        // skipped.
        if (choice == kPdfFailedComponents && status == kComponentFail)
            print = kPdfFailedComponents;
        else if (choice == kPdfPassedComponents && status == kComponentPass)
            print = kPdfPassedComponents;
        else if (choice != kPdfFailedComponents && choice != kPdfPassedComponents)
            print = kPdfAllComponents;
        if (print < 0)
            continue;
        // Each chosen component is followed by its page frame, a page break and a position reset,
        // so the next one starts on a new page.
        PO_Print_ComponentSignaturesToPdf(*job, component, print);
        PO_Print_PageHeader(*job, 0);
        job->newPage();
        PO_Reset_CellPosition();
    }
    // Ending the job writes the file; a failure throws after the position reset, and the driver
    // settings are restored on the way out.
    const bool written = job->end();
    PO_Reset_CellPosition();
    if (!written)
        throw PrintError(kPrintJobFailed, "The PDF file " + fileName + " could not be written.");
}

} // namespace ktv
