// The GenCAD reader on small files written for these tests (fixtures/gencad) and on texts built
// here.
#include "cadimport/common/import_context.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/gencad_tables.h"
#include "cadimport/neutral/neutral_readers.h"
#include "changed_copies.h"
#include "database/board_model.h"
#include "platform/compat/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ktv;

namespace
{

// Joins the name onto the gencad directory under KTV_FIXTURES_DIR with one slash, so a name that
// starts with a slash gives a double slash.
std::string fixture(const std::string& name)
{
    return std::string(KTV_FIXTURES_DIR) + "/gencad/" + name;
}

// Inputs kept under fuzz/regress/gencad of the source tree; the tests read them as they are,
// through the same paths as the fixtures.
std::string regressInput(const std::string& name)
{
    return std::string(KTV_SOURCE_DIR) + "/fuzz/regress/gencad/" + name;
}

// If the text has no newline, find gives npos and substr takes the whole text, so a one-line
// message comes back unchanged.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Reads in binary mode so CR bytes and any other byte reach the reader as they are in the file; a
// path that cannot be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tables and board data that the passes make of a text; the tables refer to the read's text.
struct PassResult {
    // Declared before the read, and the read is built from this member, so it must outlive the
    // read; reverse destruction order ends the tables and the read before the text.
    CadProgress progress;
    std::string text;
    std::unique_ptr<CadRead> read;
    GenCadTables tables;
    const CadBoardData& board() const { return read->board; }
};

// Runs only the section passes and the building of board data, with no context, dialog or message.
// The tables and the board stay in result for the caller to inspect.
void runPasses(const std::string& text, PassResult& result)
{
    // The text is copied into result first and the read is built over that copy, so a temporary
    // passed as text can end without leaving the read pointing at it.
    result.text = text;
    result.read = std::make_unique<CadRead>(result.progress, result.text);
    IP_GenCad_ReadPasses(*result.read, result.tables);
}

// A pin turned by the component: the offset turned counter-clockwise with the reader's angle
// factor, added to the place.
std::pair<double, double> turned(double placeX, double placeY, double x, double y, double degrees)
{
    // Degrees to radians with the same rounded factor the reader uses, so expected places match to
    // within 1e-9; e.g. turned(1000, 2000, 100, 30, 90) comes out near (970, 2100).
    const double a = degrees * 0.0174533;
    return { placeX + std::cos(a) * x - std::sin(a) * y,
        placeY + std::sin(a) * x + std::cos(a) * y };
}

// One expected pad row; access 0 is all layers, 1 TOP and 3 BOTTOM as the fixture rows use them,
// and hole is 0 for surface pins.
struct ExpectedPad {
    std::int32_t net;
    std::string netName;
    const char* component;
    const char* pin;
    const char* package;
    std::int16_t hole;
    std::int16_t access;
    std::pair<double, double> at;
    std::int16_t shape;
    double sizeX, sizeY;
    std::int16_t rotation;
};

// What fixtures/gencad/board.cad holds, in pad-table order: the pins of U1 to X1, then the vias.
std::vector<ExpectedPad> boardPads()
{
    // Nets without a signal get this prefix and their number, so single-pin net 7 is named
    // VORLO_SPNET7.
    const std::string sp = "VORLO_SPNET";
    // For U2, placed at (3000, 1000), pin 1 at offset (100, 30) lands at (3100, 970) and pin 2 at
    // (0, 50) at (3000, 950). U1's 90-degree turn swaps each pad's size, which is why U1's pin 1
    // is 60 by 20 where U2's is 20 by 60.
    return {
        // U1 turned by 90.
        { 1, "GND", "U1", "1", "74HC00", 0, 1, turned(1000, 2000, 100, 30, 90), 6, 60, 20, 0 },
        { 7, sp + "7", "U1", "2", "74HC00", 0, 1, turned(1000, 2000, 0, 50, 90), 6, 20, 60, 90 },
        // U2 mirrored across X: Y offsets negated, the device carried over from U1.
        { 1, "GND", "U2", "1", "74HC00", 0, 1, { 3100, 970 }, 6, 20, 60, 0 },
        { 9, sp + "9", "U2", "2", "74HC00", 0, 1, { 3000, 950 }, 6, 60, 20, 90 },
        // U3 mirrored across Y, then turned by 90.
        { 2, "NET A", "U3", "1", "74HC00", 0, 1, turned(5000, 1000, -100, 30, 90), 6, 60, 20, 0 },
        { 11, sp + "11", "U3", "2", "74HC00", 0, 1, turned(5000, 1000, 0, 50, 90), 6, 20, 60, 90 },
        // U4 flipped: TOP pins on BOTTOM (code 3), their offsets unchanged.
        { 2, "NET A", "U4", "1", "SOIC 8", 0, 3, { 7100, 1030 }, 6, 20, 60, 0 },
        { 13, sp + "13", "U4", "2", "SOIC 8", 0, 3, { 7000, 1050 }, 6, 60, 20, 90 },
        // J1: drilled pins on all layers with the padstack's first pad.
        { 1, "GND", "J1", "1", "HDR2", 30, 0, { 9000, 1000 }, 1, 20, 20, 0 },
        { 2, "NET A", "J1", "2", "HDR2", 30, 0, { 9100, 1000 }, 1, 20, 20, 0 },
        // X1: the pad of 1200 thou is left out, the one of exactly 1000 kept.
        { 16, sp + "16", "X1", "2", "BIG", 0, 1, { 500, 0 }, 6, 1000, 10, 0 },
        // Vias: ALL; TOP on a through padstack; TOP on a pad; (BOTTOM on a TOP-only padstack
        // skipped); INNER on a through padstack; (INNER on a surface padstack skipped); BOTTOM on
        // a pad, in a route that names no signal.
        { 1, "GND", "VIA", "1", "VIA", 30, 0, { 100, 100 }, 1, 20, 20, 0 },
        { 1, "GND", "VIA", "1", "VIA", 30, 0, { 50, 50 }, 1, 20, 20, 0 },
        { 1, "GND", "VIA", "1", "VIA", 24, 1, { 60, 60 }, 1, 24, 24, 0 },
        { 1, "GND", "VIA", "1", "VIA", 30, 0, { 80, 80 }, 1, 20, 20, 0 },
        { 21, sp + "21", "VIA", "1", "VIA", 0, 3, { 10, 10 }, 1, 24, 24, 0 },
    };
}

void expectPads(const GrowableTable<PadRecord>& pads, const std::vector<ExpectedPad>& expected)
{
    // ASSERT rather than EXPECT: with a count that differs, the loop below would index past the
    // end of one of the tables.
    ASSERT_EQ(pads.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        const PadRecord& p = pads[i];
        const ExpectedPad& e = expected[i];
        // Op code "317", an empty midnet point, plating "P" and status 0 are the same for every
        // pad the GenCAD reader makes, so they are checked here rather than listed per row.
        EXPECT_EQ(p.OpCode, FixedText<3>("317"));
        EXPECT_EQ(p.NetNumber, e.net);
        EXPECT_EQ(p.NetName, FixedText<50>(e.netName));
        EXPECT_EQ(p.Component, FixedText<20>(e.component));
        EXPECT_EQ(p.Pin, FixedText<20>(e.pin));
        EXPECT_EQ(p.PackageDescription, FixedText<40>(e.package));
        EXPECT_EQ(p.MidnetPoint, FixedText<1>(""));
        EXPECT_EQ(p.HoleSize, e.hole);
        EXPECT_EQ(p.Plated, FixedText<1>("P"));
        EXPECT_EQ(p.Access, e.access);
        // Places of turned pins are doubles from sin and cos and are compared within 1e-9; sizes
        // are whole numbers and compared exactly.
        EXPECT_NEAR(p.X, e.at.first, 1e-9);
        EXPECT_NEAR(p.Y, e.at.second, 1e-9);
        EXPECT_EQ(p.FeatureShape, e.shape);
        EXPECT_EQ(p.FeatureSizeX, e.sizeX);
        EXPECT_EQ(p.FeatureSizeY, e.sizeY);
        EXPECT_EQ(p.FeatureRotation, e.rotation);
        EXPECT_EQ(p.Status, 0);
    }
}

// The layer list numbers each name from 1 as "n - NAME", with TOP first and BOTTOM last.
const std::vector<std::string> kBoardLayers = { "1 - TOP", "2 - INNER2", "3 - BOTTOM" };

// The dir and write used by the tests below are reached through the test::ChangedCopies base.
class GenCadReader : public ::testing::Test, protected test::ChangedCopies
{
protected:
    bool read(const std::string& path)
    {
        // The recording context hands this path back when the reader opens its file dialog, so
        // read runs the whole import, dialog included.
        context.fileToChoose = path;
        return IP_GenCad_ReadGenCAD(context, board);
    }

