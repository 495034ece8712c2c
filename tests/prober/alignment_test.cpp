// The jog panel, the auto-align loop and the alignment's board arithmetic against a recording
// motion library: read-outs, jog keys and steps, joystick buttons, the loop's outcomes, the image
// folder, the board translation and the fiducial set.
#include "prober/fake_motion.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "prober/auto_align_loop.h"
#include "prober/board_alignment.h"
#include "prober/jog_panel.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace ktv
{
namespace
{

    using test::FakeMotion;

    // Filters the fake library's call log, keeping call order, to entries that start with the
    // prefix; rfind(prefix, 0) == 0 is a starts-with test, so "ProberEnableFiducialOffsets"
    // matches "ProberEnableFiducialOffsets(1)".
    std::vector<std::string> callsNamed(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : FakeMotion::calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    // ------------------------------------------------------------------------ jog panel

    TEST(JogPanel, ReadoutInEachUnit)
    {
        const double mm = 25.4;
        // 25.4 / 0.025399956 is about 1000.0017, slightly above 1000, because the divisor is a
        // little under 0.0254; every unit but Machine is derived from this value.
        const double mils = mm / 0.025399956;
        struct Case {
            JogUnit unit;
            double x;
            const char* label;
        };
        // Machine shows the millimetres as given, while Millimetres goes back through mils *
        // 0.0254, about 25.400044, so the two read-outs differ in their later digits.
        const Case cases[] = {
            { JogUnit::Machine, mm, "mach" },
            { JogUnit::Millimetres, mils * 0.0254, "mm" },
            { JogUnit::Inches, mils * 0.001, "inch" },
            { JogUnit::Mils, mils, "mils" },
        };
        for (const Case& c : cases) {
            const JogReadout r = jogReadout(c.unit, mm, 0.5);
            // The expected text is the value at 15 significant digits, so each read-out must match
            // the panel's full-precision formatting.
            EXPECT_EQ(r.x, QString::number(c.x, 'g', 15).toStdString()) << c.label;
            EXPECT_EQ(r.unit, c.label);
        }
        // 25.4 mm is not exactly one inch on this read-out.
        EXPECT_NE(jogReadout(JogUnit::Inches, mm, 0).x, "1");
        // Y is formatted independently of X, and a whole number prints with no decimal part.
        EXPECT_EQ(jogReadout(JogUnit::Machine, 12.5, -3).y, "-3");
    }

    TEST(JogPanel, KeysAndJoystickButtons)
    {
        // The first flag is Ctrl and the other four are up, down, left, right; with Ctrl the codes
        // come back in that fixed order.
        EXPECT_EQ(jogKeyCodes({ true, true, false, false, true }),
            (std::vector<int> { kJogUp, kJogRight }));
        // Without Ctrl, no arrow counts, even with all four pressed.
        EXPECT_TRUE(jogKeyCodes({ false, true, true, true, true }).empty());
        EXPECT_EQ(jogKeyCodes({ true, true, true, true, true }),
            (std::vector<int> { kJogUp, kJogDown, kJogLeft, kJogRight }));
        // Only the exact values 4 and 8 map to an action; 12, which has both bits set, gives None,
        // as do 0 and 2.
        const std::pair<std::int32_t, JoystickAction> buttons[] = {
            { 0, JoystickAction::None },
            { 4, JoystickAction::Save },
            { 8, JoystickAction::Back },
            { 12, JoystickAction::None },
            { 2, JoystickAction::None },
        };
        for (const auto& [value, action] : buttons)
            EXPECT_EQ(joystickAction(value), action) << value;
    }

    class JogStep : public ::testing::Test
    {
    protected:
        // The table limits leave room for a one-mil step from the origin in any direction, and the
        // joystick mode starts at 0 so the test can see the panel set it to 1.
        void SetUp() override
        {
            gGlobalSettings = {};
            gGlobalSettings.TableMinX = -1000;
            gGlobalSettings.TableMinY = -1000;
            gGlobalSettings.TableMaxX = 10000;
            gGlobalSettings.TableMaxY = 10000;
            gJoystickMode = 0;
        }
        // Later tests must not inherit these limits.
        void TearDown() override { gGlobalSettings = {}; }
        test::FakeMotionScope motion;
    };

    TEST_F(JogStep, MovesOneMilInTheMachineFrameAndPutsTheMappingBack)
    {
        struct Case {
            bool mappingOn;
            JogMapping policy;
            const char* after;
        };
        // Each case gives the mapping state before the step, the policy, and the enable call
        // expected after it. Restore puts back whatever was there, while LeaveOff leaves the
        // mapping off even when it was on.
        const Case cases[] = {
            { true, JogMapping::Restore, "ProberEnableFiducialOffsets(1)" },
            { false, JogMapping::Restore, "ProberEnableFiducialOffsets(0)" },
            { true, JogMapping::LeaveOff, "ProberEnableFiducialOffsets(0)" },
        };
        for (const Case& c : cases) {
            FakeMotion::calls.clear();
            // The panel reads the mapping state from this answer before it switches the mapping
            // off.
            FakeMotion::results["ProberFiducialOffsetsEnabled"] = c.mappingOn ? 1 : 0;
            std::vector<bool> timers;
            // Every timer on or off request is recorded in order, including the one from start().
            JogPanel panel([&](bool on) { timers.push_back(on); }, c.policy);
            panel.start();
            panel.jogStep(kJogLeft);
            // A left step moves X by minus one mil, converted to millimetres, and leaves Y alone.
            EXPECT_DOUBLE_EQ(FakeMotion::lastX, PRB_MilsToMm(-1));
            EXPECT_DOUBLE_EQ(FakeMotion::lastY, 0);
            // Exactly two mapping calls: off before the move and the policy's choice after it.
            const auto mapping = callsNamed("ProberEnableFiducialOffsets");
            ASSERT_EQ(mapping.size(), 2u);
            EXPECT_EQ(mapping[0], "ProberEnableFiducialOffsets(0)");
            EXPECT_EQ(mapping[1], c.after);
            // Stopped around the move, running again after it.
            EXPECT_EQ(timers, (std::vector<bool> { true, false, true }));
            EXPECT_EQ(gJoystickMode, 1);
            // The search for the joystick-on call starts at the move, so it finds the call after
            // the move rather than any earlier one.
            const auto order = FakeMotion::calls;
            const auto off = std::find(order.begin(), order.end(), "ProberSetJoystickMode(0)");
            const auto move = std::find(order.begin(), order.end(), "ProberMoveXYDouble(0)");
            const auto on = std::find(move, order.end(), "ProberSetJoystickMode(1)");
            EXPECT_TRUE(off < move && move < on);
        }
    }

    TEST_F(JogStep, CtrlWithUpAndRightGivesTwoStepsInOneTick)
    {
        // The fake library reports the position it was last sent to.
        MotionFunctions table = FakeMotion::table();
        table.ProberGetPosition = [](ProberPosition* p) {
            *p = {};
            p->X = FakeMotion::lastX;
            p->Y = FakeMotion::lastY;
        };
        setMotionLibrary(&table);
        JogPanel panel;
        // Ctrl with up and right makes two separate one-mil moves in one tick. The second starts
        // from the position the first reached, because the position query returns the last target,
        // so the result is (1, 1) mil.
        panel.pollJogKeys({ true, true, false, false, true });
        EXPECT_NEAR(FakeMotion::lastX, PRB_MilsToMm(1), 1e-12);
        EXPECT_NEAR(FakeMotion::lastY, PRB_MilsToMm(1), 1e-12);
        EXPECT_EQ(callsNamed("ProberMoveXYDouble").size(), 2u);
        // An arrow without Ctrl does nothing.
        panel.pollJogKeys({ false, true, false, false, false });
        // The call count stays at two, so no new move was made.
        EXPECT_EQ(callsNamed("ProberMoveXYDouble").size(), 2u);
    }

    TEST_F(JogStep, AFailedJoystickServiceClosesThePanel)
    {
        // The error box is recorded instead of shown, so the failure path's message can be
        // counted.
        ScopedRecordingMessages messages;
        JogPanelWidget widget;
        int failed = 0, saves = 0;
        QObject::connect(&widget, &JogPanelWidget::joystickFailed, [&] { ++failed; });
        QObject::connect(&widget, &JogPanelWidget::saveRequested, [&] { ++saves; });
        widget.panel().start();
        EXPECT_TRUE(widget.joystickTimer()->isActive());
        // The joystick is serviced every 120 ms and the status read-out refreshed every 250 ms.
        EXPECT_EQ(widget.joystickTimer()->interval(), 120);
        EXPECT_EQ(widget.statusTimer()->interval(), 250);
        // With the service answering 0, the next tick takes the failure path.
        FakeMotion::results["ProberServiceJoystick"] = 0;
        // The slot is called directly, running one tick without waiting for the timer.
        widget.timJoyStick_Timer();
        // The failure emits joystickFailed once, never saveRequested, stops both timers and shows
        // exactly one message.
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(saves, 0);
        EXPECT_FALSE(widget.joystickTimer()->isActive());
        EXPECT_FALSE(widget.statusTimer()->isActive());
        EXPECT_EQ(messages.shown().size(), 1u);
    }

    TEST_F(JogStep, StatusTickWritesTheReadoutInTheChosenUnit)
    {
        JogPanelWidget widget;
        // With no keys pressed, the tick does not jog, so only the read-out fields change.
        widget.setJogKeySource([] { return JogKeys {}; });
        widget.setUnit(JogUnit::Mils);
        widget.timStatus_Timer();
        EXPECT_EQ(widget.findChild<QLabel*>("lblOriginXUnits")->text(), "mils");
        // A zero X position reads as plain "0" in mils, with no decimals.
        EXPECT_EQ(widget.findChild<QLineEdit*>("txtOriginX")->text(), "0");
    }

    // ------------------------------------------------------------------ auto-align loop

    // What the scripted library answers to each picture.
    struct ScriptedAlign {
        static inline std::vector<ProberAlignResult> shifts; // one per picture; a match after
        static inline std::size_t next = 0;
        // Stands in for the library's auto-align call. It logs the call and returns each scripted
        // shift in turn with result 0, which the loop treats as a shift to correct. Once the
        // script is used up it returns 1, which the loop treats as a match, so an empty script
        // matches on the first picture.
        static int32_t answer(const char*, int32_t, int32_t, int32_t, int32_t, ProberAlignResult* r)
        {
            FakeMotion::calls.push_back("ProberAutoAlign");
            if (next >= shifts.size())
                return 1;
            *r = shifts[next++];
            return 0;
        }
    };

    class AutoAlignLoop : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gGlobalSettings = {};
            gGlobalSettings.TableMinX = -10000;
            gGlobalSettings.TableMinY = -10000;
            gGlobalSettings.TableMaxX = 10000;
            gGlobalSettings.TableMaxY = 10000;
            // These offsets set the failure value the loop recognises: 6900 * 0.7 * 0.0158749725,
            // about 76.68 in either sign.
            gGlobalSettings.OffsetOpenCVX = 6900;
            gGlobalSettings.OffsetOpenCVY = 6900;
            // The loop gives up only when a shift is beyond both of these 2-unit limits; a shift
            // beyond one axis alone is still moved.
            gGlobalSettings.MaxDistanceX = 2;
            gGlobalSettings.MaxDistanceY = 2;
            // The loop waits this long after each move before taking the next picture.
            gGlobalSettings.WaitBeforeTakeImage = 200;
            table_ = FakeMotion::table();
            table_.ProberAutoAlign = &ScriptedAlign::answer;
            setMotionLibrary(&table_);
            ScriptedAlign::shifts.clear();
            ScriptedAlign::next = 0;
            // The real hooks are kept so TearDown can restore them. The replacements count
            // pictures, skip the message pump and record waits instead of sleeping.
            saved_ = autoAlignHooks();
            AutoAlignHooks hooks;
            // Returning false here means the camera gave no picture.
            hooks.saveSnapshot = [this] {
                ++pictures;
                return cameraWorks;
            };
            hooks.pumpMessages = [] {};
            hooks.wait = [this](int ms) { waits.push_back(ms); };
            setAutoAlignHooks(hooks);
            // Only the file's existence matters: without it the loop gives up before taking any
            // picture.
            std::ofstream(reference()) << "BM";
        }
        void TearDown() override
        {
            setAutoAlignHooks(saved_);
            gGlobalSettings = {};
        }
        std::filesystem::path reference() const { return folder_.path() / "AlignPoint1.bmp"; }

        test::FakeMotionScope motion_;
        MotionFunctions table_;
        test::TempFolder folder_;
        AutoAlignHooks saved_;
        int pictures = 0;
        bool cameraWorks = true;
        std::vector<int> waits;
    };

    TEST_F(AutoAlignLoop, OutcomesAsATable)
    {
        // 6900 * 7000 / 10000 * 0.0158749725 is about 76.68, the same failure value
        // isUnmeasuredShift recognises for the fixture's offsets.
        const double unmeasured = 6900 * 7000.0 / 10000 * 0.0158749725;
        struct Case {
            const char* what;
            std::vector<ProberAlignResult> shifts;
            bool referencePresent;
            bool cameraWorks;
            AutoAlignOutcome outcome;
            int pictures;
            int moves;
            // The default of 2 is the fixture's limit; only the unmeasured case raises it.
            std::int32_t limit = 2;
        };
        // The loop takes at most five pictures. "never matches" scripts nine shifts but stops
        // after five pictures and five moves. "match after two moves" runs out of script at the
        // third picture, which counts as the match.
        const Case cases[] = {
            { "match at once", {}, true, true, AutoAlignOutcome::Match, 1, 0 },
            { "match after two moves", { { 0.3, -0.2, 0 }, { 0.01, 0.02, 0 } }, true, true,
                AutoAlignOutcome::Match, 3, 2 },
            { "never matches", std::vector<ProberAlignResult>(9, { 0.1, 0.1, 0 }), true, true,
                AutoAlignOutcome::RetriesUsedUp, 5, 5 },
            { "beyond both limits", { { 2.5, -2.0, 0 } }, true, true, AutoAlignOutcome::GaveUp, 1,
                0 },
            { "beyond the X limit only", { { -2.0, 0.1, 0 }, { 0.01, 0.0, 0 } }, true, true,
                AutoAlignOutcome::Match, 3, 2 },
            { "beyond the Y limit only", std::vector<ProberAlignResult>(9, { 0.1, 2.5, 0 }), true,
                true, AutoAlignOutcome::RetriesUsedUp, 5, 5 },
            // Limits larger than the failure value: only its recognition stops the move.
            { "Y not measured", { { 0.1, -unmeasured, 0 } }, true, true, AutoAlignOutcome::GaveUp,
                1, 0, 300 },
            { "no reference image", {}, false, true, AutoAlignOutcome::GaveUp, 0, 0 },
            { "no camera picture", {}, true, false, AutoAlignOutcome::GaveUp, 1, 0 },
        };
        for (const Case& c : cases) {
            // Both limits are set per case and rest before each run, along with the log, the
            // script, the counters and the camera state.
            gGlobalSettings.MaxDistanceX = c.limit;
            gGlobalSettings.MaxDistanceY = c.limit;
            FakeMotion::calls.clear();
            ScriptedAlign::shifts = c.shifts;
            ScriptedAlign::next = 0;
            pictures = 0;
            waits.clear();
            cameraWorks = c.cameraWorks;
            // The case without a reference points at a file that does not exist.
            const auto path = c.referencePresent ? reference() : folder_.path() / "none.bmp";
            EXPECT_EQ(autoAlignLoop(path), c.outcome) << c.what;
            EXPECT_EQ(pictures, c.pictures) << c.what;
            EXPECT_EQ(int(callsNamed("ProberMoveXYDouble").size()), c.moves) << c.what;
            // One 200 ms wait per move, and none when nothing moved.
            EXPECT_EQ(waits, std::vector<int>(std::size_t(c.moves), 200)) << c.what;
            // The script is rewound so that PRB_AutoAlign sees the same answers; it returns true
            // only when the loop would match.
            ScriptedAlign::next = 0;
            EXPECT_EQ(PRB_AutoAlign(path.string()), c.outcome == AutoAlignOutcome::Match) << c.what;
            // Giving up leaves the library's error record alone.
            EXPECT_EQ(FakeMotion::latched.Code, 0) << c.what;
        }
    }

    TEST_F(AutoAlignLoop, MovesAgainstTheShift)
    {
        MotionFunctions table = table_;
        // With the table at (10, 20) and a shift of (0.25, -0.5), the move targets position minus
        // shift, (9.75, 20.5). The script then runs out and the loop matches.
        table.ProberGetPosition = [](ProberPosition* p) {
            *p = {};
            p->X = 10.0;
            p->Y = 20.0;
        };
        setMotionLibrary(&table);
        ScriptedAlign::shifts = { { 0.25, -0.5, 0 } };
        EXPECT_EQ(autoAlignLoop(reference()), AutoAlignOutcome::Match);
        EXPECT_DOUBLE_EQ(FakeMotion::lastX, 9.75);
        EXPECT_DOUBLE_EQ(FakeMotion::lastY, 20.5);
    }

    TEST(AutoAlignFailureValue, IsRecognisedForEitherSignAndOffset)
    {
        const double perStep = 0.0158749725;
        // The failure value is offset * 0.7 * 0.0158749725; a tenth of it is not recognised.
        EXPECT_TRUE(isUnmeasuredShift(6900 * 0.7 * perStep, 6900));
        EXPECT_TRUE(isUnmeasuredShift(-6900 * 0.7 * perStep, -6900));
        // The sign is ignored: a positive shift with a negative offset is still recognised, for an
        // offset of 6800 as well as 6900.
        EXPECT_TRUE(isUnmeasuredShift(6800 * 0.7 * perStep, -6800));
        EXPECT_FALSE(isUnmeasuredShift(6900 * 0.07 * perStep, 6900));
        // With a zero offset the failure value is zero, so a shift of 1.0 is an ordinary
        // measurement.
        EXPECT_FALSE(isUnmeasuredShift(1.0, 0));
    }

    // ------------------------------------------------------------ alignment arithmetic

    TEST(AlignmentImages, FolderFromTheJobsFileName)
    {
        struct Case {
            const char* job;
            const char* configured;
            const char* folder;
        };
        // The folder is the job file's stem plus "_KTV_AL_Images". It goes under the configured
        // folder when that is not empty, and otherwise next to the job. Only the last extension is
        // dropped, so "Board7.rev2" survives, and dots in folder names do not count.
        const Case cases[] = {
            { "/jobs/Board7.ktv", "", "/jobs/Board7_KTV_AL_Images" },
            { "/jobs/Board7.ktv", "/images", "/images/Board7_KTV_AL_Images" },
            { "/jobs.v2/Board7.ktv", "", "/jobs.v2/Board7_KTV_AL_Images" },
            { "/jobs/Board7.rev2.ktv", "/img.d", "/img.d/Board7.rev2_KTV_AL_Images" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(alignmentImageFolder(c.job, c.configured), std::filesystem::path(c.folder))
                << c.job;
        EXPECT_EQ(alignmentImageName(3), "AlignPoint3.bmp");

        test::TempFolder folder;
        // A folder that does not exist has no images.
        EXPECT_FALSE(autoAlignImagesPresent(folder.path() / "missing"));
        for (int n : { 1, 2 })
            std::ofstream(folder.path() / alignmentImageName(n)) << "BM";
        // Images 1 and 2 are enough for auto-align, but allAlignmentImagesPresent also needs image
        // 3.
        EXPECT_TRUE(autoAlignImagesPresent(folder.path()));
        EXPECT_FALSE(allAlignmentImagesPresent(folder.path()));
        std::ofstream(folder.path() / alignmentImageName(3)) << "BM";
        EXPECT_TRUE(allAlignmentImagesPresent(folder.path()));
    }

    TEST(AlignmentArithmetic, TheFirstPointShiftsTheWholeBoard)
    {
        BoardModel model;
        PadRecord pad;
        pad.X = 100;
        pad.Y = 200;
        model.PadTable.append(pad);
        model.PadTable.spare().X = 7; // the spare element is left alone
        TestPointRecord tp;
        tp.X = 300;
        tp.Y = 400;
        model.TestPointTable.append(tp);
        model.Tracks.append(1, 10, 11, 12, 13, 1, 5, 0);
        model.Tracks.append(1, 21, 22, 23, 24, 1, 5, 0);
        model.ProberAlignment[0].X = 1;
        model.ProberAlignment[0].Y = 2;
        // The shift is added to pads, test points, tracks and all three alignment points, but not
        // to the tables' spare elements. Track coordinates are rounded to whole units.
        shiftBoard(model, 2.5, -1.5);
        EXPECT_DOUBLE_EQ(model.PadTable[0].X, 102.5);
        EXPECT_DOUBLE_EQ(model.PadTable[0].Y, 198.5);
        EXPECT_DOUBLE_EQ(std::as_const(model.PadTable).spare().X, 7);
        EXPECT_DOUBLE_EQ(model.TestPointTable[0].X, 302.5);
        // Whole thou, halves to even: 10 + 2.5 = 12.5 -> 12; 21 + 2.5 = 23.5 -> 24.
        EXPECT_EQ(model.Tracks.TrackX1[0], 12);
        EXPECT_EQ(model.Tracks.TrackX1[1], 24);
        EXPECT_EQ(model.Tracks.TrackY1[0], 10); // 9.5 -> 10
        EXPECT_EQ(model.Tracks.TrackY1[1], 20); // 20.5 -> 20
        EXPECT_EQ(model.Tracks.TrackX1[2], 0); // spare
        EXPECT_DOUBLE_EQ(model.ProberAlignment[0].X, 3.5);
        // Point 3 started at zero and still moves, so undefined points are shifted too.
        EXPECT_DOUBLE_EQ(model.ProberAlignment[2].Y, -1.5);
    }

    TEST(AlignmentArithmetic, FiducialSetAndDefinedPoints)
    {
        BoardModel model;
        // A model with all points at zero has no alignment points defined.
        EXPECT_FALSE(alignmentPointsDefined(model));
        for (std::size_t i = 0; i < 3; ++i) {
            AlignmentPoint& p = model.ProberAlignment[i];
            p.X = 1000.0 * double(i + 1);
            // Point 2 gets Y = 0 but a nonzero X, and the set still counts as defined.
            p.Y = i == 1 ? 0 : 500;
            p.Z = std::int32_t(10 + i);
            p.MachineX = p.X + 3;
            p.MachineY = p.Y - 4;
        }
        EXPECT_TRUE(alignmentPointsDefined(model));
        // Entries 0 to 2 hold the board positions and entries 3 to 5 the machine positions,
        // converted from mils to millimetres. Z is copied unconverted, except that entry 5 takes
        // its Z from the second argument.
        const ProberFiducialSet set = fiducialSet(model, 77);
        EXPECT_DOUBLE_EQ(set.Points[1].X, PRB_MilsToMm(2000));
        EXPECT_DOUBLE_EQ(set.Points[2].Z, 12);
        EXPECT_DOUBLE_EQ(set.Points[3].X, PRB_MilsToMm(1003));
        EXPECT_DOUBLE_EQ(set.Points[4].Y, PRB_MilsToMm(-4));
        EXPECT_DOUBLE_EQ(set.Points[5].Z, 77);
        EXPECT_DOUBLE_EQ(set.Points[5].RawX, 0);
        model.ProberAlignment[1].X = 0;
        // Once point 2 has both X and Y at zero, the set is no longer defined.
        EXPECT_FALSE(alignmentPointsDefined(model));
    }

    // ------------------------------------------------------------ the alignment's steps

    // The other windows, as the alignment sees them: camera pictures written as small files,
    // buttons and calls recorded.
    class RecordingServices : public AlignmentServices
    {
    public:
        void showPointOnBoardView(double x, double y) override { shown.emplace_back(x, y); }
        void switchCameraBack() override { calls.push_back("back"); }
        void switchCameraFront() override { calls.push_back("front"); }
        // Writes a small "BM" file so that the image-presence checks find it, and records its
        // name.
        bool saveBackCameraImage(const std::filesystem::path& file) override
        {
            std::ofstream(file) << "BM";
            calls.push_back("image " + file.filename().string());
            return true;
        }
        void setAutoAlignButtons(bool enable) override { buttons.push_back(enable); }
        void pumpMessages() override { }
        // The automatic path never matches with these services.
        bool autoAlign(const std::filesystem::path&, const AutoAlignGoOn&) override
        {
            return false;
        }
        void showAlignmentDialog() override { ++dialogs; }
        void testListAllViews() override { calls.push_back("TL_Display_AllViews"); }

        std::vector<std::pair<double, double>> shown;
        std::vector<std::string> calls;
        std::vector<bool> buttons;
        int dialogs = 0;
    };

    class AlignmentSteps : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gGlobalSettings = {};
            gGlobalSettings.TableMaxX = 17250;
            gGlobalSettings.TableMaxY = 11500;
            // No board height has been learned, and no alignment is in progress.
            gZHeightLearned = 0;
            gBoardZ = 0;
            gBusyAligning = 0;
            // The fake library reports the position it was last sent to.
            table = FakeMotion::table();
            table.ProberGetPosition = [](ProberPosition* p) {
                *p = {};
                p->X = FakeMotion::lastX;
                p->Y = FakeMotion::lastY;
            };
            setMotionLibrary(&table);
            // The job sits in the temporary folder, so the image folder derived from it,
            // Board7_KTV_AL_Images, lands there too.
            model.JobPath = (folder.path() / "Board7.ktv").string();
            for (std::size_t i = 0; i < 3; ++i) {
                // The points are at (1000, 1000), (3000, 1000) and (1000, 2500) mils, so all three
                // are defined.
                model.ProberAlignment[i].X = 1000.0 + 2000.0 * double(i == 1);
                model.ProberAlignment[i].Y = 1000.0 + 1500.0 * double(i == 2);
            }
        }
        void TearDown() override { gGlobalSettings = {}; }

        test::FakeMotionScope motion;
        MotionFunctions table;
        test::TempFolder folder;
        BoardModel model;
        RecordingServices services;
        ScopedRecordingMessages messages;
    };

    TEST_F(AlignmentSteps, ThreeSavesAlignTheBoardAndADefaultNoteIsStoredEmpty)
    {
        BoardAlignment alignment(services, model);
        alignment.Form_Load();
        EXPECT_EQ(alignment.currentPoint(), 1);
        EXPECT_EQ(alignment.instruction(), "Align on Point 1");
        EXPECT_EQ(alignment.description(), kDefaultAlignmentNote);
        EXPECT_FALSE(alignment.autoAlignEnabled());
        // Loading marks the board not aligned (-1); only the third save sets it to 0.
        EXPECT_EQ(model.BoardNotAligned, -1);
        // A first alignment expects each point at its board position.
        EXPECT_DOUBLE_EQ(FakeMotion::lastX, PRB_MilsToMm(1000));
        alignment.cmdJoystickSave_Click();
        // The padding is kept out of the stored note, which the trimmed comparison below checks.
        alignment.setDescription("  Fiducial near U7  ");
        alignment.cmdJoystickSave_Click();
        EXPECT_EQ(alignment.currentPoint(), 3);
        alignment.cmdJoystickSave_Click();
        EXPECT_EQ(alignment.currentPoint(), 0);
        EXPECT_TRUE(alignment.closed());
        EXPECT_EQ(model.BoardNotAligned, 0);
        // The first point was saved with the default note, which is stored empty and brings up the
        // missing-notes message once.
        EXPECT_EQ(model.ProberAlignment[0].Desc.trimmed(), "");
        EXPECT_EQ(model.ProberAlignment[1].Desc.trimmed(), "Fiducial near U7");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kMsgAlignmentNotesMissing);
        // One set of fiducial offsets is sent after the third save, and the mapping is switched on
        // last.
        EXPECT_EQ(callsNamed("ProberSetFiducialOffsets").size(), 1u);
        EXPECT_EQ(
            callsNamed("ProberEnableFiducialOffsets").back(), "ProberEnableFiducialOffsets(1)");
        // With default settings (LearnZHeight 0, no RF head) the height is touched once, and the
        // learned flag is set.
        EXPECT_EQ(callsNamed("ProberTouchZ").size(), 1u);
        EXPECT_EQ(gZHeightLearned, 1);
        // All three images were stored: both buttons on after the third, off after the second.
        EXPECT_EQ(services.buttons, (std::vector<bool> { false, false, false, true }));
        EXPECT_TRUE(allAlignmentImagesPresent(folder.path() / "Board7_KTV_AL_Images"));
    }

    TEST_F(AlignmentSteps, WhenTheBoardHeightIsMeasured)
    {
        struct Case {
            std::int16_t learnZHeight;
            std::int16_t alreadyLearned;
            std::int16_t rfHead;
            std::size_t touches;
        };
        const Case cases[] = {
            { 0, 1, 0, 1 }, // every alignment
            { 1, 0, 0, 1 }, // the first of the job
            { 1, 1, 0, 0 }, { 0, 0, 1, 0 }, // never with the RF head
        };
        // Each case uses a fresh alignment and three saves, then counts the touches.
        for (const Case& c : cases) {
            FakeMotion::calls.clear();
            gGlobalSettings.LearnZHeight = c.learnZHeight;
            gGlobalSettings.RfHeadMounted = c.rfHead;
            gZHeightLearned = c.alreadyLearned;
            BoardAlignment alignment(services, model);
            alignment.Form_Load();
            for (int i = 0; i < 3; ++i)
                alignment.cmdJoystickSave_Click();
            EXPECT_EQ(callsNamed("ProberTouchZ").size(), c.touches)
                << c.learnZHeight << c.alreadyLearned << c.rfHead;
        }
    }

    TEST_F(AlignmentSteps, BackGoesToPointOneAndTheImagesDecideAutoAlign)
    {
        // Only images 1 and 2 exist before loading, which is enough to enable auto-align.
        const auto images = folder.path() / "Board7_KTV_AL_Images";
        std::filesystem::create_directories(images);
        for (int n : { 1, 2 })
            std::ofstream(images / alignmentImageName(n)) << "BM";
        BoardAlignment alignment(services, model);
        alignment.Form_Load();
        EXPECT_TRUE(alignment.autoAlignEnabled());
        // Back on point 1 stays on point 1; after one save, Back returns to point 1.
        alignment.cmdJoystickLeft_Click();
        EXPECT_EQ(alignment.currentPoint(), 1);
        alignment.cmdJoystickSave_Click();
        alignment.cmdJoystickLeft_Click();
        EXPECT_EQ(alignment.currentPoint(), 1);
        EXPECT_EQ(alignment.instruction(), "Align on Point 1");
        // The automatic path needs all three images: without the third it moves nothing.
        FakeMotion::calls.clear();
        EXPECT_FALSE(alignment.cmdAutoAlign_Click());
        EXPECT_EQ(messages.shown().back().text, kMsgProberNotAligned);
        EXPECT_EQ(alignment.currentPoint(), 1);
        // The buttons follow the first two images, unlike the click, so they are enabled here.
        EXPECT_TRUE(MDI_DisableOrEnableAutoAlign(services, model));
        EXPECT_EQ(services.buttons.back(), true);
    }

    TEST_F(AlignmentSteps, CommandsRefuseUndefinedPointsAndAnOpenSafetyCircuit)
    {
        // Clearing point 3 makes the set undefined.
        model.ProberAlignment[2] = {};
        // The command refuses with one message, opens no dialog and leaves the busy flag at 0.
        MDI_Prober_Align(services, model);
        EXPECT_EQ(services.dialogs, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kMsgAlignmentPointsNotDefined);
        EXPECT_EQ(gBusyAligning, 0);
        // The automatic path also refuses and opens no dialog.
        EXPECT_FALSE(MDI_Prober_Auto_Align_SelectOpenManualAlign(services, true, model));
        EXPECT_EQ(services.dialogs, 0);

        model.ProberAlignment[2].X = 5;
        // The lid is open and cannot be reset.
        FakeMotion::inputs = 0x800;
        FakeMotion::results["ProberResetSafetyCircuit"] = 0;
        // The safety circuit cannot be reset, so no dialog opens and the busy flag stays at 0.
        MDI_Prober_Align(services, model);
        EXPECT_EQ(services.dialogs, 0);
        EXPECT_EQ(gBusyAligning, 0);

        FakeMotion::inputs = 0;
        // With the inputs clear, the dialog opens, and all views are refreshed as the last
        // recorded call.
        MDI_Prober_Align(services, model);
        EXPECT_EQ(services.dialogs, 1);
        EXPECT_EQ(services.calls.back(), "TL_Display_AllViews");
    }

} // namespace
} // namespace ktv
