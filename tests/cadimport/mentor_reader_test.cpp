// The Mentor neutral file and routes file readers on a board written for these tests
// (fixtures/mentor): the neutral file's pins and vias, then the routes on their nets, and damaged
// copies of both.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/mentor_neutral_reader.h"
#include "cadimport/native/mentor_routes_reader.h"
#include "cadimport/native/native_readers.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("mentor", name);
}

// fixtures/mentor/board.neu (inches): three NET lines (GND twice), so single-pin nets count from
// 4 by the pad's position; vias on the net of the NET or C_PIN line above them.
const std::vector<FullPad> kBoardPads = {
    // Before any net; through layers 1 to 4: all layers.
    { 4, "VORLO_SPNET4", "VIA", "", "VIA", "", 0, "P", 0, 100, 200, 1, 50, 0 },
    // A via's rectangle is never turned.
    { 1, "GND", "VIA", "", "VIA", "", 0, "P", 3, 300, 200, 6, 60, 20 },
    // The second GND line: the number of the first. A pad name without a definition.
    { 1, "GND", "VIA", "", "VIA", "", 0, "P", 0, 400, 200, 1, 25, 0 },
    // Turned by 90: the rectangle lies across.
    { 2, "VCC", "U1", "1", "DIP8", "", 0, "P", 1, 1000, 2000, 6, 20, 60, 90 },
    { 1, "GND", "U1", "2", "DIP8", "", 0, "P", 1, 1100, 2000, 6, 60, 20, 180 },
    // A net named only inside a pad definition is none; a shape word the reader does not know.
    { 9, "VORLO_SPNET9", "U1", "3", "DIP8", "", 0, "P", 2, 1200, 2000, 0, 0, 0, 45 },
    { 10, "VORLO_SPNET10", "VIA", "", "VIA", "", 0, "P", 2, 1250, 2000, 1, 50, 0 },
    // The component up to the first "-"; without a definition no rotation.
    { 2, "VCC", "R1", "A-2", "RES0805", "", 0, "P", 1, 1500, 2500, 1, 25, 0 },
    // -90 is 270: across.
    { 1, "GND", "R1", "1", "RES0805", "", 0, "P", 1, 1600, 2500, 6, 20, 60, -90 },
    { 1, "GND", "VIA", "", "VIA", "", 0, "P", 1, 1700, 2500, 1, 50, 0 },
};

// fixtures/mentor/board.rte (TN units): a block before any NET line on net 0; the width carried
// from the last SEG line that gave one; lines of a block consumed whatever they hold; a single
// vertex no segment; a net no pad carries 999999.
const std::vector<ExpectedSegment> kRouteSegments = {
    { 0, 0, 0, 1000, 0, 1, 100 },
    { 1, 1000, 2000, 2000, 2000, 1, 10 },
    { 1, 2000, 2000, 2000, 3000, 3, 10 },
    { 2, 1000, 1000, 1000, 1500, 2, 20 },
    { kMentorUnknownNet, 0, 0, 1, 0, 1, 0 },
};

bool readRoutes(ImportContext& context)
{
    return IP_Mentor_ReadRoutesFile(context);
}

class MentorReader : public ReaderFileTest
{
protected:
    bool readNeutral(const std::string& path) { return read(IP_Mentor_ReadNeutralFile, path); }
    bool readRoutesFile(const std::string& path) { return read(readRoutes, path); }
};

} // namespace

TEST_F(MentorReader, NeutralFilePinsAndVias)
{
    ASSERT_TRUE(readNeutral(fixture("board.neu")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(gLayerCodeBottom, "3");
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Mentor Neutral File");
    EXPECT_EQ(context.dialogs[0].filter, "All Files (*.*)|*.*");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Reading Pad Codes...",
            "Loading Netlist : Placing Components and Vias ...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" }));
    expectJobReadBack();
}

TEST_F(MentorReader, NeutralThenRoutesGivesSegmentsOnTheNetsOfThePads)
{
    ASSERT_TRUE(readNeutral(fixture("board.neu")));
    const GrowableTable<PadRecord> pads = gPadTable;
    context.statusTexts.clear();
    ASSERT_TRUE(readRoutesFile(fixture("board.rte")));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_TRUE(sameRecords(gPadTable, pads));
    expectSegments(gTracks, kRouteSegments);
    EXPECT_EQ(gJobPath, fixture("board.rte"));
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(context.layerList, gLayerList);
    ASSERT_EQ(context.dialogs.size(), 2u);
    EXPECT_EQ(context.dialogs[1].title, "Read Mentor Route File");
    EXPECT_EQ(context.dialogs[1].filter, "All Files (*.*)|*.*");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...",
            "Loading Netlist : Adding Route Information...", "" }));
    // A second read replaces the segments of the first.
    ASSERT_TRUE(readRoutesFile(fixture("board.rte")));
    expectSegments(gTracks, kRouteSegments);
    expectJobReadBack();
}

