// The Morlix database import on the files written for these tests (fixtures/morlix) and on texts
// changed from them: pads, tracks, test points and alignment points, the job file read back, and
// refused files.
#include "cadimport/neutral/morlix_database.h"
#include "native_reader_support.h"
#include "qt_test_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds the path of a file in the morlix fixtures directory through nativeFixture, which the
// other readers' tests share.
std::string fixture(const std::string& name)
{
    return nativeFixture("morlix", name);
}

// What fixtures/morlix/board.mxd holds: every field as the file gives it.
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "U1", "1", "SO8", "", 0, "", 1, 1000, 2000, 6, 60, 40, 0, 0, 1, 1 },
    // Sizes as the file gives them, turned or not.
    { 2, "VCC", "U1", "2", "SO8", "", 0, "", 1, 1050.5, 2000, 6, 60, 40, 90, 0, 1, 2 },
    // Blanks around items, a quoted comma.
    { 1, "GND", "J1", "1", "HDR, 2 PIN", "M", 32, "P", 0, 500, 500, 1, 60, 60, 0, 0, 2, 1 },
    // A record over two lines.
    { 3, "CLK", "U1", "3", "SO8", "", 0, "", 2, 1100, 2000, 6, 60, 40, 0, 100, 1, 3 },
};

// Checks every field of every pad against kBoardPads in order, so an extra, missing or reordered
// pad fails as well as a wrong value.
void expectBoardPads(const GrowableTable<PadRecord>& pads)
{
    expectFullPads(pads, kBoardPads);
}

// Only the fields a test point takes from the file; expectBoardTestPoints starts every other field
// from a default record.
struct Point {
    std::int32_t net;
    const char* netName;
    const char* component;
    const char* pin;
    const char* package;
    double x, y;
    std::int16_t access;
};

// One entry per test point record of board.mxd, in file order; the second keeps its half thou
// (1050.5), which the job file later rounds.
const std::vector<Point> kBoardTestPoints = {
    { 1, "GND", "U1", "1", "SO8", 1000, 2000, 1 },
    { 2, "VCC", "U1", "2", "SO8", 1050.5, 2000, 1 },
    { 1, "GND", "J1", "1", "HDR, 2 PIN", 500, 500, 0 },
};

// The test points with their copied texts and everything else as a fresh record has it: every
// set-up off, tolerance 0, no curves.
void expectBoardTestPoints(const GrowableTable<TestPointRecord>& points)
{
    // ASSERT rather than EXPECT, because the loop below indexes the table by the expected count
    // and must not run past it.
    ASSERT_EQ(points.count(), static_cast<std::int32_t>(kBoardTestPoints.size()));
    for (std::size_t i = 0; i < kBoardTestPoints.size(); ++i) {
        SCOPED_TRACE("test point " + std::to_string(i));
        const Point& e = kBoardTestPoints[i];
        // Starting from a default record means operator== also checks that every field the file
        // does not give is left as a fresh record has it.
        TestPointRecord expected;
        expected.NetNumber = e.net;
        expected.NetName = e.netName;
        expected.Component = e.component;
        expected.Pin = e.pin;
        expected.PackageDescription = e.package;
        expected.X = e.x;
        expected.Y = e.y;
        expected.Access = e.access;
        const TestPointRecord& p = points[static_cast<std::int32_t>(i)];
        // Checked on its own first so that a wrong name prints both texts; the whole-record
        // comparison below only reports true or false.
        EXPECT_EQ(p.NetName.str(), expected.NetName.str());
        EXPECT_TRUE(p == expected);
        for (const SignatureSlot& slot : p.Slot)
            EXPECT_FALSE(slot.inUse());
        EXPECT_EQ(p.Tolerance, 0);
    }
    // The record given by spare() must still equal a default-constructed one after the import.
    EXPECT_EQ(points.spare(), TestPointRecord {});
}

class MorlixImport : public ReaderFileTest
{
protected:
    // Sets the file the dialog will return and clears earlier messages, so each check sees only
    // the messages of this open.
    bool open(const std::string& path)
    {
        context.fileToChoose = path;
        context.messages.clear();
        return MDI_Open_MorlixDatabase(context);
    }
};

