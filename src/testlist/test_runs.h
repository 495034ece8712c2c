// The test runs over the rows of the test list: Test (the selected rows), Test All (every row in
// probe-path order, optionally after an alignment), the critical-net run, repeat passes of the
// failed rows, the stop request, the checks before a pass, the test mode around it and the time
// it took. Each row goes to the component test and comes back written from the component status.
// The window side (test mode, cameras, alignment, views, summary) is reached through a host.
#pragma once

#include "viewcore/flex_grid.h"

#include <cstdint>
#include <string>

namespace ktv
{

class ProberPort;

// What a run needs of the program around the test list.
class TestRunHost
{
public:
    virtual ~TestRunHost() = default;
    // One turn of the message loop (where stop requests arrive).
    virtual void yield() = 0;
    // Locks every command but stop, and back.
    virtual void enterTestMode() = 0;
    virtual void leaveTestMode() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // The row about to be tested: brought into view and repainted.
    virtual void showRow(int row) = 0;
    virtual void reloadOpenCircuitReferences() = 0;
    virtual void switchCameraFront() = 0;
    virtual void switchCameraBack() = 0;
    // The manual alignment (a modal dialog) and the automatic one from the stored images.
    virtual void alignBoard() = 0;
    virtual void autoAlignBoard() = 0;
    virtual void sortByResultDescending() = 0;
    virtual void sortByCnt() = 0;
    // The board, component and signature views follow the current row.
    virtual void displayAllViews() = 0;
    // Shows the test summary modally; it may set gRepeatOnFail.
    virtual void showSummary(std::int32_t testTimeMs) = 0;
    virtual std::int64_t milliseconds() = 0;
};

class TestRunner
{
public:
    TestRunner(FlexGridModel& grid, TestRunHost& host, ProberPort& prober);

    void TL_TestAll();
    void TL_TestAll_AutoAlgin();
    void TL_Test();
    void TL_TestAll_CNT();
    void TL_Test_CNT();

    // Duration of the last pass, milliseconds.
    std::int32_t lastTestTime() const { return lastTestTime_; }
    // The text of an error that ended the last run outside the component test; empty when none.
    const std::string& lastError() const { return lastError_; }

private:
    enum class Loop { TestAll, Test };
    // What every run does first: no error, barcode or stop of an earlier one.
    void startRun();
    void testAll(bool autoAlign);
    // Passes one after the other while a repeat is asked for.
    void passes(Loop loop, bool onlyCnt);
    // One pass between the checks and the summary; false when an error ended it.
    bool runPass(Loop loop, bool onlyCnt);
    void rowLoop(Loop loop, bool onlyCnt);
    void testRow(int row, bool onlyCnt);
    // Runs a closing step, whatever an earlier one met.
    template <class F> void closingStep(F&& step);

    FlexGridModel& grid_;
    TestRunHost& host_;
    ProberPort& prober_;
    std::int32_t lastTestTime_ = 0;
    std::string lastError_;
};

// The test time as the summary shows it: whole seconds, a point, three millisecond digits and
// "  Secs".
std::string formatTestTime(std::int32_t milliseconds);

} // namespace ktv
