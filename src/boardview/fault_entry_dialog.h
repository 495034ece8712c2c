// The three fault-entry strips frmBRFaultNetName, frmBRFaultNetNumber and frmBRFaultComponentPin:
// borderless one-line dialogs with a Fault 1 part, a Fault 2 part and OK. Whatever closes a strip
// hands what is in its boxes to `apply`; the boxes start empty at every opening.
#pragma once

#include <QDialog>
#include <functional>

#include "boardview/fault_entry.h"

class QLineEdit;

namespace ktv
{

class FaultEntryDialog : public QDialog
{
    Q_OBJECT
public:
    using Apply = std::function<void(FaultEntryForm, const TypedFault&, const TypedFault&)>;
    FaultEntryDialog(FaultEntryForm form, Apply apply, QWidget* parent = nullptr);
    void done(int result) override;

private:
    FaultEntryForm form_;
    Apply apply_;
    bool applied_ = false;
    QLineEdit* txtNet1_ = nullptr;
    QLineEdit* txtNet2_ = nullptr;
    QLineEdit* txtComp1_ = nullptr;
    QLineEdit* txtPin1_ = nullptr;
    QLineEdit* txtComp2_ = nullptr;
    QLineEdit* txtPin2_ = nullptr;
};

} // namespace ktv
