// The CADIF reader on a file written for these tests (fixtures/cadif, line feeds alone) and on
// damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/cadif_reader.h"
#include "cadimport/native/native_readers.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("cadif", name);
}

// The line (from 1) on which `needle` first stands in `text`.
std::size_t lineOf(const std::string& text, const std::string& needle)
{
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Pads in file order: the four terminals of U1 (at 0 degrees, top), of U2 (turned by 90 degrees,
// mirrored, bottom), then the two vias. Pads without a net are numbered by their position from one
// above the highest net number of the file (7, a net without a signal), never one of the file's.
// Each pad with its pad code number.
const std::vector<std::pair<FullPad, std::int16_t>> kCodedPads = {
    // Drilled: all layers.
    { { 1, "VCC", "U1", "1", "DualInLine", "", 30, "P", 0, 1000, 1000, 1, 60, 0, 0, 0, 1, 1 }, 1 },
    // The oblong shape along X; undrilled on the top side: the first electrical layer.
    { { 2, "MyNet", "U1", "2", "DualInLine", "", 0, "P", 1, 1100, 1000, 6, 60, 20, 0, 0, 1, 2 },
        2 },
    // A net without a signal has no name; the user-defined shape's offset moves the pad.
    { { 7, "", "U1", "3", "DualInLine", "", 0, "P", 1, 1050, 1075, 6, 110, 60, 0, 0, 1, 3 }, 3 },
    // No pad code 9: no shape, hole 25.
    { { 11, "VORLO_SPNET11", "U1", "4", "DualInLine", "", 25, "P", 0, 1100, 1050, 0, 0, 0, 0, 0, 1,
          4 },
        9 },
    { { 1, "VCC", "U2", "1", "DualInLine", "", 30, "P", 0, 2000, 1000, 1, 60, 0, 90, 0, 2, 1 }, 1 },
    // Turned: sizes swapped; bottom side: the last electrical layer read before.
    { { 2, "MyNet", "U2", "2", "DualInLine", "", 0, "P", 4, 2000, 1100, 6, 20, 60, 90, 0, 2, 2 },
        2 },
    // Mirrored after turning; the offset turned with the part.
    { { 14, "VORLO_SPNET14", "U2", "3", "DualInLine", "", 0, "P", 4, 2025, 1050, 6, 60, 110, 90, 0,
          2, 3 },
        3 },
    { { 15, "VORLO_SPNET15", "U2", "4", "DualInLine", "", 25, "P", 0, 2050, 1100, 0, 0, 0, 90, 0, 2,
          4 },
        9 },
    // Vias at the file's position times the factor, not rounded.
    { { 1, "VCC", "VIA", "", "VIA", "", 30, "P", 0, 1270000 * 0.0003937, 1270000 * 0.0003937, 1, 60,
          0, 0, 0, 0, 0 },
        1 },
    // A user-defined square: round of its base size.
    { { 2, "MyNet", "VIA", "", "VIA", "", 0, "P", 1, 2540000 * 0.0003937, 0, 1, 20, 0, 0, 0, 0, 0 },
        4 },
};

std::vector<FullPad> boardPads()
{
    std::vector<FullPad> pads;
    for (auto [pad, code] : kCodedPads) {
        pad.padCode = code;
        pads.push_back(pad);
    }
    return pads;
}
const std::vector<FullPad> kBoardPads = boardPads();

// Routes of a net on an electrical layer; a route before any net and one on the silk layer none.
const std::vector<ExpectedSegment> kRouteSegments = {
    { 1, 1000, 1000, 2000, 1000, 1, 10 },
    { 1, 2000, 1000, 2000, 2000, 1, 10 },
};
const ExpectedSegment kCopperSegment { 1, 0, 0, 100, 0, 4, 20 };

bool readWithoutCopper(ImportContext& context)
{
    return IP_CadstarVisuala_ReadCADIF(context, false);
}

class CadifReader : public ReaderFileTest
{
protected:
    // The read through the menu's entry, the copper question answered with `answer`.
    bool readAnswering(const std::string& path, MsgResult answer)
    {
        context.fileToChoose = path;
        context.messages.clear();
        context.messages.answer(answer);
        return IP_CadstarVisuala_ReadCADIF(context);
    }
};

} // namespace

TEST_F(CadifReader, TerminalsViasRoutesAndLayers)
{
    ASSERT_TRUE(readAnswering(fixture("board.paf"), MsgResult::No));
    ASSERT_EQ(context.messages.shown().size(), 1u);
    const OperatorMessage& question = context.messages.shown()[0];
    EXPECT_EQ(question.text, kCadifCopperQuestion);
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kRouteSegments);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 TopSide", "4 Bottom" }));
    EXPECT_EQ(context.layerList, gLayerList);
    EXPECT_EQ(gLayerCodeTop, "1 TopSide");
    EXPECT_EQ(gLayerCodeBottom, "4 Bottom");
    EXPECT_EQ(gLayerCodeThrough, "n/a");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(gJobPath, fixture("board.paf"));
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Cadstar / Visula CADIF");
    EXPECT_EQ(context.dialogs[0].filter, "CADIF (*.paf)|*.paf");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...",
            "Loading Netlist : Reading Net Names...", "Loading Netlist : Reading Pad Shapes...",
            "Loading Netlist : Reading Pad Codes...",
            "Loading Netlist : Reading Layer Definitions...",
            "Loading Netlist : Reading Package Definitions...",
            "Loading Netlist : Placing Components, Vias and Routes...",
            "Loading Netlist : Assigning Single Pin Net Information...", "" }));
    expectJobReadBack();
}

