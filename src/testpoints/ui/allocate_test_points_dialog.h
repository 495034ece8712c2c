// The allocation dialog frmBRAllocateTestPoints: the allocation modes, the elimination options,
// the surface, the split-test file and the test settings of new test points. The runs themselves
// are the allocation engine's; this window loads and stores the options and starts them.
#pragma once

#include "platform/command_registry.h"
#include "testpoints/allocation.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ktv
{

class AllocateTestPointsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AllocateTestPointsDialog(QWidget* parent = nullptr);

    // Where a written report goes: the desktop's text editor, else the station's own text
    // window, unless replaced (tests).
    void setReportOpener(std::function<void(const QString&)> opener);
    // Date and time of the report headers: the regional formats unless replaced (tests).
    void setReportClock(ReportClock clock);

    void TPA_LoadDefaults();
    void TPA_UpdateOptionControls();
    void TPA_BrowseSplitTestFile();
    // `closing`: the store of the dialog's unload, which keeps the job's surface unless the
    // operator chose another one. False when a value was refused (with its message).
    bool TPA_StoreDefaults(bool closing = false);
    // The Allocate button: store the options, then run the selected mode.
    void cmdAllocateTestPoint_Click();

    void done(int result) override;

private:
    void TPA_RunOneTestPerNet();
    void TPA_RunSplitTest();
    void TPA_AllocateAllPoints();
    void TPA_AllocateDevicesGreater2Pins();
    void runMode(AllocationMode mode);

    std::array<QCheckBox*, 4> chkProberCommon_ {};
    QGroupBox* fraZelTest_ = nullptr;
    QCheckBox* chkHMXTdxBusTestStatus_ = nullptr;
    QLineEdit* txtHMXTdxBusTestTolerance_ = nullptr;
    std::array<QComboBox*, 5> cboRange_ {};
    std::array<QComboBox*, 5> cboFreq_ {};
    QLineEdit* txtHMXTdxASATolerance_ = nullptr;
    QLineEdit* txtHMXTdxASAPrecharge_ = nullptr;
    QCheckBox* chkEliminateUndefinedComponents_ = nullptr;
    QCheckBox* chkEliminateSinglePinNets_ = nullptr;
    QCheckBox* chkEliminateViaPoints_ = nullptr;
    QCheckBox* chkEliminateMidNetPoints_ = nullptr;
    QLineEdit* txtSplitTestFilename_ = nullptr;
    QPushButton* cmdSplitTestFilenameBrowse_ = nullptr;
    QRadioButton* optSplitTest_ = nullptr;
    QRadioButton* optOneTestPerNet_ = nullptr;
    QRadioButton* optAllPointGreater2_ = nullptr;
    QRadioButton* optAllPoints_ = nullptr;
    QComboBox* cboTPSurface_ = nullptr;
    int loadedSurfaceIndex_ = -1;

    std::function<void(const QString&)> openReport_;
    ReportClock clock_;
};

// The board view's command: the dialog, modally; afterwards the test points count as changed, are
// put in component and pin order and the views are refreshed, whether or not an allocation ran.
void BV_Allocate_TestPoints(QWidget* parent, CommandRegistry& registry = commands());

} // namespace ktv
