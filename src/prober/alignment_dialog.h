// The alignment dialog frmBRProberAlignment ("Align Board"): the jog panel, the note of the
// current point, "Auto Align" and "Cancel" over the alignment's logic (board_alignment.h).
#pragma once

#include "prober/board_alignment.h"
#include "prober/prober_dialog.h"

class QLineEdit;
class QPushButton;

namespace ktv
{

class JogPanelWidget;

class AlignmentDialog : public ProberDialog
{
    Q_OBJECT
public:
    // Loads the dialog: the alignment starts at point 1 and the prober goes there.
    explicit AlignmentDialog(AlignmentServices& services, QWidget* parent = nullptr);
    ~AlignmentDialog() override;

    BoardAlignment& alignment() { return alignment_; }
    JogPanelWidget* jogPanel() const { return jog_; }

    void closeRefusedInWait() override;

private:
    void unload() override;
    void refresh();

    JogPanelWidget* jog_ = nullptr;
    BoardAlignment alignment_;
    QLineEdit* txtAlignmentPointDescription_ = nullptr;
    QPushButton* cmdAutoAlign_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

} // namespace ktv