    BoardModel board;
    RecordingImportContext context;
};

} // namespace

TEST_F(GenCadReader, BoardOfTurnedMirroredAndFlippedPartsAndVias)
{
    ASSERT_TRUE(read(fixture("board.cad")));
    expectPads(board.PadTable, boardPads());

    // Route segments: net, ends, layer code, width; a quoted track name finds no width.
    const TrackSegmentArrays& t = board.Tracks;
    // Each array holds one entry more than count, and that last entry is all zeros.
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.TrackNet, (HugePageVector<std::int32_t> { 1, 1, 0, 0 }));
    EXPECT_EQ(t.TrackX1, (HugePageVector<std::int32_t> { 0, 100, 0, 0 }));
    EXPECT_EQ(t.TrackY1, (HugePageVector<std::int32_t> { 0, 0, 0, 0 }));
    EXPECT_EQ(t.TrackX2, (HugePageVector<std::int32_t> { 100, 100, 0, 0 }));
    EXPECT_EQ(t.TrackY2, (HugePageVector<std::int32_t> { 0, 100, -50, 0 }));
    EXPECT_EQ(t.TrackLayer, (HugePageVector<std::int16_t> { 1, 2, 3, 0 }));
    EXPECT_EQ(t.TrackWidth, (HugePageVector<std::int16_t> { 10, 10, 0, 0 }));
    EXPECT_EQ(t.TrackType, (HugePageVector<std::int16_t> { 0, 0, 0, 0 }));

    EXPECT_EQ(board.LayerList, kBoardLayers);
    EXPECT_EQ(context.layerList, kBoardLayers);
    // The bottom code is the number of the last layer in the list, "3" here and "1" on a board
    // with only TOP.
    EXPECT_EQ(board.LayerCodeThrough, "00");
    EXPECT_EQ(board.LayerCodeTop, "01");
    EXPECT_EQ(board.LayerCodeBottom, "3");
    EXPECT_EQ(board.DisplayLayer, 1);
    EXPECT_EQ(board.JobPath, fixture("board.cad"));

    // LF line ends: the copy is made first; then the numbered steps.
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "1/14 - Preparing File...", "2/14 - Reading Header...",
            "4/14 - Reading Pads...", "5/14 - Reading Pad stacks...", "6/14 - Reading Shapes...",
            "7/14 - Reading Components...", "8/14 - Reading Signals...", "9/14 - Reading Tracks...",
            "10/14 - Reading Routes & Vias...", "11/14 - Building Layers...",
            "12/14 - Building Pads & Components...", "13/14 - Building Tracks...", "Finalising...",
            "" }));
    // The one dialog is the file chooser; its title keeps a trailing blank.
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read GenCAD ");
    EXPECT_EQ(context.dialogs[0].filter, "CAD (*.cad)|*.cad");
    // Busy is set once at the start and cleared once at the end, with no repaint of the board view
    // in between.
    EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
    EXPECT_EQ(context.boardViewRepaints, 0);
    // Once after each section pass, after the pins, the vias and the tracks.
    EXPECT_EQ(context.yields, 11);
    // The pad of 1200 thou left out is counted at the end of the read.
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> { "1 pad was left out for being larger than 1000 thou." });
}

