#include "testlist/test_runs.h"

#include "database/board_model.h"
#include "database/settings.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "signature/instrument_error.h"
#include "testlist/component_status.h"
#include "testlist/component_test.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace ktv
{

namespace
{

    const QString kFailedStatus = QStringLiteral("5");

    // Marks the machine busy (the testing lamp) for one scope, whatever ends it.
    class BusyTesting
    {
    public:
        explicit BusyTesting(ProberPort& prober)
            : prober_(prober)
        {
            gBusyTesting = -1;
            prober_.PRB_UpdateTestingLight();
        }
        ~BusyTesting()
        {
            gBusyTesting = 0;
            try {
                prober_.PRB_UpdateTestingLight();
            } catch (...) {
                // The lamp stays as it was; the run is over either way.
            }
        }
        BusyTesting(const BusyTesting&) = delete;
        BusyTesting& operator=(const BusyTesting&) = delete;

    private:
        ProberPort& prober_;
    };

    // A request to repeat only the failed pins lasts one run, however the run ends (a lid open, an
    // alignment cancelled, nothing to test): the next run tests every point again.
    class RepeatRequestEnds
    {
    public:
        RepeatRequestEnds() = default;
        ~RepeatRequestEnds() { gRepeatOnFail = 0; }
        RepeatRequestEnds(const RepeatRequestEnds&) = delete;
        RepeatRequestEnds& operator=(const RepeatRequestEnds&) = delete;
    };

    // A stop asked of the run: the test list's Stop, or the touch-screen panel's or the
    // automation's.
    bool stopRequested()
    {
        return frmBRTestList.StopRequested == -1 || gStopTest == -1;
    }

    // Messages answered without being shown, for one scope.
    class QuietMessages : public OperatorMessages
    {
    public:
        explicit QuietMessages(bool on)
            : previous_(on ? &operatorMessages() : nullptr)
        {
            if (previous_)
                setOperatorMessages(this);
        }
        ~QuietMessages() override
        {
            if (previous_)
                setOperatorMessages(previous_);
        }
        QuietMessages(const QuietMessages&) = delete;
        QuietMessages& operator=(const QuietMessages&) = delete;
        MsgResult show(const OperatorMessage& message) override { return defaultAnswer(message); }

    private:
        OperatorMessages* previous_;
    };

} // namespace

std::string formatTestTime(std::int32_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d  Secs", milliseconds / 1000, milliseconds % 1000);
    return text;
}

TestRunner::TestRunner(FlexGridModel& grid, TestRunHost& host, ProberPort& prober)
    : grid_(grid)
    , host_(host)
    , prober_(prober)
{
}

template <class F> void TestRunner::closingStep(F&& step)
{
    try {
        step();
    } catch (...) {
        if (lastError_.empty())
            lastError_ = currentErrorText();
    }
}

void TestRunner::TL_TestAll()
{
    testAll(false);
}

void TestRunner::TL_TestAll_AutoAlgin()
{
    testAll(true);
}

void TestRunner::startRun()
{
    lastError_.clear();
    // Every run starts without the barcode of an earlier one.
    frmBRTestList.BarcodeResponse.clear();
    // A stop given before the run, or left by one that ended before its first pass, is not this
    // run's: from here on a stop ends this run, also before its first pass.
    frmBRTestList.StopRequested = 0;
    gStopTest = 0;
}

void TestRunner::testAll(bool autoAlign)
{
    const RepeatRequestEnds repeatEnds;
    startRun();
    const BusyTesting busy(prober_);
    if (grid_.rows() <= 1)
        return;
    TL_OrderByNearestPath(grid_);
    FGC_ClearHighlight(grid_);
    FGC_HighlightRows(grid_, 1, grid_.rows() - 1);
    if (autoAlign) {
        if (gGlobalSettings.AlignBeforeTestAll == 1 || gBoardNotAligned == -1) {
            host_.autoAlignBoard();
            host_.yield();
        }
    } else if (gGlobalSettings.AlignBeforeTestAll == 1) {
        host_.alignBoard();
        host_.yield();
    }
    passes(Loop::TestAll, false);
    if (gGlobalSettings.AutoHomeMode == 1)
        closingStep([this] { prober_.PRB_ParkXY(); });
}

void TestRunner::TL_Test()
{
    const RepeatRequestEnds repeatEnds;
    startRun();
    passes(Loop::Test, false);
}

void TestRunner::TL_TestAll_CNT()
{
    const RepeatRequestEnds repeatEnds;
    startRun();
    const BusyTesting busy(prober_);
    if (grid_.rows() > 1)
        host_.sortByCnt();
    FGC_HighlightTrueRows(grid_);
    passes(Loop::Test, true);
}

void TestRunner::TL_Test_CNT()
{
    const RepeatRequestEnds repeatEnds;
    startRun();
    passes(Loop::Test, true);
}

void TestRunner::passes(Loop loop, bool onlyCnt)
{
    const int current = grid_.currentRow();
    if (current >= 1 && current < grid_.rows()) {
        grid_.setText(current, kColOpen, QString());
        grid_.setText(current, kColShort, QString());
    }
    for (bool first = true;; first = false) {
        // A stop given while the run aligned the board (or in its own dialog) ends the run before
        // it probes anything. Later passes follow the summary's choice and clear the stop as
        // they start.
        if (first && stopRequested())
            return;
        if (grid_.rows() < 2) {
            gRepeatOnFail = 0;
            return;
        }
        if (!prober_.PRB_CheckSafetyCircuit())
            return;
        if (gBoardNotAligned == -1) {
            host_.alignBoard();
            host_.yield();
            if (gBoardNotAligned == -1 || (first && stopRequested()))
                return;
        }
        const std::int64_t t0 = host_.milliseconds();
        const bool completed = runPass(loop, onlyCnt);
        lastTestTime_ = std::int32_t(host_.milliseconds() - t0);
        if (!completed) {
            // An error outside the component test: the results so far stay, the run ends.
            gRepeatOnFail = 0;
            return;
        }
        if (gGlobalSettings.DisplaySummaryAfterTest != 1) {
            gRepeatOnFail = 0;
            host_.yield();
            return;
        }
        if (loop == Loop::TestAll && gGlobalSettings.AutoHomeMode == 1)
            prober_.PRB_ParkXY();
        host_.showSummary(lastTestTime_);
        host_.yield();
        if (gRepeatOnFail != -1)
            return;
    }
}

bool TestRunner::runPass(Loop loop, bool onlyCnt)
{
    host_.enterTestMode();
    const int remembered = grid_.currentRow();
    bool completed = true;
    try {
        host_.setBusyPointer(true);
        frmBRTestList.StopRequested = 0;
        frmBRTestList.ProberFailed = false;
        gStopTest = 0;
        host_.reloadOpenCircuitReferences();
        host_.switchCameraFront();
        gBusyTesting = -1;
        prober_.PRB_UpdateTestingLight();
        prober_.PRB_EnableProbeOffset(1);
        if (gRepeatOnFail == -1)
            host_.sortByResultDescending();
        rowLoop(loop, onlyCnt);
    } catch (const InstrumentError& e) {
        // The instrument's wrapper has shown why; the pass stops without a second message.
        if (!e.description().empty())
            lastError_ = currentErrorText();
        frmBRTestList.StopRequested = -1;
        completed = false;
    } catch (...) {
        // The run stops where it was; what has been measured stays in the test points.
        lastError_ = currentErrorText();
        frmBRTestList.StopRequested = -1;
        completed = false;
    }
    // The needle leaves the board and the machine comes out of test mode whatever happened. After a
    // failed prober call its message has been shown: lifting and parking are still tried, without
    // repeating it.
    std::optional<QuietMessages> quiet;
    quiet.emplace(frmBRTestList.ProberFailed);
    closingStep([this] {
        if (gProbeDown != 0) {
            gProbeDown = 0;
            prober_.PRB_ProbeDown(0, -1);
        }
    });
    closingStep([this] { prober_.PRB_ParkZ(); });
    closingStep([this] { prober_.PRB_EnableProbeOffset(0); });
    if (loop == Loop::Test)
        closingStep(
            [this] { prober_.PRB_MoveXY(frmBRTestList.LastProbeX, frmBRTestList.LastProbeY); });
    closingStep([this] {
        gBusyTesting = 0;
        prober_.PRB_UpdateTestingLight();
    });
    quiet.reset();
    closingStep([this] { host_.switchCameraBack(); });
    closingStep([this, remembered] {
        if (remembered >= 1 && remembered < grid_.rows())
            grid_.setCurrentRow(remembered);
        host_.displayAllViews();
    });
    closingStep([this] { host_.setBusyPointer(false); });
    closingStep([this] { host_.leaveTestMode(); });
    return completed && lastError_.empty();
}

void TestRunner::rowLoop(Loop loop, bool onlyCnt)
{
    const int last = grid_.rows() - 1;
    for (int row = 1; row <= last && row < grid_.rows(); ++row) {
        host_.yield();
        const bool repeat = gRepeatOnFail == -1;
        if (loop == Loop::TestAll && repeat && grid_.text(row, kColStatus) != kFailedStatus)
            break;
        if (stopRequested())
            break;
        if (!grid_.isHighlighted(row))
            continue;
        if (loop == Loop::Test && repeat && grid_.text(row, kColStatus) != kFailedStatus)
            break;
        testRow(row, onlyCnt);
    }
}

void TestRunner::testRow(int row, bool onlyCnt)
{
    grid_.setPicture(row, kBeingTestedImage);
    host_.showRow(row);
    std::string component = toCp1252(grid_.text(row, kColComponent));
    bool open = false, shorted = false;
    std::int32_t opens = 0, shorts = 0;
    const std::int16_t only = onlyCnt ? -1 : 0;
    TL_Test_Component(component, open, shorted, opens, shorts, only);
    std::int16_t status = 0;
    std::int32_t points = 0, passed = 0, failed = 0;
    TL_ComponentStatus_Component(component, status, points, passed, failed, only);
    grid_.setPicture(row, status + 1);
    grid_.setText(row, kColStatus, QString::number(status + 1));
    grid_.setText(row, kColNiPass, QString::number(passed));
    grid_.setText(row, kColNiDiff, QString::number(failed));
    if (opens != 0)
        grid_.setText(row, kColOpen, QString::number(opens));
    if (shorts != 0)
        grid_.setText(row, kColShort, QString::number(shorts));
}

} // namespace ktv
