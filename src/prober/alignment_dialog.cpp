/*
 * Wraps the board alignment procedure in a modal dialog with a jog panel, a point description
 * field, Auto Align and Cancel. The `alignment_` object holds the state and logic. The dialog
 * forwards each operator action to it through guarded handlers, and the object calls back to
 * refresh the view or to reject the dialog. The view listener is set before Form_Load so that the
 * first load can already refresh or close the dialog. Form_Unload runs through unload and again
 * when the dialog is destroyed.
 */
#include "prober/alignment_dialog.h"

#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"
#include "prober/jog_panel_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv
{

AlignmentDialog::AlignmentDialog(AlignmentServices& services, QWidget* parent)
    : ProberDialog(parent)
    , jog_(new JogPanelWidget(this, { .pumpFirst = true }))
    , alignment_(services, gBoardModel, [this](bool on) { jog_->setTimersRunning(on); })
{
    setObjectName(QStringLiteral("frmBRProberAlignment"));
    setWindowTitle(QStringLiteral("Align Board"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(jog_);

    txtAlignmentPointDescription_ = new QLineEdit(this);
    txtAlignmentPointDescription_->setObjectName(QStringLiteral("txtAlignmentPointDescription"));
    // The field accepts at most 100 characters.
    txtAlignmentPointDescription_->setMaxLength(100);
    layout->addWidget(txtAlignmentPointDescription_);

    auto* buttons = new QHBoxLayout;
    cmdAutoAlign_ = new QPushButton(QStringLiteral("Auto Align"), this);
    cmdAutoAlign_->setObjectName(QStringLiteral("cmdAutoAlign"));
    // Turning autoDefault off keeps a focused push button from taking Enter, so Enter stays with
    // the jog panel's save button.
    cmdAutoAlign_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    buttons->addWidget(cmdAutoAlign_);
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);
    layout->addLayout(buttons);
    // Enter saves the point.
    jog_->saveButton()->setDefault(true);

    connect(txtAlignmentPointDescription_, &QLineEdit::textEdited, this,
        guarded([this](const QString& text) { alignment_.setDescription(toCp1252(text)); }));
    connect(jog_, &JogPanelWidget::saveRequested, this,
        guarded([this] { alignment_.cmdJoystickSave_Click(); }));
    connect(jog_, &JogPanelWidget::backRequested, this,
        guarded([this] { alignment_.cmdJoystickLeft_Click(); }));
    // A joystick failure closes the dialog directly, without going through `alignment_`.
    connect(jog_, &JogPanelWidget::joystickFailed, this, [this] { reject(); });
    connect(cmdAutoAlign_, &QPushButton::clicked, this,
        guarded([this] { alignment_.cmdAutoAlign_Click(); }));
    // Cancel closes the dialog. While the motion library waits in the middle of a move the
    // dialog cannot unload: during Auto Align the close is kept and ends the alignment at its
    // next look, otherwise it does nothing.
    connect(cmdCancel_, &QPushButton::clicked, this, stopRequest([this] {
        // While the motion library waits, the Cancel press is only handed to closeRefusedInWait;
        // outside such a wait it goes to cmdCancel_Click.
        if (motionWaitActive())
            closeRefusedInWait();
        else
            alignment_.cmdCancel_Click();
    }));

    // Both listeners must be in place before Form_Load, which may already ask for a refresh or a
    // close.
    alignment_.setViewListener([this] { refresh(); }, [this] { reject(); });
    alignment_.Form_Load();
    refresh();
}

AlignmentDialog::~AlignmentDialog()
{
    alignment_.Form_Unload();
}

void AlignmentDialog::closeRefusedInWait()
{
    alignment_.keepCloseForAutoAlign();
}

void AlignmentDialog::unload()
{
    alignment_.Form_Unload();
}

void AlignmentDialog::refresh()
{
    // The instruction is read as UTF-8, while the description is converted from Windows-1252.
    jog_->instruction()->setText(QString::fromStdString(alignment_.instruction()));
    const QString note = fromCp1252(alignment_.description());
    // Comparing first avoids setText while the texts already match, since setText would move the
    // cursor of an operator still typing.
    if (txtAlignmentPointDescription_->text() != note)
        txtAlignmentPointDescription_->setText(note);
    cmdAutoAlign_->setEnabled(alignment_.autoAlignEnabled());
    // repaint paints at once instead of queueing an update.
    repaint();
}

} // namespace ktv
