// The editors' effect on a component's slots, as before-and-after dumps, and the masks of the
// values that differ among the edited points.
#include "testlist/editors/component_editors.h"
#include "testlist/editors_board.h"

#include <gtest/gtest.h>

#include <functional>

namespace ktv
{
namespace
{

    // Computed afresh on each call, because the test-properties edits change which slots of E1
    // exist and what dumpSlots lists.
    std::vector<std::int32_t> e1()
    {
        return pointsOfComponents(gBoardModel, { "E1" });
    }

    // The dump of E1's slots as editorsfixture::loadBoard lays them. Every case starts from this
    // state, and the ASSERT in the loop checks it before each edit.
    const char* const kBefore
        = "E1.1/1 rf=4,1 state=3 dev=5 learnt=10,11 current=20,21 alt=10:11,0:0,0:0,0:0,0:0 "
          "matched=0\n"
          "E1.1/2 rf=8,2 state=4 dev=30 learnt=12,13 current=22,23 "
          "alt=30:40,31:41,32:42,33:43,34:44 matched=2\n"
          "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
          "matched=0\n"
          "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 matched=0\n"
          "E1.2/1 rf=4,1 state=4 dev=8 learnt=16,17 current=26,27 alt=16:17,50:51,0:0,0:0,0:0 "
          "matched=1\n";

    // The exchange as if the dialog closed with Apply: range 4 and frequency 1 in slot 1, range 16
    // and frequency 4 in slot 3, zero elsewhere, tolerance 7. keepOwn marks the values each point
    // keeps. ToleranceAndHeightFollowTheEditor shows that a nonzero relearn clears LearnedZ and
    // zero keeps it.
    TestPropertiesExchange applied(TestPropertiesDiffersMask keepOwn, std::int16_t relearn)
    {
        TestPropertiesExchange ex;
        ex.values.RangeBitmask = { 4, 0, 16, 0, 0 };
        ex.values.FreqBitmask = { 1, 0, 4, 0, 0 };
        ex.values.Tolerance = 7;
        ex.keepOwn = keepOwn;
        ex.relearnZHeight = relearn;
        ex.result = kSetAsaApply;
        return ex;
    }

    // name labels the failure output, edit acts on the freshly loaded board, and after is the
    // whole expected dump.
    struct EditorCase {
        const char* name;
        std::function<void()> edit;
        const char* after;
    };

    TEST(ComponentEditors, BeforeAndAfterDumpsOfEachEditor)
    {
        const std::string reset
            = " dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 matched=0\n";
        // Read against kBefore. Clearing results sets states 3 and 4 back to 2 and zeroes dev and
        // current, but keeps the learnt values, the alternates and the slot in state 1. Replacing
        // references copies a nonzero current into learnt and alternate 0 (E1.1/3 has current 0,0
        // and keeps 14,15) and resets matched. Saving alternates puts current into the first empty
        // alternate: 20:21 into alternate 1 of E1.1/1 and 26:27 into alternate 2 of E1.2/1. E1.1/2
        // has all five alternates full and is left exactly as it was.
        const EditorCase cases[] = {
            { "clear results", [] { clearResultsOfPoints(gBoardModel, e1()); },
                "E1.1/1 rf=4,1 state=2 dev=0 learnt=10,11 current=0,0 alt=10:11,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=2 dev=0 learnt=12,13 current=0,0 "
                "alt=30:40,31:41,32:42,33:43,34:44 matched=2\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=2 dev=0 learnt=16,17 current=0,0 alt=16:17,50:51,0:0,0:0,0:0 "
                "matched=1\n" },
            { "replace references", [] { replaceReferencesOfPoints(gBoardModel, e1()); },
                "E1.1/1 rf=4,1 state=2 dev=0 learnt=20,21 current=0,0 alt=20:21,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=2 dev=0 learnt=22,23 current=0,0 "
                "alt=22:23,31:41,32:42,33:43,34:44 matched=0\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=2 dev=0 learnt=26,27 current=0,0 alt=26:27,50:51,0:0,0:0,0:0 "
                "matched=0\n" },
            { "save alternates", [] { EXPECT_TRUE(saveAlternatesOfPoints(gBoardModel, e1())); },
                "E1.1/1 rf=4,1 state=2 dev=0 learnt=10,11 current=0,0 alt=10:11,20:21,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=4 dev=30 learnt=12,13 current=22,23 "
                "alt=30:40,31:41,32:42,33:43,34:44 matched=2\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=2 dev=0 learnt=16,17 current=0,0 "
                "alt=16:17,50:51,26:27,0:0,0:0 matched=1\n" },
            { "delete alternates", [] { deleteAlternatesOfPoints(gBoardModel, e1()); },
                "E1.1/1 rf=4,1 state=2 dev=0 learnt=10,11 current=0,0 alt=10:11,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=2 dev=0 learnt=30,40 current=0,0 alt=30:40,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=2 dev=0 learnt=16,17 current=0,0 alt=16:17,0:0,0:0,0:0,0:0 "
                "matched=0\n" },
            { "tolerance 8", [] { applyToleranceToPoints(gBoardModel, e1(), 8); },
                "E1.1/1 rf=4,1 state=3 dev=5 learnt=10,11 current=20,21 alt=10:11,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=4 dev=30 learnt=12,13 current=22,23 "
                "alt=30:40,31:41,32:42,33:43,34:44 matched=2\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=3 dev=8 learnt=16,17 current=26,27 "
                "alt=16:17,50:51,0:0,0:0,0:0 "
                "matched=1\n" },
            { "tolerance 7", [] { applyToleranceToPoints(gBoardModel, e1(), 7); },
                "E1.1/1 rf=4,1 state=3 dev=5 learnt=10,11 current=20,21 alt=10:11,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=4 dev=30 learnt=12,13 current=22,23 "
                "alt=30:40,31:41,32:42,33:43,34:44 matched=2\n"
                "E1.1/3 rf=2,4 state=2 dev=0 learnt=14,15 current=0,0 alt=14:15,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/4 rf=1,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=4 dev=8 learnt=16,17 current=26,27 "
                "alt=16:17,50:51,0:0,0:0,0:0 "
                "matched=1\n" },
            { "test properties",
                [] { applyTestPropertiesToPoints(gBoardModel, e1(), applied(0, 1)); },
                "E1.1/1 rf=4,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/3 rf=16,4 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/3 rf=16,4 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n" },
            { "test properties keeping each pin's slot 2",
                [] {
                    // Because slot 2's range and frequency bits are in keepOwn, E1.1/2 keeps
                    // rf=8,2 but is still reset to state 1. Pin 2 had no slot 2, so no E1.2/2 line
                    // appears.
                    applyTestPropertiesToPoints(
                        gBoardModel, e1(), applied(differsRangeBit(2) | differsFreqBit(2), 0));
                },
                "E1.1/1 rf=4,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/2 rf=8,2 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.1/3 rf=16,4 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/1 rf=4,1 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n"
                "E1.2/3 rf=16,4 state=1 dev=0 learnt=0,0 current=0,0 alt=0:0,0:0,0:0,0:0,0:0 "
                "matched=0\n" },
        };
        // Each case reloads the board first, so every edit is measured from kBefore and edits
        // never pile up.
        for (const EditorCase& c : cases) {
            editorsfixture::loadBoard();
            const BoardModel before = gBoardModel;
            ASSERT_EQ(dumpSlots(gBoardModel, e1()), kBefore);
            // Deleting alternates keeps only alternate 0 and makes it the learnt pair, so E1.1/2
            // goes from 12,13 to 30,40. The tolerance cases show that dev 8 passes at tolerance 8
            // but stays failed at 7, while dev 5 and dev 30 keep their states either way.
            c.edit();
            EXPECT_EQ(dumpSlots(gBoardModel, e1()), c.after) << c.name;
            // Other components are untouched.
            for (std::int32_t i = 0; i < gTestPointTable.count() - 2; ++i)
                EXPECT_EQ(gTestPointTable.at(i), before.TestPointTable.at(i)) << c.name;
        }
    }

