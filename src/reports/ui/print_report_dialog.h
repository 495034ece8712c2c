// The report dialog frmKTV_PrintReport ("Print Report Options"): the ten header fields, the choice
// of components and Print, which writes the PDF report or prints the report as the settings say.
// Its state is process-wide, as the automation class loads it without showing it.
#pragma once

#include "reports/ui/board_report.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QRadioButton;

namespace ktv
{

class PrintReportForm
{
public:
    bool loaded = false;
    ReportFields fields;
    std::int16_t selection = kReportAllComponents;

    void Form_Load();
    // Print: the report the settings ask for, then the results cleared when the settings say so
    // (after a report that was made). The dialog is unloaded either way.
    void cmdPrint_Click(ComponentRows* rows, const std::function<void()>& clearResults);
    void cmdCancel_Click() { loaded = false; }
};

PrintReportForm& printReportForm();

// The automation class's PrintReport: while the station is in external mode, the printed report
// from the dialog's six basic fields (the dialog loaded hidden when it is not). Nothing else.
// Where the current printer asks for a file name (the PDF printer), the operator is asked on the
// station. Raises PrintError when the report was not printed.
void printReportForAutomation();

class PrintReportDialog : public QDialog
{
    Q_OBJECT
public:
    PrintReportDialog(
        ComponentRows* rows, std::function<void()> clearResults, QWidget* parent = nullptr);

    void cmdPrint_Click();

private:
    QLineEdit* field(const char* name, const char* label, std::string& value, int row);

    PrintReportForm& form_;
    ComponentRows* rows_;
    std::function<void()> clearResults_;
    std::array<QRadioButton*, 3> options_ {};
};

} // namespace ktv
