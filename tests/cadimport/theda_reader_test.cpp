// The Theda TL readers on small layout files written for these tests (fixtures/theda).
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/theda_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Every test names a fixture by file name alone; nativeFixture turns it into a path under the
// theda fixture directory, and that same path is expected back as gJobPath after a good read.
std::string fixture(const std::string& name)
{
    return nativeFixture("theda", name);
}

// fixtures/theda/board_v5.tl in inches: pins placed by their component's rotation, rectangles
// exchanged for quarter turns of component and pin, unknown padstacks round 25, vias and test
// points under their signal; single-pin numbers by position from one above the highest signal
// number (GND's 7), never one of the file's.
const std::vector<ExpectedPad> kV5Pads = {
    { 7, "GND", "U1", "1", "", 1, 1000, 2100, 6, 20, 60 },
    { 3, "VCC", "U1", "2", "", 0, 900, 2000, 6, 60, 20 },
    { 10, "VORLO_SPNET10", "U1", "3", "", 1, 1000, 2000, 1, 25, 25 },
    { 7, "GND", "R1", "1", "", 3, -550, -250, 6, 60, 20 },
    // Cut to 20 characters in the pad, so its net entry matches nothing.
    { 12, "VORLO_SPNET12", "R1", "PIN_NAME_LONGER_THAN", "", 3, -450, -250, 1, 50, 0 },
    { 3, "VCC", "J1", "1", "", 4, 0, -100, 6, 20, 60 },
    { 7, "GND", "VIA", "", "", 0, 1500, 3000, 6, 60, 20 },
    { 3, "VCC", "VIA", "", "", 0, 200, 200, 1, 25, 25 },
};

// Track segments board_v5.tl should yield, in table order: three on GND (net 7) joining (1000,
// 2000), (1000, 2500), (1500, 2500) and (1500, 3000), then four on VCC (net 3). The last field is
// the width, and the notes on the rows trace where each width comes from.
const std::vector<ExpectedSegment> kV5Segments = {
    { 7, 1000, 2000, 1000, 2500, 1, 0 }, // before any LINE_PEN: width 0
    { 7, 1000, 2500, 1500, 2500, 1, 0 }, { 7, 1500, 2500, 1500, 3000, 1, 10 },
    { 3, 0, 0, 100, 0, 2, 5 }, // a polygon: width 5, no closing segment
    { 3, 100, 0, 100, 100, 2, 5 }, { 3, 100, 100, 0, 100, 2, 5 },
    { 3, 0, 100, 0, 200, 2, 5 }, // the polygon's width stays
};

// fixtures/theda/board_v6.tl in millimetres, a mirrored component and net entries of revision 6.
const std::vector<ExpectedPad> kV6Pads = {
    { 1, "SIG", "U5", "1", "", 2, 0, -100, 6, 39, 20 },
    { 1, "SIG", "U6", "A", "", 1, 39, 139, 1, 20, 0 },
};

// Runs the two TL entry points on fixtures: readV5 calls IP_Theda_ReadTL and readV6 calls
// IP_Theda_ReadTLv6, both through the inherited read. Tests that need a written file or the other
// entry call read directly.
class ThedaReader : public ReaderFileTest
{
protected:
    bool readV5(const std::string& name) { return read(IP_Theda_ReadTL, fixture(name)); }
    bool readV6(const std::string& name) { return read(IP_Theda_ReadTLv6, fixture(name)); }
};

} // namespace