    // Tolerance goes to every E1 point. applied(0, 0) keeps the height 1234 while writing
    // tolerance 7, and applied(0, 1) clears the height to 0.
    TEST(ComponentEditors, ToleranceAndHeightFollowTheEditor)
    {
        editorsfixture::loadBoard();
        applyToleranceToPoints(gBoardModel, e1(), 8);
        for (std::int32_t i : e1())
            EXPECT_EQ(gTestPointTable.at(i).Tolerance, 8);
        applyTestPropertiesToPoints(gBoardModel, e1(), applied(0, 0));
        EXPECT_EQ(gTestPointTable.at(e1()[0]).LearnedZ, 1234);
        EXPECT_EQ(gTestPointTable.at(e1()[0]).Tolerance, 7);
        applyTestPropertiesToPoints(gBoardModel, e1(), applied(0, 1));
        EXPECT_EQ(gTestPointTable.at(e1()[0]).LearnedZ, 0);
    }

    TEST(ComponentEditors, DifferingValuesMasks)
    {
        editorsfixture::loadBoard();
        // Returns the differs mask of the listed components' points. A bit is set for each value
        // on which the points disagree.
        const auto mask = [](std::vector<std::string> components) {
            return testPropertiesOfPoints(
                gTestPointTable, pointsOfComponents(gBoardModel, components))
                .differs;
        };
        // E1's pins differ in tolerance and in the set-ups of slots 2 to 4.
        EXPECT_EQ(mask({ "E1" }), 1024u + 4 + 8 + 16 + 32 + 64 + 128);
        // U1 and R1 share every setting.
        EXPECT_EQ(mask({ "U1", "R1" }), 0u);
        gTestPointTable.at(1).Slot[1].RangeBitmask = 8; // R1 pin 2
        gTestPointTable.at(5).ForceSafeFlyHeight = 1; // R1 pin 1
        // R1 pin 2's slot-2 range sets bit 4, and R1 pin 1's forced fly height sets 32768.
        EXPECT_EQ(mask({ "U1", "R1" }), 4u + 32768u);
        // A name that matches no component gives no points, so nothing can differ.
        EXPECT_EQ(mask({ "NOSUCH" }), 0u);

        std::array<std::int16_t, 16> flags {};
        // Entry i adds 2^i only when it equals 1, so entries 2 and 15 give 4 + 32768 = 32772 and
        // the -1 at entry 3 adds nothing.
        EXPECT_EQ(TL_PackFlagMask(flags), 0u);
        flags[2] = 1;
        flags[15] = 1;
        flags[3] = -1; // only 1 counts
        EXPECT_EQ(TL_PackFlagMask(flags), 32772u);
    }

} // namespace
} // namespace ktv