TEST(MentorUnits, UnitWordsScalePositionsAndTheDefinitionsAfterThem)
{
    const std::string pads = "PAD 1 P\nP_SHAPE 1 x CIRCLE 2\nC_PIN U1-1 2.54 1.27 1 x 0 P N\n";
    const std::vector<std::tuple<std::string, double, double, double>> cases = {
        { "B_UNITS MM.\n", 99.9998, 49.9999, 79 },
        { "B_UNITS mils\n", 2.54, 1.27, 2 },
        { "B_UNITS INCHES\n", 2540, 1270, 2000 },
        { "B_UNITS MM\n", 0, 0, 0 },
        { "B_UNITS INCH\n", 0, 0, 0 },
        { "", 0, 0, 0 },
    };
    for (const auto& [units, x, y, size] : cases) {
        SCOPED_TRACE(units);
        CadProgress quiet;
        const CadReadResult result = readCad(mentorNeutralReader(), units + pads, quiet);
        ASSERT_TRUE(result) << result.refusal.reason;
        const PadRecord& pin = result.board->PadTable[0];
        EXPECT_DOUBLE_EQ(pin.X, x);
        EXPECT_DOUBLE_EQ(pin.Y, y);
        EXPECT_EQ(pin.FeatureSizeX, size);
    }
    // A unit after the definition: the definition keeps the factor before it, the pins take the
    // last one.
    CadProgress quiet;
    const CadReadResult late = readCad(mentorNeutralReader(), pads + "B_UNITS INCHES\n", quiet);
    ASSERT_TRUE(late);
    EXPECT_DOUBLE_EQ(late.board->PadTable[0].X, 2540);
    EXPECT_EQ(late.board->PadTable[0].FeatureSizeX, 0);
}

TEST_F(MentorReader, RoutesOnLayerOneAloneGiveOneLayer)
{
    const std::string neutral
        = write("one.neu", "B_UNITS MILS\nNET A\nC_PIN U1-1 10 10 1 x 0 P A\nN_VIA 5 5 P 0 1\n");
    const std::string routes
        = write("one.rte", "UNITS TN\n1 NET A\nANT 2\nSEG 0 0 1 0\nSEG 2540000 0 1 0\n");
    ASSERT_TRUE(readNeutral(neutral));
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    ASSERT_TRUE(readRoutesFile(routes));
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1" }));
    EXPECT_EQ(gLayerCodeBottom, "01");
    expectSegments(gTracks, { { 1, 0, 0, 1000, 0, 1, 0 } });
}

TEST_F(MentorReader, RefusedNeutralFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.neu"));
    const std::string failure = std::string(kMentorNeutralFailureText) + "\n";
    std::string wide = "NET";
    for (int i = 0; i < 500; ++i)
        wide += " x";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { board + "PAD 1 OPEN\r\nNET X\r\n",
            failure
                + "Line 26: The file ends inside the definition of the pad \"OPEN\", before its "
                  "P_SHAPE line." },
        { replacedFirst(board, "C_PIN U1-2", "C_PIN U1.2"),
            failure + "Line 19: The pin \"U1.2\" names no component: it holds no \"-\"." },
        { replacedFirst(board, "RECTANGLE 0.060", "RECTANGLE 60"),
            failure + "Line 12: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "ROUND50 1 4", "ROUND50 1 40000"),
            failure + "Line 3: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "1.000 2.000 1", "1.000 2.000 99999"),
            failure + "Line 18: A number is too large for its field, or the line is too long." },
        { board + wide + "\r\n", failure + "Line 26: The line holds more than 500 fields." },
        { "NET A\r\nPAD 1 P\r\nP_SHAPE 1 x CIRCLE 1\r\n",
            failure + "No pads were found in the file." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".neu", text), message });
    expectRefused(IP_Mentor_ReadNeutralFile, fixture("board.neu"), refusals);
}

TEST_F(MentorReader, RefusedRoutesFilesLeaveTheBoardAsItWas)
{
    ASSERT_TRUE(readNeutral(fixture("board.neu")));
    const std::string routes = fileText(fixture("board.rte"));
    const std::string failure = std::string(kMentorRoutesFailureText) + "\n";
    std::string wide = "SEG";
    for (int i = 0; i < 500; ++i)
        wide += " 1";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { routes + "WIR 3\nSEG 0 0 1 0\n",
            failure + "Line 23: The file ends inside the route block of 3 lines." },
        { replacedFirst(routes, "SEG 5080000 7620000 3 0", "SEG 9e15 7620000 3 0"),
            failure + "Line 11: A number is too large for its field, or the line is too long." },
        { replacedFirst(routes, "ANT 5", "ANT 99999"),
            failure + "Line 7: A number is too large for its field, or the line is too long." },
        { replacedFirst(routes, "SEG 2540000 2540000 2 50800", "SEG 2540000 2540000 40000 50800"),
            failure + "Line 15: A number is too large for its field, or the line is too long." },
        { routes + "WIR 1\n" + wide + "\n",
            failure + "Line 24: The line holds more than 500 fields." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".rte", text), message });
    expectRefused(readRoutes, fixture("board.rte"), refusals);
}

