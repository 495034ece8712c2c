// The snapshot chooser frmKTV_Snapshots and the rename dialog frmKTV_SnapshotRename: thin windows
// over SnapshotChooser and SNPRN_RenameSnapshot (database/snapshots.h).
#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ktv
{

class SnapshotChooser;

class SnapshotsDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows `chooser` (already set up for the job) in the current snapshot mode.
    explicit SnapshotsDialog(SnapshotChooser& chooser, QWidget* parent = nullptr);

    // Only the chooser's buttons close it.
    void reject() override { }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillList();
    void entrySelected();
    void afterEntryCommand();
    void saveClicked();
    void loadClicked();
    void closeClicked();
    void deleteClicked();
    void renameClicked();
    void refreshClicked();

    SnapshotChooser& chooser_;
    QGroupBox* fraSnapshotName_ = nullptr;
    QLineEdit* txtSnapshotName_ = nullptr;
    QPushButton* cmdLoad_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdRename_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QGroupBox* fraSnapshots_ = nullptr;
    QLineEdit* txtSnapshotNameFilter_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QListWidget* lstSnapshots_ = nullptr;
};

class SnapshotRenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SnapshotRenameDialog(QWidget* parent = nullptr);

    // The snapshot to rename: its folder and its file name with ".kta".
    void SNPRN_SetSnapshotName(const std::filesystem::path& folder, const std::string& oldFile);

private:
    void renameClicked();

    std::filesystem::path folder_;
    std::string oldFile_;
    QLineEdit* txtOldSnapshotFilename_ = nullptr;
    QLineEdit* txtNewSnapshotFilename_ = nullptr;
};

} // namespace ktv
