// The form frmBRGerber ("Read Gerber Plot Data"): the plot file and its coordinate settings, the
// read, and the aperture table whose shapes and sizes the operator edits and applies to the pads
// and track widths of the board.
#pragma once

#include "cadimport/common/import_context.h"
#include "cadimport/neutral/gerber_reader.h"
#include "database/board_model.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ktv
{

// What Load From Data and Save To Data say on a board whose pads and tracks carry no D-code.
inline constexpr const char* kGerberNoDCodesText
    = "The board data hold no D-codes: they were not read from Gerber data, so the aperture list "
      "has nothing to show or change.";

// Reads the plot file at `path` with `settings` into `target`: the pads and tracks replaced when
// the read succeeded (the job path then the file's), the summary in the status bar and a warning
// when the file states another format; otherwise "Gerber file not opened" with the reason, and the
// board as it was. True when the board was replaced.
bool IP_Gerber_ReadFile(ImportContext& context, const std::string& path,
    const GerberSettings& settings, BoardModel& target = gBoardModel);

class GerberForm : public QDialog
{
    Q_OBJECT
public:
    explicit GerberForm(
        ImportContext& context, BoardModel& target = gBoardModel, QWidget* parent = nullptr);

    // The button handlers, as the buttons run them.
    void cmdGerberBrowse_Click();
    void cmdReadGerber_Click();
    void cmdLoadFromData_Click();
    void lstApertureList_DblClick();
    void cmdSaveAperture_Click();
    void cmdSaveToData_Click();

    // The rows of the aperture list, in order.
    std::vector<std::string> apertureRows() const;
    // True when a read or Save To Data changed the board while the form was open.
    bool boardChanged() const { return boardChanged_; }

private:
    GerberSettings settings() const;
    // True when the board carries D-codes; otherwise says so.
    bool boardHasDCodes();

    ImportContext& context_;
    BoardModel& target_;
    bool boardChanged_ = false;
    QLineEdit* filename_;
    QComboBox* units_;
    QComboBox* integers_;
    QComboBox* fractions_;
    QLineEdit* endOfBlock_;
    QListWidget* apertures_;
    QLineEdit* editDCode_;
    QComboBox* editShape_;
    QLineEdit* editSizeX_;
    QLineEdit* editSizeY_;
    QPushButton* saveAperture_;
};

// The menu entry of "Gerber Plot Data": shows the form modally. True when the board changed while
// it was open.
bool mnuMDI_GerberPlotData_Click(ImportContext& context);

} // namespace ktv
