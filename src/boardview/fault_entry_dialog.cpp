/*
 * Builds the borderless modal strip for one of the three fault-entry forms and, when it closes,
 * turns its boxes into two TypedFault values for the apply callback. The constructor lays out a
 * red Fault 1 part and a blue Fault 2 part, each holding either one net box or a component box and
 * a pin box, and keeps the boxes in member pointers. done reads those pointers, so the box
 * pointers of the forms not shown stay null and their fields stay empty. OK accepts the strip, and
 * every way of closing it passes through done.
 */
#include "boardview/fault_entry_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <utility>

#include "platform/qt_operator_messages.h"

namespace ktv
{

namespace
{

    // A label whose text colour is set through its palette's WindowText role; a null name leaves
    // the object name unset.
    QLabel* faultLabel(QWidget* parent, const char* name, const char* caption, QColor colour)
    {
        auto* label = new QLabel(QString::fromLatin1(caption), parent);
        if (name)
            label->setObjectName(QString::fromLatin1(name));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        return label;
    }

    QLineEdit* box(QWidget* parent, const char* name)
    {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    }

    // ComponentPin breaks out to the shared return, so any value other than the two net forms also
    // gets the component-and-pin name.
    const char* dialogName(FaultEntryForm form)
    {
        switch (form) {
        case FaultEntryForm::NetName:
            return "frmBRFaultNetName";
        case FaultEntryForm::NetNumber:
            return "frmBRFaultNetNumber";
        case FaultEntryForm::ComponentPin:
            break;
        }
        return "frmBRFaultComponentPin";
    }

} // namespace

FaultEntryDialog::FaultEntryDialog(FaultEntryForm form, Apply apply, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , form_(form)
    , apply_(std::move(apply))
{
    setObjectName(QString::fromLatin1(dialogName(form)));
    setModal(true);
    auto* row = new QHBoxLayout(this);
    const QColor red(255, 0, 0), blue(0, 0, 255);
    // The net-name and net-number forms share one layout and differ only in the caption beside the
    // net box.
    const bool byNet = form != FaultEntryForm::ComponentPin;
    const char* netCaption = form == FaultEntryForm::NetName ? "Net Name" : "Net No";
    // Builds one fault's part and records its boxes in that fault's members; done reads only these
    // members, so both faults must be built before the strip can close.
    const auto part = [&](int fault, QColor colour) {
        row->addWidget(faultLabel(this, fault == 1 ? "lblFault1" : "lblFault2",
            fault == 1 ? "Fault 1" : "Fault 2", colour));
        if (byNet) {
            row->addWidget(new QLabel(QString::fromLatin1(netCaption), this));
            QLineEdit* net = box(this, fault == 1 ? "txtNet1" : "txtNet2");
            (fault == 1 ? txtNet1_ : txtNet2_) = net;
            row->addWidget(net);
        } else {
            row->addWidget(new QLabel(QStringLiteral("Comp"), this));
            QLineEdit* comp = box(this, fault == 1 ? "txtComp1" : "txtComp2");
            row->addWidget(comp);
            row->addWidget(new QLabel(QStringLiteral("Pin"), this));
            QLineEdit* pin = box(this, fault == 1 ? "txtPin1" : "txtPin2");
            row->addWidget(pin);
            (fault == 1 ? txtComp1_ : txtComp2_) = comp;
            (fault == 1 ? txtPin1_ : txtPin2_) = pin;
        }
    };
    part(1, red);
    part(2, blue);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter from any box.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
}

void FaultEntryDialog::done(int result)
{
    // The entry applies once, however the strip is closed.
    if (!applied_ && apply_) {
        // The flag is set before the callback runs, so a further done, even one reached from
        // inside apply_, goes straight to QDialog::done.
        applied_ = true;
        // A box the form did not create stays null and leaves its field empty; for example, on the
        // net-name form the component and pin stay "".
        const auto typed = [](QLineEdit* net, QLineEdit* comp, QLineEdit* pin) {
            TypedFault f;
            if (net)
                f.net = toCp1252(net->text());
            if (comp)
                f.component = toCp1252(comp->text());
            if (pin)
                f.pin = toCp1252(pin->text());
            return f;
        };
        // Both faults are read before the dialog finishes, and apply_ runs only after
        // QDialog::done, so the callback sees a strip that has already closed.
        const TypedFault first = typed(txtNet1_, txtComp1_, txtPin1_);
        const TypedFault second = typed(txtNet2_, txtComp2_, txtPin2_);
        QDialog::done(result);
        apply_(form_, first, second);
        return;
    }
    QDialog::done(result);
}

} // namespace ktv
