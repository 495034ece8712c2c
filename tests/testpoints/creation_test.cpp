/*
 * Tests the interactive test-point editors against the shared fixture board: adding one point at
 * the cursor, adding every pad inside a dragged band, deleting the nearest point, and removing a
 * component's points or all points. Each test reloads the global pad and test-point tables, then
 * drives an editor through a FakeView. The view supplies cursor, layer and band, and records
 * cursor moves, wait-pointer changes and window removals. ScopedRecordingMessages records and
 * answers message boxes, and results are read back from gTestPointTable as Component.Pin@Access
 * strings.
 */
#include "fixture_board.h"
#include "platform/compat/operator_messages.h"
#include "testpoints/test_point_editors.h"

#include <gtest/gtest.h>

using namespace ktv;
using namespace ktv::test;

namespace
{

// Right-trimming keeps an empty pin empty, so a via shows as VIA.@2.
std::vector<std::string> components()
{
    std::vector<std::string> out;
    for (const auto& r : gTestPointTable.records())
        out.push_back(std::string(r.Component.trimmedRight()) + "."
            + std::string(r.Pin.trimmedRight()) + "@" + std::to_string(r.Access));
    return out;
}

// Single add: cursor position, existing test points, answer -> records, messages, cursor.
struct AddCase {
    const char* name;
    double x, y;
    LayerCode layer;
    std::vector<TestPointRecord> existing;
    // Answer given to the duplicate question; unused when no question is asked.
    MsgResult answer;
    std::vector<std::string> after;
    std::vector<std::string> messages;
    // Where the cursor should be moved, the pad the point was put on. Empty means no move is
    // expected.
    std::optional<std::pair<double, double>> cursor;
};

class SingleAdd : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(SingleAdd, Cases)
{
    const auto& c = GetParam();
    loadFixtureBoard();
    // Surface 2 is the side an all-layers pad's record is given.
    gTPASurface = 2;
    addTestPoints(c.existing);
    ScopedRecordingMessages messages;
    messages.answer(c.answer);
    FakeView view(c.x, c.y, c.layer);
    FakeStatus status;
    TP_Add_TestPoint(view, status);
    EXPECT_EQ(components(), c.after);
    EXPECT_EQ(messages.texts(), c.messages);
    // The duplicate question offers Yes and No with No as default. Every other message is an OK
    // exclamation, and none has a caption.
    for (const auto& m : messages.shown()) {
        const bool question = m.text == kDuplicateTestPointText;
        EXPECT_EQ(m.buttons, question ? MsgButtons::YesNo : MsgButtons::OK);
        EXPECT_EQ(m.icon, question ? MsgIcon::Question : MsgIcon::Exclamation);
        EXPECT_EQ(defaultAnswer(m), question ? MsgResult::No : MsgResult::OK);
        EXPECT_TRUE(m.caption.empty());
    }
    if (c.cursor)
        EXPECT_EQ(view.cursorMoves, (std::vector<std::pair<double, double>> { *c.cursor }));
    else
        EXPECT_TRUE(view.cursorMoves.empty());
}

const std::string kDuplicate = kDuplicateTestPointText;
const std::string kKeepOut = kKeepOutText;

// The cursor at (105, 98) snaps to the R1 pin 1 pad at (100, 100). A keep-out pad is refused even
// after the duplicate question is answered Yes, and a via is accepted by a single add.
INSTANTIATE_TEST_SUITE_P(Cases, SingleAdd,
    ::testing::Values(
        AddCase { "NewPoint", 105, 98, 1, {}, MsgResult::No, { "R1.1@1" }, {}, { { 100, 100 } } },
        AddCase { "DuplicateAnsweredNo", 105, 98, 1, { testPoint("R1", "1", 100, 100) },
            MsgResult::No, { "R1.1@1" }, { kDuplicate }, { { 100, 100 } } },
        AddCase { "DuplicateAnsweredYes", 105, 98, 1, { testPoint("R1", "1", 100, 100) },
            MsgResult::Yes, { "R1.1@1", "R1.1@1" }, { kDuplicate }, { { 100, 100 } } },
        AddCase { "SamePinOnOtherSideIsNoDuplicate", 105, 98, 1,
            { testPoint("R1", "1", 100, 100, 2) }, MsgResult::No, { "R1.1@2", "R1.1@1" }, {},
            { { 100, 100 } } },
        AddCase {
            "KeepOutRefused", 100, 490, 1, {}, MsgResult::No, {}, { kKeepOut }, { { 100, 500 } } },
        AddCase { "DuplicateOnKeepOutAskedThenRefused", 100, 490, 1,
            { testPoint("K1", "1", 100, 500) }, MsgResult::Yes, { "K1.1@1" },
            { kDuplicate, kKeepOut }, { { 100, 500 } } },
        AddCase { "AllLayersPadTakesSurface", 100, 310, 1, {}, MsgResult::No, { "C1.1@2" }, {},
            { { 100, 300 } } },
        // The duplicate is looked for on the side the new record gets, not the view layer.
        AddCase { "DuplicateOnSurfaceSide", 100, 310, 1, { testPoint("C1", "1", 100, 300, 2) },
            MsgResult::No, { "C1.1@2" }, { kDuplicate }, { { 100, 300 } } },
        AddCase {
            "ViaAccepted", 301, 300, 1, {}, MsgResult::No, { "VIA.@2" }, {}, { { 300, 300 } } }),
    [](const auto& info) { return std::string(info.param.name); });

// With surface 0 the record takes the view layer, and deleting at the same spot on that layer
// finds it.
TEST(SingleAdd, WithoutASurfaceAnAllLayersPadTakesTheViewLayerAndCanBeDeleted)
{
    for (const LayerCode layer : { LayerCode { 1 }, LayerCode { 2 } }) {
        SCOPED_TRACE(layer);
        loadFixtureBoard();
        gTPASurface = 0;
        ScopedRecordingMessages messages;
        FakeView view(100, 310, layer);
        FakeStatus status;
        TP_Add_TestPoint(view, status);
        EXPECT_EQ(components(), std::vector<std::string> { "C1.1@" + std::to_string(layer) });
        TP_Delete_TestPoint(view, status);
        EXPECT_TRUE(components().empty());
        EXPECT_TRUE(messages.shown().empty());
    }
}

// The only pad lies on layer 2 while the view is on layer 1. So nothing is added, the cursor does
// not move and no message is shown.
TEST(SingleAdd, NothingOnTheViewLayerAddsNothing)
{
    gBoardModel.reset();
    gPadTable.append(pad("U1", "1", 400, 100, 2));
    addTestPoints({ testPoint("U1", "1", 400, 100, 2) });
    ScopedRecordingMessages messages;
    FakeView view(0, 0, 1);
    FakeStatus status;
    TP_Add_TestPoint(view, status);
    EXPECT_EQ(gTestPointTable.count(), 1);
    EXPECT_TRUE(view.cursorMoves.empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST(AreaAdd, SkipsEdgeViaDuplicateAndKeepOutPads)
{
    loadFixtureBoard();
    gPadTable.append(pad("R1", "1", 150, 150, 1)); // same pin as pad 0, inside
    gPadTable.append(pad("R9", "1", 400, 300, 1)); // on the window's right edge
    gPadTable.append(pad("VIA", "", 250, 300, 0)); // second via, already tested
    addTestPoints({ testPoint("R1", "2", 200, 100), testPoint("VIA", "", 250, 300, 1) });
    ScopedRecordingMessages messages;
    FakeView view(0, 0, 1);
    // Band from (50, 50) to (400, 550). A pad on its right edge at x 400 is left out.
    view.band = { 50, 50, 400, 550 };
    FakeStatus status;
    TP_Add_TestPointsInBox(view, status);

    // Existing points stay first, and new ones follow in pad order. The second R1 pin 1 pad and
    // the already tested via add nothing.
    EXPECT_EQ(components(),
        (std::vector<std::string> { "R1.2@1", "VIA.@1", "R1.1@1", "C1.1@1", "C1.2@1" }));
    ASSERT_EQ(messages.shown().size(), 1u);
    // Vias in the band are counted, not added: two here.
    EXPECT_EQ(messages.shown()[0].text,
        "There were 2 VIA points in the selected area.\r\nTest Points not added to these "
        "points.");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    // The wait pointer is set for the run and cleared after it.
    EXPECT_EQ(view.waitPointer, (std::vector<bool> { true, false }));
    EXPECT_TRUE(view.cursorMoves.empty());
    // Pads 0, 1, 2, 3, 4, 5, 8, 10 lie inside: eight pads, progress 00 .. 100.
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.front(), "Adding TestPoints... 00 % Complete");
    // Eight pads give seven steps after the first, so step 1 is 100 / 7, shown as 14.
    EXPECT_EQ(status.texts[1], "Adding TestPoints... 14 % Complete");
    EXPECT_EQ(status.texts.back(), "Adding TestPoints... 100 % Complete");
}

TEST(AreaAdd, SinglePadShowsNoProgress)
{
    loadFixtureBoard();
    ScopedRecordingMessages messages;
    FakeView view(0, 0, 1);
    view.band = { 90, 90, 110, 110 };
    FakeStatus status;
    TP_Add_TestPointsInBox(view, status);
    EXPECT_EQ(components(), std::vector<std::string> { "R1.1@1" });
    // With one pad no progress text is posted.
    EXPECT_TRUE(status.texts.empty());
    EXPECT_TRUE(messages.shown().empty());
}

struct DeleteCase {
    const char* name;
    double x, y;
    LayerCode layer;
    std::vector<std::string> after;
};

class DeleteNearest : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(DeleteNearest, Cases)
{
    const auto& c = GetParam();
    loadFixtureBoard();
    // R1.1 and R1.2 lie at the same distance from (150, 100); the later one goes.
    addTestPoints({ testPoint("R1", "1", 100, 100), testPoint("R1", "2", 200, 100),
        testPoint("C1", "1", 100, 300, 0) });
    FakeView view(c.x, c.y, c.layer);
    FakeStatus status;
    TP_Delete_TestPoint(view, status);
    EXPECT_EQ(components(), c.after);
}

// At (100, 300) on layer 1 the C1 point on layer 0 is not a candidate. So R1.1 at distance 200
// goes before R1.2 at about 224. Layer 3 holds no point, so nothing is deleted there.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteNearest,
    ::testing::Values(DeleteCase { "TieGoesToLaterRecord", 150, 100, 1, { "R1.1@1", "C1.1@0" } },
        DeleteCase { "AllLayersPointOnlyOnLayerZero", 100, 300, 1, { "R1.2@1", "C1.1@0" } },
        DeleteCase { "LayerZero", 0, 0, 0, { "R1.1@1", "R1.2@1" } },
        DeleteCase { "NothingOnTheLayer", 0, 0, 3, { "R1.1@1", "R1.2@1", "C1.1@0" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Removal, ComponentOnEveryLayer)
{
    loadFixtureBoard();
    addTestPoints({ testPoint("R1", "1", 100, 100), testPoint("C1", "1", 100, 300, 1),
        testPoint("R1", "2", 200, 100, 2), testPoint("R1", "1", 100, 100, 3) });
    // The cursor at (110, 100) picks R1. Its points on layers 1, 2 and 3 all go while C1 stays,
    // and the cursor moves to the R1 pad.
    FakeView view(110, 100, 1);
    FakeStatus status;
    TP_Remove_ComponentTestPoints(view, status);
    EXPECT_EQ(components(), std::vector<std::string> { "C1.1@1" });
    EXPECT_EQ(view.cursorMoves, (std::vector<std::pair<double, double>> { { 100, 100 } }));
    // The spare record left behind equals a default one.
    EXPECT_EQ(gTestPointTable.spare(), TestPointRecord {});

    // On an empty table neither removal nor deletion moves the cursor.
    FakeView empty(0, 0, 1);
    gTestPointTable.clear();
    TP_Remove_ComponentTestPoints(empty, status);
    TP_Delete_TestPoint(empty, status);
    EXPECT_TRUE(empty.cursorMoves.empty());
}

TEST(Removal, WindowFormUsesTheBoardViewRemoval)
{
    loadFixtureBoard();
    FakeView view(0, 0, 1);
    FakeStatus status;
    // Removing all is left to the view's own window removal, called once, with a single status
    // text.
    TP_Remove_AllTestPoints(view, status);
    EXPECT_EQ(view.windowRemovals, 1);
    EXPECT_EQ(status.texts, std::vector<std::string> { "Removing TestPoint Data... " });
}

} // namespace
