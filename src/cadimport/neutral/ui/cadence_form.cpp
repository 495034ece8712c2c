/*
 * Lets the operator pick the IPC-D-356 pads file and the tracks file of a Cadence pair, then reads
 * them. CadenceInputs holds the two paths and the ProcessFiles flag, and CadenceForm shows the
 * paths in read-only boxes and routes every button through runGuarded. The menu entry runs the
 * form modally, copies both paths out once it has closed, and reads the files only when the form
 * was closed by Process Files.
 */
#include "cadimport/neutral/ui/cadence_form.h"

#include "cadimport/common/cad_menu.h"
#include "cadimport/neutral/cadence_reader.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "platform/command_guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace ktv
{

void CadenceInputs::browsePadsFile()
{
    // A cancelled dialog gives an empty pads path, and it also empties lastReturned_, which is the
    // name the tracks dialog offers next.
    const auto chosen = context_.chooseFile({ "Read Cadence IPC-D-356", "IPC (*.*)|*.*", {} });
    pads_ = chosen.value_or(std::string());
    lastReturned_ = pads_;
}

void CadenceInputs::browseTracksFile()
{
    // lastReturned_ is shared with the pads browse, so the tracks dialog starts at the file the
    // pads browse returned last.
    const auto chosen = context_.chooseFile({ "Cadence tracks File", "(*.*)|*.*", lastReturned_ });
    if (chosen)
        lastReturned_ = *chosen;
    // Only a chosen file updates lastReturned_; tracks_ is then set to lastReturned_ in either
    // case.
    tracks_ = lastReturned_;
}

bool CadenceInputs::processFiles()
{
    // Only the pads path is checked here; the tracks path may be empty.
    if (!IP_Cadence_FileExists(pads_)) {
        context_.showMessage({ kMsgPadsFileRequired, {}, MsgIcon::None, MsgButtons::OK, 1 });
        return false;
    }
    // The flag is set only here, so ProcessFiles is true only after a successful Process Files.
    processFiles_ = true;
    return true;
}

CadenceForm::CadenceForm(ImportContext& context, QWidget* parent)
    : QDialog(parent)
    , inputs_(context)
    , pads_(new QLineEdit(this))
    , tracks_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmBRCadenceUI"));
    setWindowTitle(QStringLiteral("Select Cadence Inputs"));
    setModal(true);

    // The text boxes only show the paths; the browse buttons choose them.
    pads_->setObjectName(QStringLiteral("txtCadencePADSFilename"));
    pads_->setReadOnly(true);
    tracks_->setObjectName(QStringLiteral("txtCadenceTRACKSFilename"));
    tracks_->setReadOnly(true);
    auto* padsLabel = new QLabel(QStringLiteral("Pads File (IPC-D-356)"), this);
    padsLabel->setObjectName(QStringLiteral("lblPadsFile"));
    auto* tracksLabel = new QLabel(QStringLiteral("Tracks File (CADCAM)"), this);
    tracksLabel->setObjectName(QStringLiteral("lblTracksFile"));
    auto* browsePads = new QPushButton(QStringLiteral("..."), this);
    browsePads->setObjectName(QStringLiteral("cmdBrowsePADSFile"));
    auto* browseTracks = new QPushButton(QStringLiteral("..."), this);
    browseTracks->setObjectName(QStringLiteral("cmdBrowseTRACKSSFile"));
    auto* process = new QPushButton(QStringLiteral("Process Files"), this);
    process->setObjectName(QStringLiteral("cmdProcessFiles"));
    process->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancelCadence"));

    // The buttons belong to the read the form is part of: what they run is a step of that read.
    const auto onClick = [this](QPushButton* button, std::function<void()> handler) {
        // The handler is moved into the slot, so each connection owns its own copy. It runs
        // through runGuarded while an ExclusiveRun::OwnPart lives for the whole call.
        connect(button, &QPushButton::clicked, this, [handler = std::move(handler)] {
            const ExclusiveRun::OwnPart own;
            runGuarded(handler);
        });
    };
    onClick(browsePads, [this] {
        inputs_.browsePadsFile();
        pads_->setText(QString::fromStdString(inputs_.PadsFilename()));
    });
    onClick(browseTracks, [this] {
        inputs_.browseTracksFile();
        tracks_->setText(QString::fromStdString(inputs_.TracksFilename()));
    });
    // When processFiles fails the form stays open after the message, so the operator can browse
    // and try again.
    onClick(process, [this] {
        if (inputs_.processFiles())
            accept();
    });
    // Clearing the flag makes the menu entry return false without reading.
    onClick(cancel, [this] {
        inputs_.cancel();
        reject();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(padsLabel, 0, 0, 1, 2);
    grid->addWidget(pads_, 1, 0);
    grid->addWidget(browsePads, 1, 1);
    grid->addWidget(tracksLabel, 2, 0, 1, 2);
    grid->addWidget(tracks_, 3, 0);
    grid->addWidget(browseTracks, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(process);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // A height of 0 leaves the height to the layout's minimum.
    resize(520, 0);
}

bool mnuMDI_CadenceIPCD356TrackFiles_Click(ImportContext& context)
{
    std::string pads, tracks;
    {
        // The form lives only in this block, so it is destroyed before the read starts. The paths
        // are copied out first because its accessors return references into it.
        CadenceForm form(context, context.dialogParent());
        form.exec();
        // Closing the window any other way than Process Files leaves the flag false.
        if (!form.ProcessFiles())
            return false;
        pads = form.PadsFilename();
        tracks = form.TracksFilename();
    }
    return IP_Cadence_ReadFiles(context, pads, tracks);
}

void registerNeutralReaderForms()
{
    // The registry keys are the forms' object names, as set in their constructors.
    registerCadReader("frmBRCadenceUI", mnuMDI_CadenceIPCD356TrackFiles_Click);
    registerCadReader("frmBRGerber", mnuMDI_GerberPlotData_Click);
}

} // namespace ktv
