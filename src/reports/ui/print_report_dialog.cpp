/*
 * Keeps the print report dialog's state in a process-wide form and shows it in a modal window.
 * Form_Load fills the report fields and the component choice; the window's line edits and option
 * buttons write straight into that state, and Print sends the report to a PDF or the printer.
 * printReportForAutomation prints without the window, throwing PrintError on failure.
 */
#include "reports/ui/print_report_dialog.h"

#include "database/process_state.h"
#include "database/settings.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/dialog_fit.h"
#include "reports/ui/printers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ktv
{

void PrintReportForm::Form_Load()
{
    fields = PR_FillFields();
    selection = kReportAllComponents;
    loaded = true;
}

void PrintReportForm::cmdPrint_Click(ComponentRows* rows, const std::function<void()>& clearResults)
{
    if (printers().count() >= 1) {
        // A PDF report uses the chosen component selection and the test rows; a printer report
        // always covers all components.
        const bool made = gCfgPrintSpecialReport != 0
            ? PO_Report_ToPdf(fields, selection, rows)
            : PO_Report_ToPrinter(fields, kReportAllComponents);
        // Results are cleared only when the report was made, the setting is 1 and a callback was
        // given.
        if (made && gCfgClearResultAfterPrinting == 1 && clearResults)
            clearResults();
    } else {
        showMessage(kMsgNoPrinterDriver);
    }
    // Cleared even when no printer exists, so the next opening refills the fields.
    loaded = false;
}

PrintReportForm& printReportForm()
{
    static PrintReportForm form;
    return form;
}

void printReportForAutomation()
{
    // Runs only when the external instruments mode is -1; otherwise it does nothing.
    if (gExternalInstrumentsMode != -1)
        return;
    PrintReportForm& form = printReportForm();
    if (!form.loaded)
        form.Form_Load();
    std::string why;
    // The failure reason from printReportOnPrinter is appended to the error text.
    if (!printReportOnPrinter(form.fields, kReportAllComponents, why))
        throw PrintError(kPrintJobFailed, "The report was not printed." + why);
}

PrintReportDialog::PrintReportDialog(
    ComponentRows* rows, std::function<void()> clearResults, QWidget* parent)
    : QDialog(parent)
    , form_(printReportForm())
    , rows_(rows)
    , clearResults_(std::move(clearResults))
{
    setObjectName(QStringLiteral("frmKTV_PrintReport"));
    setWindowTitle(QStringLiteral("Print Report Options"));
    setModal(true);
    if (!form_.loaded)
        form_.Form_Load();

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The grid must be the layout's first item before any field call, because field finds it
    // there.
    layout->addLayout(grid);
    ReportFields& f = form_.fields;
    field("txtCompanyName", "Company Name", f.company, 0);
    field("txtOperatorName", "Operator Name", f.operatorName, 1);
    field("txtBoardType", "Board Type", f.boardType, 2);
    field("txtBatchNumber", "Batch Number", f.batchNumber, 3);
    QLineEdit* serial = field("txtSerialNumber", "Serial Number", f.serialNumber, 4);
    field("txtComment", "Comment", f.comment, 5);
    field("txtHardwareRev", "Hardware Revision", f.hardwareRev, 6);
    field("txtItemNumber", "Item Number", f.itemNumber, 7);
    field("txtItemRev", "Item Revision", f.itemRev, 8);
    field("txtPCBSide", "PCB Side", f.pcbSide, 9);
    // Enter in the serial number (typed or scanned) prints at once.
    connect(serial, &QLineEdit::returnPressed, this, [this] { cmdPrint_Click(); });

    auto* frame = new QGroupBox(QStringLiteral("Report..."), this);
    frame->setObjectName(QStringLiteral("fraReport"));
    auto* frameLayout = new QVBoxLayout(frame);
    const char* const names[]
        = { "optReportAllComponents", "optReportPassedComponents", "optReportFailedComponents" };
    const char* const captions[]
        = { "All Components", "Passed components only", "Failed components only" };
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        options_[i]->setObjectName(QString::fromLatin1(names[i]));
        options_[i]->setChecked(form_.selection == i);
        frameLayout->addWidget(options_[i]);
        connect(options_[i], &QRadioButton::clicked, this,
            [this, i] { form_.selection = static_cast<std::int16_t>(i); });
    }
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    // With auto-default off, Enter does not press Print or Cancel through the dialog's
    // default-button handling.
    print->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            form_.cmdCancel_Click();
            reject();
        });
    });
    fitDialogToContents(*this);
}

QLineEdit* PrintReportDialog::field(
    const char* name, const char* label, std::string& value, int row)
{
    // Assumes the dialog's layout is a QVBoxLayout whose item 0 is the field grid.
    auto* grid
        = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(this->layout())->itemAt(0)->layout());
    auto* edit = new QLineEdit(QString::fromStdString(value), this);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    grid->addWidget(edit, row, 1);
    // Each edit writes through to its string in the process-wide form, so typed text is kept even
    // when the dialog is cancelled.
    connect(edit, &QLineEdit::textChanged, this,
        [&value](const QString& text) { value = text.toStdString(); });
    return edit;
}

void PrintReportDialog::cmdPrint_Click()
{
    runGuarded([this] { form_.cmdPrint_Click(rows_, clearResults_); });
    // The dialog is accepted once the guarded print call returns.
    accept();
}

} // namespace ktv
