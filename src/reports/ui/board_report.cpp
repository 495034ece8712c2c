/*
 * Builds the board test report. PO_Component_Status works out each component's status from the
 * set-up states of its test points. reportComponentLines walks the test-point table and passes the
 * report lines to callbacks. PO_Report_ToPdf feeds those lines to a PdfWriter, and
 * printReportOnPrinter feeds them to a print job, each with its own page breaks. Both paths first
 * reset the page number, take the page size from the printer metrics and write fixed report
 * margins into the shared layout globals.
 */
#include "reports/ui/board_report.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/text_codec.h"
#include "reports/pdf_writer.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_form.h"
#include "testlist/component_status.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>

namespace ktv
{

namespace
{
    constexpr double kReportLeft = 540;
    constexpr double kReportRight = 867.9;
    constexpr double kReportTop = 283.5;
    constexpr double kReportBottom = 916.2;
    constexpr std::int32_t kPageFill = 1500;
    constexpr double kPrintedPageEnd = 14000;
    constexpr std::size_t kWrittenLines = 50;

    bool hasState(const TestPointRecord& tp, std::int16_t state)
    {
        // True when any signature slot of the test point has its reference set-up in the given
        // state.
        return std::any_of(tp.Slot.begin(), tp.Slot.end(),
            [state](const SignatureSlot& s) { return s.Reference.SetupState == state; });
    }

    std::string afterLastSeparator(const std::string& path)
    {
        // Accepts either slash, so Windows and POSIX paths both lose their folders.
        const auto cut = path.find_last_of("\\/");
        return cut == std::string::npos ? path : path.substr(cut + 1);
    }

    // Report texts are written as Windows-1252 bytes.
    std::string bytes(const std::string& utf8)
    {
        return utf8ToCp1252(utf8);
    }

    void setReportMargins()
    {
        gPrintLeftMarginTwips = kReportLeft;
        gPrintRightMarginTwips = kReportRight;
        gPrintTopMarginTwips = kReportTop;
        gPrintBottomMarginTwips = kReportBottom;
    }

    std::vector<std::string> headerLines(const ReportFields& f, bool all)
    {
        // The six fields always present. The four fields from the file name are added only for the
        // full header, and only when they are not empty.
        std::vector<std::string> lines { "Company Name: " + f.company,
            "Operator Name: " + f.operatorName, "Board Type: " + f.boardType,
            "Batch Number: " + f.batchNumber, "Serial Number: " + f.serialNumber,
            "Comment: " + f.comment };
        if (!all)
            return lines;
        if (!f.hardwareRev.empty())
            lines.push_back("Hardware Rev: " + f.hardwareRev);
        if (!f.itemNumber.empty())
            lines.push_back("Item Number: " + f.itemNumber);
        if (!f.itemRev.empty())
            lines.push_back("Item Rev: " + f.itemRev);
        if (!f.pcbSide.empty())
            lines.push_back("PCB Side: " + f.pcbSide);
        return lines;
    }

    // The width of a text in the report font (10 points of the default face), in twips.
    double reportTextWidth(const std::string& text)
    {
        QFont font;
        font.setPointSizeF(10);
        const QFontMetricsF fm(font);
        const double dpi = QGuiApplication::primaryScreen() ? fm.fontDpi() : 96.0;
        // Measures the UTF-8 form of the text, then turns pixels into twips at 1440 per inch. With
        // no primary screen the font DPI is not read and 96 is used instead.
        return fm.horizontalAdvance(QString::fromStdString(cp1252ToUtf8(text))) * 1440.0 / dpi;
    }

    bool nameHasControls(const std::string& s)
    {
        return std::any_of(s.begin(), s.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // Codes 0–31 and DEL count as control characters.
            return u < 32 || u == 127;
        });
    }

    std::string nowText()
    {
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        // System-locale short date, then the long time format.
        return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(now.time(), QLocale::LongFormat))
            .toStdString();
    }

} // namespace