TEST_F(GenCadReader, ShuffledSectionsGiveTheSameTablesAndBoard)
{
    // The same reading as fileText, made inline; only the passes run, so no context or dialog
    // takes part.
    const auto readText = [](const std::string& path, PassResult& result) {
        std::ifstream in(path, std::ios::binary);
        runPasses(std::string(std::istreambuf_iterator<char>(in), {}), result);
    };
    PassResult inOrder;
    PassResult shuffled;
    readText(fixture("board.cad"), inOrder);
    readText(fixture("board_shuffled.cad"), shuffled);
    // The two fixtures hold the same sections in another order; sameRecords compares every table
    // of the passes.
    EXPECT_TRUE(inOrder.tables.sameRecords(shuffled.tables));
    EXPECT_EQ(inOrder.tables.Components.size(), 6u);
    // Seven vias is every VIA record, including the two that make no pad later, since the board
    // fixture has five via pads.
    EXPECT_EQ(inOrder.tables.Vias.size(), 7u);
    // Quotes: stripped in a signal, kept in a track name of $TRACKS.
    EXPECT_EQ(inOrder.tables.Signals[1].Name, "NET A");
    EXPECT_EQ(inOrder.tables.Tracks[1].Name, "\"Q5\"");
    // A quoted device with a blank in it stays one value, its quotes stripped, as in the signals.
    EXPECT_EQ(inOrder.tables.Components[3].Device, "SOIC 8");
    // Pad records are compared element by element with ranges::equal rather than through a table
    // comparison.
    EXPECT_TRUE(std::ranges::equal(
        inOrder.board().PadTable.records(), shuffled.board().PadTable.records()));
    EXPECT_EQ(inOrder.board().Tracks, shuffled.board().Tracks);
    EXPECT_EQ(inOrder.board().LayerList, shuffled.board().LayerList);
}

