/*
 * Builds the modal "Export to Vorlo NOXT" dialog, which edits a NoxtEntries and hands it to the
 * free NXE_Export. The constructor lays out the boxes, wires the buttons and the tidying of the
 * count and offset boxes, then fills every widget from the defaults overlaid by the saved
 * settings. entries() and setEntries() convert between the widgets and the struct, passing text
 * through CP1252 in both directions. Any close that goes through done() saves the current entries
 * before the dialog goes away. MDI_VorloNOXT opens the dialog only once both alignment points are
 * set.
 */
#include "app/noxt_export_dialog.h"

#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"
#include "viewcore/view_context.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ktv
{

namespace
{
    QLineEdit* edit(const char* name, QWidget* parent)
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    }
    QRadioButton* option(const char* name, const char* caption, QWidget* parent)
    {
        auto* o = new QRadioButton(QString::fromLatin1(caption), parent);
        o->setObjectName(QString::fromLatin1(name));
        return o;
    }
    // The struct's strings hold CP1252 bytes, not UTF-8; shown() is the reverse step, so a value
    // read and written back keeps its characters as far as CP1252 can hold them.
    std::string text(const QLineEdit* e)
    {
        return toCp1252(e->text());
    }
    QString shown(const std::string& bytes)
    {
        return fromCp1252(bytes);
    }
} // namespace

