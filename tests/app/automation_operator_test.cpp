// The automation class on an attended station, through the bus as a client calls it: a call that
// opens a window or asks a question waits on the station until the operator has answered, a failed
// prober command shows its message box before the call fails with its text, each method runs in
// the modes it is meant for, and during a long operation only the stop request, the reading calls
// and the mode switch are served.
#include "automation_station.h"
#include "snapshot_name_cases.h"

#include "app/job_commands.h"
#include "database/job_database.h"
#include "database/snapshots.h"
#include "platform/command_guard.h"
#include "prober/board_alignment.h"
#include "prober/motion_binding.h"
#include "prober/prober_window.h"
#include "reports/ui/printers.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;
    using test::contents;
    using test::DialogOperator;
    using test::errorNumber;
    using test::errorOf;

    // Adds only the errorText helper to the automation station fixture. Each call goes through
    // client_, which runs a nested event loop while it waits, so the station's dialogs, boxes and
    // the DialogOperator handlers armed before a call all run before that call returns.
    class AttendedAutomation : public test::AutomationStation
    {
    protected:
        // The reply's error text, or empty for a success.
        static std::string errorText(const QDBusMessage& reply)
        {
            // Unlike test::errorNumber, this keeps the whole message, number prefix included, as
            // "<number>: <method>: <reason>". Tests can then search it for a phrase or compare it
            // whole.
            return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage().toStdString()
                                                              : std::string();
        }
    };

    // -------------------------------------------------------------- calls wait for the operator

    TEST_F(AttendedAutomation, AlignOpensAlignBoardAndReturnsWhenTheOperatorHasClosedIt)
    {
        // With the mode off, Align is refused with kErrNotInExternalMode, so the mode is entered
        // once, before all the cases.
        enterExternalMode();
        struct Case {
            const char* name;
            bool pointsDefined;
            std::function<void(AlignmentDialog&)> operate; // empty: the operator cancels
            // True when the case expects the call to succeed and leave gBoardNotAligned at 0.
            bool aligned;
        };
        const Case cases[] = {
            { "the operator saves the three points", true, &DemoBoardStation::saveThreePoints,
                true },
            { "the operator cancels", true, {}, false },
            { "no alignment points", false, &DemoBoardStation::saveThreePoints, false },
        };
        // A copy of the alignment points. The "no alignment points" case changes them, and the
        // copy puts them back right after that call so that later cases and tests see the board's
        // own points.
        const auto points = gBoardModel.ProberAlignment;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case starts unaligned and with no recorded boxes, so the checks see only what
            // this call did.
            gBoardNotAligned = -1;
            messages_.clear();
            // Zeroing X and Y of the second point is what this case uses to make the points
            // undefined. No dialog should then open, and a box should be shown instead.
            if (!c.pointsDefined)
                gBoardModel.ProberAlignment[1].X = gBoardModel.ProberAlignment[1].Y = 0;
            // Armed before the call. While the call waits, it handles an AlignmentDialog with the
            // case's operate function, and seen() tells whether such a dialog came up at all.
            const DialogOperator<AlignmentDialog> op(c.operate);
            const QDBusMessage reply = client_.call(QStringLiteral("Align"));
            if (!c.pointsDefined)
                gBoardModel.ProberAlignment = points;
            // The dialog came up on the station, and the call returned when it was closed.
            EXPECT_EQ(op.seen(), c.pointsDefined);
            // No modal widget left means the dialog had been closed by the time the reply came
            // back.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // Only saving the three points sets gBoardNotAligned to 0. Cancelling, or having no
            // points, leaves it at -1.
            EXPECT_EQ(gBoardNotAligned, c.aligned ? 0 : -1);
            if (c.aligned) {
                EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorOf(reply);
                // GoogleTest evaluates the streamed text only when the expectation fails, when at
                // least one box was shown, so front() then has an element. The same holds for
                // every such check in these tests.
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                continue;
            }
            // Nothing to say the board is not aligned but the error.
            EXPECT_EQ(errorNumber(reply), automation::kErrFailed) << errorOf(reply);
            EXPECT_NE(errorText(reply).find("not aligned"), std::string::npos);
            // With no points, exactly one box is shown, and its text is also carried in the call's
            // error after "not aligned".
            if (!c.pointsDefined) {
                EXPECT_EQ(
                    messages_.texts(), std::vector<std::string> { kMsgAlignmentPointsNotDefined });
                EXPECT_NE(errorText(reply).find(kMsgAlignmentPointsNotDefined), std::string::npos);
            }
        }
    }

    TEST_F(AttendedAutomation, SaveSnapshotAsksBeforeOverwritingAndWithoutANameOpensTheSnapshots)
    {
        installJobCommands(*window_, registry_);
        enterExternalMode();
        // A snapshot named N is written as demo_snapshots/N.kta beside the jobs, and the call
        // returns its full path. For example, "Before" gives demo_snapshots/Before.kta.
        const fs::path folder = jobs_.path() / "demo_snapshots";
        const fs::path before = folder / "Before.kta";
        QVariantList result = ok(QStringLiteral("Save_Snapshot"), { QStringLiteral("Before") });
        EXPECT_EQ(result.value(0).toString().toStdString(), before.string());
        EXPECT_TRUE(fs::exists(before));

        // The same name again: the operator is asked, and No keeps the snapshot there.
        std::ofstream(before) << "kept";
        // The snapshot file now holds only the marker "kept", so contents() shows whether the next
        // save rewrote it.
        messages_.clear();
        // The recording messages answer the next box with No, with no operator involved.
        messages_.answer(MsgResult::No);
        result = ok(QStringLiteral("Save_Snapshot"), { QStringLiteral("Before") });
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSnapshotExists });
        // Answering No is still a successful call, but the returned path is empty and the file
        // keeps the marker.
        EXPECT_EQ(result.value(0).toString().toStdString(), "");
        EXPECT_EQ(contents(before), "kept");
        // Yes replaces it.
        messages_.clear();
        messages_.answer(MsgResult::Yes);
        result = ok(QStringLiteral("Save_Snapshot"), { QStringLiteral("Before") });
        EXPECT_EQ(messages_.texts(), std::vector<std::string> { kMsgSnapshotExists });
        // Yes gives the path again, and the marker is gone because the file was rewritten.
        EXPECT_EQ(result.value(0).toString().toStdString(), before.string());
        EXPECT_NE(contents(before), "kept");

        // Without a name the operator names the snapshot in the snapshot window.
        messages_.clear();
        // The handler checks that the dialog is the snapshot window, types a name and presses
        // Save, as an operator would. Its ASSERT returns only from the handler, and seen() still
        // records the dialog.
        const DialogOperator<QDialog> op([](QDialog& dialog) {
            ASSERT_EQ(dialog.objectName(), QStringLiteral("frmKTV_Snapshots"));
            dialog.findChild<QLineEdit*>(QStringLiteral("txtSnapshotName"))
                ->setText(QStringLiteral("Typed"));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        });
        // An empty name is what makes the call open the snapshot window instead of saving at once.
        result = ok(QStringLiteral("Save_Snapshot"), { QString() });
        EXPECT_TRUE(op.seen());
        // The typed name gets the same folder and the same ".kta" ending as a name passed in the
        // call.
        EXPECT_EQ(result.value(0).toString().toStdString(), (folder / "Typed.kta").string());
        EXPECT_TRUE(fs::exists(folder / "Typed.kta"));
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(AttendedAutomation, SaveSnapshotChecksTheNameAsTheSnapshotWindowDoes)
    {
        installJobCommands(*window_, registry_);
        enterExternalMode();
        const fs::path folder = jobs_.path() / "demo_snapshots";
        // Each case gives a name, how it is refused (None when it is accepted) and, for an
        // accepted name, the file it is saved as.
        for (const test::SnapshotNameCase& c : test::snapshotNameCases()) {
            SCOPED_TRACE(c.name);
            // The folder is removed before each case. A refused name can then be checked by an
            // absent or empty folder, and an accepted one cannot be satisfied by a file from an
            // earlier case.
            fs::remove_all(folder);
            messages_.clear();
            const QDBusMessage reply
                = client_.call(QStringLiteral("Save_Snapshot"), { QString::fromStdString(c.name) });
            // A refused name fails the call with kErrInvalidArgument. No box is shown to the
            // operator and nothing is written.
            if (c.refusal != test::SnapshotNameRefusal::None) {
                EXPECT_EQ(errorNumber(reply), automation::kErrInvalidArgument) << errorOf(reply);
                // The folder may exist, but only when it is empty.
                EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                continue;
            }
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorOf(reply);
            EXPECT_EQ(
                reply.arguments().value(0).toString().toStdString(), (folder / c.file).string());
            // The saved file holds exactly the bytes that encodeJobDatabase gives for the current
            // board model.
            EXPECT_EQ(contents(folder / c.file), encodeJobDatabase(gBoardModel));
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
    }

    TEST_F(AttendedAutomation, ATestRunOnAnUnalignedBoardOpensAlignBoardAndEndsWithTheSummary)
    {
        // Test All runs in both modes; the summary is the station's own window here.
        ASSERT_EQ(gExternalInstrumentsMode, 0);
        // The board is unaligned, so the run has to open Align Board before it tests anything.
        gBoardNotAligned = -1;
        // The summary is shown with exec(), so it is a modal dialog that the DialogOperator below
        // can find and close.
        list_->setSummaryPresenter([](TestSummaryDialog& summary) { summary.exec(); });
        bool alignedBeforeSummary = false;
        const DialogOperator<AlignmentDialog> aligning(&DemoBoardStation::saveThreePoints);
        // This records whether alignment was done by the time the summary opened, which checks the
        // order of the two dialogs.
        const DialogOperator<TestSummaryDialog> summary([&](TestSummaryDialog& dialog) {
            alignedBeforeSummary = gBoardNotAligned == 0;
            dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        // TL_TestAll answers with a single boolean, true for this fault-free bench.
        const QVariantList result = ok(QStringLiteral("TL_TestAll"));
        EXPECT_TRUE(aligning.seen());
        EXPECT_TRUE(summary.seen());
        EXPECT_TRUE(alignedBeforeSummary);
        ASSERT_EQ(result.size(), 1);
        EXPECT_TRUE(result[0].toBool());
        for (const auto& [component, status] : rowStatus())
            EXPECT_EQ(status, "3") << component << " learnt";
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // The critical-net run and the repeat of the failed pins align the board first as well.
        list_->setSummaryPresenter([this](TestSummaryDialog& dialog) {
            summaries_.push_back(dialog.counts());
            dialog.cmdOK_Click();
        });
        // TestCnt is refused with the mode off (see the gates test), so both runs are made in
        // external mode.
        enterExternalMode();
        for (const char* method : { "TestCnt", "RetestOnFail" }) {
            SCOPED_TRACE(method);
            // Each run starts from an unaligned board and an empty list of summaries.
            gBoardNotAligned = -1;
            summaries_.clear();
            const DialogOperator<AlignmentDialog> op(&DemoBoardStation::saveThreePoints);
            ok(QString::fromLatin1(method));
            EXPECT_TRUE(op.seen());
            EXPECT_EQ(gBoardNotAligned, 0);
            // Each run ends with exactly one summary.
            EXPECT_EQ(summaries_.size(), 1u);
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(AttendedAutomation, TheOpenCircuitQuestionOfALearningRunIsAskedOnTheStation)
    {
        align();
        // With this setting on, a learning run asks before saving open circuits. It is set back to
        // 0 right after the call, so later tests start with it off.
        gCfgConfirmBeforeSavingOpenCircuits = 1;
        // One open fault, on U1 pin 3, so U1 is the only component that the question names.
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        std::string caption;
        // The handler keeps the caption and answers No with the dialog's own button.
        const DialogOperator<QDialog> op([&](QDialog& dialog) {
            caption = dialog.windowTitle().toStdString();
            ASSERT_EQ(dialog.objectName(), QStringLiteral("frmKTV_OpenCircuitDetected"));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdNo"))->click();
        });
        ok(QStringLiteral("TL_TestAll"));
        gCfgConfirmBeforeSavingOpenCircuits = 0;
        EXPECT_TRUE(op.seen());
        // The caption names the component with the open circuit in square brackets.
        EXPECT_EQ(caption, "Open Circuits Detected - [U1]");
        // No: U1 learns again next time; the others were learnt.
        EXPECT_EQ(rowStatus(),
            (std::map<std::string, std::string> { { "R1", "3" }, { "U1", "2" }, { "U2", "3" } }));
    }

    TEST_F(AttendedAutomation, PrintReportAsksTheOperatorWhereThePdfPrinterWritesIt)
    {
        // With the system printers hidden, the last entry of the list becomes the current printer.
        // The checks below expect it to ask for a file name and write a PDF.
        printers().setSystemPrintersHidden(true);
        printers().setCurrent(printers().count() - 1);
        // Stands in for the station's file dialogs. It answers with the path given to answer() and
        // keeps each dialog's options in shown().
        RecordingFileDialogs dialogs;
        setFileDialogs(&dialogs);
        enterExternalMode();
        const fs::path report = jobs_.path() / "report.pdf";
        dialogs.answer(report.string());
        ok(QStringLiteral("PrintReport"));
        // Exactly one file dialog was opened, with the caption for a PDF file.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Save PDF File As");
        // The written file begins with the PDF signature "%PDF-".
        EXPECT_EQ(contents(report).substr(0, 5), "%PDF-");
    }

    // ------------------------------------------------------------------------ wrapper failures

    TEST_F(AttendedAutomation, AFailedMoveShowsItsBoxAndTheCallThenFailsWithItsText)
    {
        enterExternalMode();
        // The box text for a move outside the table. It is also expected, word for word, as the
        // reason in the call's error.
        const std::string tableArea = "Prober trying to Move outside Table Area.  Please ensure "
                                      "data is inside Table Area before continuing.";
        const std::string limit = "Prober Error LIMIT_ERROR";
        // The library with an XY move that fails with the one error the wrapper shows no box for.
        const MotionFunctions* station = motionLibrary();
        // A copy of the station's function table, so that only the two entries set below differ
        // and the original can be put back.
        MotionFunctions failingMove = *station;
        failingMove.ProberMoveXYDouble
            = [](double, double, std::int32_t) -> std::int32_t { return 0; };
        // The error is zeroed first, so the code is the only field it reports.
        failingMove.ProberGetLastError = [](ProberError* error) -> std::int32_t {
            *error = {};
            error->Code = PROBER_XYMOVE_ERROR;
            return 1;
        };
        struct Case {
            const char* name;
            QString method;
            QVariantList args;
            std::function<void(bool)> fault; // on, then off
            std::vector<std::string> shown; // the boxes the operator closed
            std::string reason; // in the call's error
        };
        // Three failing moves. The first is (5000, 5000), outside the table, with no fault. The
        // second uses the failing library, swapped in and back. The third uses an axis error
        // injected on X and then cleared. Only the first and the third show a box.
        const Case cases[] = {
            { "outside the table", QStringLiteral("MoveToXY"), { 5000, 5000 }, {}, { tableArea },
                tableArea },
            { "a move failed without a box", QStringLiteral("MoveToXY"), { 30, 20 },
                [&](bool on) { setMotionLibrary(on ? &failingMove : station); }, {},
                "Prober Error XYMOVE_ERROR" },
            { "an axis error", QStringLiteral("MoveToXY"), { 30, 30 },
                [this](bool on) {
                    // withModel gives the handler the simulated machine model; -1 sets the X axis
                    // error and 0 clears it.
                    sim().withModel([on](sim::MachineModel& m) {
                        m.injectAxisError(sim::AxisId::X, on ? -1 : 0);
                    });
                },
                { limit }, limit },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            messages_.clear();
            // The fault is on only for the call itself and is switched off right after it, so the
            // next case and later tests use the unchanged library and model.
            if (c.fault)
                c.fault(true);
            const QDBusMessage reply = client_.call(c.method, c.args);
            if (c.fault)
                c.fault(false);
            // The list of shown boxes must match exactly, so the XYMOVE case must show none.
            EXPECT_EQ(messages_.texts(), c.shown);
            EXPECT_EQ(errorNumber(reply), automation::kErrFailed) << errorOf(reply);
            // For example, the axis error gives "<kErrFailed>: MoveToXY: Prober Error
            // LIMIT_ERROR". errorNumber reads the part before the first colon.
            EXPECT_EQ(errorText(reply),
                std::to_string(automation::kErrFailed) + ": " + c.method.toStdString() + ": "
                    + c.reason);
        }
    }

    // ----------------------------------------------------------------------------------- gates

    TEST_F(AttendedAutomation, MethodsRunInTheirModesAndAClosedGateSaysSo)
    {
        // The cases below depend on the mode being off when the test starts.
        ASSERT_EQ(gExternalInstrumentsMode, 0);
        // With no barcode reader mounted, ReadBarcode still succeeds but answers with a fixed
        // text, as checked below.
        gCfgBarcodeReaderMounted = 0;
        // The base of the output paths; each signature method gets its own suffix, such as
        // "out.csv" or "out3.pdf".
        const QString file = QString::fromStdString((jobs_.path() / "out").string());
        struct Case {
            QString method;
            QVariantList args;
            int error; // 0: served
        };
        // With the mode off: the methods of both modes are served, every other is refused.
        const Case modeOff[] = {
            { QStringLiteral("ExternalInstrumentsEnabled"), {}, 0 },
            { QStringLiteral("SetLaserPointer"), { true }, 0 },
            { QStringLiteral("SetLaserPointer"), { false }, 0 },
            { QStringLiteral("TL_StopTest"), {}, 0 },
            { QStringLiteral("PrintSignatures"), { file + QStringLiteral(".csv") }, 0 },
            { QStringLiteral("PrintSignaturesPassedToPdf"), { file + QStringLiteral("1.pdf") }, 0 },
            { QStringLiteral("PrintSignaturesFailedToPdf"), { file + QStringLiteral("2.pdf") }, 0 },
            { QStringLiteral("PrintSignaturesAllToPdf"), { file + QStringLiteral("3.pdf") }, 0 },
            { QStringLiteral("ReadBarcode"), {}, 0 },
            { QStringLiteral("TuneBarcode"), {}, 0 },
            { QStringLiteral("FocusTuneBarcode"), {}, 0 },
            { QStringLiteral("SwitchLedRingsOnOff"), { 1, 1 }, 0 },
            { QStringLiteral("Home"), {}, automation::kErrNotInExternalMode },
            { QStringLiteral("Align"), {}, automation::kErrNotInExternalMode },
            { QStringLiteral("MoveToXY"), { 10, 10 }, automation::kErrNotInExternalMode },
            { QStringLiteral("GetXYZ"), {}, automation::kErrNotInExternalMode },
            { QStringLiteral("Save_Snapshot"), { QStringLiteral("s") },
                automation::kErrNotInExternalMode },
            { QStringLiteral("TestCnt"), {}, automation::kErrNotInExternalMode },
            { QStringLiteral("TestAll_AutoAlign"), {}, automation::kErrNotInExternalMode },
            { QStringLiteral("ProberAutoAlign"), {}, 0 },
        };
        // Each method is called once with its arguments, and its error number (0 for a reply) must
        // match the case.
        for (const Case& c : modeOff) {
            const QDBusMessage reply = client_.call(c.method, c.args);
            EXPECT_EQ(errorNumber(reply), c.error) << c.method.toStdString() << errorOf(reply);
        }
        // The CSV file and the last PDF were written with the mode off.
        EXPECT_TRUE(fs::exists(jobs_.path() / "out.csv"));
        EXPECT_TRUE(fs::exists(jobs_.path() / "out3.pdf"));
        EXPECT_EQ(ok(QStringLiteral("ReadBarcode")).value(0).toString(),
            QStringLiteral("NO BARCODEREADER MOUNTED"));
        // With the mode off, SwitchLedRingsOnOff with (1, 0) answers 1.
        EXPECT_EQ(ok(QStringLiteral("SwitchLedRingsOnOff"), { 1, 0 }).value(0).toInt(), 1);
        // A closed auto-alignment gate: nothing aligned, and ProberAutoAlign says so by false.
        EXPECT_FALSE(ok(QStringLiteral("ProberAutoAlign")).value(0).toBool());
        enterExternalMode();
        // A precondition for the two checks after it: with the Test All auto-alignment off,
        // ProberAutoAlign answers false in the mode too. TestAll_AutoAlign then fails with
        // kErrNotAvailable instead of the mode error.
        ASSERT_FALSE(list_->IsTestAllAutoAlignActive());
        EXPECT_FALSE(ok(QStringLiteral("ProberAutoAlign")).value(0).toBool());
        EXPECT_EQ(errorNumber(client_.call(QStringLiteral("TestAll_AutoAlign"))),
            automation::kErrNotAvailable);
        // Opening a job is the one call here that is refused inside the mode.
        EXPECT_EQ(errorNumber(client_.call(QStringLiteral("Open_KTVDatabase"), { file })),
            automation::kErrExternalModeOn);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    // ------------------------------------------------------------- during a long operation

    TEST_F(
        AttendedAutomation, DuringALongOperationOnlyTheStopTheReadingCallsAndTheModeSwitchAreServed)
    {
        // Job commands are installed because one of the calls below is Save_Snapshot, whose
        // refusal is checked at the end.
        installJobCommands(*window_, registry_);
        learnAll();
        enterExternalMode();
        struct Call {
            QString method;
            QVariantList args;
        };
        // The same nine calls are made in every context, in this order; errors[i] of a context
        // belongs to calls[i].
        const std::vector<Call> calls = {
            { QStringLiteral("ExternalInstrumentsEnabled"), {} },
            { QStringLiteral("GetXYZ"), {} },
            { QStringLiteral("GetActualAngle"), {} },
            { QStringLiteral("MoveToXY"), { 10, 10 } },
            { QStringLiteral("Save_Snapshot"), { QStringLiteral("during") } },
            { QStringLiteral("Align"), {} },
            // Out of the mode and back into it.
            { QStringLiteral("EnableDisableExternalInstruments"), {} },
            { QStringLiteral("EnableDisableExternalInstruments"), {} },
            { QStringLiteral("TL_StopTest"), {} },
        };
        const int busy = automation::kErrBusy;
        struct Context {
            const char* name;
            // The error of each call, in the order above.
            std::vector<int> errors;
        };
        // During a test run, the three reading calls, both mode switches and the stop are served.
        // The move, the snapshot and Align get kErrBusy.
        const Context run { "a test run", { 0, 0, 0, busy, busy, busy, 0, 0, 0 } };
        const Context waiting { "a call waiting for the operator",
            { 0, 0, 0, busy, busy, busy, 0, 0, 0 } };
        // While the motion library waits for a move, the mode switches are busy as well. Only the
        // reading calls and the stop are served.
        const Context move { "a wait of the motion library",
            { 0, 0, 0, busy, busy, busy, busy, busy, 0 } };

        // Makes sure callAll runs once per context. Its ASSERT returns only from callAll, which
        // would fail the test without making the calls again.
        bool called = false;
        bool runWentOn = true;
        auto callAll = [&](const Context& context) {
            ASSERT_FALSE(called);
            called = true;
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const QDBusMessage reply = client_.call(calls[i].method, calls[i].args);
                EXPECT_EQ(errorNumber(reply), context.errors[i])
                    << context.name << ": " << calls[i].method.toStdString() << " "
                    << errorOf(reply);
                // After the second mode switch, the run's context records whether the run is still
                // active; it must be, to show that the mode switch left the run going.
                if (&context == &run && i == 7)
                    runWentOn = list_->runActive();
            }
        };

        // A test run started by the client: the mode switch leaves the run going.
        int yields = 0;
        // The hook is called repeatedly during the run; on its third call, the whole list is
        // called from inside the run.
        setComponentTestYield([&] {
            if (++yields == 3)
                callAll(run);
        });
        ok(QStringLiteral("TL_TestAll"));
        // The hook is cleared before the runs and calls that follow.
        setComponentTestYield({});
        EXPECT_TRUE(called);
        EXPECT_TRUE(runWentOn);
        // gStopTest is -1 because the last call of the list was TL_StopTest.
        EXPECT_EQ(gStopTest, -1);
        // The two mode switches turned the mode off and on again, so it ends up on.
        EXPECT_EQ(gExternalInstrumentsMode, -1);

        // Align Board open for the operator, whom the client's Align waits for.
        called = false;
        gBoardNotAligned = -1;
        // The client's Align waits while this handler runs, so the calls are made with that Align
        // still pending. Saving the points afterwards lets it succeed.
        const DialogOperator<AlignmentDialog> op([&](AlignmentDialog& dialog) {
            callAll(waiting);
            DemoBoardStation::saveThreePoints(dialog);
        });
        ok(QStringLiteral("Align"));
        EXPECT_TRUE(op.seen());
        EXPECT_TRUE(called);
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_EQ(gExternalInstrumentsMode, -1);

        // The prober in the middle of a long move, with the station's own message pump.
        installMotionMessagePump();
        called = false;
        QTimer inWait;
        inWait.setInterval(0);
        // The zero interval fires the timer on every pass of the event loop. The handler makes its
        // calls only once motionWaitActive() is true and only the first time.
        QObject::connect(&inWait, &QTimer::timeout, [&] {
            if (!called && motionWaitActive())
                callAll(move);
        });
        inWait.start();
        // A long move, so that the motion library is still waiting when the timer fires.
        ok(QStringLiteral("MoveToXY"), { 160, 90 });
        inWait.stop();
        // The pump is removed so later tests run without it.
        setMotionMessagePump(nullptr);
        EXPECT_TRUE(called);
        EXPECT_EQ(gExternalInstrumentsMode, -1);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        // Save_Snapshot was busy in every context, so no snapshot named "during" was ever written.
        EXPECT_FALSE(fs::exists(jobs_.path() / "demo_snapshots" / "during.kta"));
    }

} // namespace
} // namespace ktv