TEST_F(GenCadReader, RefusedFileLeavesTheBoardAsItWas)
{
    // A good read first, so that each refused read below can be checked against a board that holds
    // data.
    ASSERT_TRUE(read(fixture("board.cad")));
    const BoardModel before = board;

    // The smallest component section that names a layer, added to most cases so each one fails
    // only for its own fault.
    const std::string sections = "$COMPONENTS\nLAYER TOP\nSHAPE S 0 0\n$ENDCOMPONENTS\n";
    std::string wide = "$HEADER\nGENCAD";
    std::string wideHeader = "$PADS";
    // "f" and 100 more " f" give 101 fields in 201 characters; wide and wideHeader reach 101 the
    // same way after the GENCAD and $PADS keywords.
    std::string tightest = "f"; // 101 fields in the fewest characters
    for (int i = 0; i < 100; ++i) {
        wide += " f";
        wideHeader += " f";
        tightest += " f";
    }
    struct Case {
        const char* name;
        std::string text;
    };
    // Both 3000000000 and 40000 are past what the signed 32-bit count and the 16-bit rotation can
    // hold, 2147483647 and 32767.
    const std::vector<Case> cases = {
        { "user unit count 0", "$HEADER\nUNITS USER 0\n$ENDHEADER\n" + sections },
        { "unit count beyond 32 bits", "$HEADER\nUNITS USER 3000000000\n$ENDHEADER\n" + sections },
        { "start marker on the last line", sections + "$HEADER" },
        { "101 fields", wide + "\n$ENDHEADER\n" + sections },
        { "101 fields of one character", "$HEADER\n" + tightest + "\n$ENDHEADER\n" + sections },
        { "section header of 101 fields", sections + wideHeader + "\n$ENDPADS\n" },
        { "line of 32768 characters",
            "$HEADER\n" + std::string(32768, 'x') + "\n$ENDHEADER\n" + sections },
        { "rotation beyond 16 bits",
            "$COMPONENTS\nLAYER TOP\nROTATION 40000\nSHAPE S 0 0\n$ENDCOMPONENTS\n" },
        { "finger cut off",
            sections + "$PADS\nPAD F FINGER 0\nLINE 0 0 50 0\nARC 50 0 50 20 50 10\n" },
        { "no layer", "$HEADER\nUNITS MM\n$ENDHEADER\n" },
        { "missing file", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context per case, so the one message, the status and the layer-list count belong
        // to this case alone.
        context = RecordingImportContext();
        // An empty text stands for a file that is never written, so the path names nothing and
        // opening it fails.
        const std::string path
            = c.text.empty() ? (dir.path() / "missing.cad").string() : write("bad.cad", c.text);
        EXPECT_FALSE(read(path));
        ASSERT_EQ(context.messages.texts().size(), 1u);
        // Only the first line is compared; the lines after it differ from case to case.
        EXPECT_EQ(firstLine(context.messages.texts()[0]), "GenCad File Not Opened.");
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        // A refusal still clears the status line, ends busy and never updates the layer list.
        EXPECT_EQ(context.statusText(), "");
        EXPECT_FALSE(context.busy());
        EXPECT_EQ(context.layerListUpdates, 0);
        // Each refused read is compared with the copy taken after the good read: pads, tracks,
        // layers, the bottom code and the job path stay as they were.
        EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
        EXPECT_EQ(board.Tracks, before.Tracks);
        EXPECT_EQ(board.LayerList, before.LayerList);
        EXPECT_EQ(board.LayerCodeBottom, before.LayerCodeBottom);
        EXPECT_EQ(board.JobPath, before.JobPath);
    }
}

TEST_F(GenCadReader, CancelChangesNothingAndShowsNothing)
{
    ASSERT_TRUE(read(fixture("board.cad")));
    const BoardModel before = board;
    // A fresh context has no file to choose, so the reader's dialog returns no file, the way a
    // cancel does.
    context = RecordingImportContext();
    EXPECT_FALSE(IP_GenCad_ReadGenCAD(context, board));
    EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
    EXPECT_EQ(board.JobPath, before.JobPath);
    // A cancel shows no message and sets no status text, unlike a refused file.
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_TRUE(context.statusTexts.empty());
}

TEST_F(GenCadReader, NotStartedAgainWhileItYields)
{
    int refused = 0;
    // Runs at each yield of the outer read, while it has not ended; the second read uses its own
    // context and board.
    context.onYield = [&] {
        RecordingImportContext second;
        second.fileToChoose = fixture("board.cad");
        BoardModel other;
        refused += IP_GenCad_ReadGenCAD(second, other) ? 0 : 1;
        // A refused second start opens no dialog and leaves its board without pads.
        EXPECT_TRUE(second.dialogs.empty());
        EXPECT_EQ(other.PadTable.count(), 0);
    };
    ASSERT_TRUE(read(fixture("board.cad")));
    // Refused at each of the 11 yields that the board read makes.
    EXPECT_EQ(refused, 11);
    // Once it has ended, it starts again.
    context.onYield = nullptr;
    EXPECT_TRUE(read(fixture("board_shuffled.cad")));
}

TEST_F(GenCadReader, MenuItemsOfTheFiveToolsRunTheReader)
{
    // Registers the neutral readers so that runCadMenuItem finds the five controls below.
    registerNeutralReaders();
    for (const char* control :
        { "mnuMDI_GenCADCADFile", "mnuMDI_Bartels_GenCAD", "mnuMDI_OrCADGenCADCADFile",
            "mnuMDI_SeetraxGenCADCADFile", "mnuMDI_VeribestGenCADCADFile" }) {
        SCOPED_TRACE(control);
        // The global board is reset before each item, so the 16 pads counted come from that item's
        // own read.
        gBoardModel.reset();
        context.fileToChoose = fixture("board_shuffled.cad");
        EXPECT_TRUE(runCadMenuItem(control, context));
        // 16 is every pad of boardPads: two for each of U1 to U4 and J1, one for X1 and five vias.
        EXPECT_EQ(gPadTable.count(), 16);
        EXPECT_EQ(gLayerList, kBoardLayers);
    }
    // Reset again so later tests do not start with this board.
    gBoardModel.reset();
}

TEST(GenCadFields, QuotesKeepBlanksAndStayInTheField)
{
    GenCadFields f;
    // Fields are split on the blank only, so the tab stays inside "a\tb"; a quoted part keeps its
    // blanks, and letters joined to a closing quote stay in the same field.
    IP_GenCad_SplitFields("  NODE \"U 1\"  a\tb \"x\"y ", ' ', f);
    ASSERT_EQ(f.count, 4);
    EXPECT_EQ(f.field(1), "NODE");
    EXPECT_EQ(f.field(2), "\"U 1\"");
    EXPECT_EQ(f.field(3), "a\tb");
    EXPECT_EQ(f.field(4), "\"x\"y");
    // Fields are numbered from 1, and a number past count gives an empty field rather than an
    // error.
    EXPECT_EQ(f.field(5), "");
    EXPECT_EQ(IP_GenCad_StripQuotes(f.field(2)), "U 1");

    // A quote that is never closed runs to the end of the line as one field.
    IP_GenCad_SplitFields("PAD \"open quote runs on", ' ', f);
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.field(2), "\"open quote runs on");

    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "f ";
    // The trailing blank after the last "f" adds no field, so 100 fields fit; one more field
    // throws SubscriptError.
    IP_GenCad_SplitFields(hundred, ' ', f);
    EXPECT_EQ(f.count, 100);
    EXPECT_THROW(IP_GenCad_SplitFields(hundred + "g", ' ', f), SubscriptError);
}

