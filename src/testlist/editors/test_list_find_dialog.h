// The dialog frmKTV_TestListFind ("Find..."): the text and options of a test-list search, handed
// to the search state when Find is pressed.
#pragma once

#include "testlist/editors/test_list_find.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace ktv
{

class TestListFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestListFindDialog(TestListFindState& state, QWidget* parent = nullptr);

    void cmdFind_Click();
    void cmdClose_Click();

private:
    void searchInClicked(QCheckBox* clicked);

    TestListFindState& state_;
    QLineEdit* txtFindWhat_ = nullptr;
    QCheckBox* chkMatchWholeWord_ = nullptr;
    QCheckBox* chkMatchCase_ = nullptr;
    QCheckBox* chkSearchInComponents_ = nullptr;
    QCheckBox* chkSearchInPackages_ = nullptr;
};

} // namespace ktv