std::string PO_StatusText(std::int16_t status)
{
    switch (status) {
    case 0:
        return "UNUSED";
    case 1:
        return "UNLEARNT";
    case 2:
        return "UNTESTED";
    case 3:
        return "PASSED";
    case 4:
        return "FAILED";
    default:
        return {};
    }
}

ReportComponentStatus PO_Component_Status(
    const BoardModel& model, const std::string& component, std::string& failedPins)
{
    // Pads the name to the stored 20-character form used to select the component's test points.
    const FixedText<20> name(padText(component, 20));
    int toLearn = 0, learnt = 0, failed = 0, passed = 0;
    ReportComponentStatus r;
    for (const std::int32_t i : selectComponentTestPoints(model, name, false)) {
        const TestPointRecord& tp = model.TestPointTable[static_cast<std::size_t>(i)];
        // Every selected test point is counted, including those skipped below.
        ++r.testPoints;
        if (!hasState(tp, kSetupLearn) && !hasState(tp, kSetupLearnt) && !hasState(tp, kSetupFail)
            && !hasState(tp, kSetupPass)) {
            continue; // every set-up off, or in no known state
        }
        // Each test point falls into one bucket, the first of learn, learnt, fail, pass that it
        // has. A point with both a failed and a passed set-up counts as failed only.
        if (hasState(tp, kSetupLearn)) {
            ++toLearn;
        } else if (hasState(tp, kSetupLearnt)) {
            ++learnt;
        } else if (hasState(tp, kSetupFail)) {
            ++failed;
            // Every failed pin is followed by ", ", so the list ends with a separator.
            failedPins += std::string(tp.Pin.trimmed()) + ", ";
        } else {
            ++passed;
        }
    }
    // The first non-zero count decides. A component with one failed and one passed point is a
    // fail, while any point still to learn makes it need learning.
    r.status = toLearn ? kComponentNeedsLearning
        : learnt       ? kComponentLearnt
        : failed       ? kComponentFail
        : passed       ? kComponentPass
                       : kComponentNone;
    // Pass and fail counts are kept only for the statuses pass and fail. Other statuses leave them
    // at 0.
    if (r.status == kComponentPass || r.status == kComponentFail) {
        r.passed = static_cast<std::int16_t>(passed);
        r.failed = static_cast<std::int16_t>(failed);
    }
    return r;
}

void PO_Wrap_Text(
    const std::string& text, double width, const TextWidth& measure, WrappedText& lines)
{
    std::string line;
    std::size_t index = 0;
    // The last blank of the line: the line's length up to it and its position in the text.
    bool hasBreak = false;
    std::size_t breakLength = 0, breakPosition = 0;
    bool crMet = false;
    std::size_t i = 0;
    // Writes the line into the next slot while slots remain. The index still advances, so a full
    // array just drops the rest.
    const auto store = [&] {
        if (index < lines.size())
            lines[index] = line;
        ++index;
    };
    // Stops when the text runs out or every slot is used.
    while (i < text.size() && index < lines.size()) {
        // An empty line always takes a character, so a narrow width cannot stall the wrap.
        if (!crMet && (line.empty() || measure(line) < width)) {
            const char c = text[i];
            if (c == '\r') {
                crMet = true;
            } else if (static_cast<unsigned char>(c) >= 32) {
                line += c;
                if (c == ' ') {
                    hasBreak = true;
                    // The blank itself stays on the line, since the length is taken after
                    // appending it.
                    breakLength = line.size();
                    breakPosition = i;
                }
            }
            ++i;
        } else {
            if (hasBreak && !crMet) {
                // Cuts back to the last blank and moves the read position to the character after
                // it. "one two t" becomes "one two ", and reading starts again at "t".
                line.resize(breakLength);
                i = breakPosition + 1;
            }
            // Reached when the line is full or a CR was met. After a CR the line is stored as it
            // is, without going back to a blank.
            store();
            line.clear();
            hasBreak = false;
            crMet = false;
        }
    }
    // Stores the last partial line. Slots after it keep whatever they held before.
    store();
}

