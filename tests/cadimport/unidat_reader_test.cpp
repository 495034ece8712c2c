// The UniDAT reader on files written for these tests (fixtures/unidat, line feeds alone): a board
// in millimetres and a panel of two boards in thou, and damaged copies of them.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/unidat_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("unidat", name);
}

// The pins in file order, then the vias. Nets are numbered by the position of their first pin.
const std::vector<FullPad> kBoardPads = {
    { 1, "VCC", "U1", "1", "SO8", "", 0, "", 1, 100, 200, 6, 60, 20, 0 },
    // Field 7 NONE: the shape of field 10; turned by 90 degrees: the sizes swapped.
    { 2, "GND", "U1", "2", "SO8", "", 0, "", 1, 200, 200, 6, 20, 60, 90 },
    // No net; the shape of field 13 and the rotation of field 11; at 45 degrees round of the
    // smaller size.
    { 0, "", "U1", "3", "SO8", "", 0, "", 1, 300, 200, 1, 20, 60, 45 },
    // Through-hole parts are round whatever their shape.
    { 2, "GND", "J1", "1", "CONN2", "", 32, "", 3, 400, 0, 1, 50, 0, 0 },
    { 5, "NET3", "J1", "2", "CONN2", "", 32, "", 3, 500, 0, 1, 40, 40, 0 },
    // A pin of no component: no package, all layers, the shape's own code.
    { 2, "GND", "U9", "1", "", "", 0, "", 0, 0, 0, 1, 40, 40, 30 },
    // Through from the top to the bottom layer: all layers.
    { 1, "VCC", "VIA", "1", "VIA", "", 16, "", 0, 500, 500, 1, 50, 0 },
    // Layers 0 to 0 with a shape in field 7: the top layer; a net of no pin: number 0.
    { 0, "NOPIN", "VIA", "1", "VIA", "", 16, "", 1, 100, 500, 1, 50, 0 },
    // Layers 0 to 0, the shape in field 10: the bottom layer; no drill given.
    { 2, "GND", "VIA", "1", "VIA", "", 0, "", 3, 200, 500, 6, 40, 40 },
    // A blind via: all layers.
    { 2, "GND", "VIA", "1", "VIA", "", 0, "", 0, 300, 500, 1, 50, 0 },
};

// Layer and width carry from one net item to the next; a line continued by a backslash is one
// polyline; a trailing odd field is ignored.
const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 0, 0, 100, 0, 1, 10 },
    { 1, 100, 0, 100, 50, 1, 10 },
    { 2, 0, 0, 100, 0, 3, 10 },
    { 0, 200, 0, 300, 0, 3, 10 },
};

// The panel's own data and the first board's; the second board is not read.
const std::vector<FullPad> kPanelPads = {
    { 0, "", "FID1", "1", "FIDUCIAL", "", 0, "", 1, 10, 10, 1, 40, 0, 0 },
    { 2, "N1", "R1", "1", "0805", "", 0, "", 1, 100, 100, 1, 40, 0, 0 },
    { 2, "N1", "R1", "2", "0805", "", 0, "", 1, 200, 100, 1, 40, 0, 0 },
    { 2, "N1", "VIA", "1", "VIA", "", 10, "", 0, 150, 150, 1, 40, 0, 0 },
};

class UnidatReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_Unicad_ReadUniDAT, path);
    }
};

} // namespace

TEST_F(UnidatReader, PinsViasTracesAndLayers)
{
    ASSERT_TRUE(read(fixture("board.uni")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - TOP", "2 - INNER", "3 - BOTTOM" }));
    EXPECT_EQ(context.layerList, gLayerList);
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "3");
    EXPECT_EQ(gLayerCodeThrough, "n/a");
    EXPECT_EQ(gDisplayLayer, 1);
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Unicad File");
    EXPECT_EQ(context.dialogs[0].filter, "Unicad File (*.uni)|*.uni");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "1/10 - Preparing File...", "2/10 - Reading File Header...",
            "3/10 - Reading Components...", "4/10 - Reading Component Pins...",
            "5/10 - Reading Nets...", "6/10 - Reading Shapes...", "7/10 - Reading Vias...",
            "8/10 - Reading Traces...", "9/10 - Building Layers...", "10/10 - Loading KTV Data...",
            "" }));
    expectJobReadBack();
}

