// What the operator and the client do while an automatic alignment takes its pictures: Align Board
// closed (Cancel, Escape, the title bar's close) ends the alignment there, abandoned and without a
// word; the dialog's Auto Align, Save and "<<" pressed again change nothing; a stop of a test run
// given while the run aligns the board ends the run before it probes anything, while a stop given
// outside a run leaves an alignment alone and a stop from before a run is not that run's.
#include "automation_station.h"

#include "app/camera_command_keys.h"
#include "app/touch_screen_view.h"
#include "platform/command_action.h"
#include "prober/auto_align_loop.h"
#include "prober/camera_view.h"
#include "prober/prober.h"
#include "prober/prober_window.h"

#include <QMetaObject>
#include <QPushButton>
#include <QTest>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

namespace ktv
{
namespace
{
    using test::errorNumber;
    using test::errorOf;

    // Runs `click` from the message loop, as the operator's click or the client's call taken
    // there: it is delivered by the next turn of the pump.
    void queueClick(std::function<void()> click)
    {
        QMetaObject::invokeMethod(qApp, std::move(click), Qt::QueuedConnection);
    }

    // Watches the auto-align loop: counts its turns of the message pump and its pictures, and
    // hands each turn (numbered from 1) to `onPump` before the pump runs.
    class LoopWatch
    {
    public:
        explicit LoopWatch(std::function<void(int)> onPump, std::function<void(int)> onPicture = {})
            : saved_(autoAlignHooks())
            , onPump_(std::move(onPump))
            , onPicture_(std::move(onPicture))
        {
            AutoAlignHooks hooks = saved_;
            hooks.pumpMessages = [this, pump = saved_.pumpMessages] {
                ++pumps_;
                onPump_(pumps_);
                if (pump)
                    pump();
            };
            hooks.saveSnapshot = [this, save = saved_.saveSnapshot] {
                ++pictures_;
                if (onPicture_)
                    onPicture_(pictures_);
                return save && save();
            };
            setAutoAlignHooks(std::move(hooks));
        }
        ~LoopWatch() { setAutoAlignHooks(saved_); }
        LoopWatch(const LoopWatch&) = delete;
        LoopWatch& operator=(const LoopWatch&) = delete;

        int pictures() const { return pictures_; }

    private:
        AutoAlignHooks saved_;
        std::function<void(int)> onPump_;
        std::function<void(int)> onPicture_;
        int pumps_ = 0;
        int pictures_ = 0;
    };

    // The operator's ways of closing Align Board.
    struct CloseOfAlignBoard {
        const char* name;
        void (*close)(AlignmentDialog&);
    };
    const CloseOfAlignBoard kClosesOfAlignBoard[] = {
        { "Cancel",
            [](AlignmentDialog& d) {
                QTest::mouseClick(
                    d.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            } },
        { "Escape", [](AlignmentDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); } },
        { "the title bar's close", [](AlignmentDialog& d) { d.close(); } },
    };

    // Handed to the next wait of the motion library, where it runs inside the library's pump as a
    // click made while the prober moves.
    std::function<void()> gInNextWait;
    bool gDeliveredInWait = false;

    void hookedPump(std::int32_t mode)
    {
        if (auto action = std::exchange(gInNextWait, {}))
            QMetaObject::invokeMethod(
                qApp,
                [action = std::move(action)] {
                    gDeliveredInWait = motionWaitActive();
                    action();
                },
                Qt::QueuedConnection);
        motionMessagePump(mode);
    }

