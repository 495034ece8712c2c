/*
 * Edits a job's fixed 1000-character notes field in a modal dialog. The constructor shows the
 * trimmed text decoded from CP1252, with CR LF turned into LF. OK runs store() through runGuarded;
 * store() reverses both conversions, writes the field and accepts. Cancel rejects and leaves the
 * field untouched.
 */
#include "app/board_notes_dialog.h"

#include "platform/command_guard.h"
#include "platform/qt_operator_messages.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv
{

BoardNotesDialog::BoardNotesDialog(FixedText<1000>& notes, QWidget* parent)
    : QDialog(parent)
    , notes_(notes)
    , text_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmKTV_BoardNotes"));
    setWindowTitle(QStringLiteral("Board Notes"));
    setModal(true);

    text_->setObjectName(QStringLiteral("txtBoardNotes"));
    // The job file keeps line breaks as CR LF; the text box works with LF.
    QString shown = fromCp1252(notes_.trimmed());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { store(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    resize(480, 320);
}

void BoardNotesDialog::store()
{
    QString text = text_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    notes_.assign(toCp1252(text));
    // accept() comes only after the field is written, so an exception from the conversion or the
    // assign leaves the dialog open with its text.
    accept();
}

} // namespace ktv
