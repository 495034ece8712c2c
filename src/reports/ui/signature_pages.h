// Signature pages: every set-up in use of a component's test points as one square cell (frame,
// axes, the learnt curve in green and the last measured one in red, range, frequency, deviation,
// component and pin), in a grid of cells per page under a page frame with the job's name, the
// page number, an optional logo, the component, its package and the date. Printed on the current
// printer one job per component (the PDF printer puts a whole printout into one file), or all into
// one PDF file for automation clients.
#pragma once

#include "database/board_model.h"
#include "reports/ui/printers.h"

#include <cstdint>
#include <string>

namespace ktv
{

// The test list's rows as printing reads them: row 0 is the heading, rows 1 to rows() - 1 the
// components.
class ComponentRows
{
public:
    virtual ~ComponentRows() = default;
    virtual int rows() const = 0;
    // The component name of a row (Windows-1252 bytes).
    virtual std::string component(int row) const = 0;
    virtual bool selected(int row) const = 0;
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual void setBusy(bool) { }
    virtual void repaint() { }
};

// One cell and the page frame, on the layout state.
void PO_Next_Cell(PrintCanvas& canvas);
void PO_Draw_CellFrame(PrintCanvas& canvas);
void PO_Draw_CellAxes(PrintCanvas& canvas);
void PO_Plot_SignatureCurves(PrintCanvas& canvas, const SignatureCurve& learnt,
    const SignatureCurve& learntOC, const SignatureCurve& current, const SignatureCurve& currentOC);
void PO_Print_Signature(PrintCanvas& canvas, const std::string& component, const std::string& pin,
    std::int16_t range, std::int16_t frequency, std::int16_t deviation);
// The frame of a finished page; `omitReference` not 0 leaves out the reference and package lines.
void PO_Print_PageHeader(PrintCanvas& canvas, std::int16_t omitReference);

// One component as one print job on the current printer; false (and the reason shown) when the
// job could not be started or written.
bool PO_Print_Signatures(const std::string& component);

// The row printers of the test list.
void TL_PrintAllSignatures(ComponentRows& rows);
void TL_PrintPassedSignatures(ComponentRows& rows);
void TL_PrintFailedSignatures(ComponentRows& rows);
void TL_PrintSelectedSignatures(ComponentRows& rows);

// Choices of the PDF export.
inline constexpr std::int16_t kPdfAllComponents = 0;
inline constexpr std::int16_t kPdfPassedComponents = 3;
inline constexpr std::int16_t kPdfFailedComponents = 4;

// The cells of one component from the current cell on (choice 4: only its failed test points).
void PO_Print_ComponentSignaturesToPdf(
    PrintCanvas& canvas, const std::string& component, std::int16_t choice);
// The signature pages of the chosen components as one PDF file, through the PDF printer driver,
// with 20 cells per page, portrait and margins of 10 mm. Raises PrintError: 1000 when the
// driver's printer is not installed, kPrintJobFailed when the file cannot be written.
void PO_Print_SignaturesToPdf(
    const std::string& fileName, std::int16_t choice, ComponentRows& rows);

} // namespace ktv
