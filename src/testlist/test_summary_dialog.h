// The test summary frmKTV_TestSummary ("Test Summary"): after a pass, how many components the test
// list holds, how many were selected and in which state they now are, the test time, the barcode
// when a reader is fitted, and a pass or fail banner. Its buttons end the run, ask for a repeat
// pass of the failed pins, or end the run and open the board test report.
#pragma once

#include "database/board_model.h"
#include "viewcore/flex_grid.h"

#include <QDialog>
#include <QPixmap>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ktv
{

struct SummaryCounts {
    std::int32_t total = 0;
    std::int32_t tested = 0; // the selected rows
    std::int32_t notUsed = 0;
    std::int32_t notLearnt = 0;
    std::int32_t learntNotTested = 0;
    std::int32_t passed = 0;
    std::int32_t failed = 0;
};

// Counts the rows; the status of each selected row is computed afresh from its test points (only
// those on critical nets with `onlyCritical`). The grid's current row ends on its last row.
SummaryCounts TS_CountDevices(
    FlexGridModel& grid, bool onlyCritical, const BoardModel& model = gBoardModel);

// The banner picture: 1 pass (something tested, nothing failed), 2 fail, 3 grey (nothing tested).
int summaryBanner(const SummaryCounts& counts);
// The three banner pictures of ilsImages, 455 by 94 pixels.
std::vector<QPixmap> summaryBannerImages();

class TestSummaryDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { None, OK, RetestFailed, PrintReport };

    explicit TestSummaryDialog(FlexGridModel& grid, QWidget* parent = nullptr);

    void SetTestTime(std::int32_t milliseconds);
    // Counts the grid and fills the dialog (the form's load).
    void Form_Load();

    const SummaryCounts& counts() const { return counts_; }
    int banner() const { return banner_; }
    Choice choice() const { return choice_; }

    void cmdOK_Click();
    void cmdRetestOnFailed_Click();
    void cmdPrintReport_Click();

private:
    int toPixels(double twips) const;

    FlexGridModel& grid_;
    std::int32_t testTime_ = 0;
    SummaryCounts counts_;
    int banner_ = 3;
    Choice choice_ = Choice::None;
    QLineEdit* txtTestTime_ = nullptr;
    QLineEdit* txtBarcode_ = nullptr;
    QLabel* lblBarcode_ = nullptr;
    QLabel* imaPassFail_ = nullptr;
    std::vector<QLineEdit*> countBoxes_;
};

} // namespace ktv
