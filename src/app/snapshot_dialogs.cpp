/*
 * Two Qt dialogs over the snapshot store. SnapshotsDialog shows a chooser's name box and filtered
 * list in save or load mode and hands each button to the SnapshotChooser, which keeps the name and
 * filter. SnapshotRenameDialog takes a folder and file name and renames through
 * SNPRN_RenameSnapshot. After a delete or a rename, the chooser's list drops its selection and is
 * filled again. The chooser window is left only through Save, Load or Close, since its close event
 * and reject do nothing.
 */
#include "app/snapshot_dialogs.h"

#include "database/process_state.h"
#include "database/snapshots.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ktv
{

namespace
{

    // Auto-default is off on every button, so Enter typed in a name or filter box does not press
    // whichever button last had focus.
    QPushButton* button(const char* name, const char* caption, QWidget* parent)
    {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    }

    QString shown(const std::string& name)
    {
        return QString::fromStdString(name);
    }

} // namespace

// ----------------------------------------------------------------------------- chooser

SnapshotsDialog::SnapshotsDialog(SnapshotChooser& chooser, QWidget* parent)
    : QDialog(parent)
    , chooser_(chooser)
{
    setObjectName(QStringLiteral("frmKTV_Snapshots"));
    // The mode is read once from gSnapshotMode. It decides the title and which of Load and Save is
    // shown and enabled below.
    const bool saving = gSnapshotMode == kSnapshotSaving;
    setWindowTitle(
        saving ? QStringLiteral("Save Board Snapshot") : QStringLiteral("Load Board Snapshot"));
    // With the close button removed, the ignored close event and the empty reject, Save, Load and
    // Close are the only ways out.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    fraSnapshotName_ = new QGroupBox(QStringLiteral("Snapshot Name"), this);
    fraSnapshotName_->setObjectName(QStringLiteral("fraSnapshotName"));
    txtSnapshotName_ = new QLineEdit(fraSnapshotName_);
    txtSnapshotName_->setObjectName(QStringLiteral("txtSnapshotName"));
    auto* nameLayout = new QVBoxLayout(fraSnapshotName_);
    nameLayout->addWidget(txtSnapshotName_);

    // Load and Save share the top place: only the one of the mode is shown.
    cmdLoad_ = button("cmdLoad", "Load", this);
    cmdSave_ = button("cmdSave", "Save", this);
    cmdRename_ = button("cmdRename", "Rename", this);
    cmdDelete_ = button("cmdDelete", "Delete", this);
    cmdClose_ = button("cmdClose", "Close", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : { cmdLoad_, cmdSave_, cmdRename_, cmdDelete_, cmdClose_ })
        buttons->addWidget(b);
    buttons->addStretch();

    fraSnapshots_ = new QGroupBox(QStringLiteral("Existing Snapshots"), this);
    fraSnapshots_->setObjectName(QStringLiteral("fraSnapshots"));
    txtSnapshotNameFilter_ = new QLineEdit(fraSnapshots_);
    txtSnapshotNameFilter_->setObjectName(QStringLiteral("txtSnapshotNameFilter"));
    cmdRefresh_ = button("cmdRefresh", "Refresh", fraSnapshots_);
    lstSnapshots_ = new QListWidget(fraSnapshots_);
    lstSnapshots_->setObjectName(QStringLiteral("lstSnapshots"));
    auto* listLayout = new QGridLayout(fraSnapshots_);
    listLayout->addWidget(txtSnapshotNameFilter_, 0, 0);
    listLayout->addWidget(cmdRefresh_, 0, 1);
    listLayout->addWidget(lstSnapshots_, 1, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(fraSnapshotName_);
    left->addWidget(fraSnapshots_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    if (saving) {
        cmdLoad_->setEnabled(false);
        cmdLoad_->hide();
    } else {
        cmdSave_->setEnabled(false);
        cmdSave_->hide();
        // In load mode the name box cannot be typed in; its text comes from the selected list
        // entry.
        txtSnapshotName_->setEnabled(false);
    }
    // Rename and Delete need a selected entry, so they start disabled until entrySelected enables
    // them.
    cmdRename_->setEnabled(false);
    cmdDelete_->setEnabled(false);

    // The name box and filter start from the chooser's values, so a reopened chooser shows what
    // was last entered.
    txtSnapshotName_->setText(shown(chooser_.nameBox));
    txtSnapshotNameFilter_->setText(shown(chooser_.filter));
    fillList();

    connect(lstSnapshots_, &QListWidget::itemSelectionChanged, this,
        guarded([this] { entrySelected(); }));
    connect(cmdSave_, &QPushButton::clicked, this, guarded([this] { saveClicked(); }));
    connect(cmdLoad_, &QPushButton::clicked, this, guarded([this] { loadClicked(); }));
    connect(cmdClose_, &QPushButton::clicked, this, guarded([this] { closeClicked(); }));
    connect(cmdDelete_, &QPushButton::clicked, this, guarded([this] { deleteClicked(); }));
    connect(cmdRename_, &QPushButton::clicked, this, guarded([this] { renameClicked(); }));
    connect(cmdRefresh_, &QPushButton::clicked, this, guarded([this] { refreshClicked(); }));
    resize(520, 360);
}

void SnapshotsDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void SnapshotsDialog::fillList()
{
    // The filter is copied into the chooser before listing, so chooser_.list() works from what is
    // in the filter box now.
    chooser_.filter = txtSnapshotNameFilter_->text().toStdString();
    // Blocking signals stops clear() from emitting itemSelectionChanged while the list is rebuilt.
    const QSignalBlocker block(lstSnapshots_);
    lstSnapshots_->clear();
    for (const std::string& name : chooser_.list())
        lstSnapshots_->addItem(shown(name));
}

void SnapshotsDialog::entrySelected()
{
    const QList<QListWidgetItem*> selected = lstSnapshots_->selectedItems();
    // An empty selection leaves the buttons and name box as they are; afterEntryCommand disables
    // the buttons itself.
    if (selected.isEmpty())
        return;
    cmdRename_->setEnabled(true);
    cmdDelete_->setEnabled(true);
    txtSnapshotName_->setText(selected.front()->text());
}

void SnapshotsDialog::afterEntryCommand()
{
    // Clearing the selection runs entrySelected, which returns at once because nothing is
    // selected.
    lstSnapshots_->clearSelection();
    cmdRename_->setEnabled(false);
    cmdDelete_->setEnabled(false);
    fillList();
}

void SnapshotsDialog::saveClicked()
{
    chooser_.nameBox = txtSnapshotName_->text().toStdString();
    // If the name is not accepted the dialog stays open, and focus returns to the name box only
    // when it was left empty.
    if (chooser_.validateNameToSave()) {
        done(QDialog::Accepted);
        return;
    }
    if (chooser_.nameBox.empty())
        txtSnapshotName_->setFocus();
}

void SnapshotsDialog::loadClicked()
{
    chooser_.nameBox = txtSnapshotName_->text().toStdString();
    // In load mode the name box holds the selected entry's text; a failed load leaves the dialog
    // open.
    if (chooser_.load())
        done(QDialog::Accepted);
}

void SnapshotsDialog::closeClicked()
{
    // The chooser is told of the close before the dialog ends as Rejected.
    chooser_.close();
    done(QDialog::Rejected);
}

void SnapshotsDialog::deleteClicked()
{
    const QList<QListWidgetItem*> selected = lstSnapshots_->selectedItems();
    if (selected.isEmpty())
        return;
    const std::string entry = selected.front()->text().toStdString();
    if (showMessage("Delete snapshot " + entry + "?", MsgButtons::YesNo, MsgIcon::Exclamation)
        == MsgResult::Yes)
        chooser_.deleteEntry(entry);
    // Runs whether the answer was Yes or No, so the list is refreshed and the selection dropped
    // either way.
    afterEntryCommand();
}

void SnapshotsDialog::renameClicked()
{
    const QList<QListWidgetItem*> selected = lstSnapshots_->selectedItems();
    if (selected.isEmpty())
        return;
    SnapshotRenameDialog rename(this);
    rename.SNPRN_SetSnapshotName(
        chooser_.folder(), selected.front()->text().toStdString() + kSnapshotExtension);
    rename.exec();
    // The list is rebuilt after the rename dialog closes, whether it renamed or was cancelled.
    afterEntryCommand();
}

void SnapshotsDialog::refreshClicked()
{
    fillList();
}

// ------------------------------------------------------------------------------ rename

SnapshotRenameDialog::SnapshotRenameDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKTV_SnapshotRename"));
    setWindowTitle(QStringLiteral("Rename Snapshot"));
    auto* oldLabel = new QLabel(QStringLiteral("Old name"), this);
    auto* newLabel = new QLabel(QStringLiteral("New name"), this);
    txtOldSnapshotFilename_ = new QLineEdit(this);
    txtOldSnapshotFilename_->setObjectName(QStringLiteral("txtOldSnapshotFilename"));
    txtOldSnapshotFilename_->setEnabled(false);
    txtNewSnapshotFilename_ = new QLineEdit(this);
    txtNewSnapshotFilename_->setObjectName(QStringLiteral("txtNewSnapshotFilename"));
    QPushButton* cmdRename = button("cmdRename", "Rename", this);
    QPushButton* cmdCancel = button("cmdCancel", "Cancel", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(oldLabel, 0, 0);
    layout->addWidget(txtOldSnapshotFilename_, 0, 1);
    layout->addWidget(newLabel, 1, 0);
    layout->addWidget(txtNewSnapshotFilename_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRename);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(cmdRename, &QPushButton::clicked, this, guarded([this] { renameClicked(); }));
    // Cancel closes through QDialog's own reject, unlike the chooser, whose reject does nothing.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SnapshotRenameDialog::SNPRN_SetSnapshotName(
    const std::filesystem::path& folder, const std::string& oldFile)
{
    folder_ = folder;
    oldFile_ = oldFile;
    // Shows the text before the first kSnapshotExtension, so a stem "board1" followed by the
    // extension shows as "board1". find returns npos when the extension is absent, and the whole
    // name is then shown.
    txtOldSnapshotFilename_->setText(shown(oldFile.substr(0, oldFile.find(kSnapshotExtension))));
}

void SnapshotRenameDialog::renameClicked()
{
    // A failed rename keeps the dialog open with the typed name so it can be corrected.
    if (SNPRN_RenameSnapshot(folder_, oldFile_, txtNewSnapshotFilename_->text().toStdString()))
        accept();
}

} // namespace ktv