ReportFields PR_FillFields()
{
    ReportFields f;
    f.company = gCfgCompanyName;
    f.operatorName = gCfgOperatorName;
    f.batchNumber = gCfgBatchNumber;
    f.comment = gGlobalSettings.Comment;
    // The job file name supplies the board type and the four optional fields.
    PR_FieldsFromFileName(gJobPath, f);
    return f;
}

void PR_FieldsFromFileName(const std::string& jobPath, ReportFields& f)
{
    std::string name = afterLastSeparator(jobPath);
    // A name too short to have an extension keeps what it has.
    name = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto cut = name.find('_', start);
        // Consecutive underscores give empty parts. "Brd_R2_4711_B_Top" splits into five parts.
        parts.push_back(name.substr(start, cut == std::string::npos ? cut : cut - start));
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    // Any count of parts other than four or five leaves all five fields empty.
    f.boardType = f.hardwareRev = f.itemNumber = f.itemRev = f.pcbSide = "";
    if (parts.size() == 5) {
        f.boardType = parts[0];
        f.hardwareRev = parts[1];
        f.itemNumber = parts[2];
        f.itemRev = parts[3];
        f.pcbSide = parts[4];
    } else if (parts.size() == 4) {
        f.boardType = parts[0];
        f.hardwareRev = parts[1];
        f.itemNumber = parts[2];
        f.pcbSide = parts[3];
    }
}

ReportPath reportPdfPath(const std::string& reportsFolder, const ReportFields& f)
{
    ReportPath p;
    if (reportsFolder.empty()) {
        p.refusal = "The report was not written: no folder for reports is set (Path To Reports).";
        return p;
    }
    // Checks run in order, and the first failure becomes the refusal. The folder must be absolute
    // so the report never lands relative to the working directory.
    if (!std::filesystem::path(reportsFolder).is_absolute()) {
        p.refusal = "The report was not written: the folder for reports (Path To Reports) \""
            + reportsFolder + "\" is not a full path.";
        return p;
    }
    if (f.itemNumber.empty()) {
        p.refusal = "The report was not written: the Item Number is empty.";
        return p;
    }
    const struct {
        const char* field;
        const std::string& value;
    } parts[] = { { "Board Type", f.boardType }, { "Serial Number", f.serialNumber },
        { "PCB Side", f.pcbSide } };
    for (const auto& part : parts) {
        // Only these three fields go into the folder or file name, so only they are checked for
        // separators, ".." and control characters.
        if (nameHasControls(part.value) || part.value.find_first_of("/\\") != std::string::npos
            || part.value.find("..") != std::string::npos) {
            p.refusal = std::string("The report was not written: the ") + part.field + " \""
                + part.value + "\" cannot be part of a file name.";
            return p;
        }
    }
    const std::string folderName = f.boardType + "_Reports";
    const std::string fileName = f.serialNumber + "_" + f.pcbSide + ".pdf";
    // Checks the joined names once more through paths::isSafeBareName.
    if (!paths::isSafeBareName(folderName) || !paths::isSafeBareName(fileName)) {
        p.refusal = "The report was not written: \"" + fileName + "\" cannot be a file name.";
        return p;
    }
    // For example, folder "R", board type "X", serial "42" and side "Top" give
    // R/X_Reports/42_Top.pdf.
    p.folder = std::filesystem::path(reportsFolder) / folderName;
    p.file = p.folder / fileName;
    return p;
}

