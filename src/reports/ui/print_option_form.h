// The print set-up dialog frmKTV_PrintOption ("Signature Print Options") as plain state: the
// values of its controls and its event handlers, which keep the print settings, the current
// printer and printoption.ini in step. The window only shows this state and forwards its events;
// procedures that read the dialog's controls load it hidden through the same handlers.
#pragma once

#include "reports/ui/signature_pages.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ktv
{

inline constexpr const char* kMsgNoPrinters = "No Printer Devices Installed.";
inline constexpr const char* kMsgBadCopies = "No. of copies must be 1 or greater.";
inline constexpr const char* kMsgNoComponentSelected = "No Component Selected";
inline constexpr const char* kMarginNote
    = "* Use sliders or drag mouse over margin lines to adjust margin sizes.  Arrow-Keys can be "
      "used for fine adjustment.";
inline constexpr int kMarginSliderMax = 80;
// The preview shows the page at a seventh of its size in twips.
inline constexpr double kPreviewScale = 7;
// Size of the logo picture in the preview, preview units.
inline constexpr double kPreviewLogoWidth = 302;
inline constexpr double kPreviewLogoHeight = 105;

enum MarginSlider { kTopSlider = 0, kBottomSlider = 1, kLeftSlider = 2, kRightSlider = 3 };

class PrintOptionForm
{
public:
    // Controls.
    bool loaded = false;
    std::vector<std::string> printerItems;
    int printerIndex = -1;
    int paperIndex = -1; // 0 "Letter", 1 "A4"
    int orientationButton = 0; // 0 "Portrait", 1 "Landscape"
    int signaturesButton = 0; // 0 to 3: "10", "20", "30", "40"; -1 none
    int typeButton = 0; // gPrintTypes
    int copiesUpDown = 1;
    std::string copiesText = "1";
    std::string logoPath;
    bool logoLoaded = false;
    std::array<int, 4> slider { 0, 0, 0, 0 };
    std::array<int, 4> sliderMin { 0, 0, 0, 0 };
    std::array<std::string, 4> marginLabel { "0 mm", "0 mm", "0 mm", "0 mm" };
    bool printEnabled = true;
    // The preview picture: position in the dialog (twips) and size (preview units).
    double previewLeft = 3220;
    double previewTop = 300;
    double previewWidth = 0;
    double previewHeight = 0;
    // Pointer over the preview: 0 default, 9 west-east, 7 north-south; the slider with the focus.
    int pointer = 0;
    int focusSlider = -1;

    // Events.
    void Form_Load(ComponentRows* rows);
    void cboAvailablePrintersList_Click(int index);
    void cboPaperSize_Click(const std::string& text);
    void optPrintOrientation_Click(int index);
    void optPrintSignatures_Click(int index);
    void optType_Click(int type);
    void updNumOfCopies_Change(int value);
    void txtLogoPath_Change(const std::string& text);
    // The logo chosen in the file dialog (empty: cancelled); false when it is no picture.
    bool logoChosen(const std::string& path);
    void cmdDefault_Click();
    // Sets a slider (limited to its range) and runs its change event.
    void setSlider(int which, int value);
    void slider_Change(int which);
    void picPage_MouseMove(int button, double x, double y);
    // True when the settings were accepted and the dialog closes.
    bool cmdPrint_Click();
    void cmdCancel_Click();

    // Margin lines of the preview, preview units.
    struct PreviewLines {
        double left, right, top, bottom;
    };
    PreviewLines previewLines() const;

    // Called after the state changed, so that a window shows it.
    std::function<void()> changed;

private:
    void PD_SetDefaultMargins();
    bool PD_IsComponentSelected(ComponentRows* rows);
    void PO_Fill_PaperSizes();
    void PO_Size_PreviewPage();
    void PO_Draw_Preview();
    void takeNonPrintable();
    void setSliderMinimums();
    void notify()
    {
        if (changed)
            changed();
    }
};

// The process-wide dialog state.
PrintOptionForm& printOptionForm();
// Loads the dialog hidden when it is not loaded.
PrintOptionForm& loadedPrintOptionForm(ComponentRows* rows);

// Page size, logo, margins, grid, cell size and gaps for the current printer, from the dialog
// (loaded hidden when it is not); sets the dialog's copies to 1.
void PO_Calc_PageLayout(ComponentRows* rows);

} // namespace ktv
