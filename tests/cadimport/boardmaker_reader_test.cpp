// The BoardMaker jig reader on small jig files written for these tests (fixtures/boardmaker).
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/native_readers.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    // Path of a named jig file among the boardmaker fixtures.
    return nativeFixture("boardmaker", name);
}

// Thou per millimetre as the reader converts: 10.5 mm gives 413.385 and 20 mm gives 787.4.
constexpr double kMm = 39.37;

// fixtures/boardmaker/board.jig: nets in order of first appearance, names trimmed and compared
// with case; a pin with an empty or blank net field is a single-pin net of its own; heading, blank
// line and a pin on an axis make no pads.
const std::vector<ExpectedPad> kBoardPads = {
    { 1, "GND", "U1", "1", "", 0, 10.5 * kMm, 20 * kMm, 1, 20, 0 },
    { 2, "VCC", "U1", "2", "", 0, 12.5 * kMm, 20 * kMm, 1, 20, 0 },
    { 7, "VORLO_SPNET7", "U1", "3", "", 0, 12.5 * kMm, 22.5 * kMm, 1, 20, 0 },
    { 1, "GND", "R1", "1", "", 0, -3.25 * kMm, -4 * kMm, 1, 20, 0 },
    { 3, "gnd", "R1", "2", "", 0, -3.25 * kMm, -6 * kMm, 1, 20, 0 },
    { 4, "SUPPLY_RAIL_OF_THE_ANALOGUE_FRONT_END_AND_ITS_FILTERS_X", "C1", "1", "", 0, 5 * kMm,
        5 * kMm, 1, 20, 0 },
    { 11, "VORLO_SPNET11", "C1", "2", "", 0, 5 * kMm, 6 * kMm, 1, 20, 0 },
    { 2, "VCC", "TP1", "1", "", 0, 7.75 * kMm, 10 * kMm, 1, 20, 0 },
};

class BoardMakerReader : public NativeReaderTest
{
protected:
    bool read(const std::string& name)
    {
        return NativeReaderTest::read(IP_Boardmaker_ReadJig, fixture(name));
    }
};

} // namespace

TEST_F(BoardMakerReader, CrLfAndLfOnlyFilesGiveTheSamePads)
{
    for (const char* name : { "board.jig", "board_lf.jig" }) {
        SCOPED_TRACE(name);
        // A fresh context for each file keeps the dialogs, status texts and busy changes of one
        // read out of the next.
        context = RecordingImportContext();
        ASSERT_TRUE(read(name));
        expectPads(gPadTable, kBoardPads);
        EXPECT_EQ(gPadTable[0].X, 413.385);
        EXPECT_EQ(gPadTable[0].Y, 787.4);
        EXPECT_EQ(gTracks.count(), 0);
        // One open dialog is shown; its title and filter are checked below.
        ASSERT_EQ(context.dialogs.size(), 1u);
        EXPECT_EQ(context.dialogs[0].title, "Read BoardMaker");
        EXPECT_EQ(context.dialogs[0].filter, "Jig (*.jig)|*.jig");
        std::vector<std::string> status = { "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" };
        // The LF-only file adds one status step before the others.
        if (std::string(name) == "board_lf.jig")
            status.insert(status.begin(), "Loading Netlist : Preparing Data...");
        EXPECT_EQ(context.statusTexts, status);
        // The reader sets two layers, with codes 00 for through, 01 for top and 02 for bottom, and
        // shows layer 1.
        EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2" }));
        EXPECT_EQ(gLayerCodeThrough, "00");
        EXPECT_EQ(gLayerCodeTop, "01");
        EXPECT_EQ(gLayerCodeBottom, "02");
        EXPECT_EQ(gDisplayLayer, 1);
        EXPECT_EQ(gJobPath, fixture(name));
        // The busy state is set once and cleared once.
        EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
        EXPECT_TRUE(context.messages.shown().empty());
    }
}

TEST_F(BoardMakerReader, RefusedFilesLeaveTheBoardAsItWas)
{
    // board.jig is loaded first. Each bad file must be refused with its message and leave that
    // board as it was.
    expectRefused(IP_Boardmaker_ReadJig, fixture("board.jig"),
        {
            { fixture("cut.jig"),
                "BoardMaker Jig file not opened\nLine 5: The pin record ends before its pin "
                "field." },
            { fixture("no_pins.jig"),
                "BoardMaker Jig file not opened\nNo pads were found in the file." },
            { fixture("missing.jig"),
                "BoardMaker Jig file not opened\nthe file cannot be read (" + fixture("missing.jig")
                    + ": No such file or directory)" },
        });
}

TEST_F(BoardMakerReader, CancelChangesNothingAndShowsNothing)
{
    ASSERT_TRUE(read("board.jig"));
    const BoardModel before = gBoardModel;
    // A fresh context has no file to choose, so the read returns false and changes no pad, path,
    // message or status.
    context = RecordingImportContext();
    EXPECT_FALSE(IP_Boardmaker_ReadJig(context));
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(gJobPath, before.JobPath);
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_TRUE(context.statusTexts.empty());
}

TEST_F(BoardMakerReader, LinesAsTheReaderTakesThem)
{
    struct Case {
        const char* line;
        bool pad;
        double x, y;
        const char* component;
        const char* net;
        std::int32_t number = 2;
    };
    // A pin without a net field is a single-pin net of its own.
    const Case cases[] = {
        { "10.5,20,U1,1,GND", true, 10.5 * kMm, 20 * kMm, "U1", "GND" },
        { " -1 , 2mm ,U 2,1,  N 1  ,x,y", true, -1 * kMm, 2 * kMm, "U 2", "N 1" },
        { "1,2,U3,1", true, kMm, 2 * kMm, "U3", "VORLO_SPNET3", 3 },
        { "0,2,U1,1,GND", false, 0, 0, "", "" },
        { "1,0.0,U1,1,GND", false, 0, 0, "", "" },
        { "X,Y,Ref,Pin,Net", false, 0, 0, "", "" },
        { "", false, 0, 0, "", "" },
    };
    // Fields are trimmed, a unit after a number is ignored as in 2mm, and extra fields are
    // dropped. A zero X or Y, a heading or a blank line gives no pad.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CadProgress quiet;
        // A valid first line always gives net N and one pad, so the tested line's pad is the
        // second.
        const std::string text = std::string("5,5,A,1,N\r\n") + c.line + "\r\n";
        const CadReadResult result = readCad(boardmakerReader(), text, quiet);
        ASSERT_TRUE(result);
        const auto& pads = result.board->PadTable;
        // A line that makes no pad leaves only the first line's pad.
        ASSERT_EQ(pads.count(), c.pad ? 2 : 1);
        if (!c.pad)
            continue;
        EXPECT_DOUBLE_EQ(pads[1].X, c.x);
        EXPECT_DOUBLE_EQ(pads[1].Y, c.y);
        EXPECT_EQ(pads[1].Component, FixedText<20>(c.component));
        EXPECT_EQ(pads[1].NetName, FixedText<50>(c.net));
        EXPECT_EQ(pads[1].NetNumber, c.number);
    }
}

TEST_F(BoardMakerReader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(read("board.jig"));
    expectJobReadBack();
}

TEST_F(BoardMakerReader, MenuItemRunsTheReader)
{
    // The readers are registered first so the menu item's name can be looked up, and the context
    // supplies the file the open dialog would return.
    registerNativeReaders();
    context.fileToChoose = fixture("board.jig");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_BoardMakerJigFile", context));
    expectPads(gPadTable, kBoardPads);
}
