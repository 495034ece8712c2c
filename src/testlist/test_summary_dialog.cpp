/*
 * Builds the modal test summary shown after a pass. It counts the list's rows by component status,
 * lays out captioned read-only boxes sized in twips and converted to pixels, and draws a PASS,
 * FAIL or grey banner. Form_Load reads the test time, the barcode response and the critical-net
 * flag as they are when it runs, so SetTestTime must come first. Each button records a choice and
 * accepts the dialog. OK clears gRepeatOnFail and Retest sets it to -1, which the run's pass loop
 * reads once the summary returns.
 */
#include "testlist/test_summary_dialog.h"

#include "database/settings.h"
#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"
#include "testlist/component_status.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_runs.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <utility>

namespace ktv
{

namespace
{

    // A caption followed by dots up to `length` characters.
    QString dotted(const char* caption, int length)
    {
        // Pads with dots only when the caption is shorter: "Test Time" (9 characters) with length
        // 92 gets 83 dots, and a caption at or over the length stays as it is.
        QString text = QString::fromLatin1(caption);
        if (text.size() < length)
            text += QString(length - text.size(), QLatin1Char('.'));
        return text;
    }

    QPixmap bannerPicture(const QColor& colour, const QString& text)
    {
        // The picture is 455 by 94 pixels, the same size imaPassFail is given below; the 4-pixel
        // border is drawn 2 pixels in so its stroke stays inside the picture.
        QPixmap picture(455, 94);
        picture.fill(colour);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour.darker(160), 4));
        p.drawRect(QRectF(2, 2, 451, 90));
        // An empty text leaves a plain frame, which is the grey third banner.
        if (!text.isEmpty()) {
            QFont font = p.font();
            font.setPixelSize(60);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRect(0, 0, 455, 94), Qt::AlignCenter, text);
        }
        return picture;
    }

} // namespace

// Every row below the header adds to the total, but only highlighted rows count as tested and have
// their status looked up. A status outside the five cases adds to tested alone. As a side effect
// the grid's current row moves to the last row whenever the list has any rows.
SummaryCounts TS_CountDevices(FlexGridModel& grid, bool onlyCritical, const BoardModel& model)
{
    SummaryCounts c;
    for (int row = 1; row < grid.rows(); ++row) {
        ++c.total;
        if (!grid.isHighlighted(row))
            continue;
        ++c.tested;
        // The component name is padded to 20 characters before the status lookup.
        const FixedText<20> component(padText(toCp1252(grid.text(row, kColComponent)), 20));
        switch (componentStatus(model, component, onlyCritical).status) {
        case kComponentNone:
            ++c.notUsed;
            break;
        case kComponentNeedsLearning:
            ++c.notLearnt;
            break;
        case kComponentLearnt:
            ++c.learntNotTested;
            break;
        case kComponentPass:
            ++c.passed;
            break;
        case kComponentFail:
            ++c.failed;
            break;
        default:
            break;
        }
    }
    if (grid.rows() > 1)
        grid.setCurrentRow(grid.rows() - 1);
    return c;
}

// Returns a 1-based banner number. Any failure gives 2 (FAIL), whatever passed. Otherwise one or
// more tested rows give 1 (PASS), and none gives 3 (grey). For example, 4 tested with 0 failed
// gives 1.
int summaryBanner(const SummaryCounts& counts)
{
    if (counts.failed >= 1)
        return 2;
    return counts.tested >= 1 ? 1 : 3;
}

std::vector<QPixmap> summaryBannerImages()
{
    // The order must match summaryBanner's numbers minus one: PASS, then FAIL, then the blank grey
    // one.
    return { bannerPicture(QColor(30, 160, 60), QStringLiteral("PASS")),
        bannerPicture(QColor(200, 30, 30), QStringLiteral("FAIL")),
        bannerPicture(QColor(160, 160, 160), QString()) };
}

TestSummaryDialog::TestSummaryDialog(FlexGridModel& grid, QWidget* parent)
    : QDialog(parent)
    , grid_(grid)
{
    setObjectName(QStringLiteral("frmKTV_TestSummary"));
    setWindowTitle(QStringLiteral("Test Summary"));
    setModal(true);
}