// The LF-only copy must give the same pads, segments, dialog, layers and layer codes as the CR LF
// fixture. The only difference allowed is one extra status text at the start.
TEST_F(ThedaReader, CrLfAndLfOnlyFilesGiveTheSameBoard)
{
    for (const char* name : { "board_v5.tl", "board_v5_lf.tl" }) {
        SCOPED_TRACE(name);
        // A fresh recording context per file keeps the first round's dialogs and status texts out
        // of the second round's checks.
        context = RecordingImportContext();
        ASSERT_TRUE(readV5(name));
        expectPads(gPadTable, kV5Pads);
        expectSegments(gTracks, kV5Segments);
        // One open-file dialog per read, with the reader's own title and a filter of TL files
        // only.
        ASSERT_EQ(context.dialogs.size(), 1u);
        EXPECT_EQ(context.dialogs[0].title, "Read Theda TL");
        EXPECT_EQ(context.dialogs[0].filter, "TL (*.tl)|*.tl");
        // The status panel's texts in posting order. The pad shape and pad stack steps each post
        // twice. The component step posts once bare and once with the first designator, U1. The
        // net steps name GND, and two empty texts clear the panel at the end.
        std::vector<std::string> status = {
            "Loading Netlist : Reading Line Size Definitions...",
            "Loading Netlist : Reading Pad Shape Definitions...",
            "Loading Netlist : Reading Pad Shape Definitions...",
            "Loading Netlist : Reading Pad Stack Definitions...",
            "Loading Netlist : Reading Pad Stack Definitions...",
            "Loading Netlist : Reading Layer Definitions...",
            "Loading Netlist : Reading Placing Components...",
            "Loading Netlist : Reading Placing Components...U1",
            "Loading Netlist : Reading Net, Track and Via Information... GND",
            "Loading Netlist : Reading Net Definitions to Components...GND",
            "Loading Netlist : Assigning Single Pin Net Information...",
            "",
            "",
        };
        // Only the LF-only file is preceded by the Preparing Data text, so that text is put at the
        // front of the expected list for that round alone.
        if (std::string(name) == "board_v5_lf.tl")
            status.insert(status.begin(), "Loading Netlist : Preparing Data...");
        EXPECT_EQ(context.statusTexts, status);
        // Four layers named 1 to 4 are listed. The layer codes are compared as text, so the top
        // code keeps its leading zero ("01") while the bottom is a bare "4"; the display layer is
        // 1.
        EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2", "3", "4" }));
        EXPECT_EQ(gLayerCodeThrough, "00");
        EXPECT_EQ(gLayerCodeTop, "01");
        EXPECT_EQ(gLayerCodeBottom, "4");
        EXPECT_EQ(gDisplayLayer, 1);
        EXPECT_EQ(gJobPath, fixture(name));
        EXPECT_TRUE(context.messages.shown().empty());
    }
}

// Revision 6 has its own entry point. This fixture gives two pads (the mirrored U5 and U6), no
// track segment and two layers.
TEST_F(ThedaReader, RevisionSixMirrorsAndReadsItsNetEntries)
{
    ASSERT_TRUE(readV6("board_v6.tl"));
    expectPads(gPadTable, kV6Pads);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_TRUE(context.messages.shown().empty());
}

