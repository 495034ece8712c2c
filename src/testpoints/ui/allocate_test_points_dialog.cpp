/*
 * Loads the allocation options and the test settings of new test points from the job defaults and
 * process-wide globals into the dialog's widgets, writes them back, and starts one allocation run.
 * The constructor builds the widgets and then calls TPA_LoadDefaults. Allocate calls
 * TPA_StoreDefaults and then runMode for the checked mode. runMode builds a job from the board,
 * passes it with gTestPointTable to TPA_Allocate, and hands any report path to the report opener.
 * Every close goes through done, which stores again with closing set, so the job's surface is kept
 * unless the selection changed. BV_Allocate_TestPoints runs the dialog, then marks the test points
 * changed, reorders them and refreshes the views.
 */
#include "testpoints/ui/allocate_test_points_dialog.h"

#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/main_shell.h"
#include "platform/outside_program.h"
#include "platform/qt_operator_messages.h"
#include "platform/text_file_window.h"
#include "prober/prober.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "testpoints/new_test_point.h"
#include "testpoints/test_point_order.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>
#include <utility>

namespace ktv
{

namespace
{

    // Status panel 1 of the main window, when there is one.
    class ShellStatusPanel : public StatusPanel
    {
    public:
        // The text is converted from CP1252 before it reaches status slot 1; without a main window
        // it is dropped.
        void showText(const std::string& text) override
        {
            if (MainShell* shell = mainShell())
                shell->setStatusText(1, fromCp1252(text));
        }
    };

    // The hourglass for the length of a run.
    class WaitPointer
    {
    public:
        // The cursor is set here and restored by the destructor, so an exception that leaves the
        // run still restores it; copying is deleted so each set is matched by exactly one restore.
        WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitPointer() { QApplication::restoreOverrideCursor(); }
        WaitPointer(const WaitPointer&) = delete;
        WaitPointer& operator=(const WaitPointer&) = delete;
    };

    // The default report clock: today's date and the current time in the system locale's short
    // formats, converted to CP1252.
    ReportStamp regionalStamp()
    {
        const QLocale locale = QLocale::system();
        return { toCp1252(locale.toString(QDate::currentDate(), QLocale::ShortFormat)),
            toCp1252(locale.toString(QTime::currentTime(), QLocale::ShortFormat)) };
    }

    // A box's whole number, or nothing when it holds no number or one beyond 16 bits.
    std::optional<std::int16_t> boxValue(const QLineEdit* box)
    {
        bool ok = false;
        // The trimmed text is parsed as a double: " 12 " gives 12, and "abc" or an empty box gives
        // nothing.
        const double value = box->text().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // toInt16 throws OverflowError outside the 16-bit range, so "40000" also gives nothing.
        try {
            return toInt16(value);
        } catch (const OverflowError&) {
            return std::nullopt;
        }
    }

    // When the box has no usable value the variable keeps what it held.
    void storeBox(const QLineEdit* box, std::int16_t& variable)
    {
        if (const auto value = boxValue(box))
            variable = *value;
    }

    // Check boxes are stored as 1 or 0, while options are stored as -1 or 0; TPA_LoadDefaults
    // reads both back with these conventions.
    std::int16_t checkValue(const QCheckBox* box)
    {
        return box->isChecked() ? 1 : 0;
    }
    std::int16_t optionValue(const QRadioButton* option)
    {
        return option->isChecked() ? std::int16_t { -1 } : std::int16_t { 0 };
    }

    // Sets the Qt object name and returns the same pointer with its own type, so it can wrap a new
    // expression directly.
    template <class Widget> Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    QLineEdit* numberBox(QWidget* parent, const char* name)
    {
        auto* box = named(new QLineEdit(parent), name);
        // Number boxes are capped at 60 pixels wide.
        box->setMaximumWidth(60);
        return box;
    }

    // A labelled box with its unit.
    void addBoxRow(
        QGridLayout* grid, int row, const QString& label, QLineEdit* box, const QString& unit)
    {
        // Columns 0, 1 and 2 of the row take the label, the box and the unit.
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(unit), row, 2);
    }

} // namespace