int TestSummaryDialog::toPixels(double twips) const
{
    // Before the dialog is on a screen this falls back to the primary screen, and to 96 dpi
    // without one. At 1440 twips per inch and 96 dpi, the 7800-twip width becomes 520 pixels.
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

void TestSummaryDialog::SetTestTime(std::int32_t milliseconds)
{
    testTime_ = milliseconds;
}

void TestSummaryDialog::Form_Load()
{
    // With a barcode reader mounted the dialog grows by 400 twips, the test frame by 400, and
    // everything below it moves down by 400.
    const bool barcode = gCfgBarcodeReaderMounted == 1;
    const int dialogWidth = 7800;
    resize(toPixels(dialogWidth), toPixels(barcode ? 8260 : 7860));

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(8);
    const auto frame = [&](const char* name, int top, int height) {
        auto* box = new QGroupBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(
            toPixels(120), toPixels(top), toPixels(dialogWidth - 240), toPixels(height));
        return box;
    };
    int line = 0;
    // Each row sits 400 twips below the previous one, counted by `line` (captured by reference),
    // so `line` is reset before each frame. The value box starts 30 twips above its label and is
    // taller.
    const auto row = [&](QGroupBox* box, const char* label, const char* caption, int length,
                         const char* value) {
        auto* l = new QLabel(dotted(caption, length), box);
        l->setObjectName(QString::fromLatin1(label));
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        l->setGeometry(toPixels(120), toPixels(240 + 400 * line), toPixels(5800), toPixels(300));
        auto* v = new QLineEdit(box);
        v->setObjectName(QString::fromLatin1(value));
        v->setReadOnly(true);
        v->setGeometry(toPixels(6000), toPixels(210 + 400 * line), toPixels(1300), toPixels(330));
        ++line;
        return std::pair { l, v };
    };

    QGroupBox* total = frame("fraTotalDevices", 120, 615);
    line = 0;
    // The order of these pushes must match the values array filled after the counts; the loop
    // there pairs them by index.
    countBoxes_.push_back(
        row(total, "lblTotalDevices", "Total number of devices in Testlist", 71, "txtTotalDevices")
            .second);
    QGroupBox* untested = frame("fraUntestedData", 840, 1335);
    line = 0;
    countBoxes_.push_back(
        row(untested, "lblDevicesNotUsed", "Number of devices not used", 74, "txtDevicesNotUsed")
            .second);
    countBoxes_.push_back(row(
        untested, "lblDevicesNotLearnt", "Number of devices not learnt", 75, "txtDevicesNotLearnt")
                              .second);
    countBoxes_.push_back(row(untested, "lblDevicesLearntNotTested",
        "Number of devices learnt but not tested", 65, "txtDevicesLearntNotTested")
                              .second);
    QGroupBox* tested = frame("fraTestData", 2280, barcode ? 2605 : 2205);
    line = 0;
    countBoxes_.push_back(
        row(tested, "lblDevicesTested", "Number of selected devices tested", 67, "txtDevicesTested")
            .second);
    countBoxes_.push_back(
        row(tested, "lblDevicesPassed", "Number of passed devices", 73, "txtDevicesPassed").second);
    countBoxes_.push_back(
        row(tested, "lblDevicesFailed", "Number of failed devices", 78, "txtDevicesFailed").second);
    txtTestTime_ = row(tested, "lblTextTime", "Test Time", 92, "txtTestTime").second;
    // The barcode row is always created, and it is hidden later when no reader is mounted.
    auto [barcodeLabel, barcodeBox] = row(tested, "lblBarcode", "Barcode", 93, "txtBarcode");
    lblBarcode_ = barcodeLabel;
    txtBarcode_ = barcodeBox;
    QGroupBox* sign = frame("fraPassFailSign", barcode ? 4990 : 4590, 1800);
    imaPassFail_ = new QLabel(sign);
    imaPassFail_->setObjectName(QStringLiteral("imaPassFail"));
    // The banner label is centred in the frame using the frame's size in pixels.
    imaPassFail_->setGeometry((sign->width() - 455) / 2, (sign->height() - 94) / 2, 455, 94);

    const int buttonTop = barcode ? 7330 : 6930;
    const auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(toPixels(left), toPixels(buttonTop), toPixels(2300), toPixels(495));
        return b;
    };
    QPushButton* ok = button("cmdOK", "OK", 120);
    QPushButton* print = button("cmdPrintReport", "Print Report", 2750);
    QPushButton* retest = button("cmdRetestOnFailed", "Retest Failed Pins", 5380);
    connect(ok, &QPushButton::clicked, this, guarded([this] { cmdOK_Click(); }));
    connect(print, &QPushButton::clicked, this, guarded([this] { cmdPrintReport_Click(); }));
    connect(retest, &QPushButton::clicked, this, guarded([this] { cmdRetestOnFailed_Click(); }));
    ok->setDefault(true);

    // 1.1 Layout.
    if (barcode) {
        // The run clears this response at its start, so only the current run's barcode shows.
        txtBarcode_->setText(fromCp1252(frmBRTestList.BarcodeResponse));
    } else {
        txtBarcode_->hide();
        lblBarcode_->hide();
    }
    // 1.2 and 1.3 Counts.
    counts_ = TS_CountDevices(grid_, gCriticalNetRun != 0);
    const std::int32_t values[] = { counts_.total, counts_.notUsed, counts_.notLearnt,
        counts_.learntNotTested, counts_.tested, counts_.passed, counts_.failed };
    for (std::size_t i = 0; i < countBoxes_.size(); ++i)
        countBoxes_[i]->setText(QString::number(values[i]));
    // 1.4 Test time.
    txtTestTime_->setText(QString::fromLatin1(formatTestTime(testTime_).c_str()));
    // 1.5 Banner.
    banner_ = summaryBanner(counts_);
    // banner_ is 1 to 3, so subtracting one indexes the three pictures.
    imaPassFail_->setPixmap(summaryBannerImages()[std::size_t(banner_ - 1)]);
}

void TestSummaryDialog::cmdOK_Click()
{
    gRepeatOnFail = 0;
    choice_ = Choice::OK;
    accept();
}

void TestSummaryDialog::cmdRetestOnFailed_Click()
{
    // After this, the pass loop starts another pass; sorted by result, the rows loop stops at the
    // first row whose status is not failed.
    gRepeatOnFail = -1;
    choice_ = Choice::RetestFailed;
    accept();
}

void TestSummaryDialog::cmdPrintReport_Click()
{
    // gRepeatOnFail is left untouched here, unlike OK and Retest.
    choice_ = Choice::PrintReport;
    accept();
}

} // namespace ktv