TEST(GenCadTables, Units)
{
    struct Case {
        const char* name;
        std::int32_t count;
        double factor;
    };
    // Factors turn file units into thou; a USER count is units per inch, so USER 1200 gives 1000 /
    // 1200, about 0.833 thou a unit. Lower-case and quoted names match no unit and read as thou.
    for (const Case& c : { Case { "INCH", 0, 1000 }, Case { "THOU", 0, 1 }, Case { "MM", 0, 39.37 },
             Case { "MM100", 0, 0.3937 }, Case { "USER", 1200, 1000.0 / 1200 },
             Case { "USERM", 100, 3.937 }, Case { "USERMM", 100, 0.3937 }, Case { "inch", 0, 1 },
             Case { "\"INCH\"", 0, 1 } }) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(IP_GenCad_UnitFactor(c.name, c.count), c.factor);
    }
    // The three USER kinds need a count above 0; a count of 0 is refused with CadFileRefused.
    for (const char* name : { "USER", "USERM", "USERMM" })
        EXPECT_THROW(IP_GenCad_UnitFactor(name, 0), CadFileRefused);

    // The last UNITS line counts; the keyword in any case.
    PassResult r;
    runPasses("$HEADER\nunits MM\nUnits INCH\n$ENDHEADER\n$COMPONENTS\nLAYER TOP\nSHAPE S 0 "
              "0\n$ENDCOMPONENTS\n",
        r);
    EXPECT_EQ(r.tables.UnitFactor, 1000);
}

