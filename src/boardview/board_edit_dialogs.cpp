/*
 * Builds three small modal Qt dialogs for board editing, naming each widget with the form's
 * control name through named(). The keep-out dialog's Execute buttons pass its radio and text
 * choices to the keep-out routines on gBoardModel and then call the optional redraw callback,
 * leaving the dialog open. The create-component dialog holds references to two strings, fills its
 * fields from them and writes the fields back in done(), the single point that accept and reject
 * both pass through. The CAD-deletion question writes the operator's answer into gRemoveAllLayers
 * and gRemoveCadDataCancelled. Each show function builds its dialog on the stack and runs exec(),
 * so every opening starts with fresh widgets.
 */
#include "boardview/board_edit_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "boardview/board_view_state.h"
#include "boardview/enhance_data.h"
#include "boardview/keep_out.h"
#include "database/board_model.h"
#include "platform/command_guard.h"
#include "platform/dialog_fit.h"
#include "platform/qt_operator_messages.h"

namespace ktv
{

namespace
{

    // Sets the object name from a Latin-1 literal and hands back the same pointer with its own
    // type, so a widget can be created, named and stored in one expression.
    template <class W> W* named(W* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    QPushButton* button(QWidget* parent, const char* name, const char* caption)
    {
        return named(new QPushButton(QString::fromLatin1(caption), parent), name);
    }

    QLabel* label(QWidget* parent, const char* name, const char* caption)
    {
        return named(new QLabel(QString::fromLatin1(caption), parent), name);
    }

    // A button whose handler runs under the command handler, as every control's does.
    template <class F> void onClick(QPushButton* b, F handler)
    {
        // The button is the connection's context object, so the connection ends with the button;
        // the handler is copied into the lambda together with whatever it captured.
        QObject::connect(b, &QPushButton::clicked, b, [handler] { runGuarded(handler); });
    }

} // namespace

// ------------------------------------------------------------------------- keep-out options

KeepOutDialog::KeepOutDialog(std::function<void()> redraw, QWidget* parent)
    : QDialog(parent)
    , redraw_(std::move(redraw))
{
    // The object names repeat the form and control names listed in the header.
    setObjectName(QStringLiteral("frmBRKeepOut"));
    setWindowTitle(QStringLiteral("Advanced Keep Out Options"));
    setModal(true);

    auto* global
        = named(new QGroupBox(QStringLiteral("Global Settings"), this), "fraGlobalSettings");
    optGlobalAllKeepOut_ = named(
        new QRadioButton(QStringLiteral("Make all pads Keep Out"), global), "optGlobalAllKeepOut");
    auto* allNotKeepOut
        = named(new QRadioButton(QStringLiteral("Make all pads Not Keep Out"), global),
            "optGlobalAllNotKeepOut");
    // Radio buttons inside one group box are exclusive, so only the checked state of the first
    // button of each pair is read; its partner is kept as a local.
    optGlobalAllKeepOut_->setChecked(true);
    auto* executeGlobal = button(global, "cmdExecuteGlobal", "Execute");
    auto* globalLayout = new QVBoxLayout(global);
    globalLayout->addWidget(optGlobalAllKeepOut_);
    globalLayout->addWidget(allNotKeepOut);
    globalLayout->addWidget(executeGlobal, 0, Qt::AlignRight);

    auto* specific
        = named(new QGroupBox(QStringLiteral("Specific Settings"), this), "fraSpecificSettings");
    txtSpecificComponent_ = named(new QLineEdit(specific), "txtSpecificComponent");
    txtSpecificPackageDescription_
        = named(new QLineEdit(specific), "txtSpecificPackageDescription");
    optSpecificMakeKeepOut_ = named(
        new QRadioButton(QStringLiteral("Make Keep Out"), specific), "optSpecificMakeKeepOut");
    auto* makeNotKeepOut = named(new QRadioButton(QStringLiteral("Make Not Keep Out"), specific),
        "optSpecificMakeNotKeepOut");
    optSpecificMakeKeepOut_->setChecked(true);
    auto* executeSpecific = button(specific, "cmdExecuteSpecific", "Execute");
    auto* specificLayout = new QGridLayout(specific);
    specificLayout->addWidget(label(specific, "lblSpecificComponent", "Component"), 0, 0);
    specificLayout->addWidget(txtSpecificComponent_, 0, 1);
    specificLayout->addWidget(
        label(specific, "lblSpecificPackageDescription", "Package Description"), 1, 0);
    specificLayout->addWidget(txtSpecificPackageDescription_, 1, 1);
    specificLayout->addWidget(optSpecificMakeKeepOut_, 2, 0, 1, 2);
    specificLayout->addWidget(makeNotKeepOut, 3, 0, 1, 2);
    specificLayout->addWidget(executeSpecific, 4, 1, Qt::AlignRight);

    auto* close = button(this, "cmdClose", "Close");
    onClick(executeGlobal, [this] { cmdExecuteGlobal_Click(); });
    onClick(executeSpecific, [this] { cmdExecuteSpecific_Click(); });
    // Only Close ends the dialog; both Execute handlers leave it open for further edits.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(global);
    layout->addWidget(specific);
    layout->addWidget(close, 0, Qt::AlignRight);
    fitDialogToContents(*this);
}

void KeepOutDialog::cmdExecuteGlobal_Click()
{
    // True marks every pad Keep Out, false marks every pad Not Keep Out.
    markAllPads(gBoardModel, optGlobalAllKeepOut_->isChecked());
    // redraw_ may be an empty std::function, and calling an empty one throws
    // std::bad_function_call, hence the check.
    if (redraw_)
        redraw_();
}

void KeepOutDialog::cmdExecuteSpecific_Click()
{
    // Both prefix texts go through toCp1252 before they are matched, like every text this file
    // hands to the board routines.
    markPadsByNamePrefix(gBoardModel, toCp1252(txtSpecificComponent_->text()),
        toCp1252(txtSpecificPackageDescription_->text()), optSpecificMakeKeepOut_->isChecked());
    if (redraw_)
        redraw_();
}

void showKeepOutOptions(QWidget* parent, std::function<void()> redraw)
{
    // The redraw callback moves into the dialog, which lives only until exec() returns.
    KeepOutDialog dialog(std::move(redraw), parent);
    dialog.exec();
}

// ---------------------------------------------------------------------- create component

CreateComponentDialog::CreateComponentDialog(
    std::string& name, std::string& package, QWidget* parent)
    : QDialog(parent)
    , name_(name)
    , package_(package)
{
    setObjectName(QStringLiteral("frmBRCreateComponent"));
    setWindowTitle(QStringLiteral("Create Component"));
    setModal(true);
    txtCreateComponentName_ = named(new QLineEdit(this), "txtCreateComponentName");
    txtCreatePackageDescription_ = named(new QLineEdit(this), "txtCreatePackageDescription");
    // The fields open with the current values, converted back from Cp1252.
    txtCreateComponentName_->setText(fromCp1252(name_));
    txtCreatePackageDescription_->setText(fromCp1252(package_));
    auto* ok = button(this, "cmdOK", "OK");
    // As the default button, OK is pressed by Enter from either field.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label(this, "lblCreateComponentName", "Component"), 0, 0);
    layout->addWidget(txtCreateComponentName_, 0, 1);
    layout->addWidget(label(this, "lblCreatePackageDescription", "Package Description"), 1, 0);
    layout->addWidget(txtCreatePackageDescription_, 1, 1);
    layout->addWidget(ok, 2, 1, Qt::AlignRight);
    fitDialogToContents(*this);
}

void CreateComponentDialog::done(int result)
{
    // Runs for accept, reject, Escape and closing the window alike, and before QDialog::done ends
    // exec(), so the caller always sees the texts as the operator left them.
    name_ = toCp1252(txtCreateComponentName_->text());
    package_ = toCp1252(txtCreatePackageDescription_->text());
    QDialog::done(result);
}

void ED_Create_Component(QWidget* parent)
{
    // The two globals carry the last typed name and package into the next opening.
    CreateComponentDialog dialog(gCreateComponentName, gCreateComponentPackage, parent);
    dialog.exec();
}

// -------------------------------------------------------------- removal of CAD data

DeleteCadDataConfirmDialog::DeleteCadDataConfirmDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKTV_DeleteCadDataConfirmDialog"));
    setWindowTitle(QStringLiteral("Confirm CAD Data Deletion"));
    setModal(true);
    auto* question = label(this, "lblConfirmCADDataDeletion",
        "Delete data in selection on all layers or just for the display layer?");
    auto* displayLayer = button(this, "cmdDeleteOnDisplayLayer", "Display Layer only ");
    auto* allLayers = button(this, "cmdDeleteOnAllLayers", "All Layers");
    auto* cancel = button(this, "cmdCancel", "Cancel");
    // Clearing the cancelled flag here, before accept(), means a button answer never goes through
    // the reject override.
    const auto answer = [this](std::int16_t layers) {
        gRemoveAllLayers = layers;
        gRemoveCadDataCancelled = 0;
        accept();
    };
    connect(displayLayer, &QPushButton::clicked, this, [answer] { answer(0); });
    // All layers is stored as -1 and the display layer only as 0.
    connect(allLayers, &QPushButton::clicked, this, [answer] { answer(-1); });
    // Cancel goes through the override below rather than QDialog::reject directly.
    connect(cancel, &QPushButton::clicked, this, &DeleteCadDataConfirmDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(displayLayer);
    buttons->addWidget(allLayers);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addLayout(buttons);
    fitDialogToContents(*this);
}

void DeleteCadDataConfirmDialog::reject()
{
    // Reached for Cancel, Escape and closing the window; gRemoveAllLayers is left as it was, so
    // only the cancelled flag tells the caller to stop.
    gRemoveCadDataCancelled = -1;
    QDialog::reject();
}

void showDeleteCadDataConfirm(QWidget* parent)
{
    DeleteCadDataConfirmDialog dialog(parent);
    dialog.exec();
}

} // namespace ktv