TEST_F(CadifReader, CopperAreasAreTracksOnlyWhenAskedFor)
{
    std::vector<ExpectedSegment> withCopper = kRouteSegments;
    withCopper.push_back(kCopperSegment);
    const std::vector<std::pair<MsgResult, std::vector<ExpectedSegment>>> cases = {
        { MsgResult::No, kRouteSegments },
        { MsgResult::Yes, withCopper },
    };
    for (const auto& [answer, segments] : cases) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        ASSERT_TRUE(readAnswering(fixture("board.paf"), answer));
        expectSegments(gTracks, segments);
        EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
    }
}

TEST_F(CadifReader, MirroredIsReadInAnyCase)
{
    const std::string text = fileText(fixture("board.paf"));
    ASSERT_TRUE(readAnswering(
        write("mirrored.paf", replacedFirst(text, "(MIRRORED)", "(mirrored)")), MsgResult::No));
    expectFullPads(gPadTable, kBoardPads);
}

TEST_F(CadifReader, CrLfFileReadsAsTheSame)
{
    std::string text = fileText(fixture("board.paf"));
    std::string crlf;
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(readAnswering(write("crlf.paf", crlf), MsgResult::No));
    expectFullPads(gPadTable, kBoardPads);
    EXPECT_EQ(context.statusTexts.front(), "Loading Netlist : Reading Net Names...");
}

TEST_F(CadifReader, CancelLeavesTheBoardWithoutAQuestion)
{
    ASSERT_TRUE(readAnswering(fixture("board.paf"), MsgResult::No));
    const BoardModel before = gBoardModel;
    context.fileToChoose.reset();
    context.messages.clear();
    EXPECT_FALSE(IP_CadstarVisuala_ReadCADIF(context));
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(gJobPath, before.JobPath);
}

TEST_F(CadifReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.paf"));
    const std::string failure = std::string(kCadifFailureText) + "\n";
    const std::size_t lastLine = lineOf(board + "@", "@");
    std::string wide = "(SIGNAL S9";
    for (int i = 0; i < 500; ++i)
        wide += " x";
    std::string noLayers = replacedFirst(board, "USAGE ELECTRICAL)", "USAGE SIGNAL)");
    noLayers = replacedFirst(noLayers, "USAGE POWER_PLANE)", "USAGE SIGNAL)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        { board + "(PADCODE PC8\n(DRILLSIZE 100)\n",
            failure + "Line " + std::to_string(lastLine + 1) + ": The file ends inside a record." },
        { board + "(VIA\n(POSITION (PT 0 0))\n",
            failure + "Line " + std::to_string(lastLine + 1) + ": The file ends inside a record." },
        { replacedFirst(board, "(COMPONENT C30002", "(COMPONENT C62768"),
            failure + "Line " + std::to_string(lineOf(board, "(COMPONENT C30002"))
                + ": A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "(PACKREF PK1)", "(PACKREF"),
            failure + "Line " + std::to_string(lineOf(board, "(PACKREF"))
                + ": A field is too short for its record." },
        { replacedFirst(board, "(PACKAGE PK1) (PACKALTREF PA1))", "(PACKAGE PK1) (PACKALTREF P"),
            failure + "Line " + std::to_string(lineOf(board, "(COMPDEFN"))
                + ": A field is too short for its record." },
        { board + wide + "\n",
            failure + "Line " + std::to_string(lastLine)
                + ": The line holds more than 500 fields." },
        { noLayers, failure + "The file defines no layer." },
        { "", failure + "The file defines no layer." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".paf", text), message });
    expectRefused(readWithoutCopper, fixture("board.paf"), refusals);
}

TEST_F(CadifReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_CadstarVisulaCADIF");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    context.fileToChoose = fixture("board.paf");
    context.messages.answer(MsgResult::Yes);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_CadstarVisulaCADIF", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
    EXPECT_EQ(gTracks.count(), 3);
}