TEST(GenCadTables, FileWithoutUnitsIsReadInThouWhateverCameBefore)
{
    // Both reads use the same pad text; the only difference is the header with UNITS INCH.
    const std::string pads = "$PADS\nPAD P LINE 0\nLINE 0 0 1 1\n$ENDPADS\n"
                             "$COMPONENTS\nLAYER TOP\nSHAPE S 0 0\n$ENDCOMPONENTS\n";
    PassResult inch;
    runPasses("$HEADER\nUNITS INCH\n$ENDHEADER\n" + pads, inch);
    // With UNITS INCH the factor is 1000 and this pad's size comes out 0.025 in file units.
    EXPECT_EQ(inch.tables.Pads.at(0).SizeX, 0.025);
    PassResult none;
    runPasses(pads, none);
    // Without a header the factor is 1, not the 1000 of the read before, and the same pad comes
    // out 25.
    EXPECT_EQ(none.tables.UnitFactor, 1);
    EXPECT_EQ(none.tables.Pads.at(0).SizeX, 25);
}

TEST(GenCadTables, PadDefinitions)
{
    PassResult r;
    runPasses(
        "$PADS\n"
        "PAD F1 FINGER 0\nLINE 0 0 50 0\nARC 50 0 50 20 50 10\nLINE 50 20 0 20\nARC 0 20 0 0 0 10\n"
        "PAD F2 FINGER 0\nARC 50 0 50 20 50 10\nLINE 50 20 0 20\nARC 0 20 0 0 0 10\nLINE 0 0 50 0\n"
        "PAD F3 FINGER 0\nLINE 0 0 10 0\nARC 0 -5 20 5 0 0\nLINE 0 0 0 0\nARC 0 0 0 0 0 0\n"
        "PAD F4 FINGER 0\nLINE 0 0 50 5\nARC 0 0 0 0 0 0\nLINE 0 0 0 0\nARC 0 0 0 0 0 0\n"
        "PAD F5 FINGER 0\nRECTANGLE 0 0 8 4\n"
        "PAD O1 OCTAGON 0\nCIRCLE 0 0 5\n"
        "PAD R1 ROUND 0\nCIRCLE 0 0 7.5\n"
        "PAD Q1 RECTANGULAR 0\nRECTANGLE 0 0 30 40\n"
        "PAD E1 POLYGON 0\nARC 0 0 0 0 0 0\n"
        "PAD P1 POLYGON 0\nLINE 0 0 40 0\nLINE 40 0 40 20\n"
        "$ENDPADS\n$COMPONENTS\nLAYER TOP\nSHAPE S 0 0\n$ENDCOMPONENTS\n",
        r);
    // Shape 1 is round and 6 the rest. R1's circle of radius 7.5 gives 15 by 15, P1's two lines
    // span 40 by 20, and F1 and F2 give 50 by 20 with their records in another order. O1 gets no
    // row.
    const std::vector<GenCadPad> expected = {
        { "F1", 6, 50, 20 },
        { "F2", 6, 50, 20 },
        { "F3", 6, 10, 10 },
        { "F4", 6, 0, 0 },
        { "F5", 6, 8, 4 },
        { "R1", 1, 15, 15 },
        { "Q1", 6, 30, 40 },
        { "E1", 6, 0, 0 },
        { "P1", 6, 40, 20 },
    };
    EXPECT_EQ(r.tables.Pads, expected);
}

TEST(GenCadTables, SectionBoundaries)
{
    PassResult r;
    // An end marker before the start marker leaves the table empty; values of a component carry
    // over to the next.
    runPasses("$ENDSIGNALS\n$SIGNALS\nSIGNAL A\nNODE U1 1\n$ENDSIGNALS\n"
              "$COMPONENTS\nCOMPONENT U1\nLAYER TOP\nROTATION 44.5\nSHAPE S 0 0\n"
              "COMPONENT U2\nSHAPE S 0 0\nCOMPONENT U3\nROTATION 45.5\nSHAPE S 0 0\n"
              "$ENDCOMPONENTS\n",
        r);
    EXPECT_TRUE(r.tables.Signals.empty());
    EXPECT_TRUE(r.tables.Nodes.empty());
    ASSERT_EQ(r.tables.Components.size(), 3u);
    // Rotations round half to even: 44.5 gives 44 and 45.5 gives 46. U2 names no ROTATION or
    // LAYER, so it keeps U1's 44 and TOP.
    EXPECT_EQ(r.tables.Components[0].Rotation, 44);
    EXPECT_EQ(r.tables.Components[1].Rotation, 44);
    EXPECT_EQ(r.tables.Components[1].Layer, "TOP");
    EXPECT_EQ(r.tables.Components[2].Rotation, 46);
}