// board_ is kept as a reference, so the board must outlive the dialog.
NoxtExportDialog::NoxtExportDialog(const BoardModel& board, LayerCode displayLayer,
    std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent)
    , board_(board)
    , displayLayer_(displayLayer)
    , settingsFile_(std::move(settingsFile))
{
    setObjectName(QStringLiteral("frmKTV_ExportVorloNOXT"));
    setWindowTitle(QString::fromLatin1(kNoxtTitle));
    setModal(true);

    auto* fraUnits = new QGroupBox(QStringLiteral("Units"), this);
    fraUnits->setObjectName(QStringLiteral("fraUnits"));
    optImperial_ = option("optImperial", "Imperial (Inch)", fraUnits);
    optMetric_ = option("optMetric", "Metric (mm)", fraUnits);
    auto* unitsLayout = new QVBoxLayout(fraUnits);
    unitsLayout->addWidget(optImperial_);
    unitsLayout->addWidget(optMetric_);

    auto* fraModel = new QGroupBox(QStringLiteral("NOXT Model"), this);
    fraModel->setObjectName(QStringLiteral("fraNOXTModel"));
    optNOXT410_ = option("optNOXT410", "NOXT410", fraModel);
    optNOXT420_ = option("optNOXT420", "NOXT420", fraModel);
    auto* modelLayout = new QVBoxLayout(fraModel);
    modelLayout->addWidget(optNOXT410_);
    modelLayout->addWidget(optNOXT420_);

    auto* fraFile = new QGroupBox(QStringLiteral("Filename"), this);
    fraFile->setObjectName(QStringLiteral("fraExportFilename"));
    txtExportFilename_ = edit("txtExportFilename", fraFile);
    auto* browse = new QPushButton(QStringLiteral(">"), fraFile);
    browse->setObjectName(QStringLiteral("cmdExportBrowse"));
    auto* fileLayout = new QHBoxLayout(fraFile);
    fileLayout->addWidget(new QLabel(QStringLiteral("Export Filename"), fraFile));
    fileLayout->addWidget(txtExportFilename_, 1);
    fileLayout->addWidget(browse);

    auto* fraPoints = new QGroupBox(QStringLiteral("Alignment Point Descriptions"), this);
    fraPoints->setObjectName(QStringLiteral("fraAlignmentPointDescriptions"));
    txtAlignmentPoint1Description_ = edit("txtAlignmentPoint1Description", fraPoints);
    txtAlignmentPoint2Description_ = edit("txtAlignmentPoint2Description", fraPoints);
    auto* pointsLayout = new QFormLayout(fraPoints);
    pointsLayout->addRow(
        QStringLiteral("Point 1 Description (Fiducial 1)"), txtAlignmentPoint1Description_);
    pointsLayout->addRow(
        QStringLiteral("Point 2 Description (Fiducial 2)"), txtAlignmentPoint2Description_);

    auto* fraStep = new QGroupBox(QStringLiteral("Step and Repeat"), this);
    fraStep->setObjectName(QStringLiteral("fraStepandRepeat"));
    txtCouponXCount_ = edit("txtCouponXCount", fraStep);
    txtCouponYCount_ = edit("txtCouponYCount", fraStep);
    txtCouponXOffset_ = edit("txtCouponXOffset", fraStep);
    txtCouponYOffset_ = edit("txtCouponYOffset", fraStep);
    auto* stepLayout = new QFormLayout(fraStep);
    stepLayout->addRow(QStringLiteral("X Count"), txtCouponXCount_);
    stepLayout->addRow(QStringLiteral("Y Count"), txtCouponYCount_);
    stepLayout->addRow(QStringLiteral("X Offset"), txtCouponXOffset_);
    stepLayout->addRow(QStringLiteral("Y Offset"), txtCouponYOffset_);

    auto* exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    // With autoDefault off on both buttons, pressing Enter in a box does not click Export or
    // Close.
    exportButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);

    auto* options = new QHBoxLayout;
    options->addWidget(fraUnits);
    options->addWidget(fraModel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraFile);
    layout->addLayout(options);
    layout->addWidget(fraPoints);
    layout->addWidget(fraStep);
    layout->addLayout(buttons);

    // Each handler runs through guarded(), the same wrapper the adjustment tab's handlers use.
    connect(browse, &QPushButton::clicked, this, guarded([this] { NXE_BrowseExportFile(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { NXE_Export(); }));
    connect(closeButton, &QPushButton::clicked, this, guarded([this] { reject(); }));
    // editingFinished fires on Return or when the box loses the focus; the box's text is then
    // replaced by its tidied form, for example through tidyNoxtCount for the counts.
    for (QLineEdit* count : { txtCouponXCount_, txtCouponYCount_ })
        connect(count, &QLineEdit::editingFinished, this,
            guarded([count] { count->setText(shown(tidyNoxtCount(text(count)))); }));
    for (QLineEdit* offset : { txtCouponXOffset_, txtCouponYOffset_ })
        connect(offset, &QLineEdit::editingFinished, this,
            guarded([offset] { offset->setText(shown(tidyNoxtOffset(text(offset)))); }));

    // This must come last because setEntries writes into every widget created above. The defaults
    // come first, derived from the job path, and the saved settings are then read over them.
    setEntries(NXE_DefaultFilename(board.JobPath, settingsFile_));
}

// The boxes are read as they stand, with no checks here; NXE_Validate runs inside the export.
NoxtEntries NoxtExportDialog::entries() const
{
    NoxtEntries e;
    e.imperial = optImperial_->isChecked();
    e.metric = optMetric_->isChecked();
    e.noxt410 = optNOXT410_->isChecked();
    e.noxt420 = optNOXT420_->isChecked();
    e.exportFilename = text(txtExportFilename_);
    e.point1Description = text(txtAlignmentPoint1Description_);
    e.point2Description = text(txtAlignmentPoint2Description_);
    e.xCount = text(txtCouponXCount_);
    e.yCount = text(txtCouponYCount_);
    e.xOffset = text(txtCouponXOffset_);
    e.yOffset = text(txtCouponYOffset_);
    return e;
}

// Checking one radio button unchecks the other in its group box, and the order of calls settles
// ties. When both unit flags are set, Imperial wins; when both model flags are set, NOXT420 wins.
// This matches the struct's defaults.
void NoxtExportDialog::setEntries(const NoxtEntries& e)
{
    optImperial_->setChecked(e.imperial);
    optMetric_->setChecked(e.metric && !e.imperial);
    optNOXT420_->setChecked(e.noxt420);
    optNOXT410_->setChecked(e.noxt410 && !e.noxt420);
    txtExportFilename_->setText(shown(e.exportFilename));
    txtAlignmentPoint1Description_->setText(shown(e.point1Description));
    txtAlignmentPoint2Description_->setText(shown(e.point2Description));
    txtCouponXCount_->setText(shown(e.xCount));
    txtCouponYCount_->setText(shown(e.yCount));
    txtCouponXOffset_->setText(shown(e.xOffset));
    txtCouponYOffset_->setText(shown(e.yOffset));
}

// A name is proposed only when the job path's file name had a dot: "job.brd" proposes "job", while
// a dotless job path proposes an empty name. Cancelling the save dialog leaves the box as it was.
void NoxtExportDialog::NXE_BrowseExportFile()
{
    bool hadDot = false;
    const std::string base = paths::beforeFirstDotOfName(board_.JobPath, &hadDot);
    const std::optional<std::string> name
        = fileDialogs().save({ kNoxtTitle, kNoxtFilter, hadDot ? base : std::string() });
    if (name)
        txtExportFilename_->setText(shown(*name));
}

// The dialog stays open after an export, whether it succeeded or not, so the operator can change
// entries and export again.
bool NoxtExportDialog::NXE_Export()
{
    return ktv::NXE_Export(entries(), board_, displayLayer_);
}

void NoxtExportDialog::done(int result)
{
    // Saving happens before QDialog::done, so the entries persist whether the dialog was left by
    // Close or by the window's close. A failed write is silent, and its result is ignored.
    NXE_SaveSettings(entries(), settingsFile_);
    QDialog::done(result);
}

void MDI_VorloNOXT(QWidget* parent)
{
    // The check runs before any dialog is built, so no settings are read or written when it fails.
    if (!noxtAlignmentPointsSet(gBoardModel)) {
        showMessage(kMsgNoxtNoAlignment, MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    // The board and layer are read from the global board model and view context at the moment the
    // menu item is chosen. exec() blocks until the dialog closes.
    NoxtExportDialog dialog(
        gBoardModel, gBoardViewContext.DisplayLayer, noxtSettingsPath(), parent);
    dialog.exec();
}

} // namespace ktv