TEST_F(MentorReader, RoutesWithoutPadsLieOnNoNetAndTheirOwnLayers)
{
    // Through the menu item, onto an empty board: the routes before any NET line on net 0, the
    // others on the net no pad carries; the layers as far as a segment lies.
    registerNativeReaders();
    context.fileToChoose = fixture("board.rte");
    ASSERT_TRUE(runCadMenuItem("mnuMDI_RoutesFile", context));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_EQ(gPadTable.count(), 0);
    std::vector<ExpectedSegment> segments = kRouteSegments;
    for (ExpectedSegment& segment : segments)
        if (segment.net != 0)
            segment.net = kMentorUnknownNet;
    expectSegments(gTracks, segments);
    EXPECT_EQ(gJobPath, fixture("board.rte"));
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(gLayerCodeBottom, "3");
    EXPECT_EQ(context.layerList, gLayerList);

    const std::string flat
        = write("flat.rte", "UNITS TN\n1 NET A\nWIR 2\nSEG 0 0 1 0\nSEG 2540 0 1 0\n");
    context.fileToChoose = flat;
    ASSERT_TRUE(runCadMenuItem("mnuMDI_RoutesFile", context));
    expectSegments(gTracks, { { kMentorUnknownNet, 0, 0, 1, 0, 1, 0 } });
    EXPECT_EQ(gLayerList, std::vector<std::string> { "1" });
    EXPECT_EQ(gJobPath, flat);

    // Neither pads nor routes: no board to show, the one before stays.
    gBoardModel.reset();
    expectRefused(readRoutes, flat,
        { { write("none.rte", "UNITS TN\n1 NET A\nWIR 1\nSEG 0 0 1 0\n"),
            std::string(kMentorRoutesFailureText)
                + "\nNo pads are loaded and no routes were found in the file." } });
}

TEST_F(MentorReader, MenuItemsRunTheReaders)
{
    registerNativeReaders();
    for (const char* control : { "mnuMDI_NeutralFile", "mnuMDI_RoutesFile" }) {
        const CadMenuEntry* entry = findCadMenuEntry(control);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->planned);
    }
    context.fileToChoose = fixture("board.neu");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_NeutralFile", context));
    context.fileToChoose = fixture("board.rte");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_RoutesFile", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
    EXPECT_EQ(gTracks.count(), static_cast<std::int32_t>(kRouteSegments.size()));
}

// A route block is the count of lines after its ANT or WIR line, whatever they hold: a blank line
// or a comment inside it is one of them and no vertex, and the block ends where its count says.
TEST_F(MentorReader, RouteBlocksCountEveryLineTheyHold)
{
    registerNativeReaders();
    context.fileToChoose = write("nets.neu",
        "B_UNITS MILS\nNET A\nC_PIN U1-1 10 10 1 x 0 P A\nNET B\nC_PIN U1-2 20 10 1 x 0 P B\n");
    ASSERT_TRUE(runCadMenuItem("mnuMDI_NeutralFile", context));
    struct Case {
        const char* what;
        std::string routes;
        std::vector<ExpectedSegment> segments;
    };
    const std::vector<Case> cases = {
        { "five lines: three SEG lines, a blank line and a comment",
            "ANT 5\nSEG 0 0 1 0\nSEG 2540000 0 1 0\n\n# note\nSEG 2540000 2540000 1 0\n"
            "1 NET B\nWIR 2\nSEG 0 0 1 0\nSEG 0 2540000 1 0\n",
            { { 1, 0, 0, 1000, 0, 1, 0 }, { 1, 1000, 0, 1000, 1000, 1, 0 },
                { 2, 0, 0, 0, 1000, 1, 0 } } },
        { "a count that leaves out the comment it holds",
            "WIR 3\nSEG 0 0 1 0\n# note\nSEG 2540000 0 1 0\nSEG 2540000 2540000 1 0\n"
            "1 NET B\nANT 2\nSEG 0 0 1 0\nSEG 0 2540000 1 0\n",
            { { 1, 0, 0, 1000, 0, 1, 0 }, { 2, 0, 0, 0, 1000, 1, 0 } } },
        { "a line of blanks in the last block", "ANT 3\nSEG 0 0 1 0\n   \nSEG 2540000 0 1 0\n",
            { { 1, 0, 0, 1000, 0, 1, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.fileToChoose
            = write(std::string("block") + std::to_string(&c - cases.data()) + ".rte",
                "UNITS TN\n1 NET A\n" + c.routes);
        ASSERT_TRUE(runCadMenuItem("mnuMDI_RoutesFile", context))
            << testing::PrintToString(context.messages.texts());
        expectSegments(gTracks, c.segments);
    }
}