TEST(GenCadTables, LayersAndSinglePinNets)
{
    PassResult r;
    runPasses("$COMPONENTS\nLAYER BOTTOM\nSHAPE S 0 0\nLAYER TOP\nSHAPE S 0 0\n$ENDCOMPONENTS\n"
              "$ROUTES\nLAYER INNER2\nLINE 0 0 1 1\n$ENDROUTES\n",
        r);
    // The list is TOP, inner layers, BOTTOM whatever order the sections name them in; INNER2 comes
    // only from the routes.
    EXPECT_EQ(
        r.board().LayerList, (std::vector<std::string> { "1 - TOP", "2 - INNER2", "3 - BOTTOM" }));
    EXPECT_EQ(r.board().LayerCodeBottom, "3");

    PassResult top;
    runPasses("$COMPONENTS\nLAYER TOP\nSHAPE S 0 0\n$ENDCOMPONENTS\n", top);
    EXPECT_EQ(top.board().LayerList, std::vector<std::string> { "1 - TOP" });
    // With only TOP the list has one layer, and the bottom code names that layer.
    EXPECT_EQ(top.board().LayerCodeBottom, "1");

    // Numbered from the node count, but always above the highest signal number.
    GenCadTables t;
    t.Nodes.resize(3);
    t.Signals.resize(2);
    // The start is the larger of the node count and one above the signal count: 3 and 2 give 3, 3
    // and 3 give 4, and 3 and 9 give 10.
    EXPECT_EQ(IP_GenCad_SinglePinStart(t), 3);
    t.Signals.resize(3);
    EXPECT_EQ(IP_GenCad_SinglePinStart(t), 4);
    t.Signals.resize(9);
    EXPECT_EQ(IP_GenCad_SinglePinStart(t), 10);
}

TEST(GenCadTables, RoutesInAnyOrderGetTheFirstSignalOfTheirName)
{
    PassResult r;
    // Signals are numbered A 1, B 2, the second A 3 and C 4; route X names no signal.
    runPasses("$SIGNALS\nSIGNAL A\nNODE U1 1\nSIGNAL B\nSIGNAL A\nSIGNAL C\n$ENDSIGNALS\n"
              "$ROUTES\nLAYER TOP\n"
              "ROUTE C\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\nROUTE A\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\n"
              "ROUTE B\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\nROUTE A\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\n"
              "ROUTE X\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\nROUTE B\nLINE 0 0 1 1\nVIA V 0 0 ALL 0 v\n"
              "$ENDROUTES\n",
        r);
    // The last entry is the all-zero spare after the segments, so it is left out of the
    // comparison.
    const std::vector<std::int32_t> trackNets(
        r.board().Tracks.TrackNet.begin(), r.board().Tracks.TrackNet.end() - 1);
    // Both routes named A get 1, the first A's number, never 3; route X's segment gets net 0.
    EXPECT_EQ(trackNets, (std::vector<std::int32_t> { 4, 1, 2, 1, 0, 2 }));
    // The via of the route without a signal gets a single-pin net: 5 (above the signals) + 4.
    std::vector<std::int32_t> viaNets;
    for (const PadRecord& pad : r.board().PadTable.records())
        viaNets.push_back(pad.NetNumber);
    EXPECT_EQ(viaNets, (std::vector<std::int32_t> { 4, 1, 2, 1, 9, 2 }));
}

TEST_F(GenCadReader, NegativeTurnsPlaceAsTheirPositiveAngle)
{
    ASSERT_TRUE(read(fixture("turns.cad")));
    // Five components of two pins at the same place: -90 and 270, -135 and 225, -450 and 270.
    ASSERT_EQ(board.PadTable.count(), 10);
    // Each component has two pins in pad-table order, so component k's pins are at 2k and 2k + 1;
    // places are compared exactly.
    const auto samePins = [&](int a, int b) {
        for (int pin = 0; pin < 2; ++pin) {
            SCOPED_TRACE("components " + std::to_string(a) + " and " + std::to_string(b));
            const PadRecord& p = board.PadTable[a * 2 + pin];
            const PadRecord& q = board.PadTable[b * 2 + pin];
            EXPECT_EQ(p.X, q.X);
            EXPECT_EQ(p.Y, q.Y);
            EXPECT_EQ(p.FeatureSizeX, q.FeatureSizeX);
            EXPECT_EQ(p.FeatureSizeY, q.FeatureSizeY);
        }
    };
    samePins(0, 1);
    samePins(2, 3);
    // -450 comes to the same places as 270, as -90 does.
    samePins(4, 1);
    // Turned by 270: pin 1 at offset (100, 30) lands at about (1030, 900), its 20 by 60 pad swapped
    // once by the component; pin 2's own -90 swaps it back.
    const auto at = turned(1000, 1000, 100, 30, 270);
    EXPECT_NEAR(board.PadTable[0].X, at.first, 1e-9);
    EXPECT_NEAR(board.PadTable[0].Y, at.second, 1e-9);
    EXPECT_EQ(board.PadTable[0].FeatureSizeX, 60);
    EXPECT_EQ(board.PadTable[0].FeatureSizeY, 20);
    EXPECT_EQ(board.PadTable[1].FeatureSizeX, 20);
    EXPECT_EQ(board.PadTable[1].FeatureSizeY, 60);
    EXPECT_EQ(board.PadTable[1].FeatureRotation, 270);
}