TEST_F(UnidatReader, UnitsScaleEveryLength)
{
    const std::string board = fileText(fixture("panel.uni"));
    // The unit word compares as written: "mil" in lower case and unknown words are thou too.
    const std::vector<std::pair<std::string, double>> cases = {
        { "UNITS=MIL", 1 },
        { "UNITS=mil", 1 },
        { "UNITS=MM", 39.3700787 },
        { "UNITS=UM", 0.039370078 },
    };
    for (const auto& [units, factor] : cases) {
        SCOPED_TRACE(units);
        ASSERT_TRUE(read(write("units.uni", replacedFirst(board, "UNITS=MIL", units))));
        ASSERT_EQ(gPadTable.count(), 4);
        EXPECT_EQ(gPadTable[1].X, roundHalfEven(100 * factor));
        EXPECT_EQ(gPadTable[1].FeatureSizeX, roundHalfEven(40 * factor));
        EXPECT_EQ(gTracks.TrackX2[0], roundHalfEven(200 * factor));
    }
}

TEST_F(UnidatReader, PanelReadsItsOwnDataAndTheFirstBoard)
{
    ASSERT_TRUE(read(fixture("panel.uni")));
    expectFullPads(gPadTable, kPanelPads);
    expectSegments(gTracks, { { 2, 100, 100, 200, 100, 1, 8 } });
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - TOP", "2 - BOTTOM" }));

    // The same file without its board count is one board: the first sections only.
    const std::string single
        = replacedFirst(fileText(fixture("panel.uni")), "NR_OF_PCBOARDS=2", "NR_OF_PCBOARDS=0");
    ASSERT_TRUE(read(write("single.uni", single)));
    expectFullPads(gPadTable, { kPanelPads[0] });
    EXPECT_EQ(gTracks.count(), 0);
}

TEST_F(UnidatReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.uni"));
    const std::string failure = std::string(kUnidatFailureText) + "\n";
    std::string wide = "U1|4|x|VCC|0|0";
    for (int i = 0; i < 400; ++i)
        wide += "|x";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "VERSION=2.1.2", "VERSION=2.1.1"),
            failure + "The file is of UniDAT version \"2.1.1\"; only version 2.1.2 is read." },
        { replacedFirst(board, "UNIDAT_VERSION=2.1.2\n", ""),
            failure + "The file is of UniDAT version \"\"; only version 2.1.2 is read." },
        { replacedFirst(board, "%LAYERS\n", ""), failure + "The file defines no layer." },
        { replacedFirst(board, "%%COMPONENT_BONDS", wide + "\n%%COMPONENT_BONDS"),
            failure + "Line 26: The line holds more than 400 fields." },
        { replacedFirst(board, "N=3", "N=three"),
            failure + "Line 56: \"three\" is not a number where the file must give one." },
        { replacedFirst(board, "|NONE|90|", "|NONE|right|"),
            failure + "\"right\" is not a number where the file must give one." },
        { replacedFirst(board, "|12.7|0|SQ|", "|1e10|0|SQ|"),
            failure + "A number is too large for its field." },
        { "", failure + "The file is of UniDAT version \"\"; only version 2.1.2 is read." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".uni", text), message });
    expectRefused(IP_Unicad_ReadUniDAT, fixture("board.uni"), refusals);
}

// Before its section a pass jumps from one line that concerns it to the next; a line with more
// fields than a line may hold is one of them, and is refused at its own line whatever the file's
// line ends.
TEST_F(UnidatReader, TooWideLineBeforeTheFirstSectionIsRefusedAtItsLine)
{
    std::string wide = "a|b";
    for (int i = 0; i < 400; ++i)
        wide += "|x";
    const std::string board = replacedFirst(
        fileText(fixture("board.uni")), "%%COMPONENTS\n", wide + "\n%%COMPONENTS\n");
    const std::string failure = std::string(kUnidatFailureText) + "\n";
    std::vector<Refusal> refusals;
    for (const std::string end : { "\n", "\r\n", "\r" }) {
        std::string text;
        for (const char c : board)
            text += c == '\n' ? end : std::string(1, c);
        refusals.push_back({ write("wide" + std::to_string(refusals.size()) + ".uni", text),
            failure + "Line 14: The line holds more than 400 fields." });
    }
    expectRefused(IP_Unicad_ReadUniDAT, fixture("board.uni"), refusals);
}

TEST_F(UnidatReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_UniCADUniDAT");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    context.fileToChoose = fixture("board.uni");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_UniCADUniDAT", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
