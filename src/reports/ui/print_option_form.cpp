/*
 * Holds the print set-up dialog's state as one process-wide object whose event handlers keep the
 * dialog's controls, the print globals, the current printer and the saved settings in step.
 * Form_Load resets the state, takes the current printer's paper, orientation and non-printable
 * area, sets default margins and then applies any saved settings through the same handlers. Each
 * slider change recomputes its label and the margins in twips; mouse moves over the preview drag
 * the margin lines. Print or Cancel clears the loaded flag, so the next use loads again;
 * PO_Calc_PageLayout reads the layout without showing the window.
 */
#include "reports/ui/print_option_form.h"

#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "reports/print_option_file.h"
#include "reports/print_settings.h"

#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace ktv
{

namespace
{
    // Signatures per page for the four option buttons, in button order.
    constexpr int kPerPage[] = { 10, 20, 30, 40 };
    // Half-width of the band around a margin line where the pointer catches it, in preview units.
    constexpr double kCatchBand = 70;
    const char* const kPaperItems[] = { "Letter", "A4" };

    std::string marginText(int mm)
    {
        // 0.03937 inches per millimetre, two decimals in the system locale: 10 mm gives 0.39, so
        // the label reads 10 mm, (0.39").
        const QString inches = QLocale::system().toString(mm * 0.03937, 'f', 2);
        return std::to_string(mm) + " mm, (" + inches.toStdString() + "\")";
    }

    // True only for a non-empty path to an existing file that QImage can read.
    bool loadsAsPicture(const std::string& path)
    {
        return !path.empty() && QFileInfo::exists(QString::fromStdString(path))
            && !QImage(QString::fromStdString(path)).isNull();
    }
} // namespace

// The change callback survives the reset so that the window bound to this state keeps getting
// notified.
void PrintOptionForm::Form_Load(ComponentRows* rows)
{
    // A loaded form starts from the controls' own values.
    const std::function<void()> keep = std::move(changed);
    *this = PrintOptionForm();
    changed = keep;
    loaded = true;

    Printers& p = printers();
    // With no printer the form still counts as loaded, but Print is disabled and no settings are
    // read.
    if (p.count() == 0) {
        showMessage(kMsgNoPrinters);
        printEnabled = false;
        notify();
        return;
    }
    printerItems = p.names();
    // Selecting the current printer fills paper size, orientation, the non-printable area and the
    // slider minimums, all of which the margin steps below depend on.
    cboAvailablePrintersList_Click(p.current());
    copiesText = std::to_string(copiesUpDown);
    gPrintCopies = static_cast<std::int16_t>(copiesUpDown);
    gPrintSignaturesPerPage = 10;
    gPrintNewRow = -1;
    // The defaults come first; the saved settings read next override them field by field.
    PD_SetDefaultMargins();
    takeNonPrintable();
    PO_Size_PreviewPage();

    if (PO_Read_Settings()) {
        const auto per
            = std::find(std::begin(kPerPage), std::end(kPerPage), gPrintSignaturesPerPage);
        // A saved count that is not 10, 20, 30 or 40 leaves no option button chosen.
        if (per != std::end(kPerPage))
            optPrintSignatures_Click(static_cast<int>(per - std::begin(kPerPage)));
        else
            signaturesButton = -1;
        copiesText = std::to_string(gPrintCopies);
        if (gPrintTypes >= 0 && gPrintTypes <= 3)
            optType_Click(gPrintTypes);
        // A selected component in the test list overrides the saved print type.
        if (PD_IsComponentSelected(rows))
            optType_Click(kPrintSelected);
        if (gPrintPaperSize == "A4" || gPrintPaperSize == "Letter")
            cboPaperSize_Click(gPrintPaperSize);
        if (gPrintOrientation == "Portrait")
            optPrintOrientation_Click(0);
        else if (gPrintOrientation == "Landscape")
            optPrintOrientation_Click(1);
        const std::array<std::int16_t, 4> read { gPrintTopMargin, gPrintBottomMargin,
            gPrintLeftMargin, gPrintRightMargin };
        // Saved margins are forced into each slider's range before any change event runs: a saved
        // 2 with a minimum of 5 becomes 5.
        for (int s = 0; s < 4; ++s)
            slider[s] = std::clamp<int>(read[s], sliderMin[s], kMarginSliderMax);
        for (int s = 0; s < 4; ++s)
            slider_Change(s);
        logoPath = gPrintLogo;
        if (!gPrintLogo.empty()) {
            logoLoaded = loadsAsPicture(gPrintLogo);
            // A logo path whose file is gone is dropped from both the box and the setting.
            if (!QFileInfo::exists(QString::fromStdString(gPrintLogo))) {
                gPrintLogo.clear();
                logoPath.clear();
            }
        }
    }
    notify();
}

void PrintOptionForm::cboAvailablePrintersList_Click(int index)
{
    Printers& p = printers();
    // When the printer cannot be made current nothing in the form changes.
    if (!p.setCurrent(index))
        return;
    printerIndex = index;
    PO_Fill_PaperSizes();
    // The non-printable area must be taken before the slider minimums, which are derived from it.
    takeNonPrintable();
    setSliderMinimums();
    for (int s = 0; s < 4; ++s)
        slider_Change(s);
}

void PrintOptionForm::PO_Fill_PaperSizes()
{
    const PrinterMetrics m = printers().metrics();
    // The printer's paper code 1 maps to Letter and 9 to A4; any other code leaves the paper
    // settings as they were.
    if (m.paperSize == 1) {
        gPrintPaperSize = "Letter";
        paperIndex = 0;
    } else if (m.paperSize == 9) {
        gPrintPaperSize = "A4";
        paperIndex = 1;
    }
    if (m.orientation == 1) {
        gPrintOrientation = "Portrait";
        orientationButton = 0;
    } else if (m.orientation == 2) {
        gPrintOrientation = "Landscape";
        orientationButton = 1;
    }
}

void PrintOptionForm::takeNonPrintable()
{
    const PrinterMetrics m = printers().metrics();
    gPrintNonPrintableWidth = m.pageWidth - m.printableWidth;
    gPrintNonPrintableHeight = m.pageHeight - m.printableHeight;
}

void PrintOptionForm::setSliderMinimums()
{
    // Top and bottom share the minimum from the non-printable height, left and right the one from
    // the width, matching the order of MarginSlider.
    const int vertical = smallestMarginMillimetres(gPrintNonPrintableHeight);
    const int horizontal = smallestMarginMillimetres(gPrintNonPrintableWidth);
    sliderMin = { vertical, vertical, horizontal, horizontal };
    // Sliders below a raised minimum are pushed up to it.
    for (int s = 0; s < 4; ++s)
        slider[s] = std::clamp(slider[s], sliderMin[s], kMarginSliderMax);
}

void PrintOptionForm::cboPaperSize_Click(const std::string& text)
{
    // Any other text changes no paper setting, but the non-printable area and preview are still
    // recomputed.
    if (text == "A4") {
        gPrintPaperSize = "A4";
        paperIndex = 1;
        printers().setPaperSize(9);
    } else if (text == "Letter") {
        gPrintPaperSize = "Letter";
        paperIndex = 0;
        printers().setPaperSize(1);
    }
    takeNonPrintable();
    PO_Size_PreviewPage();
    PO_Draw_Preview();
}

void PrintOptionForm::optPrintOrientation_Click(int index)
{
    orientationButton = index;
    gPrintOrientation = index == 1 ? "Landscape" : "Portrait";
    printers().setOrientation(index == 1 ? 2 : 1);
    takeNonPrintable();
    PO_Size_PreviewPage();
    PO_Draw_Preview();
}

void PrintOptionForm::optPrintSignatures_Click(int index)
{
    // Indexes outside 0 to 3 are ignored, so the table lookup below stays in bounds.
    if (index < 0 || index > 3)
        return;
    signaturesButton = index;
    gPrintSignaturesPerPage = static_cast<std::int16_t>(kPerPage[index]);
}

void PrintOptionForm::optType_Click(int type)
{
    if (type < 0 || type > 3)
        return;
    typeButton = type;
    gPrintTypes = static_cast<std::int16_t>(type);
}

void PrintOptionForm::updNumOfCopies_Change(int value)
{
    // A value below 1 becomes 1; the global is capped at the int16 range, so 40000 stays in the
    // control but is stored as 32767.
    copiesUpDown = std::max(1, value);
    copiesText = std::to_string(copiesUpDown);
    gPrintCopies = static_cast<std::int16_t>(std::min(copiesUpDown, 32767));
}

void PrintOptionForm::txtLogoPath_Change(const std::string& text)
{
    logoPath = text;
    gPrintLogo = text;
}

bool PrintOptionForm::logoChosen(const std::string& path)
{
    txtLogoPath_Change(path);
    if (path.empty()) {
        logoLoaded = false;
        return true;
    }
    // A path that is no picture stays in the box and setting, but the caller gets false.
    if (!loadsAsPicture(path)) {
        // The box goes back to the logo in force before the choice.
        logoLoaded = false;
        return false;
    }
    logoLoaded = true;
    return true;
}

void PrintOptionForm::PD_SetDefaultMargins()
{
    setSliderMinimums();
    for (int s = 0; s < 4; ++s)
        slider[s] = std::clamp(10, sliderMin[s], kMarginSliderMax);
    gPrintTopMargin = gPrintBottomMargin = gPrintLeftMargin = gPrintRightMargin = 10;
    for (int s = 0; s < 4; ++s)
        slider_Change(s);
}

void PrintOptionForm::cmdDefault_Click()
{
    PD_SetDefaultMargins();
    notify();
}

void PrintOptionForm::setSlider(int which, int value)
{
    if (which < 0 || which > 3)
        return;
    // The value is clamped, so dragging past the range stops at the minimum or 80.
    slider[which] = std::clamp(value, sliderMin[which], kMarginSliderMax);
    slider_Change(which);
    notify();
}

void PrintOptionForm::slider_Change(int which)
{
    marginLabel[which] = marginText(slider[which]);
    PO_Draw_Preview();
}

void PrintOptionForm::PO_Size_PreviewPage()
{
    const PrinterMetrics m = printers().metrics();
    if (gPrintOrientation == "Landscape") {
        previewLeft = 2700;
        previewTop = 750;
    } else {
        previewLeft = 3220;
        previewTop = 300;
    }
    previewWidth = m.pageWidth / kPreviewScale;
    previewHeight = m.pageHeight / kPreviewScale;
}

PrintOptionForm::PreviewLines PrintOptionForm::previewLines() const
{
    // Converts millimetres to preview units; right and bottom lines are measured inward from the
    // preview's page edge.
    const double unit = kTwipsPerMillimetre / kPreviewScale;
    return { slider[kLeftSlider] * unit, previewWidth - slider[kRightSlider] * unit,
        slider[kTopSlider] * unit, previewHeight - slider[kBottomSlider] * unit };
}

void PrintOptionForm::PO_Draw_Preview()
{
    // The twip margins are derived from all four sliders and the non-printable area, so any slider
    // change refreshes all four globals.
    const MarginTwips m = marginTwips(slider[kLeftSlider], slider[kRightSlider], slider[kTopSlider],
        slider[kBottomSlider], gPrintNonPrintableWidth, gPrintNonPrintableHeight);
    gPrintLeftMarginTwips = m.left;
    gPrintRightMarginTwips = m.right;
    gPrintTopMarginTwips = m.top;
    gPrintBottomMarginTwips = m.bottom;
}

// Lines are tested in the order left, right, top, bottom and the first one within the catch band
// wins; only button 1 moves a margin, other moves just set the pointer shape and the focus slider.
void PrintOptionForm::picPage_MouseMove(int button, double x, double y)
{
    const PreviewLines l = previewLines();
    const auto within
        = [](double v, double line) { return v >= line - kCatchBand && v <= line + kCatchBand; };
    const auto toMm = [](double units) {
        // Turns a distance in preview units back to millimetres, rounding halves to even, so 2.5
        // mm becomes 2.
        return static_cast<int>(roundHalfEven(units / kTwipsPerMillimetre * kPreviewScale));
    };
    const bool left = button == 1;
    const auto drag = [&](int which, double units, int shape) {
        pointer = shape;
        if (left)
            slider[which] = std::clamp(toMm(units), sliderMin[which], kMarginSliderMax);
        focusSlider = which;
    };
    if (within(x, l.left))
        drag(kLeftSlider, x, 9);
    else if (within(x, l.right))
        drag(kRightSlider, previewWidth - x, 9);
    else if (within(y, l.top))
        drag(kTopSlider, y, 7);
    else if (within(y, l.bottom))
        drag(kBottomSlider, previewHeight - y, 7);
    else
        pointer = 0;
    for (int s = 0; s < 4; ++s)
        slider_Change(s);
    notify();
}

bool PrintOptionForm::cmdPrint_Click()
{
    // The copies text must read as at least 1; otherwise the dialog stays open and loaded.
    const bool valid = Val(copiesText) >= 1;
    if (valid) {
        const PrinterMetrics m = printers().metrics();
        gPrintPageWidth = m.pageWidth;
        gPrintPageHeight = m.pageHeight;
        gPrintLogo = logoPath;
        gPrintTopMargin = static_cast<std::int16_t>(slider[kTopSlider]);
        gPrintBottomMargin = static_cast<std::int16_t>(slider[kBottomSlider]);
        gPrintLeftMargin = static_cast<std::int16_t>(slider[kLeftSlider]);
        gPrintRightMargin = static_cast<std::int16_t>(slider[kRightSlider]);
        // The grid is computed from the printable width only after all margins are stored.
        computeSignatureGrid(m.printableWidth);
        gPrintOptionResult = kPrintOptionPrint;
        loaded = false;
    } else {
        showMessage(kMsgBadCopies);
    }
    // The settings are written whether or not the copies were valid.
    PO_Write_Settings();
    notify();
    return valid;
}

void PrintOptionForm::cmdCancel_Click()
{
    gPrintOptionResult = kPrintOptionCancel;
    loaded = false;
    notify();
}

bool PrintOptionForm::PD_IsComponentSelected(ComponentRows* rows)
{
    // Row 0 is never checked; a table with fewer than two rows reports that no component is
    // selected.
    if (!rows || rows->rows() <= 1) {
        showMessage(kMsgNoComponentSelected);
        return false;
    }
    rows->setCurrentRow(1);
    for (int r = 1; r < rows->rows(); ++r) {
        // Each checked row becomes current, so on success the selected row is left current.
        rows->setCurrentRow(r);
        if (rows->selected(r))
            return true;
    }
    return false;
}

PrintOptionForm& printOptionForm()
{
    // Built on first use and kept for the process, so values survive between openings of the
    // dialog.
    static PrintOptionForm form;
    return form;
}

PrintOptionForm& loadedPrintOptionForm(ComponentRows* rows)
{
    PrintOptionForm& form = printOptionForm();
    // Once loaded, the state is reused as it stands until Print or Cancel clears the flag.
    if (!form.loaded)
        form.Form_Load(rows);
    return form;
}

void PO_Calc_PageLayout(ComponentRows* rows)
{
    PrintOptionForm& form = loadedPrintOptionForm(rows);
    const PrinterMetrics m = printers().metrics();
    gPrintPageWidth = m.pageWidth;
    gPrintPageHeight = m.pageHeight;
    gPrintLogo = form.logoPath;
    gPrintTopMargin = static_cast<std::int16_t>(form.slider[kTopSlider]);
    gPrintBottomMargin = static_cast<std::int16_t>(form.slider[kBottomSlider]);
    gPrintLeftMargin = static_cast<std::int16_t>(form.slider[kLeftSlider]);
    gPrintRightMargin = static_cast<std::int16_t>(form.slider[kRightSlider]);
    computeSignatureGrid(m.printableWidth);
    form.copiesText = "1";
    // Same as notify, which is private to the form.
    form.changed ? form.changed() : void();
}

} // namespace ktv