void reportComponentLines(std::int16_t selection, double wrapWidth, const TextWidth& measure,
    const std::function<void(const std::string&)>& line,
    const std::function<void()>& afterTestPoint)
{
    const BoardModel& model = gBoardModel;
    const auto& table = model.TestPointTable;
    const TestPointRecord* previous = nullptr;
    for (const TestPointRecord& tp : table.records()) {
        // A component's status is worked out once for each run of adjacent records with the same
        // component. If the same component appears again later, it is worked out again.
        if (!previous || previous->Component != tp.Component) {
            WrappedText wrapped;
            std::string failedPins;
            const std::string name(tp.Component.view());
            const ReportComponentStatus s = PO_Component_Status(model, name, failedPins);
            // The passed and failed selections show only components whose status is exactly pass
            // or fail.
            const bool shown = selection == kReportAllComponents
                || (selection == kReportPassedComponents && s.status == kComponentPass)
                || (selection == kReportFailedComponents && s.status == kComponentFail);
            if (shown) {
                const std::string word = PO_StatusText(s.status);
                line("Component: " + std::string(tp.Component.trimmed()) + ", " + "Description: "
                    + std::string(tp.PackageDescription.trimmed()) + " - " + word);
                line("NI: " + word);
                if (s.status == kComponentFail) {
                    PO_Wrap_Text("Failed " + std::to_string(s.failed) + " Pins  -  " + failedPins,
                        wrapWidth, measure, wrapped);
                    // At most 50 wrapped lines are written, stopping at the first empty slot.
                    for (std::size_t i = 0; i < kWrittenLines && !wrapped[i].empty(); ++i)
                        line(wrapped[i]);
                }
                line("");
            }
        }
        previous = &tp;
        // Runs for every record, shown or not, so the caller can break the page.
        afterTestPoint();
    }
}

void PO_Report_PdfPageFrame(PdfWriter& w)
{
    try {
        const auto centred = [](const std::string& text, double centre) {
            // Centres by character count, not by measured width.
            return static_cast<std::int32_t>(
                roundHalfEven(centre - static_cast<double>(text.size()) / 2));
        };
        w.SetOrigin(static_cast<std::int32_t>(roundHalfEven(gPrintLeftMarginTwips)), 820, 0);
        w.FontSize = 12;
        w.WritePDF("", true, 0);
        const std::string title = bytes(afterLastSeparator(gJobPath));
        w.SetOrigin(centred(title, 297), 820, 0);
        w.WritePDF(title, false, 0);
        const std::string page = "Page " + std::to_string(gPrintPageNumber);
        w.SetOrigin(centred(page, 297), 20, 0);
        w.WritePDF(page, false, 0);
        w.FontSize = 10;
        const std::string date = bytes(nowText());
        // Places the date so that it ends near a fixed x, shifting it left one unit per character.
        w.SetOrigin(static_cast<std::int32_t>(roundHalfEven(445.5 - double(date.size()))), 30, 0);
        w.WritePDF(date, false, 0);
        // Counts the page only when the frame was written without an exception.
        ++gPrintPageNumber;
    } catch (const PdfWriteError&) {
        // Write errors propagate to PO_Report_ToPdf, which reports them. Other errors only cut the
        // frame short.
        throw; // a file that cannot be written ends the report
    } catch (const std::exception&) {
        // The frame ends here; the report goes on.
    }
}