TEST_F(GenCadReader, PolygonPadsAreSizedFromLinesArcsAndCircles)
{
    ASSERT_TRUE(read(fixture("arc_pads.cad")));
    // Per component: a disc of two arcs, a ring of a circle, an oval of lines and arcs, a quarter
    // disc; the 1500 thou plate is left out and counted.
    const std::vector<std::pair<double, double>> sizes
        = { { 60, 60 }, { 50, 50 }, { 70, 30 }, { 10, 10 } };
    // Two components of four pads each, so pad i has the size of pad i % 4.
    ASSERT_EQ(board.PadTable.count(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        EXPECT_NEAR(board.PadTable[i].FeatureSizeX, sizes[i % 4].first, 1e-9);
        EXPECT_NEAR(board.PadTable[i].FeatureSizeY, sizes[i % 4].second, 1e-9);
    }
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> { "2 pads were left out for being larger than 1000 thou." });
}

TEST_F(GenCadReader, CutShortOrEmptyFilesAreRefusedWithTheirLine)
{
    ASSERT_TRUE(read(fixture("board.cad")));
    const BoardModel before = board;
    const std::string text = fileText(fixture("board.cad"));
    // Keeps the text up to the start of the marker plus more characters; a marker that is missing
    // is reported by name.
    const auto cutAfter = [&](const std::string& marker, std::size_t more) {
        const std::size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker;
        return text.substr(0, at + more);
    };
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        { "cut inside a route's LINE record", cutAfter("LINE 100 0 100 100", 12),
            "Line 93: The LINE record has fewer than 5 fields." },
        { "cut inside the routes", cutAfter("LINE 100 0 100 100", 19),
            "Line 87: The $ROUTES section that starts here has no $ENDROUTES line." },
        { "cut inside the signals", cutAfter("NODE U4 1", 9),
            "Line 73: The $SIGNALS section that starts here has no $ENDSIGNALS line." },
        { "no pads", fileText(fixture("no_pads.cad")), "No pads were found in the file." },
        { "placement beyond a job file",
            "$HEADER\nUNITS THOU\n$ENDHEADER\n$COMPONENTS\nLAYER TOP\nPLACE 3000000000 0\n"
            "SHAPE S 0 0\n$ENDCOMPONENTS\n",
            "Line 6: The position is beyond the coordinates a job file can hold." },
        { "negative pad size", fileText(regressInput("negative_pad_size.cad")),
            "Line 3: A size is negative or not a number." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context = RecordingImportContext();
        EXPECT_FALSE(read(write("cut.cad", c.text)));
        EXPECT_EQ(context.messages.texts(),
            std::vector<std::string> { "GenCad File Not Opened.\n" + c.message });
        EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
        EXPECT_EQ(board.Tracks, before.Tracks);
        EXPECT_EQ(board.JobPath, before.JobPath);
    }
}

TEST_F(GenCadReader, KeptFaultInputsAreReadOrRefusedAsTheyShould)
{
    // A shape of many pins placed many times: refused before the pads are made.
    EXPECT_FALSE(read(regressInput("pad_count_beyond_limit.cad")));
    ASSERT_EQ(context.messages.texts().size(), 1u);
    EXPECT_EQ(context.messages.texts()[0],
        "GenCad File Not Opened.\nThe file would make 6000000 pads: the station holds at most "
        "500000 pads on a board, five times the largest boards it is made for.");
    // The same shape placed fewer times, still far more pads than any board has (a read of them
    // took a minute and a gigabyte, bench included).
    context.messages.clear();
    EXPECT_FALSE(read(regressInput("pad_count_870000.cad")));
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> { "GenCad File Not Opened.\nThe file would make 870000 pads: "
                                   "the station holds at most 500000 pads on a board, five "
                                   "times the largest boards it is made for." });
    // One component name placed thousands of times with thousands of nodes, and vias that
    // alternate between two padstacks of many entries: read in one pass each.
    EXPECT_TRUE(read(regressInput("repeated_component_names.cad")));
    EXPECT_EQ(board.PadTable.count(), 6000);
    // The last of the 6000 pads is on net 1.
    EXPECT_EQ(board.PadTable[5999].NetNumber, 1);
    EXPECT_TRUE(read(regressInput("alternating_via_padstacks.cad")));
    EXPECT_EQ(board.PadTable.count(), 6000);
}