// The default opener converts the path to the local file-name encoding. It falls back to a text
// window parented to this dialog when the desktop cannot open the file.
AllocateTestPointsDialog::AllocateTestPointsDialog(QWidget* parent)
    : QDialog(parent)
    , openReport_([this](const QString& path) {
        // The desktop's text editor, on its own; the station's own window only where the desktop
        // has none.
        const std::filesystem::path report(QFile::encodeName(path).toStdString());
        if (!outsidePrograms().openOnDesktop(report))
            showTextFileWindow(report, this);
    })
    , clock_(regionalStamp)
{
    setObjectName(QStringLiteral("frmBRAllocateTestPoints"));
    setWindowTitle(QStringLiteral("Allocate Test Points"));
    setModal(true);

    // Test settings of new test points.
    auto* signatures = new QGridLayout;
    // Five signature frames are laid out three per row: s / 3 and s % 3 put signatures 1 to 3 on
    // row 0 and signatures 4 and 5 on row 1, columns 0 and 1, which leaves row 1, column 2 for
    // General.
    for (int s = 0; s < 5; ++s) {
        // n is the 1-based signature number used in the object names; s = 0 gives "fraSignature1"
        // and "cboSig1HMXTdxRangeBitmask".
        const QByteArray n = QByteArray::number(s + 1);
        auto* frame = named(new QGroupBox(QStringLiteral("Signature %1 Settings").arg(s + 1), this),
            QByteArray("fraSignature" + n).constData());
        auto* grid = new QGridLayout(frame);
        cboRange_[static_cast<std::size_t>(s)] = named(
            new QComboBox(frame), QByteArray("cboSig" + n + "HMXTdxRangeBitmask").constData());
        cboFreq_[static_cast<std::size_t>(s)] = named(
            new QComboBox(frame), QByteArray("cboSig" + n + "HMXTdxFreqBitmask").constData());
        grid->addWidget(new QLabel(QStringLiteral("Range")), 0, 0);
        grid->addWidget(cboRange_[static_cast<std::size_t>(s)], 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Frequency")), 1, 0);
        grid->addWidget(cboFreq_[static_cast<std::size_t>(s)], 1, 1);
        signatures->addWidget(frame, s / 3, s % 3);
    }

    auto* general = named(new QGroupBox(QStringLiteral("General"), this), "fraGeneral");
    auto* generalGrid = new QGridLayout(general);
    txtHMXTdxASATolerance_ = numberBox(general, "txtHMXTdxASATolerance");
    txtHMXTdxASAPrecharge_ = numberBox(general, "txtHMXTdxASAPrecharge");
    addBoxRow(generalGrid, 0, QStringLiteral("NI Tolerance"), txtHMXTdxASATolerance_,
        QStringLiteral("%"));
    addBoxRow(generalGrid, 1, QStringLiteral("NI Pre-Charge"), txtHMXTdxASAPrecharge_,
        QStringLiteral("mS"));
    signatures->addWidget(general, 1, 2);

    auto* commons
        = named(new QGroupBox(QStringLiteral("Switchable Commons"), this), "fraSwitchableCommons");
    auto* commonsRow = new QHBoxLayout(commons);
    // Four check boxes labelled 1 to 4, one for each switchable common flag.
    for (int c = 0; c < 4; ++c) {
        chkProberCommon_[static_cast<std::size_t>(c)]
            = named(new QCheckBox(QString::number(c + 1), commons),
                QByteArray("chkProberCommon" + QByteArray::number(c + 1)).constData());
        commonsRow->addWidget(chkProberCommon_[static_cast<std::size_t>(c)]);
    }

    // The Zel frame is kept as a member because TPA_LoadDefaults shows or hides it.
    fraZelTest_ = named(new QGroupBox(QStringLiteral("Zel Test"), this), "fraZelTest");
    auto* zelGrid = new QGridLayout(fraZelTest_);
    chkHMXTdxBusTestStatus_ = named(
        new QCheckBox(QStringLiteral("Enable Zel Test"), fraZelTest_), "chkHMXTdxBusTestStatus");
    txtHMXTdxBusTestTolerance_ = numberBox(fraZelTest_, "txtHMXTdxBusTestTolerance");
    zelGrid->addWidget(chkHMXTdxBusTestStatus_, 0, 0, 1, 3);
    addBoxRow(zelGrid, 1, QStringLiteral("Zel Test Tolerance"), txtHMXTdxBusTestTolerance_,
        QStringLiteral("%"));

    // Elimination, mode and surface.
    auto* elimination = named(
        new QGroupBox(QStringLiteral("Test Point Elimination"), this), "fraTestPointElimination");
    auto* eliminationColumn = new QVBoxLayout(elimination);
    chkEliminateUndefinedComponents_
        = named(new QCheckBox(QStringLiteral("Eliminate Undefined Components"), elimination),
            "chkEliminateUndefinedComponents");
    chkEliminateSinglePinNets_
        = named(new QCheckBox(QStringLiteral("Eliminate Single Pin Nets"), elimination),
            "chkEliminateSinglePinNets");
    chkEliminateViaPoints_
        = named(new QCheckBox(QStringLiteral("Eliminate Via Points"), elimination),
            "chkEliminateViaPoints");
    chkEliminateMidNetPoints_
        = named(new QCheckBox(QStringLiteral("Eliminate MidNet Points"), elimination),
            "chkEliminateMidNetPoints");
    for (QCheckBox* box : { chkEliminateUndefinedComponents_, chkEliminateSinglePinNets_,
             chkEliminateViaPoints_, chkEliminateMidNetPoints_ })
        eliminationColumn->addWidget(box);

    auto* allocation = named(
        new QGroupBox(QStringLiteral("Test Point Allocation"), this), "fraTestPointAllocation");
    auto* allocationGrid = new QGridLayout(allocation);
    optSplitTest_ = named(
        new QRadioButton(QStringLiteral("Split Test (Read Nets from TPA File)"), allocation),
        "optSplitTest");
    txtSplitTestFilename_ = named(new QLineEdit(allocation), "txtSplitTestFilename");
    cmdSplitTestFilenameBrowse_
        = named(new QPushButton(QStringLiteral("..."), allocation), "cmdSplitTestFilenameBrowse");
    optOneTestPerNet_ = named(
        new QRadioButton(QStringLiteral("One Test Per Net"), allocation), "optOneTestPerNet");
    optAllPointGreater2_
        = named(new QRadioButton(QStringLiteral("All Devices With > 2 Pins"), allocation),
            "optAllPointGreater2");
    optAllPoints_
        = named(new QRadioButton(QStringLiteral("All Points"), allocation), "optAllPoints");
    // The button group makes the four mode options mutually exclusive. Each click re-derives the
    // controls that depend on the mode.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* option :
        { optSplitTest_, optOneTestPerNet_, optAllPointGreater2_, optAllPoints_ }) {
        modes->addButton(option);
        connect(option, &QRadioButton::clicked, this,
            &AllocateTestPointsDialog::TPA_UpdateOptionControls);
    }
    allocationGrid->addWidget(optSplitTest_, 0, 0, 1, 2);
    allocationGrid->addWidget(txtSplitTestFilename_, 1, 0);
    allocationGrid->addWidget(cmdSplitTestFilenameBrowse_, 1, 1);
    allocationGrid->addWidget(optOneTestPerNet_, 2, 0, 1, 2);
    allocationGrid->addWidget(optAllPointGreater2_, 3, 0, 1, 2);
    allocationGrid->addWidget(optAllPoints_, 4, 0, 1, 2);

    auto* surface
        = named(new QGroupBox(QStringLiteral("Test Point Surface"), this), "fraTestPointSurface");
    auto* surfaceRow = new QHBoxLayout(surface);
    cboTPSurface_ = named(new QComboBox(surface), "cboTPSurface");
    surfaceRow->addWidget(new QLabel(QStringLiteral("Test Point Surface")));
    surfaceRow->addWidget(cboTPSurface_);

    auto* allocate
        = named(new QPushButton(QStringLiteral("Allocate"), this), "cmdAllocateTestPoint");
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    // Allocate and Browse run through runGuarded. Close rejects, and the reject reaches done,
    // which stores the options.
    connect(allocate, &QPushButton::clicked, this,
        [this] { runGuarded([this] { cmdAllocateTestPoint_Click(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSplitTestFilenameBrowse_, &QPushButton::clicked, this,
        [this] { runGuarded([this] { TPA_BrowseSplitTestFile(); }); });

    // The left column holds the signature grid over the commons and Zel frames. The right column
    // holds elimination, allocation, surface and the buttons.
    auto* left = new QVBoxLayout;
    left->addLayout(signatures);
    auto* lower = new QHBoxLayout;
    lower->addWidget(commons);
    lower->addWidget(fraZelTest_);
    left->addLayout(lower);
    auto* right = new QVBoxLayout;
    right->addWidget(elimination);
    right->addWidget(allocation);
    right->addWidget(surface);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(allocate);
    buttons->addWidget(close);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // Loading comes last because it reads and sets every widget built above.
    TPA_LoadDefaults();
}

void AllocateTestPointsDialog::setReportOpener(std::function<void(const QString&)> opener)
{
    openReport_ = std::move(opener);
}

void AllocateTestPointsDialog::setReportClock(ReportClock clock)
{
    clock_ = std::move(clock);
}

void AllocateTestPointsDialog::TPA_LoadDefaults()
{
    // The signature bitmasks, tolerances, precharge, commons and bus test come from
    // TP_TestingDefaults. The modes, elimination flags, split file and surface come from globals.
    const JobTestProperties defaults = TP_TestingDefaults();
    for (std::size_t s = 0; s < 5; ++s) {
        cboRange_[s]->clear();
        // Each combo is refilled with fixed names, so its current index is 0. setCurrentText then
        // selects the item named for the stored bitmask; a name that matches no item leaves High
        // selected.
        cboRange_[s]->addItems(
            { QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"),
                QStringLiteral("Logic"), QStringLiteral("Junction"), QStringLiteral("None") });
        cboRange_[s]->setCurrentText(
            QString::fromStdString(HMX_RangeBitmaskToName(defaults.SigRangeBitmask[s])));
        cboFreq_[s]->clear();
        cboFreq_[s]->addItems({ QStringLiteral("High"), QStringLiteral("Medium"),
            QStringLiteral("Low"), QStringLiteral("None") });
        cboFreq_[s]->setCurrentText(
            QString::fromStdString(HMX_FreqBitmaskToName(defaults.SigFreqBitmask[s])));
    }
    txtHMXTdxASATolerance_->setText(QString::number(defaults.Tolerance));
    txtHMXTdxASAPrecharge_->setText(QString::number(defaults.Precharge));
    std::array<std::int16_t, 4> commons {};
    // The four common flags are decoded into 0 or 1 values, and a box is checked only for a 1.
    PRB_DecodeFlags4(defaults.ProberSwitchComs, commons[0], commons[1], commons[2], commons[3]);
    for (std::size_t c = 0; c < 4; ++c)
        chkProberCommon_[c]->setChecked(commons[c] == 1);
    chkHMXTdxBusTestStatus_->setChecked(defaults.BusTestStatus != 0);
    txtHMXTdxBusTestTolerance_->setText(QString::number(defaults.BusTestTolerance));
    // The Zel frame is shown only when gZelOptionPresent is -1.
    fraZelTest_->setHidden(gZelOptionPresent != -1);

    // Options are set in this order. Within the exclusive group, a later option set to true
    // unchecks an earlier one, so One Test Per Net wins when several globals are set.
    optAllPoints_->setChecked(gTPAAllPoints != 0);
    optAllPointGreater2_->setChecked(gTPAAllPointsGreater2 != 0);
    optOneTestPerNet_->setChecked(gTPAOneTestPerNet != 0 || gTPASplitTest == -1);
    // The second call at the end re-derives the single-pin check from the mode. It overrides the
    // stored value loaded below.
    TPA_UpdateOptionControls();

    txtSplitTestFilename_->setText(QString::fromStdString(gTPASplitTestFile));
    chkEliminateMidNetPoints_->setChecked(gTPAEliminateMidNetPoints == 1);
    chkEliminateViaPoints_->setChecked(gTPAEliminateViaPoints == 1);
    chkEliminateSinglePinNets_->setChecked(gTPAEliminateSinglePinNets == 1);
    chkEliminateUndefinedComponents_->setChecked(gTPAEliminateUndefinedComponents == 1);

    // The surface list opens on the job's surface when the board has that layer, else on its
    // first layer.
    cboTPSurface_->clear();
    for (const std::string& layer : std::as_const(gLayerList))
        cboTPSurface_->addItem(QString::fromStdString(layer));
    // Items may carry names ("2 - BOTTOM"): the item is the one whose leading number is the
    // surface.
    int jobSurface = 0;
    for (int i = 0; i < cboTPSurface_->count(); ++i) {
        // Val takes the item's leading number: "2 - BOTTOM" gives 2 and matches gTPASurface 2.
        // When no item matches, index 0, the first layer, stays.
        if (Val(cboTPSurface_->itemText(i).toStdString()) == gTPASurface) {
            jobSurface = i;
            break;
        }
    }
    cboTPSurface_->setCurrentIndex(jobSurface);
    // The loaded index is remembered so a closing store can tell whether the operator picked
    // another surface.
    loadedSurfaceIndex_ = cboTPSurface_->currentIndex();

    TPA_UpdateOptionControls();
}

void AllocateTestPointsDialog::TPA_UpdateOptionControls()
{
    // Single-pin elimination is checked for every mode except All Points and All Devices With > 2
    // Pins. Each mode click replaces the operator's choice.
    chkEliminateSinglePinNets_->setChecked(
        !(optAllPoints_->isChecked() || optAllPointGreater2_->isChecked()));
    // The split-test file box and its browse button are usable only in split-test mode.
    txtSplitTestFilename_->setEnabled(optSplitTest_->isChecked());
    cmdSplitTestFilenameBrowse_->setEnabled(optSplitTest_->isChecked());
}

void AllocateTestPointsDialog::TPA_BrowseSplitTestFile()
{
    // The picker is filtered to .txt files. Cancelling returns an empty path, and the box keeps
    // its text.
    const QString path = QFileDialog::getOpenFileName(this,
        QStringLiteral("Read Split Test File (previously saved Test Point Allocation report)"),
        QString(), QStringLiteral("TPA (*.txt)"));
    if (!path.isEmpty())
        txtSplitTestFilename_->setText(path);
}

bool AllocateTestPointsDialog::TPA_StoreDefaults(bool closing)
{
    for (std::size_t s = 0; s < 5; ++s) {
        // The names are turned back into bitmasks, which reverses the conversion in
        // TPA_LoadDefaults.
        gBoardModel.SetASA.SigRangeBitmask[s]
            = HMX_RangeNameToBitmask(cboRange_[s]->currentText().toStdString());
        gBoardModel.SetASA.SigFreqBitmask[s]
            = HMX_FreqNameToBitmask(cboFreq_[s]->currentText().toStdString());
    }
    // A box without a usable number keeps the value stored before.
    storeBox(txtHMXTdxASATolerance_, gSetASATolerance);
    // A precharge the Junction range cannot raise by its 100 is refused.
    bool stored = true;
    // A precharge box with no usable number is skipped as the other boxes are, and the old
    // precharge stays.
    if (const auto precharge = boxValue(txtHMXTdxASAPrecharge_)) {
        if (*precharge > kMaxPrecharge) {
            showMessage(kPrechargeTooHighText, MsgButtons::OK, MsgIcon::Exclamation);
            // The refusal only makes the store return false; every other setting below is still
            // written.
            stored = false;
        } else {
            gSetASAPrecharge = *precharge;
        }
    }
    storeBox(txtHMXTdxBusTestTolerance_, gSetASABusTestTolerance);
    // The four common check boxes are packed back into the single flags value.
    PRB_EncodeFlags4(gSetASAProberSwitchComs, checkValue(chkProberCommon_[0]),
        checkValue(chkProberCommon_[1]), checkValue(chkProberCommon_[2]),
        checkValue(chkProberCommon_[3]));
    gSetASABusTestStatus = checkValue(chkHMXTdxBusTestStatus_);

    // Each mode global becomes -1 for the checked option and 0 for the others.
    gTPAAllPoints = optionValue(optAllPoints_);
    gTPAAllPointsGreater2 = optionValue(optAllPointGreater2_);
    gTPAOneTestPerNet = optionValue(optOneTestPerNet_);
    gTPASplitTest = optionValue(optSplitTest_);
    gTPASplitTestFile = txtSplitTestFilename_->text().toStdString();
    gTPAEliminateMidNetPoints = checkValue(chkEliminateMidNetPoints_);
    gTPAEliminateViaPoints = checkValue(chkEliminateViaPoints_);
    gTPAEliminateSinglePinNets = checkValue(chkEliminateSinglePinNets_);
    gTPAEliminateUndefinedComponents = checkValue(chkEliminateUndefinedComponents_);

    // When closing with the surface untouched, gTPASurface is left as loaded. A job surface
    // missing from the list, where the combo fell back to the first layer, is therefore not
    // overwritten by that layer.
    if (closing && cboTPSurface_->currentIndex() == loadedSurfaceIndex_)
        return stored;
    try {
        // The surface is the leading number of the selected item, "2 - BOTTOM" giving 2.
        gTPASurface = toInt16(Val(cboTPSurface_->currentText().toStdString()));
    } catch (const OverflowError&) {
        // A layer name beyond 16 bits names no surface; the surface stays.
    }
    return stored;
}

void AllocateTestPointsDialog::cmdAllocateTestPoint_Click()
{
    // A refused value stops the run; its message has already been shown.
    if (!TPA_StoreDefaults())
        return;
    // Only the first checked mode runs; with none checked, Allocate does nothing after storing.
    if (optAllPoints_->isChecked())
        TPA_AllocateAllPoints();
    else if (optAllPointGreater2_->isChecked())
        TPA_AllocateDevicesGreater2Pins();
    else if (optOneTestPerNet_->isChecked())
        TPA_RunOneTestPerNet();
    else if (optSplitTest_->isChecked())
        TPA_RunSplitTest();
}

void AllocateTestPointsDialog::done(int result)
{
    // Every close path stores with closing set. The result is ignored, so a refused precharge does
    // not keep the dialog open.
    TPA_StoreDefaults(true);
    QDialog::done(result);
}

// Each of the four mode handlers only forwards its mode to runMode.
void AllocateTestPointsDialog::TPA_RunOneTestPerNet()
{
    runMode(AllocationMode::OneTestPerNet);
}
void AllocateTestPointsDialog::TPA_RunSplitTest()
{
    runMode(AllocationMode::SplitTest);
}
void AllocateTestPointsDialog::TPA_AllocateAllPoints()
{
    runMode(AllocationMode::AllPoints);
}
void AllocateTestPointsDialog::TPA_AllocateDevicesGreater2Pins()
{
    runMode(AllocationMode::DevicesGreater2Pins);
}

void AllocateTestPointsDialog::runMode(AllocationMode mode)
{
    // The status panel and the job's pointer to it live only for this call, which covers the run.
    ShellStatusPanel status;
    AllocationJob job = TPA_JobFromBoard();
    // The job gets the dialog's clock, the regional one unless setReportClock replaced it.
    job.clock = clock_;
    job.status = &status;
    std::filesystem::path report;
    {
        // The hourglass scope closes before the report is opened, so the editor does not open
        // under the wait cursor; it is also restored if TPA_Allocate throws.
        WaitPointer wait;
        report = TPA_Allocate(mode, job, gTestPointTable);
    }
    // An empty path means no report was written; the check also covers an empty opener set through
    // setReportOpener.
    if (!report.empty() && openReport_)
        openReport_(QString::fromStdString(report.string()));
}

void BV_Allocate_TestPoints(QWidget* parent, CommandRegistry& registry)
{
    {
        // The dialog is destroyed before the follow-up steps, after its done has stored the
        // options.
        AllocateTestPointsDialog dialog(parent);
        dialog.exec();
    }
    // The changed flag is raised and the table is ordered even when no allocation ran; the result
    // of STP_EnsureSorted is not used.
    gTestPointsChanged = -1;
    STP_EnsureSorted();
    // The views show the new test points at once: the test list refreshes them all; without one
    // the board view redraws itself.
    if (!registry.run("TL_Display_AllViews"))
        registry.run("BV_Display_BoardView");
}

} // namespace ktv