    std::string fileBytes(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    class GuardedAlignment : public test::AutomationStation
    {
    protected:
        // The board learnt where its data puts it, then laid down 0.4 mm / 0.3 mm off: each
        // stored picture needs a correction before it matches.
        void learnThenShiftTheBoard()
        {
            learnAll();
            ASSERT_TRUE(IsAutoAlignActive(*window_));
            learnt_ = gBoardModel;
            pictures_ = referencePictures();
            bench_->setPlacement(kShifted);
            messages_.clear();
        }

        std::array<std::string, 3> referencePictures() const
        {
            const auto folder = alignmentImageFolder(gBoardModel.JobPath, "");
            std::array<std::string, 3> bytes;
            for (int point = 1; point <= 3; ++point)
                bytes[std::size_t(point - 1)] = fileBytes(folder / alignmentImageName(point));
            return bytes;
        }

        // Every test point's set-ups with their signatures.
        static std::vector<std::array<SignatureSlot, 5>> signatures()
        {
            std::vector<std::array<SignatureSlot, 5>> all;
            for (const TestPointRecord& tp : std::as_const(gBoardModel.TestPointTable).records())
                all.push_back(tp.Slot);
            return all;
        }

        // Component -> status, NI-Pass, NI-Diff, Open and Short of its row.
        std::map<QString, std::array<QString, 5>> rowCounts() const
        {
            std::map<QString, std::array<QString, 5>> rows;
            const FlexGridModel& grid = list_->grid();
            for (int r = 1; r < grid.rows(); ++r)
                rows[grid.text(r, kColComponent)] = { grid.text(r, kColStatus),
                    grid.text(r, kColNiPass), grid.text(r, kColNiDiff), grid.text(r, kColOpen),
                    grid.text(r, kColShort) };
            return rows;
        }

        // The rows as Test All's ordering leaves them: status and counts kept, Open and Short
        // emptied.
        std::map<QString, std::array<QString, 5>> orderedRowCounts() const
        {
            auto rows = rowCounts();
            for (auto& [component, cells] : rows)
                cells[3] = cells[4] = QString();
            return rows;
        }

        // Align Board from the Prober menu, and its Auto Align pressed; `whileItRuns` is handed
        // the dialog at every turn of the loop's pump.
        void autoAlignInTheDialog(const std::function<void(AlignmentDialog&)>& whileItRuns,
            const std::function<void(AlignmentDialog&)>& whilePictureIsTaken = {})
        {
            AlignmentDialog* open = nullptr;
            bool leftOpen = false;
            const LoopWatch watch(
                [&](int) {
                    if (open)
                        whileItRuns(*open);
                },
                [&](int) {
                    if (open && whilePictureIsTaken)
                        whilePictureIsTaken(*open);
                });
            const test::DialogOperator<AlignmentDialog> op([&](AlignmentDialog& dialog) {
                open = &dialog;
                auto* autoAlign = dialog.findChild<QPushButton*>(QStringLiteral("cmdAutoAlign"));
                ASSERT_TRUE(autoAlign->isEnabled());
                autoAlign->click();
                open = nullptr;
                // Closed or finished, the alignment leaves no dialog for the operator to align in.
                leftOpen = dialog.isVisible();
                if (leftOpen)
                    dialog.reject();
            });
            ASSERT_TRUE(registry_.run(keys::MDI_Prober_Align));
            ASSERT_TRUE(op.seen());
            EXPECT_FALSE(leftOpen) << "Align Board was prepared again for aligning by hand";
        }

        // An abandoned alignment: unmapped and to be aligned, the first point's translation kept
        // when it was measured, the points not measured where they were.
        void expectAbandoned(bool firstPointMeasured)
        {
            EXPECT_EQ(gBoardNotAligned, -1);
            EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
            const double dx = gBoardModel.PadTable[0].X - learnt_.PadTable[0].X;
            const double dy = gBoardModel.PadTable[0].Y - learnt_.PadTable[0].Y;
            if (firstPointMeasured) {
                EXPECT_NEAR(dx, PRB_MmToMils(kShifted.originX), 1.0);
                EXPECT_NEAR(dy, PRB_MmToMils(kShifted.originY), 1.0);
                EXPECT_NEAR(
                    gBoardModel.ProberAlignment[0].X, learnt_.ProberAlignment[0].X + dx, 1e-6);
            } else {
                EXPECT_EQ(gBoardModel.PadTable[0], learnt_.PadTable[0]);
            }
            for (std::size_t i : { 1u, 2u }) {
                EXPECT_EQ(
                    gBoardModel.ProberAlignment[i].MachineX, learnt_.ProberAlignment[i].MachineX);
                EXPECT_EQ(
                    gBoardModel.ProberAlignment[i].MachineY, learnt_.ProberAlignment[i].MachineY);
            }
            EXPECT_EQ(referencePictures(), pictures_);
        }

        const sim::BoardPlacement kShifted { 0.4, 0.3, 0.0 };
        BoardModel learnt_;
        std::array<std::string, 3> pictures_;
    };

    TEST_F(GuardedAlignment, AlignBoardClosedWhileAutoAlignRunsLeavesAnAbandonedAlignment)
    {
        learnThenShiftTheBoard();
        for (const CloseOfAlignBoard& c : kClosesOfAlignBoard) {
            SCOPED_TRACE(c.name);
            gBoardModel = learnt_;
            gProberTrackCursor = -1;
            messages_.clear();
            bool closed = false;
            std::pair<double, double> gantry;
            // Point 1 saved, the prober at point 2: the operator leaves.
            autoAlignInTheDialog([&](AlignmentDialog& dialog) {
                if (closed || dialog.alignment().currentPoint() != 2)
                    return;
                closed = true;
                queueClick([&] {
                    c.close(dialog);
                    gantry = test::gantryPosition(sim());
                });
            });
            ASSERT_TRUE(closed);
            // No picture, move or save after the close, and nothing to tell.
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_EQ(test::gantryPosition(sim()), gantry);
            expectAbandoned(true);
            // The dialog's unloading put the tracking choice back.
            EXPECT_EQ(gProberTrackCursor, -1);
            gProberTrackCursor = 0;
        }
    }

    TEST_F(GuardedAlignment, AlignBoardClosedWhileTheProberMovesOrThePictureIsTakenIsKept)
    {
        learnThenShiftTheBoard();
        setMotionMessagePump(&hookedPump);
        enum class Moment { InAMovesWait, WhileThePictureIsTaken };
        for (const Moment moment : { Moment::InAMovesWait, Moment::WhileThePictureIsTaken }) {
            for (const CloseOfAlignBoard& c : kClosesOfAlignBoard) {
                const bool inWait = moment == Moment::InAMovesWait;
                SCOPED_TRACE(std::string(c.name)
                    + (inWait ? " inside a move's wait" : " while the picture is taken"));
                gBoardModel = learnt_;
                gProberTrackCursor = -1;
                messages_.clear();
                gDeliveredInWait = false;
                bool made = false;
                bool delivered = false;
                int picturesAtClose = 0;
                int pictures = 0;
                int pointAtClose = 0;
                int picturesOfPoint2 = 0;
                std::optional<std::pair<double, double>> gantry;
                const auto closeNow = [&](AlignmentDialog& dialog) {
                    pointAtClose = dialog.alignment().currentPoint();
                    c.close(dialog);
                    delivered = true;
                    picturesAtClose = pictures;
                };
                autoAlignInTheDialog(
                    [&](AlignmentDialog& dialog) {
                        // The loop's next look after a close made in a move: the move has ended.
                        if (delivered) {
                            gantry = test::gantryPosition(sim());
                            return;
                        }
                        // From the first picture on: the close lands in the next move that
                        // lets messages run (a correction, or the move to the next point).
                        if (!inWait || made)
                            return;
                        made = true;
                        gInNextWait = [&] { closeNow(dialog); };
                    },
                    [&](AlignmentDialog& dialog) {
                        ++pictures;
                        // The second picture of point 2, after its correction: the one that
                        // matches, which the save and the move to point 3 would follow.
                        if (dialog.alignment().currentPoint() == 2)
                            ++picturesOfPoint2;
                        if (inWait || made || picturesOfPoint2 != 2)
                            return;
                        made = true;
                        queueClick([&] {
                            closeNow(dialog);
                            gantry = test::gantryPosition(sim());
                        });
                    });
                gInNextWait = {};
                ASSERT_TRUE(delivered);
                EXPECT_EQ(gDeliveredInWait, inWait);
                // No picture, move or save after the close, and nothing to tell.
                EXPECT_EQ(pictures, picturesAtClose);
                ASSERT_TRUE(gantry.has_value());
                EXPECT_EQ(test::gantryPosition(sim()), *gantry);
                EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
                // Saved before the close, point 1 keeps its translation; the point under way
                // at the close is not saved.
                expectAbandoned(pointAtClose >= 2);
                EXPECT_EQ(gProberTrackCursor, -1);
                gProberTrackCursor = 0;
            }
        }
        setMotionMessagePump(nullptr);
    }

    TEST_F(GuardedAlignment, ACancelInTheThirdPointsHeightTouchLetsTheAlignmentFinish)
    {
        learnThenShiftTheBoard();
        // The touch lets messages run once the front camera is on: the Cancel lands there.
        bool cancelled = false;
        AlignmentDialog* open = nullptr;
        registry_.add(keys::CAM_Switch_Front, [&] {
            if (open && !cancelled && open->alignment().autoAligning()) {
                cancelled = true;
                AlignmentDialog* dialog = open;
                queueClick([dialog] {
                    dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                });
            }
            cameraView()->CAM_Switch_Front();
        });
        const test::DialogOperator<AlignmentDialog> op([&](AlignmentDialog& dialog) {
            open = &dialog;
            dialog.findChild<QPushButton*>(QStringLiteral("cmdAutoAlign"))->click();
            open = nullptr;
        });
        ASSERT_TRUE(registry_.run(keys::MDI_Prober_Align));
        ASSERT_TRUE(op.seen());
        ASSERT_TRUE(cancelled);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        EXPECT_NE(gBoardZ, 0);
    }

    TEST_F(GuardedAlignment, AutoAlignSaveAndBackPressedWhileAutoAlignRunsChangeNothing)
    {
        learnThenShiftTheBoard();
        struct Case {
            const char* name;
            int atPoint;
            std::function<void(AlignmentDialog&)> press;
        };
        const auto button = [](const char* name) {
            return [name](AlignmentDialog& d) {
                auto* b = d.findChild<QPushButton*>(QLatin1String(name));
                ASSERT_TRUE(b->isEnabled()) << name;
                b->click();
            };
        };
        const Case cases[] = {
            { "Auto Align", 1, button("cmdAutoAlign") },
            { "Save", 1,
                [](AlignmentDialog& d) {
                    ASSERT_TRUE(d.jogPanel()->saveButton()->isEnabled());
                    d.jogPanel()->saveButton()->click();
                } },
            { "Enter", 1, [](AlignmentDialog& d) { QTest::keyClick(&d, Qt::Key_Return); } },
            { "the joystick's save button", 1,
                [](AlignmentDialog& d) { emit d.jogPanel()->saveRequested(); } },
            { "<<", 2,
                [](AlignmentDialog& d) {
                    ASSERT_TRUE(d.jogPanel()->leftButton()->isEnabled());
                    d.jogPanel()->leftButton()->click();
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            gBoardModel = learnt_;
            messages_.clear();
            bool pressed = false;
            autoAlignInTheDialog([&](AlignmentDialog& dialog) {
                if (pressed || dialog.alignment().currentPoint() != c.atPoint)
                    return;
                pressed = true;
                queueClick([&] { c.press(dialog); });
            });
            ASSERT_TRUE(pressed);
            // The alignment under way went on to its end, and the job's pictures are its own.
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
            EXPECT_EQ(referencePictures(), pictures_);
        }
    }

    // ------------------------------------------------------------------------- test runs

    TEST_F(GuardedAlignment, AStopWhileTheRunAlignsEndsItBeforeAnyPointIsProbed)
    {
        learnThenShiftTheBoard();
        gGlobalSettings.AlignBeforeTestAll = 1;
        TouchScreenView panel(registry_, true, window_.get());
        const auto touch = [&panel](const char* name) {
            return [&panel, name] {
                auto* b = panel.findChild<QPushButton*>(QLatin1String(name));
                ASSERT_TRUE(b->isEnabled()) << name;
                b->click();
            };
        };
        QDBusMessage reply;
        QDBusMessage stopReply;
        const auto call = [this, &reply](const char* method) {
            return [this, &reply, method] { reply = client_.call(QLatin1String(method)); };
        };
        const auto stopCall
            = [this, &stopReply] { stopReply = client_.call(QStringLiteral("TL_StopTest")); };
        struct Case {
            const char* name;
            std::function<void()> start;
            std::function<void()> stop;
            bool client; // started by the client: its answer is that of a run that did not start
            bool inAlignBoard; // the stop is given in the run's own Align Board
        };
        const Case cases[] = {
            { "the test list's Stop during Test All with Auto Align",
                [this] { clickToolbar("TL_Test_All_Al"); }, [this] { clickToolbar("TL_StopTest"); },
                false, false },
            { "the touch-screen Stop during its Test All with Auto Align", touch("cmdTestAll_Al"),
                touch("cmdStopAll"), false, false },
            { "TL_StopTest during the client's TestAll_AutoAlign", call("TestAll_AutoAlign"),
                stopCall, true, false },
            { "TL_StopTest in the Align Board of the client's TL_TestAll", call("TL_TestAll"),
                stopCall, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            gBoardModel = learnt_;
            if (c.client)
                enterExternalMode();
            messages_.clear();
            summaries_.clear();
            reply = stopReply = QDBusMessage();
            const auto before = signatures();
            const auto rowsBefore = orderedRowCounts();
            const int runs = list_->lastRunOutcome().serial;

            bool stopped = false;
            int picturesAtStop = 0;
            std::pair<double, double> gantry;
            std::optional<LoopWatch> watch;
            std::optional<test::DialogOperator<AlignmentDialog>> dialog;
            if (c.inAlignBoard) {
                dialog.emplace([&](AlignmentDialog& d) {
                    c.stop();
                    stopped = true;
                    saveThreePoints(d);
                });
            } else {
                // After the first correction of point 1, before the next picture.
                watch.emplace([&](int pump) {
                    if (pump != 2)
                        return;
                    queueClick([&] {
                        c.stop();
                        stopped = true;
                        picturesAtStop = watch->pictures();
                        gantry = test::gantryPosition(sim());
                    });
                });
                // Not aligned: the run would open Align Board.
                dialog.emplace();
            }
            c.start();
            ASSERT_TRUE(stopped);
            EXPECT_EQ(dialog->seen(), c.inAlignBoard);
            if (c.client) {
                EXPECT_EQ(stopReply.type(), QDBusMessage::ReplyMessage) << errorOf(stopReply);
                EXPECT_EQ(errorNumber(reply), automation::kErrFailed) << errorOf(reply);
                EXPECT_NE(errorOf(reply).find("the test run did not start"), std::string::npos)
                    << errorOf(reply);
            }
            // Nothing probed; the rows as the ordering wrote them.
            EXPECT_TRUE(signatures() == before) << "a test point was probed";
            EXPECT_EQ(rowCounts(), rowsBefore);
            EXPECT_TRUE(summaries_.empty());
            EXPECT_EQ(list_->lastRunOutcome().serial, runs + 1);
            EXPECT_EQ(list_->lastRunOutcome().passes, 0);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            if (!c.inAlignBoard) {
                // The image loop ended there.
                EXPECT_EQ(watch->pictures(), picturesAtStop);
                EXPECT_EQ(test::gantryPosition(sim()), gantry);
                expectAbandoned(false);
            }
            watch.reset();
            if (c.client)
                ok(QStringLiteral("EnableDisableExternalInstruments"));
            expectOutOfTestMode();
        }
    }

    TEST_F(GuardedAlignment, AStopOutsideATestRunLeavesTheToolbarsAutoAlignToItsEnd)
    {
        learnThenShiftTheBoard();
        gBoardNotAligned = -1;
        bool stopped = false;
        const LoopWatch watch([&](int pump) {
            if (pump == 2)
                queueClick([&] {
                    clickToolbar("TL_StopTest");
                    stopped = true;
                });
        });
        const test::DialogOperator<AlignmentDialog> none;
        QAction* autoAlign
            = ktv::toolbarButton(window_->mainToolbar(), QStringLiteral("MDI_Auto_Align"));
        ASSERT_TRUE(autoAlign && autoAlign->isEnabled());
        autoAlign->trigger();
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(none.seen());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        EXPECT_GT(watch.pictures(), 2);
        // The stop stays asked for, and the next run forgets it.
        EXPECT_EQ(frmBRTestList.StopRequested, -1);
    }

    TEST_F(GuardedAlignment, AStopFromBeforeARunIsForgottenWhenTheRunStarts)
    {
        learnAll();
        gGlobalSettings.AlignBeforeTestAll = 1;
        TouchScreenView panel(registry_, true, window_.get());
        struct Case {
            const char* name;
            std::function<void()> stop;
        };
        const Case cases[] = {
            { "the test list's Stop", [this] { clickToolbar("TL_StopTest"); } },
            { "the touch-screen Stop",
                [&panel] {
                    panel.findChild<QPushButton*>(QStringLiteral("cmdStopAll"))->click();
                } },
            { "TL_StopTest", [this] { ok(QStringLiteral("TL_StopTest")); } },
            { "a run stopped while it aligned the board",
                [this] {
                    const LoopWatch watch([this](int pump) {
                        if (pump == 1)
                            queueClick([this] { clickToolbar("TL_StopTest"); });
                    });
                    clickToolbar("TL_Test_All_Al");
                    ASSERT_EQ(list_->lastRunOutcome().passes, 0);
                    ASSERT_EQ(gBoardNotAligned, -1);
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            summaries_.clear();
            c.stop();
            ASSERT_TRUE(frmBRTestList.StopRequested == -1 || gStopTest == -1);
            clickToolbar("TL_Test_All_Al");
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_EQ(list_->lastRunOutcome().passes, 1);
            EXPECT_EQ(gBoardNotAligned, 0);
            ASSERT_EQ(summaries_.size(), 1u);
            EXPECT_EQ(summaries_[0].passed, 3);
        }
    }

    TEST_F(GuardedAlignment, RetestFailedPinsAfterAStoppedPassRunsItsPass)
    {
        learnAll();
        bool stopped = false;
        setComponentTestYield([&] {
            if (!std::exchange(stopped, true))
                clickToolbar("TL_StopTest");
        });
        summaryAnswer_ = [this](TestSummaryDialog& summary) {
            if (summaries_.size() == 1)
                summary.cmdRetestOnFailed_Click();
            else
                summary.cmdOK_Click();
        };
        clickToolbar("TL_TestAll");
        setComponentTestYield({});
        EXPECT_TRUE(stopped);
        EXPECT_EQ(list_->lastRunOutcome().passes, 2);
        EXPECT_EQ(summaries_.size(), 2u);
        EXPECT_EQ(frmBRTestList.StopRequested, 0);
        expectOutOfTestMode();
    }

} // namespace
} // namespace ktv