// Each reader must turn away a file of the other revision with one warning box that names the
// version found and points to the other interface. The board read just before must stay untouched.
TEST_F(ThedaReader, RevisionOfTheOtherReaderIsRefusedWithAWarning)
{
    ASSERT_TRUE(readV5("board_v5.tl"));
    // Copy of the board after a good read. Every refused file is compared against it, so a refusal
    // that cleared or half-filled the pad table, or moved the job path, would show.
    const BoardModel before = gBoardModel;
    // entry is the reader run on file; message is the whole warning text, which has a bare CR
    // between its two sentences.
    struct Case {
        bool (*entry)(ImportContext&);
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        { IP_Theda_ReadTL, "board_rev6.tl",
            "Attempted to open Theda file version 6.*.**\rPlease try again using a later "
            "version of the Theda Interface." },
        { IP_Theda_ReadTLv6, "board_v5.tl",
            "Attempted to open Theda file version 5.*.**\rPlease try again using an earlier "
            "Theda Interface." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(read(c.entry, fixture(c.file)));
        // Exactly one box, with the exclamation icon and an OK button only.
        ASSERT_EQ(context.messages.shown().size(), 1u);
        EXPECT_EQ(context.messages.texts()[0], c.message);
        EXPECT_EQ(context.messages.shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
        EXPECT_EQ(gJobPath, before.JobPath);
    }
    // The revision-6 file itself is read by its own reader.
    EXPECT_TRUE(readV6("board_rev6.tl"));
    // The rev-6 fixture, refused above by the revision-5 reader, gives eight pads when read by its
    // own.
    EXPECT_EQ(gPadTable.count(), 8);
}

TEST_F(ThedaReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string failed = "Theda TL file not opened\n";
    expectRefused(IP_Theda_ReadTL, fixture("board_v5.tl"),
        {
            { fixture("cut_in_signal.tl"),
                failed + "Line 102: The file ends inside the SIGNAL[ block of line 92." },
            { fixture("rect_last.tl"),
                failed + "Line 10: The file ends inside the FILLED_RECTANGLE block of line 10." },
            { fixture("short_value.tl"),
                failed + "Line 9: A quoted value is missing or too short." },
            { fixture("too_far.tl"),
                failed + "Line 40: A number is too large for its field, or the line is too long." },
            { fixture("no_pads.tl"), failed + "No pads were found in the file." },
        });
}

// Lines end at CR, LF or CR LF; a line too long, or of more fields than a line may hold, is
// refused at its own line, outside a block and inside one.
TEST_F(ThedaReader, LineEndsAndOverlongLines)
{
    // Removing every LF from the CR LF fixture leaves a bare CR as each line end. The pads and
    // segments read from that text must equal those of the fixture.
    const std::string board = fileText(fixture("board_v5.tl"));
    std::string crOnly;
    for (const char c : board)
        if (c != '\n')
            crOnly += c;
    ASSERT_TRUE(read(IP_Theda_ReadTL, write("cr.tl", crOnly)));
    expectPads(gPadTable, kV5Pads);
    expectSegments(gTracks, kV5Segments);

    // The TL prefix gives three fields and 500 "x" fields follow, 503 in all, more than the 500
    // the reader takes on one line.
    std::string manyFields = "!TL 9 .";
    for (int i = 0; i < 500; ++i)
        manyFields += " x";
    // A single field of 40000 characters makes an overlong line, reported with the same text as a
    // number too large for its field.
    const std::string longLine = "!TL 9 . " + std::string(40000, 'x');
    const std::string failed = "Theda TL file not opened\n";
    const std::string tooMany = "The line holds more than 500 fields.";
    const std::string tooLong = "A number is too large for its field, or the line is too long.";
    // Puts the added line, ended by CR LF, just ahead of the first occurrence of `line`. The added
    // line thus takes the number the target had and is reported at it: 36 ahead of the first
    // COMPONENT[ line, 41 ahead of a PIN[ line.
    const auto before = [&](const std::string& line, const std::string& added) {
        return replacedFirst(board, line, added + "\r\n" + line);
    };
    // Each damaged text gets its own file, long0.tl to long3.tl, because all are written before
    // expectRefused reads any of them. A shared name would leave only the last text on disk.
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>> {
             { before("!TL 9 . COMPONENT[ 1", manyFields), "Line 36: " + tooMany },
             { before("!TL 9 . . . . PIN[ 1", manyFields), "Line 41: " + tooMany },
             { before("!TL 9 . COMPONENT[ 1", longLine), "Line 36: " + tooLong },
             { before("!TL 9 . . . . PIN[ 1", longLine), "Line 41: " + tooLong },
         })
        refusals.push_back(
            { write("long" + std::to_string(refusals.size()) + ".tl", text), failed + message });
    expectRefused(IP_Theda_ReadTL, fixture("board_v5.tl"), refusals);
}

// Each case reads an in-memory file, revision 4.0, holding one component U1 at (1.0, 2.0) with one
// pin, and checks the single pad. The rectangle S spans -0.03..0.03 by -0.01..0.01, so in inches
// it is 60 by 20 thou unturned.
TEST(ThedaLines, ShapesUnitsAndPlacement)
{
    struct Case {
        const char* what;
        std::string body; // lines after the revision, each ending in CR LF
        double x, y;
        std::int16_t shape;
        double sizeX, sizeY;
    };
    const std::string rect = "!TL 1 . SHAPE[\r\n!TL 1 . . IDENTIFIER = \"S\";\r\n"
                             "!TL 1 . . . FILLED_RECTANGLE : C = -0.03 -0.01\r\n"
                             "!TL 1 . . . . 0.03 0.01\r\n!TL 1 . !..FIN_SHAPE[\r\n"
                             "!TL 1 . PADSTACK[\r\n!TL 1 . . IDENTIFIER = \"P\";\r\n"
                             "!TL 1 . . . . SHAPE_ID = \"S\";\r\n!TL 1 . !..FIN_PADSTACK[\r\n";
    // Builds a COMPONENT block U1 with the given rotation. Its one pin "1" has its own rotation
    // and location and names padstack "p" in lower case, while the padstack block identifies "P".
    // The cases that include `rect` still get the rectangle, so this pair is matched.
    const auto component = [](const char* rotation, const char* pinRotation, const char* at) {
        return std::string("!TL 1 . COMPONENT[\r\n!TL 1 . . REFERENCE_DESIGNATOR = \"U1\";\r\n")
            + "!TL 1 . . ROTATION = " + rotation + ";\r\n!TL 1 . . LOCATION = ( 1.0 2.0 );\r\n"
            + "!TL 1 . . . . PIN[\r\n!TL 1 . . . . . IDENTIFIER = \"1\";\r\n!TL 1 . . . . . "
              "ROTATION = "
            + pinRotation + ";\r\n!TL 1 . . . . . LOCATION = ( " + at
            + " );\r\n!TL 1 . . . . . PADSTACK_ID = \"p\";\r\n!TL 1 . . . . !..FIN_PIN[\r\n"
            + "!TL 1 . !..FIN_COMPONENT[\r\n";
    };
    // Without a UNIT line every value comes out 0; with INCH the component sits at (1000, 2000)
    // thou. A pin quarter turn swaps 60 by 20 into 20 by 60. Turns of 270 and 90 swap twice,
    // restoring 60 by 20. A -90 component turn swaps nothing, and neither does the pin's 180. A
    // component turned 90 moves the pin at (0.1, 0) to (1000, 2100) and swaps the sizes. A pin
    // with no padstack defined gets round shape 1 of 25.
    const Case cases[] = {
        { "no unit line: everything 0", rect + component("0", "0", "0.1 0"), 0, 0, 6, 0, 0 },
        { "quarter turn of the pin", "1 UNIT : = INCH;\r\n" + rect + component("0", "90", "0 0"),
            1000, 2000, 6, 20, 60 },
        { "quarter turns of both", "1 UNIT : = INCH;\r\n" + rect + component("270", "90", "0 0"),
            1000, 2000, 6, 60, 20 },
        { "-90 turns nothing", "1 UNIT : = INCH;\r\n" + rect + component("-90", "180", "0 0"), 1000,
            2000, 6, 60, 20 },
        { "component turned by 90", "1 UNIT : = INCH;\r\n" + rect + component("90", "0", "0.1 0"),
            1000, 2100, 6, 20, 60 },
        { "padstack named nowhere", "1 UNIT : = INCH;\r\n" + component("0", "0", "0 0"), 1000, 2000,
            1, 25, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CadProgress quiet;
        const CadReadResult result
            = readCad(thedaReader(), "!TL 1 SOFTWARE_REVISION : = 4.0;\r\n" + c.body, quiet);
        ASSERT_TRUE(result) << result.refusal.reason;
        ASSERT_EQ(result.board->PadTable.count(), 1);
        const PadRecord& pad = result.board->PadTable[0];
        EXPECT_EQ(pad.X, c.x);
        EXPECT_EQ(pad.Y, c.y);
        EXPECT_EQ(pad.FeatureShape, c.shape);
        EXPECT_EQ(pad.FeatureSizeX, c.sizeX);
        EXPECT_EQ(pad.FeatureSizeY, c.sizeY);
        // No net entry: a single-pin net numbered from 1.
        EXPECT_EQ(pad.NetNumber, 1);
    }
}

// Pins of one layer and padstack name look them up once; a layer or padstack block read between
// two such pins is seen by the second.
TEST(ThedaLines, LayerAndPadstackBlocksBetweenPinsOfOneName)
{
    // Builds a component whose single pin "1" is contacted on layer TOP and names padstack "p". U1
    // and U2 differ only in designator, so both pins share one layer name and one padstack name.
    const auto component = [](const char* name) {
        return std::string("!TL 1 . COMPONENT[\r\n!TL 1 . . REFERENCE_DESIGNATOR = \"") + name
            + "\";\r\n!TL 1 . . . . PIN[\r\n!TL 1 . . . . . IDENTIFIER = \"1\";\r\n"
              "!TL 1 . . . . . CONTACTED = LAYER TOP ;\r\n"
              "!TL 1 . . . . . PADSTACK_ID = \"p\";\r\n!TL 1 . . . . !..FIN_PIN[\r\n"
              "!TL 1 . !..FIN_COMPONENT[\r\n";
    };
    // A layer structure defining TOP, then the same rectangle S and padstack P as above. These
    // blocks are placed between U1 and U2 in the text.
    const std::string blocks = "!TL 1 LAYER_STRUCTURE\r\n!TL 1 . TOP 0.035 0\r\n"
                               "!TL 1 @..FIN_LAYER_STRUCTURE;\r\n"
                               "!TL 1 . SHAPE[\r\n!TL 1 . . IDENTIFIER = \"S\";\r\n"
                               "!TL 1 . . . FILLED_RECTANGLE : C = -0.03 -0.01\r\n"
                               "!TL 1 . . . . 0.03 0.01\r\n!TL 1 . !..FIN_SHAPE[\r\n"
                               "!TL 1 . PADSTACK[\r\n!TL 1 . . IDENTIFIER = \"P\";\r\n"
                               "!TL 1 . . . . SHAPE_ID = \"S\";\r\n!TL 1 . !..FIN_PADSTACK[\r\n";
    CadProgress quiet;
    const CadReadResult result = readCad(thedaReader(),
        "!TL 1 SOFTWARE_REVISION : = 4.0;\r\n1 UNIT : = INCH;\r\n" + component("U1") + blocks
            + component("U2"),
        quiet);
    ASSERT_TRUE(result) << result.refusal.reason;
    ASSERT_EQ(result.board->PadTable.count(), 2);
    // U1's pin was read before TOP and P existed: access 0 and the default round pad 1 of 25, the
    // same as an unknown padstack in the revision-5 board.
    const PadRecord& before = result.board->PadTable[0];
    EXPECT_EQ(before.Access, 0);
    EXPECT_EQ(before.FeatureShape, 1);
    EXPECT_EQ(before.FeatureSizeX, 25);
    // U2's pin, read after the blocks, finds TOP (access 1) and the 60 by 20 rectangle.
    const PadRecord& after = result.board->PadTable[1];
    EXPECT_EQ(after.Access, 1);
    EXPECT_EQ(after.FeatureShape, 6);
    EXPECT_EQ(after.FeatureSizeX, 60);
    EXPECT_EQ(after.FeatureSizeY, 20);
}

TEST_F(ThedaReader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(readV5("board_v5.tl"));
    expectJobReadBack();
}

// Registering the native readers makes the menu controls known. Both the v4 and v5 TL controls
// read the same revision-5 fixture into the same pads, and the v6 control reads board_v6.tl.
TEST_F(ThedaReader, MenuItemsRunTheirReaders)
{
    registerNativeReaders();
    for (const char* control : { "mnuMDI_ThedaTLFilev4", "mnuMDI_ThedaTLFilev5" }) {
        SCOPED_TRACE(control);
        // The global board is reset before each control, so the pads compared come from that
        // control's read alone.
        gBoardModel.reset();
        context.fileToChoose = fixture("board_v5.tl");
        EXPECT_TRUE(runCadMenuItem(control, context));
        expectPads(gPadTable, kV5Pads);
    }
    context.fileToChoose = fixture("board_v6.tl");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_ThedaTLFilev6", context));
    expectPads(gPadTable, kV6Pads);
}
