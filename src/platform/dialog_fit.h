// Dialogs open at least as large as their layout needs, and wide enough for their own title with
// the title bar's buttons beside it.
#pragma once

class QDialog;

namespace ktv
{

// Call once the dialog's layout and title are set.
void fitDialogToContents(QDialog& dialog);

} // namespace ktv
