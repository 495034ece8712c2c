// The board view's small editing dialogs: the advanced keep-out options (frmBRKeepOut), the name
// and package of the component being created (frmBRCreateComponent) and the layer question of the
// removal of CAD data (frmKTV_DeleteCadDataConfirmDialog). The edits themselves are those of
// keep_out.h and enhance_data.h.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QRadioButton;

namespace ktv
{

// "Advanced Keep Out Options": marks or clears all pads, or the pads whose component or package
// begins with a typed text, on the process-wide board; `redraw` repaints the board view after
// each Execute. Both Execute buttons leave the dialog open.
class KeepOutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KeepOutDialog(std::function<void()> redraw, QWidget* parent = nullptr);

    void cmdExecuteGlobal_Click();
    void cmdExecuteSpecific_Click();

private:
    std::function<void()> redraw_;
    QRadioButton* optGlobalAllKeepOut_ = nullptr;
    QRadioButton* optSpecificMakeKeepOut_ = nullptr;
    QLineEdit* txtSpecificComponent_ = nullptr;
    QLineEdit* txtSpecificPackageDescription_ = nullptr;
};

// "Create Component": edits `name` and `package` (normally gCreateComponentName and
// gCreateComponentPackage); the texts are copied back however the dialog closes.
class CreateComponentDialog : public QDialog
{
    Q_OBJECT
public:
    CreateComponentDialog(std::string& name, std::string& package, QWidget* parent = nullptr);
    void done(int result) override;

private:
    std::string& name_;
    std::string& package_;
    QLineEdit* txtCreateComponentName_ = nullptr;
    QLineEdit* txtCreatePackageDescription_ = nullptr;
};

// "Confirm CAD Data Deletion": the display layer only, all layers or cancel, into
// gRemoveAllLayers and gRemoveCadDataCancelled. Closing it any other way counts as Cancel, so
// no removal runs on an answer of an earlier opening.
class DeleteCadDataConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeleteCadDataConfirmDialog(QWidget* parent = nullptr);
    void reject() override;
};

// The modal forms as the board view opens them.
void ED_Create_Component(QWidget* parent);
void showKeepOutOptions(QWidget* parent, std::function<void()> redraw);
void showDeleteCadDataConfirm(QWidget* parent);

} // namespace ktv