TEST_F(MorlixImport, PadsTracksTestPointsLayersAndAlignmentPoints)
{
    // These four values are set before the import so the checks after it can show which of them
    // the import leaves alone.
    gProberAlignment3Z = 250;
    gBoardModel.ProberAlignment[0].MachineX = 4.5;
    gBoardModel.TPA.TPAOneTestPerNet = 0;
    gBoardModel.SetASA.Tolerance = 15;
    ASSERT_TRUE(open(fixture("board.mxd")));
    EXPECT_TRUE(context.messages.texts().empty());
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Open Morlix Database");
    EXPECT_EQ(context.dialogs[0].filter, "MXD (*.mxd)|*.mxd");
    // The file name the dialog offers before the user picks one.
    EXPECT_EQ(context.dialogs[0].fileName, "MorlixSamplePCB-TP.mxd");

    expectBoardPads(gPadTable);
    expectSegments(
        gTracks, { { 1, 1000, 2000, 500, 500, 1, 8 }, { 2, 1050, 2000, 1050, 2500, 2, 10 } });
    expectBoardTestPoints(gTestPointTable);
    // The layer list of the "Layer" section alone ("layer" is no section name).
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(context.layerList, gLayerList);
    // The through code comes from the file here; layers_only.mxd gives "n/a" instead.
    EXPECT_EQ(gLayerCodeThrough, "0");
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "2");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(gProberAlignment1X, 1000.5);
    EXPECT_EQ(gProberAlignment1Y, 2000.25);
    EXPECT_EQ(gBoardModel.ProberAlignment[1].X, 500);
    EXPECT_EQ(gProberAlignment2Y, 500);
    EXPECT_EQ(gProberAlignment3X, 3000);
    EXPECT_EQ(gProberAlignment3Y, 100);
    // Z values, notes and machine positions stay; the board counts as not aligned.
    EXPECT_EQ(gProberAlignment3Z, 250);
    EXPECT_EQ(gBoardModel.ProberAlignment[0].Z, 0);
    EXPECT_EQ(gBoardModel.ProberAlignment[0].MachineX, 4.5);
    // Both flags are set to -1 by the import.
    EXPECT_EQ(gBoardNotAligned, -1);
    EXPECT_EQ(gTestPointsChanged, -1);
    // The allocation section is read and dropped.
    EXPECT_EQ(gBoardModel.TPA.TPAOneTestPerNet, 0);
    EXPECT_EQ(gBoardModel.SetASA.Tolerance, 15);
    EXPECT_EQ(gJobPath, fixture("board.mxd"));
    // Busy is switched on once and off once, and no status text is shown on this path.
    EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
    EXPECT_TRUE(context.statusTexts.empty());
}

TEST_F(MorlixImport, LayersAloneGiveAnEmptyBoard)
{
    // The full board is opened first, so the empty tables after the second open show that a file
    // with no pads, tracks or test points replaces them rather than adding to them.
    ASSERT_TRUE(open(fixture("board.mxd")));
    ASSERT_TRUE(open(fixture("layers_only.mxd")));
    EXPECT_EQ(gPadTable.count(), 0);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gTestPointTable.count(), 0);
    // The count is 0, yet elements() still holds one entry.
    EXPECT_EQ(gTestPointTable.elements().size(), 1u);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gLayerCodeThrough, "n/a");
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "2");
    EXPECT_EQ(gDisplayLayer, 1);
    // A file without a "Prober" section leaves the alignment points where they were.
    EXPECT_EQ(gProberAlignment1X, 1000.5);
}

