// The Prisma CXF reader on a file written for these tests (fixtures/prisma, line feeds alone) and
// on changed and damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/prisma_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("prisma", name);
}

// The vias of the net list come first, then the terminals of U1 (layer 1, not turned), U2 (layer
// 5, the third of the plan, turned by 90 degrees) and U3 (turned by -90: as not turned).
const std::vector<FullPad> kBoardPads = {
    { 1, "VCC", "VIA", "1", "VIA", "", 30, "", 0, 500, 500, 1, 50, 50 },
    // An anchor with an unknown macro: a via of size 0.
    { 2, "GND", "VIA", "1", "VIA", "", 0, "", 0, 600, 500, 1, 0, 0 },
    // A macro on "*PHY": all layers.
    { 1, "VCC", "U1", "1", "SO 2", "", 30, "", 0, 1000, 2000, 1, 50, 50 },
    // A track macro: rectangle of its stroke and width.
    { 2, "GND", "U1", "2", "SO 2", "", 0, "", 1, 1100, 2000, 6, 50, 10 },
    // A terminal turned by 90 degrees: sizes swapped; no connection: no net.
    { 0, "", "U1", "3", "SO 2", "", 0, "", 1, 1000, 2050, 6, 10, 50, 90 },
    // A via macro without its via technology: the size of the via macro before it.
    { 0, "", "U1", "6", "SO 2", "", 20, "", 1, 1000, 2000, 1, 60, 60 },
    { 1, "VCC", "U2", "1", "SO 2", "", 30, "", 0, 3000, 2000, 1, 50, 50 },
    { 0, "", "U2", "2", "SO 2", "", 0, "", 3, 3000, 2100, 6, 10, 50 },
    // Turned twice by 90 degrees: the sizes as the macro gives them.
    { 0, "", "U2", "3", "SO 2", "", 0, "", 3, 2950, 2000, 6, 50, 10, 90 },
    { 0, "", "U2", "6", "SO 2", "", 20, "", 3, 3000, 2000, 1, 60, 60 },
    { 0, "", "U3", "1", "SO 2", "", 30, "", 0, 5000, 2000, 1, 50, 50 },
    { 0, "", "U3", "2", "SO 2", "", 0, "", 1, 5100, 2000, 6, 50, 10 },
    { 0, "", "U3", "3", "SO 2", "", 0, "", 1, 5000, 2050, 6, 10, 50, 90 },
    { 0, "", "U3", "6", "SO 2", "", 20, "", 1, 5000, 2000, 1, 60, 60 },
};

// A net track on layer 5 (the third of the plan); one on a layer and with a technology the file
// does not define: layer 0, width 0.
const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 0, 0, 100, 0, 3, 10 },
    { 2, 0, 0, 100, 100, 0, 0 },
};

class PrismaReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path) { return NativeReaderTest::read(IP_Prisma_ReadCXF, path); }
};

} // namespace

TEST_F(PrismaReader, ViasTerminalsTracksAndLayerPlan)
{
    ASSERT_TRUE(read(fixture("board.cxf")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - TOP", "2 - INNER", "3 - BOTTOM" }));
    EXPECT_EQ(context.layerList, gLayerList);
    EXPECT_EQ(gLayerCodeThrough, "00");
    EXPECT_EQ(gLayerCodeTop, "01");
    EXPECT_EQ(gLayerCodeBottom, "3");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(context.boardViewRepaints, 0);
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Prisma ");
    EXPECT_EQ(context.dialogs[0].filter, "CXF (*.cxf)|*.cxf");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Preparing File Format...", "Checking Version...", "",
            "Retreiving Layer Information... ", "Retreiving Track / Via Tec... ",
            "Retreiving Gramac Information... ", "Retreiving Tracks & Vias For Net...",
            "Retreiving Parts & Pins... ", "Placing Components & Pads...", "Generating Layers...",
            "Done", "" }));
    expectJobReadBack();
}

TEST_F(PrismaReader, BothVersionsAreRead)
{
    const std::string board = fileText(fixture("board.cxf"));
    for (const std::string first : { "[CXF303]", "'CXF302'", "xCXF303y", "[CXF302]" }) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(read(write("version.cxf", replacedFirst(board, "[CXF303]", first))));
        expectFullPads(gPadTable, kBoardPads);
        expectSegments(gTracks, kBoardSegments);
    }
}

TEST_F(PrismaReader, LayerPlanEndsAtTheSolderSideFirstLayer)
{
    // The plan is read up to layer 1 marked as signal and solder side: the other layers have no
    // position, so what lies on them is on layer 0, and the list keeps its two least items.
    ASSERT_TRUE(read(write("sol.cxf",
        replacedFirst(fileText(fixture("board.cxf")), ".LAYER 1 'TOP' .FLAGS [ SIG ]",
            ".LAYER 1 'TOP' .FLAGS [ SIG SOL ]"))));
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - TOP", "2 - " }));
    EXPECT_EQ(gLayerCodeBottom, "02");
    EXPECT_EQ(gTracks.TrackLayer[0], 0);
    EXPECT_EQ(gPadTable[7].Access, 0);
}