bool PO_Report_ToPdf(const ReportFields& fields, std::int16_t selection, ComponentRows* rows)
{
    PO_Reset_PageNumber();
    const PrinterMetrics m = printers().metrics();
    gPrintPageWidth = m.pageWidth;
    gPrintPageHeight = m.pageHeight;
    setReportMargins();

    PdfWriter w;
    w.PaperSize = 2;
    w.FontSize = 10;
    w.VertSpace = 13;
    w.FontFace = 1;
    w.Title = "Board Test Report";
    w.Subject = "Test status of the components";
    w.Author = "KTV730";
    w.Producer = "KTV730";

    // The path is checked before the layout and the folder are touched, so a refused path changes
    // nothing on disk.
    const ReportPath path = reportPdfPath(gGlobalSettings.PathToReports, fields);
    if (!path.refusal.empty()) {
        showMessage(path.refusal, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    PO_Calc_PageLayout(rows);
    std::error_code ec;
    // Makes the folder only when it is missing. std::filesystem::create_directory makes only the
    // last level, so the reports folder itself must exist.
    if (!std::filesystem::is_directory(path.folder, ec)
        && !std::filesystem::create_directory(path.folder, ec)) {
        showMessage(
            "The report was not written: the folder " + path.folder.string() + " cannot be made.",
            MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    if (const std::optional<std::string> refusal = paths::outputFileRefusal(path.file)) {
        showMessage("The report was not written: " + *refusal, MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    w.FileName = path.file.string();
    try {
        w.StartPDF();
        for (const std::string& l : headerLines(fields, true))
            w.WritePDF(bytes(l), true, 0);
        for (int i = 0; i < 5; ++i)
            w.WritePDF("", true, 0);
        const double wrap
            = roundHalfEven(gPrintPageWidth - (gPrintRightMarginTwips + gPrintLeftMarginTwips));
        reportComponentLines(
            selection, wrap, reportTextWidth,
            [&w](const std::string& l) { w.WritePDF(l, true, 0); },
            [&w] {
                // Checked after each test point. Once the writer's y position reaches 1500, the
                // frame goes on the finished page and a new page starts.
                if (w.GetCurrentYPosition() >= kPageFill) {
                    PO_Report_PdfPageFrame(w);
                    w.NewPage();
                }
            });
        // The last page gets its frame too.
        PO_Report_PdfPageFrame(w);
        w.EndPDF();
    } catch (const PdfWriteError& e) {
        showMessage(std::string("The report was not written.\r") + e.what(), MsgButtons::OK,
            MsgIcon::Critical);
        return false;
    }
    return true;
}

bool PO_Report_ToPrinter(const ReportFields& fields, std::int16_t selection)
{
    std::string why;
    if (printReportOnPrinter(fields, selection, why))
        return true;
    showMessage("The report was not printed." + why, MsgButtons::OK, MsgIcon::Critical);
    return false;
}

bool printReportOnPrinter(const ReportFields& fields, std::int16_t selection, std::string& why)
{
    PO_Reset_PageNumber();
    const PrinterMetrics m = printers().metrics();
    gPrintPageWidth = m.pageWidth;
    gPrintPageHeight = m.pageHeight;
    setReportMargins();
    std::string error;
    // On failure, the job's error text becomes `why` after a CR, so the caller's message puts it
    // on its own line.
    std::unique_ptr<PrintJob> job = printers().startJob(&error);
    if (!job) {
        why = "\r" + error;
        return false;
    }
    const double top = kReportTop + kPageHeaderTwips;
    double y = top;
    job->setFontSize(10);
    const auto print = [&](const std::string& utf8OrBytes) {
        job->text(kReportLeft, y, utf8OrBytes);
        // Each line moves y down by its own height in the job's font.
        y += job->textHeight(utf8OrBytes);
    };
    for (const std::string& l : headerLines(fields, false))
        print(bytes(l));
    // Leaves a fixed gap between the header and the component lines.
    y += 1000;
    const double wrap
        = roundHalfEven(gPrintPageWidth - (gPrintRightMarginTwips + gPrintLeftMarginTwips));
    reportComponentLines(
        selection, wrap, [&job](const std::string& t) { return job->textWidth(t); }, print,
        [&] {
            if (y >= kPrintedPageEnd) {
                PO_Print_PageHeader(*job, 1);
                job->newPage();
                // Sets the font size again after each new page, so every page uses 10 points.
                job->setFontSize(10);
                y = top;
            }
        });
    PO_Print_PageHeader(*job, 1);
    if (!job->end()) {
        // A job that fails at the end gives no reason.
        why.clear();
        return false;
    }
    return true;
}

} // namespace ktv