TEST_F(MorlixImport, TestPointsAndAlignmentPointsSurviveAJobSaveAndReopen)
{
    ASSERT_TRUE(open(fixture("board.mxd")));
    const std::filesystem::path job = (dir.path() / "morlix.ktv").string();
    ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, job).ok);
    BoardModel reread;
    // The layer list is cleared after reset so that every layer checked below comes from the job
    // file alone.
    reread.reset();
    reread.LayerList.clear();
    ASSERT_EQ(MDI_Read_KTVDatabase(reread, job).status, JobReadStatus::Read);
    // The top and bottom codes are derived from the layer list that was read, since the checks
    // below need them.
    ASSERT_TRUE(layerCodesFromLayerList(reread));
    // Positions are kept in whole thou by the job file.
    GrowableTable<TestPointRecord> whole = gTestPointTable;
    for (TestPointRecord& point : whole.records()) {
        point.X = roundHalfEven(point.X);
        point.Y = roundHalfEven(point.Y);
    }
    EXPECT_TRUE(sameRecords(reread.TestPointTable, whole));
    EXPECT_EQ(reread.TestPointTable[1].X, 1050); // 1050.5 to the even neighbour
    // The job file keeps the alignment points in whole thou too.
    EXPECT_EQ(reread.ProberAlignment[0].X, 1000);
    EXPECT_EQ(reread.ProberAlignment[0].Y, 2000);
    EXPECT_EQ(reread.ProberAlignment[2].X, 3000);
    EXPECT_EQ(reread.ProberAlignment[2].Y, 100);
    // Pads are compared by count only; tracks and layers are compared in full.
    EXPECT_EQ(reread.PadTable.count(), gPadTable.count());
    EXPECT_TRUE(reread.Tracks == gTracks);
    EXPECT_EQ(reread.LayerList, gLayerList);
    EXPECT_EQ(reread.LayerCodeTop, "1");
    EXPECT_EQ(reread.LayerCodeBottom, "2");
}

TEST_F(MorlixImport, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.mxd"));
    const std::string failure = std::string(kMorlixFailureText) + "\n";
    std::string tooMany = board.substr(0, board.find("TestPoint\r\n")) + "TestPoint\r\n";
    for (int i = 0; i <= kMorlixTestPointLimit; ++i)
        tooMany += "1,\"GND\",\"U1\",\"1\",\"SO8\"," + std::to_string(i) + ",0,1\r\n";
    tooMany += "-999999,\"\",\"\",\"\",\"\",0,0,0\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        { "three header lines", "Morlix\r\nDatabase\r\nheader\r\n",
            failure + "Line 4: The file ends before its four header lines." },
        { "cut inside the test points", board.substr(0, board.find("-999999,\"\"")),
            failure
                + "Line 48: The file ends inside the section \"TestPoint\": its end marker is "
                  "missing." },
        { "cut inside a record", board.substr(0, board.find(",60,40,90")),
            failure
                + "Line 35: The file ends inside the section \"IPC-D-356\": its end marker is "
                  "missing." },
        { "layer section without its end line",
            board.substr(0, board.find("Layer\r\n")) + "Layer\r\n1\r\n2\r\n-999999 \r\n",
            failure + "Line 12: The section \"Layer\" ends without its end line -999999." },
        { "no layer section", replacedFirst(board, "Layer\r\n1", "Layers\r\n1"),
            failure + "Line 58: The file names no layer (no \"Layer\" section, or an empty one)." },
        { "an item that is no number", replacedFirst(board, "2,1050,2000", "2,10x0,2000"),
            failure + "Line 42: \"10x0\" is not a number." },
        { "a hole beyond 16 bits", replacedFirst(board, "\"M\",32,\"P\"", "\"M\",40000,\"P\""),
            failure + "Line 36: \"40000\" is too large for its field." },
        { "an allocation value that is no number",
            replacedFirst(board, "ASA Range Low,1", "ASA Range Low,low"),
            failure + "Line 15: \"low\" is not a number." },
        { "a test point beyond a job file's coordinates",
            replacedFirst(board, "\"SO8\",1000,2000,1", "\"SO8\",1e12,2000,1"),
            failure + "Line 45: A test point lies beyond the coordinates a job file can hold." },
        { "an alignment value that is no number",
            replacedFirst(board, "Prober Alignment 2 X,500", "Prober Alignment 2 X,five hundred"),
            failure + "Line 52: \"five hundred\" is not a number." },
        { "a first layer beyond the layer codes",
            replacedFirst(board, "Layer\r\n1", "Layer\r\n40000"),
            failure + "Line 58: A layer's number is beyond the layer codes of a board." },
        { "more test points than a database holds", tooMany,
            failure + "Line 20046: The file holds more than 20001 test points." },
    };

    // Alignment 1X is changed after a good open, so "before" holds a value the file would not
    // give; each refused open must keep it.
    ASSERT_TRUE(open(fixture("board.mxd")));
    gProberAlignment1X = 11;
    const BoardModel before = gBoardModel;
    const int layerUpdates = context.layerListUpdates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes over the same file name; the refusal must come as exactly one message.
        EXPECT_FALSE(open(write("damaged.mxd", c.text)));
        EXPECT_EQ(context.messages.texts(), std::vector<std::string> { c.message });
        // A message that was shown as a box must offer only OK.
        if (!context.messages.shown().empty()) {
            EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        }
        // A refused open must still leave the busy state off.
        EXPECT_FALSE(context.busy());
        EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
        EXPECT_TRUE(gTracks == before.Tracks);
        EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
        EXPECT_EQ(gBoardModel.ProberAlignment, before.ProberAlignment);
        EXPECT_EQ(gLayerList, before.LayerList);
        EXPECT_EQ(gLayerCodeThrough, before.LayerCodeThrough);
        EXPECT_EQ(gLayerCodeTop, before.LayerCodeTop);
        EXPECT_EQ(gLayerCodeBottom, before.LayerCodeBottom);
        EXPECT_EQ(gJobPath, before.JobPath);
        // No layer list update may be sent for a refused file.
        EXPECT_EQ(context.layerListUpdates, layerUpdates);
    }
    // Exactly as many test points as a database may hold is no fault.
    std::string full = tooMany;
    // Erasing from the record numbered 20001 leaves records 0 to 20000, which is 20001, exactly
    // the limit. An end marker and a one-layer Layer section are then added so the file is
    // otherwise complete.
    full.erase(full.find("1,\"GND\",\"U1\",\"1\",\"SO8\",20001,"));
    full += "-999999,\"\",\"\",\"\",\"\",0,0,0\r\nLayer\r\n1\r\n-999999\r\n";
    ASSERT_TRUE(open(write("full.mxd", full)));
    EXPECT_EQ(gTestPointTable.count(), kMorlixTestPointLimit);
}

