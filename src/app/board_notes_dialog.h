// The board notes dialog: shows the job's notes without their padding and stores the edited text
// padded or cut to the field's 1000 characters on OK.
#pragma once

#include "platform/compat/fixed_text.h"

#include <QDialog>

class QPlainTextEdit;

namespace ktv
{

class BoardNotesDialog : public QDialog
{
    Q_OBJECT
public:
    // Edits `notes` (normally gBoardNotes), which must outlive the dialog.
    explicit BoardNotesDialog(FixedText<1000>& notes, QWidget* parent = nullptr);

private:
    void store();

    FixedText<1000>& notes_;
    QPlainTextEdit* text_;
};

} // namespace ktv