TEST_F(PrismaReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.cxf"));
    const std::string failure = std::string(kPrismaFailureText) + "\n";
    std::string wide = ".FORMAT";
    for (int i = 0; i < 500; ++i)
        wide += " x";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "[CXF303]", "CXF303"), kPrismaVersionText },
        { replacedFirst(board, "[CXF303]", "[CXF301]"), kPrismaVersionText },
        { "", failure + "The file has no version line." },
        { "X\n" + board, failure + "Line 1: The first line is too short for a version." },
        { replacedFirst(board, "]\n.PCBLOCLIB", "]\n" + wide + "\n.PCBLOCLIB"),
            failure + "Line 66: The line holds more than 500 fields." },
        // A line that no pass before the placement reached, after blank lines and lines ended by
        // CR LF and by CR alone: counted as the lines they are.
        { replacedFirst(replacedFirst(board, ".PCBNETLIST\n", ".PCBNETLIST\r\n\n  \r"),
              "]\n.PCBPLACEMENT", "]\n" + wide + "\n.PCBPLACEMENT"),
            failure + "Line 85: The line holds more than 500 fields." },
        { replacedFirst(board, "'U1' 0 0 1 1000", "'U1' 0 0 top 1000"),
            failure + "Line 84: \"top\" is not a number where the file must give one." },
        { replacedFirst(
              board, ".TRACK 0 0 1 .FLAGS [ JN ] 1 -20", ".TRACK 0 0 1 .FLAGS [ JN ] x -20"),
            failure + "Line 35: \"x\" is not a number where the file must give one." },
        { replacedFirst(board, "2 30 ;", "2 40000 ;"),
            failure + "Line 53: A number is too large for its field, or the line is too long." },
        { board.substr(0, board.find("'U2' 0 '1'")),
            failure + "Line 49: The file ends inside a record." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".cxf", text), message });
    expectRefused(IP_Prisma_ReadCXF, fixture("board.cxf"), refusals);
    EXPECT_EQ(context.statusText(), "");
}

TEST_F(PrismaReader, LongLinesAreSplitAsShortOnes)
{
    // Runs of blanks before and between fields make these lines longer than most: their fields,
    // names in apostrophes with blanks inside them among them, are the same.
    const std::string blanks(40, ' ');
    std::string board = fileText(fixture("board.cxf"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>> {
             { ".LAYER 2 'INNER ' .FLAGS", ".LAYER 2 'INNER '" + blanks + ".FLAGS" },
             { ".PCBSUBTREE 0 0 0 0 'U1' 0 '1';", ".PCBSUBTREE" + blanks + "0 0 0 0 'U1' 0 '1';" },
             { "'GND' 2 .WIDTH", "'GND' 2" + blanks + ".WIDTH" },
             { ".TRACK 0 0 1 .FLAGS [ JN ] 1 -20", blanks + ".TRACK 0 0 1 .FLAGS [ JN ] 1 -20" },
             { ".FORMAT 'SO 2'", ".FORMAT" + blanks + "'SO 2'" + blanks },
             { "0 0 0 0 'SO 2' .LOCAL .FLAGS", "0 0 0 0" + blanks + "'SO 2' .LOCAL .FLAGS" },
         })
        board = replacedFirst(board, from, to);
    ASSERT_TRUE(read(write("long.cxf", board)));
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - TOP", "2 - INNER", "3 - BOTTOM" }));
}

TEST_F(PrismaReader, SectionsAreFoundWhereverTheyLie)
{
    // The net list moved after the placement: its pass reads on past the library and the
    // placement, and the passes after it go back to their sections, whose lines keep their
    // numbers (blank lines before them counted).
    const std::string board = fileText(fixture("board.cxf"));
    const std::size_t netList = board.find(".PCBNETLIST\n"), library = board.find(".PCBLOCLIB\n");
    const std::string moved = replacedFirst(
        board.substr(0, netList) + board.substr(library) + board.substr(netList, library - netList),
        ".PCBMACLIB\n", ".PCBMACLIB\n\n  \n");
    ASSERT_TRUE(read(write("moved.cxf", moved)));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kBoardSegments);

    const std::string failure = std::string(kPrismaFailureText) + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(moved, "'U1' 0 0 1 1000", "'U1' 0 0 top 1000"),
            failure + "Line 66: \"top\" is not a number where the file must give one." },
        { replacedFirst(moved, "0 0 0 50 90", "0 0 0 50 40000"),
            failure + "Line 55: A number is too large for its field, or the line is too long." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("moved" + std::to_string(refusals.size()) + ".cxf", text), message });
    expectRefused(IP_Prisma_ReadCXF, fixture("board.cxf"), refusals);
}

TEST_F(PrismaReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_PrismaCXFFile");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    context.fileToChoose = fixture("board.cxf");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_PrismaCXFFile", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
