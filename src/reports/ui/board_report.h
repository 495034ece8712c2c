// The board test report: the components of the job's test points with their test status and, for
// failed components, the pins that failed, under a header that names the board, batch and
// operator. As a PDF file in the reports folder (board type + "_Reports", file serial number +
// "_" + PCB side + ".pdf") through PdfWriter, or printed on the current printer.
#pragma once

#include "database/board_model.h"
#include "reports/ui/signature_pages.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ktv
{

class PdfWriter;

inline constexpr const char* kMsgNoPrinterDriver = "No Printer Device Driver Installed.";

// The report's selection of components.
enum ReportSelection : std::int16_t {
    kReportAllComponents = 0,
    kReportPassedComponents = 1,
    kReportFailedComponents = 2,
};

// "UNUSED", "UNLEARNT", "UNTESTED", "PASSED", "FAILED"; empty for another code.
std::string PO_StatusText(std::int16_t status);

struct ReportComponentStatus {
    std::int16_t status = 0;
    std::int16_t testPoints = 0;
    std::int16_t passed = 0; // for the statuses pass and fail, else 0
    std::int16_t failed = 0;
};
// The component's status from its test points' set-ups; each failed pin's name and ", " are
// appended to `failedPins`.
ReportComponentStatus PO_Component_Status(
    const BoardModel& model, const std::string& component, std::string& failedPins);

// Width of a text in twips.
using TextWidth = std::function<double(const std::string&)>;
using WrappedText = std::array<std::string, 51>;
// Breaks a text into lines no wider than `width` (a line may pass it by one character), at the
// last blank where there is one; a CR ends a line, other control characters are dropped.
void PO_Wrap_Text(
    const std::string& text, double width, const TextWidth& measure, WrappedText& lines);

// The ten fields of the report dialog (texts as the operator sees them, UTF-8).
struct ReportFields {
    std::string company;
    std::string operatorName;
    std::string boardType;
    std::string batchNumber;
    std::string serialNumber;
    std::string comment;
    std::string hardwareRev;
    std::string itemNumber;
    std::string itemRev;
    std::string pcbSide;
};
// Fields from the settings and the job's file name (board type _ hardware revision _ item number
// [_ item revision] _ PCB side).
ReportFields PR_FillFields();
void PR_FieldsFromFileName(const std::string& jobPath, ReportFields& fields);

// Where the PDF report goes, or why it cannot be written (board type, serial number and PCB side
// must make bare file names: no separators, no "..", no control characters).
struct ReportPath {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::string refusal; // empty when the path is good
};
ReportPath reportPdfPath(const std::string& reportsFolder, const ReportFields& fields);

// The PDF report; false (and the reason shown) when it was refused or could not be written.
// `rows` serve the print set-up dialog when the page layout loads it.
bool PO_Report_ToPdf(const ReportFields& fields, std::int16_t selection, ComponentRows* rows);
// The printed report on the current printer (six header fields, all components); false (and the
// reason shown) when the printer could not take it.
bool PO_Report_ToPrinter(const ReportFields& fields, std::int16_t selection);
// The same without a message: false with the reason in `why` (starting with a line break, or
// empty when the printer gave none).
bool printReportOnPrinter(const ReportFields& fields, std::int16_t selection, std::string& why);
void PO_Report_PdfPageFrame(PdfWriter& writer);

// The report's lines for the components, as both forms write them (wrapped failed-pin lines
// included), calling `line` for each and `afterTestPoint` after every test point.
void reportComponentLines(std::int16_t selection, double wrapWidth, const TextWidth& measure,
    const std::function<void(const std::string&)>& line,
    const std::function<void()>& afterTestPoint);

} // namespace ktv
