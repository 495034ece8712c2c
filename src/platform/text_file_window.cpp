/*
 * Builds a read-only dialog that shows a text file, decoded from Windows-1252, in a fixed-width
 * editor that does not wrap lines and has one Close button, and opens it application-modal without
 * waiting. The constructor reads the whole file once. When the file cannot be opened, a sentence
 * naming the file stands in place of its contents.
 */
#include "platform/text_file_window.h"

#include "platform/qt_operator_messages.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv
{

TextFileWindow::TextFileWindow(const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent)
    , text_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmTextFile"));
    setWindowTitle(QString::fromStdString(file.filename().string()));
    text_->setObjectName(QStringLiteral("txtFile"));
    text_->setReadOnly(true);
    // No wrapping and a fixed-width font keep the report's columns lined up.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile in(QString::fromStdString(file.string()));
    if (in.open(QIODevice::ReadOnly))
        text_->setPlainText(fromCp1252(in.readAll().toStdString()));
    else
        text_->setPlainText(QStringLiteral("The file %1 could not be read.")
                                .arg(QString::fromStdString(file.string())));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Close has the reject role, so both it and Escape end the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);

    // Room for 100 columns and 30 lines of the report.
    const QFontMetrics metrics(text_->font());
    // The width is 100 widths of the digit '0' plus a fixed 48 pixels, and the height is 30 line
    // spacings plus 80. For example, 8-pixel digits and a 16-pixel line spacing give 848 by 560.
    resize(metrics.horizontalAdvance(QLatin1Char('0')) * 100 + 48, metrics.lineSpacing() * 30 + 80);
}

TextFileWindow* showTextFileWindow(const std::filesystem::path& file, QWidget* parent)
{
    auto* window = new TextFileWindow(file, parent);
    // The window deletes itself once closed, so the pointer returned below must not be used after
    // the operator closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Over a modal dialog too: the report is read before the dialog goes on.
    window->setWindowModality(Qt::ApplicationModal);
    // show returns at once, while application modality blocks input to every other window until
    // this one closes.
    window->show();
    return window;
}

} // namespace ktv
