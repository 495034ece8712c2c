// The board model's alignment and the motion library's mapping stay in step whatever ends the
// command around an alignment: an Align that the operator cancels or a failing joystick service
// closes leaves the board to be aligned before the next run, an automatic alignment that fails on
// a board laid down elsewhere leaves it to be aligned by hand before anything is probed, and an
// alignment completed while a step of its command failed keeps what it measured, so that the run
// probes each point where it lies on the bench.
#include "automation_station.h"

#include "app/camera_command_keys.h"
#include "app/touch_screen_view.h"
#include "database/model_keeper.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"

#include <QPushButton>

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ktv
{
namespace
{
    using test::DialogOperator;
    using test::errorNumber;
    using test::errorOf;

    // The machine's joystick service while the link to the joystick is lost.
    std::int32_t joystickLost(ProberJoystickStatus*)
    {
        return 0;
    }

    // While one lives, the library's functions are served with a joystick service that fails.
    class LostJoystick
    {
    public:
        LostJoystick()
            : before_(motionLibrary())
            , without_(*before_)
        {
            without_.ProberServiceJoystick = &joystickLost;
            setMotionLibrary(&without_);
        }
        ~LostJoystick() { setMotionLibrary(before_); }
        LostJoystick(const LostJoystick&) = delete;
        LostJoystick& operator=(const LostJoystick&) = delete;

    private:
        const MotionFunctions* before_;
        MotionFunctions without_;
    };

    class AlignmentState : public test::AutomationStation
    {
    protected:
        // The operator in Align Board centres the camera on each point's pad where it lies on the
        // bench now, and saves it.
        static std::function<void(AlignmentDialog&)> centreOnThePads(
            const sim::BoardPlacement& placement, std::array<AlignmentPoint, 3> cadPoints)
        {
            return [placement, cadPoints](AlignmentDialog& dialog) {
                for (const AlignmentPoint& p : cadPoints) {
                    double x = 0;
                    double y = 0;
                    placement.toMachine(p.X, p.Y, x, y);
                    ASSERT_TRUE(PRB_MoveXY(x, y));
                    dialog.alignment().setDescription("Pad");
                    dialog.jogPanel()->saveButton()->click();
                }
            };
        }
        // Every test point's set-ups with their signatures, learnt and measured.
        static std::vector<std::array<SignatureSlot, 5>> signatures()
        {
            std::vector<std::array<SignatureSlot, 5>> all;
            for (const TestPointRecord& tp : std::as_const(gBoardModel.TestPointTable).records())
                all.push_back(tp.Slot);
            return all;
        }

        // The board learnt where its data puts it, then laid down on the bench so far away that
        // the back camera sees none of it where the alignment points lay: no stored picture can
        // match.
        void learnThenLayTheBoardElsewhere()
        {
            cadPoints_ = gBoardModel.ProberAlignment;
            learnAll();
            ASSERT_TRUE(IsAutoAlignActive(*window_));
            bench_->setPlacement(elsewhere_);
            messages_.clear();
        }

        // Align Board, opened by the run before it probes anything: the board is unmapped and
        // nothing has been measured; the operator aligns it on the pads where they lie now.
        std::function<void(AlignmentDialog&)> alignByHandBeforeAnyProbing()
        {
            auto before = signatures();
            const auto operate = centreOnThePads(elsewhere_, cadPoints_);
            return [before = std::move(before), operate](AlignmentDialog& dialog) {
                EXPECT_EQ(gBoardNotAligned, -1);
                EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
                EXPECT_EQ(dialog.alignment().currentPoint(), 1);
                EXPECT_TRUE(signatures() == before) << "a pin was probed before the alignment";
                operate(dialog);
            };
        }

        // After the run: aligned on the board where it lies, and every component passed.
        void expectEveryComponentPassed()
        {
            EXPECT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            ASSERT_EQ(summaries_.size(), 1u);
            EXPECT_EQ(summaries_[0].passed, 3);
            EXPECT_EQ(summaries_[0].failed, 0);
        }

        const sim::BoardPlacement elsewhere_ { 150.0, 80.0, 0.0 };
        std::array<AlignmentPoint, 3> cadPoints_ {};
    };

    TEST(BoardModelKeeping, AFailedCommandPutsBackAllButWhatItsAlignmentMadeFinal)
    {
        struct Case {
            const char* name;
            std::optional<AlignmentChange> change;
            bool flagKept;
            bool alignmentKept;
        };
        const Case cases[] = {
            { "no alignment", std::nullopt, false, false },
            { "the board mapping switched off", AlignmentChange::NotAlignedFlag, true, false },
            { "an alignment begun", AlignmentChange::Alignment, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            BoardModel model;
            PadRecord pad;
            pad.X = 100;
            model.PadTable.append(pad);
            TestPointRecord point;
            point.X = 100;
            model.TestPointTable.append(point);
            model.Tracks.append(1, 100, 100, 200, 100, 1, 10, 0);
            model.ProberAlignment[0].X = 100;
            model.BoardNotAligned = 0;
            model.BoardNotes = "before";
            {
                BoardModelKeeper keeper(model);
                model.BoardNotes = "after";
                if (c.change)
                    keepAlignmentChanges(*c.change);
                // What an alignment does: unmapped, then the board translated by point 1.
                model.BoardNotAligned = -1;
                model.PadTable[0].X += 50;
                model.TestPointTable[0].X += 50;
                model.Tracks.TrackX1[0] += 50;
                model.ProberAlignment[0].X += 50;
                keeper.restore();
            }
            EXPECT_EQ(model.BoardNotes.view(), FixedText<1000>("before").view());
            EXPECT_EQ(model.BoardNotAligned, c.flagKept ? -1 : 0);
            const double x = c.alignmentKept ? 150 : 100;
            EXPECT_EQ(model.PadTable[0].X, x);
            EXPECT_EQ(model.TestPointTable[0].X, x);
            EXPECT_EQ(model.Tracks.TrackX1[0], static_cast<std::int32_t>(x));
            EXPECT_EQ(model.ProberAlignment[0].X, x);
        }
    }

    TEST_F(AlignmentState, AnAlignLeftUnfinishedLeavesTheNextRunToAlignTheBoardFirst)
    {
        struct Case {
            const char* name;
            bool joystickFails;
        };
        for (const Case c : { Case { "the operator cancels", false },
                 Case { "the joystick service fails", true } }) {
            SCOPED_TRACE(c.name);
            align();
            ASSERT_TRUE(PRB_FiducialOffsetsEnabled());
            enterExternalMode();
            messages_.clear();
            std::optional<LostJoystick> lost;
            const DialogOperator<AlignmentDialog> leaving([&](AlignmentDialog& dialog) {
                if (c.joystickFails)
                    lost.emplace(); // the dialog's next joystick tick closes it
                else
                    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            });
            const QDBusMessage reply = client_.call(QStringLiteral("Align"));
            lost.reset();
            ASSERT_TRUE(leaving.seen());
            EXPECT_EQ(errorNumber(reply), automation::kErrFailed) << errorOf(reply);
            // As the machine has it: unmapped and to be aligned.
            EXPECT_FALSE(PRB_FiducialOffsetsEnabled());
            EXPECT_EQ(gBoardNotAligned, -1);

            // The next run opens Align Board before it probes anything.
            const DialogOperator<AlignmentDialog> aligning(&DemoBoardStation::saveThreePoints);
            ok(QStringLiteral("TL_TestAll"));
            EXPECT_TRUE(aligning.seen());
            EXPECT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
            ok(QStringLiteral("EnableDisableExternalInstruments"));
        }
    }

    TEST_F(AlignmentState, TestAllWithAutoAlignOnABoardItCannotFindAsksForTheAlignmentByHand)
    {
        learnThenLayTheBoardElsewhere();
        gGlobalSettings.AlignBeforeTestAll = 1;
        const DialogOperator<AlignmentDialog> op(alignByHandBeforeAnyProbing());
        clickToolbar("TL_Test_All_Al");
        EXPECT_TRUE(op.seen()) << "the run went on with the previous board's alignment";
        expectEveryComponentPassed();
        expectOutOfTestMode();
    }

    TEST_F(AlignmentState, AClientsFailedAutoAlignLeavesItsNextRunToAlignTheBoardByHand)
    {
        learnThenLayTheBoardElsewhere();
        enterExternalMode();
        {
            const DialogOperator<AlignmentDialog> none;
            const QVariantList result = ok(QStringLiteral("ProberAutoAlign"));
            ASSERT_EQ(result.size(), 1);
            EXPECT_FALSE(result[0].toBool());
            EXPECT_FALSE(none.seen());
        }
        EXPECT_EQ(gBoardNotAligned, -1);
        EXPECT_FALSE(PRB_FiducialOffsetsEnabled());

        const DialogOperator<AlignmentDialog> op(alignByHandBeforeAnyProbing());
        ok(QStringLiteral("TL_TestAll"));
        EXPECT_TRUE(op.seen()) << "the run went on with the previous board's alignment";
        expectEveryComponentPassed();
        ok(QStringLiteral("EnableDisableExternalInstruments"));
    }

    TEST_F(AlignmentState, AnAlignmentCompletedWhileAStepOfItFailedKeepsWhatItMeasured)
    {
        const auto cadPoints = gBoardModel.ProberAlignment;
        learnAll();
        // The board is put back on the bench elsewhere; Align Board again, while switching the
        // camera fails once on the way.
        const sim::BoardPlacement moved { 4.0, -3.0, 0.0 };
        bench_->setPlacement(moved);
        bool failed = false;
        registry_.add(keys::CAM_Switch_Back, [&failed] {
            if (!std::exchange(failed, true))
                throw std::runtime_error("The back camera did not answer.");
        });
        messages_.clear();
        const DialogOperator<AlignmentDialog> op(centreOnThePads(moved, cadPoints));
        registry_.run(keys::MDI_Prober_Align);
        ASSERT_TRUE(op.seen());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_NE(messages_.texts().front().find("did not answer"), std::string::npos);

        // The model holds the alignment the library maps by: the first point translated onto
        // where it lies now, and the board to be tested with it.
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(PRB_FiducialOffsetsEnabled());
        double x = 0;
        double y = 0;
        moved.toMachine(cadPoints[0].X, cadPoints[0].Y, x, y);
        EXPECT_NEAR(gBoardModel.ProberAlignment[0].X, PRB_MmToMils(x), 1.0);
        EXPECT_NEAR(gBoardModel.ProberAlignment[0].Y, PRB_MmToMils(y), 1.0);
        messages_.clear();
        const DialogOperator<AlignmentDialog> none;
        clickToolbar("TL_TestAll");
        EXPECT_FALSE(none.seen());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        ASSERT_EQ(summaries_.size(), 1u);
        EXPECT_EQ(summaries_[0].passed, 3);
        EXPECT_EQ(summaries_[0].failed, 0);
    }

} // namespace
} // namespace ktv