TEST_F(MorlixImport, CancelChangesNothingAndShowsNothing)
{
    ASSERT_TRUE(open(fixture("board.mxd")));
    const BoardModel before = gBoardModel;
    // With no file to choose, the dialog counts as cancelled: the open returns false, shows no
    // message and keeps the board.
    context.fileToChoose.reset();
    EXPECT_FALSE(MDI_Open_MorlixDatabase(context));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
    EXPECT_EQ(gJobPath, before.JobPath);
}

TEST(MorlixItems, QuotesBlanksLineEndsAndSectionNames)
{
    // Four header lines, skipped whatever they hold.
    const std::string header = "a\nb\nc\nd\n";
    // Line feeds alone, a quoted item with what follows its quote passed over, two records on
    // one line, a section name with a trailing blank skipped with its body.
    const auto result = readMorlixDatabase(header
        + "Layer \n5\n-999999\nLayer\n3 - TOP\n7\n-999999\nNTD\n"
          "  1 , 2,3,4,5,6,7,\"8\" x,9,10,11,12,13,14\n-999999,,,,,,\n");
    // The parse works on the text alone, without a dialog or the global board.
    ASSERT_TRUE(result) << result.refusal.reason;
    const CadBoardData& board = result.database->board;
    // "Layer " with a trailing blank is not the Layer section, so its 5 is skipped with its body.
    // Only the second section's two names count, and DisplayLayer 3 is the number that leads "3 -
    // TOP".
    EXPECT_EQ(board.LayerList, (std::vector<std::string> { "3 - TOP", "7" }));
    EXPECT_EQ(board.DisplayLayer, 3);
    EXPECT_EQ(board.LayerCodeTop, "3 - TOP");
    EXPECT_EQ(board.LayerCodeBottom, "7");
    // Fourteen items on one line fill two segments of seven each; the quoted "8" is read as 8, and
    // the x after its quote is passed over.
    expectSegments(board.Tracks, { { 1, 2, 3, 4, 5, 6, 7 }, { 8, 9, 10, 11, 12, 13, 14 } });
    // An empty item between commas is 0.
    const auto empty = readMorlixDatabase(
        header + "Layer\n1\n-999999\nNTD\n1,,3,4,5,6,7\n-999999,0,0,0,0,0,0\n");
    ASSERT_TRUE(empty) << empty.refusal.reason;
    // The empty second item of "1,,3" is read as 0, the first track's X1.
    EXPECT_EQ(empty.database->board.Tracks.TrackX1[0], 0);
}

} // namespace
