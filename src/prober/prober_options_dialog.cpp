/*
 * Shows the prober's two cursor-tracking choices as mutually exclusive radio buttons preset from
 * the process state. It hands the choice on whenever the dialog closes, because Close, Escape and
 * the title bar's close all end in done.
 */
#include "prober/prober_options_dialog.h"

#include "database/process_state.h"
#include "platform/dialog_fit.h"
#include "prober/prober_commands.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ktv
{

ProberOptionsDialog::ProberOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBRProberOptions"));
    setWindowTitle(QStringLiteral("Prober Options"));
    noTracking_ = new QRadioButton(QStringLiteral("No Tracking"), this);
    noTracking_->setObjectName(QStringLiteral("optNoTracking"));
    trackCursor_ = new QRadioButton(QStringLiteral("Track Cursor Position"), this);
    trackCursor_->setObjectName(QStringLiteral("optTrackCursorPosition"));
    auto* group = new QButtonGroup(this);
    group->addButton(noTracking_);
    group->addButton(trackCursor_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noTracking_);
    layout->addWidget(trackCursor_);
    layout->addWidget(close, 0, Qt::AlignRight);

    // Each button is set from its own flag. If both flags are 0, neither is checked, and closing
    // then passes "no cursor tracking". If both are nonzero, the exclusive group keeps only the
    // later one, Track Cursor.
    noTracking_->setChecked(gProberNoTracking != 0);
    trackCursor_->setChecked(gProberTrackCursor != 0);
    fitDialogToContents(*this);
}

void ProberOptionsDialog::done(int result)
{
    // Only the Track Cursor state is passed on; No Tracking counts as its opposite.
    applyProberTrackingChoice(trackCursor_->isChecked());
    QDialog::done(result);
}

} // namespace ktv
