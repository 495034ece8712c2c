// The Gerber plot data reader on plot files written for these tests (fixtures/gerber: RS-274X and
// RS-274-D, inch and millimetre), on blocks given as text, on damaged files, and its form with the
// aperture table.
#include "cadimport/common/cad_menu.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/gerber_apertures.h"
#include "cadimport/neutral/gerber_reader.h"
#include "cadimport/neutral/ui/cadence_form.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "native_reader_support.h"
#include "qt_test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    // The gerber fixture directory, reached through nativeFixture.
    return nativeFixture("gerber", name);
}

// A flash as the reader builds it: a pad of its own net and component numbered n (its place in
// the table, from 1), round, 40 by 0, on layer 1, with its D-code.
struct Flash {
    // Coordinates in whole thou and the D-code the pad was flashed with.
    std::int32_t x, y;
    std::int16_t dcode;
};

// Flash i is pad i of the table; its number n = i + 1 gives its net and names, e.g. the third
// flash has net 3, "GER_NET3", component "G3" and package "GER_PACK3".
void expectFlashes(const GrowableTable<PadRecord>& pads, const std::vector<Flash>& expected)
{
    ASSERT_EQ(pads.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("flash " + std::to_string(i + 1));
        const PadRecord& p = pads[i];
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(p.OpCode, FixedText<3>("317"));
        EXPECT_EQ(p.NetNumber, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(p.NetName, FixedText<50>("GER_NET" + n));
        EXPECT_EQ(p.Component, FixedText<20>("G" + n));
        EXPECT_EQ(p.Pin, FixedText<20>("1"));
        EXPECT_EQ(p.PackageDescription, FixedText<40>("GER_PACK" + n));
        // Midnet point and plating are one blank each here, where the GenCAD reader leaves the
        // first empty and sets "P".
        EXPECT_EQ(p.MidnetPoint, FixedText<1>(" "));
        EXPECT_EQ(p.Plated, FixedText<1>(" "));
        EXPECT_EQ(p.HoleSize, 0);
        EXPECT_EQ(p.Access, 1);
        EXPECT_EQ(p.X, expected[i].x);
        EXPECT_EQ(p.Y, expected[i].y);
        EXPECT_EQ(p.FeatureShape, 1);
        EXPECT_EQ(p.FeatureSizeX, 40);
        EXPECT_EQ(p.FeatureSizeY, 0);
        EXPECT_EQ(p.FeatureRotation, 0);
        EXPECT_EQ(p.Status, 0);
        EXPECT_EQ(p.ComponentNumber, 0);
        EXPECT_EQ(p.TerminalNumber, 0);
        EXPECT_EQ(p.PadCodeNumber, expected[i].dcode);
    }
    // The spare record past the last pad must still be a default PadRecord.
    EXPECT_EQ(pads.spare(), PadRecord {});
}

// A draw: net (the number of the flash that follows it), from, to and D-code; layer 1, width 5.
struct Draw {
    std::int32_t net;
    std::int32_t x1, y1, x2, y2;
    std::int16_t dcode;
};

void expectDraws(const TrackSegmentArrays& tracks, const std::vector<Draw>& expected)
{
    std::vector<ExpectedSegment> segments;
    // Each draw becomes a segment on layer 1 of width 5, with its D-code as the last field.
    for (const Draw& d : expected)
        segments.push_back({ d.net, d.x1, d.y1, d.x2, d.y2, 1, 5, d.dcode });
    expectSegments(tracks, segments);
}

// Reads text with no file, context or board, with quiet progress; the defaults are Imperial, 3
// decimals and "*" ending a block.
GerberReadResult readText(const std::string& text, const std::string& units = "Imperial",
    const std::string& fractions = "3", const std::string& endOfBlock = "*")
{
    CadProgress quiet;
    return readGerber(text, { units, fractions, endOfBlock }, quiet);
}

// The four fixtures as the tests read them.
const std::vector<Flash> k274xInchFlashes
    = { { 1000, 2000, 10 }, { 1500, 2000, 10 }, { 1250, 2500, 11 } };
const std::vector<Draw> k274xInchDraws
    = { { 4, 1000, 2000, 1500, 2000, 12 }, { 4, 1500, 2000, 1500, 2500, 12 } };

// 4.6 millimetres: 39.37 thou per millimetre, rounded; the arc, the region's outline and the
// macro skipped, the position kept after the arc; the step and repeat read once.
const std::vector<Flash> k274xMmFlashes
    = { { 1000, 2000, 10 }, { 1100, 2000, 10 }, { 1000, -100, 11 }, { 39, 39, 10 } };
const std::vector<Draw> k274xMmDraws
    = { { 4, 1000, 2000, 1100, 2000, 12 }, { 4, 1200, 2100, 1200, 2362, 12 } };

// Modal coordinates and D-codes, G54 aperture selects, a D03 alone, "G04 Drill" stopping the
// flashes, and a D-code in front of its coordinates.
const std::vector<Flash> k274dInchFlashes
    = { { 2000, 1000, 20 }, { 2100, 1000, 20 }, { 2100, 1000, 20 } };
const std::vector<Draw> k274dInchDraws
    = { { 1, 1000, 2000, 1500, 2000, 10 }, { 1, 1500, 2000, 1500, 2500, 10 },
          { 1, 1500, 2500, 1000, 2500, 10 }, { 4, 3100, 3100, 3200, 3100, 20 } };

const std::vector<Flash> k274dMmFlashes = { { 1000, 500, 11 }, { 2000, 500, 11 } };
const std::vector<Draw> k274dMmDraws = { { 3, 1000, 500, 2000, 500, 12 } };

class GerberReader : public ReaderFileTest
{
protected:
    // Messages are cleared first so that each read's messages are checked on their own.
    bool read(const std::string& path, const std::string& units, const std::string& fractions,
        const std::string& endOfBlock = "*")
    {
        context.messages.clear();
        // The settings are units, fractions and end-of-block, in that order.
        return IP_Gerber_ReadFile(context, path, { units, fractions, endOfBlock });
    }
};

} // namespace

TEST_F(GerberReader, BothDialectsInBothUnitsFlashByFlashAndDrawByDraw)
{
    struct Case {
        const char* file;
        const char* units;
        const char* fractions;
        std::vector<Flash> flashes;
        std::vector<Draw> draws;
        const char* summary;
    };
    const std::vector<Case> cases = {
        { "board_274x_inch.gbr", "Imperial", "4", k274xInchFlashes, k274xInchDraws,
            "Gerber Plot Data : 3 pads, 2 tracks; read as Imperial, 4 decimals" },
        { "board_274x_mm.gbr", "Metric", "6", k274xMmFlashes, k274xMmDraws,
            "Gerber Plot Data : 4 pads, 2 tracks; read as Metric, 6 decimals; skipped: 1 arc, 1 "
            "region, 1 aperture macro, 1 step and repeat (one copy read)" },
        { "board_274d_inch.pho", "Imperial", "3", k274dInchFlashes, k274dInchDraws,
            "Gerber Plot Data : 3 pads, 4 tracks; read as Imperial, 3 decimals" },
        { "board_274d_mm.pho", "Metric", "3", k274dMmFlashes, k274dMmDraws,
            "Gerber Plot Data : 2 pads, 1 track; read as Metric, 3 decimals" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        gBoardModel.reset();
        // A layer list and bottom code are set before each read, so the checks after it show the
        // reader leaves them as they were.
        gLayerList = { "1", "2", "3" };
        gLayerCodeBottom = "03";
        ASSERT_TRUE(read(fixture(c.file), c.units, c.fractions));
        EXPECT_TRUE(context.messages.texts().empty());
        expectFlashes(gPadTable, c.flashes);
        expectDraws(gTracks, c.draws);
        EXPECT_EQ(gJobPath, fixture(c.file));
        EXPECT_EQ(context.statusText(), c.summary);
        // The layer codes and the layer list stay as they were.
        EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3" }));
        EXPECT_EQ(gLayerCodeBottom, "03");
        EXPECT_EQ(context.layerListUpdates, 0);
    }
    expectJobReadBack();
}

TEST_F(GerberReader, APlotOfDrawsOnlyIsABoardOfTracks)
{
    ASSERT_TRUE(read(fixture("board_274x_inch.gbr"), "Imperial", "4"));
    // The first read fills the board; this one, with one aperture select and draws only, replaces
    // it with no pads and two segments.
    const std::string path = write("draws.gbr", "D10*X0Y0D02*X100Y0D01*X100Y50D01*");
    ASSERT_TRUE(read(path, "Imperial", "3"));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_EQ(gPadTable.count(), 0);
    // With no flash yet, both draws carry net 1, the number of the flash that would follow.
    expectDraws(gTracks, { { 1, 0, 0, 100, 0, 10 }, { 1, 100, 0, 100, 50, 10 } });
    EXPECT_EQ(gJobPath, path);
    EXPECT_EQ(context.statusText(),
        "Gerber Plot Data : 0 pads, 2 tracks; read as Imperial, 3 decimals (the file states no "
        "format)");
}

TEST_F(GerberReader, StatusTextsOfARead)
{
    ASSERT_TRUE(read(fixture("board_274d_mm.pho"), "Metric", "3"));
    // An empty text comes between preparing and reading, then the summary is left as the last
    // status text.
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...", "",
            "Loading Netlist : Reading Gerber Data...",
            "Gerber Plot Data : 2 pads, 1 track; read as Metric, 3 decimals" }));
    // A file that states no format says so.
    const std::string path = write("plain.pho", "X100Y100D03*");
    ASSERT_TRUE(read(path, "Imperial", "3"));
    EXPECT_EQ(context.statusText(),
        "Gerber Plot Data : 1 pad, 0 tracks; read as Imperial, 3 decimals (the file states no "
        "format)");
}

TEST(GerberBlocks, CasesOfTheBlockRules)
{
    struct Case {
        const char* what;
        std::string text;
        std::string units, fractions;
        std::vector<Flash> flashes;
        std::vector<Draw> draws;
    };
    // With 4 decimals 12345 is 1234.5 thou and gives 1234, and 12355 is 1235.5 and gives 1236;
    // with 3 metric decimals 25400 is 25.4 mm, 1000 thou. After G54D10, X100Y100 alone draws in
    // the kept D01 mode from 0,0.
    const std::vector<Case> cases = {
        { "a move, a draw and a flash", "X1500Y2500D02*X1500Y3500D01*X1500Y3500D03*", "Imperial",
            "3", { { 1500, 3500, 0 } }, { { 1, 1500, 2500, 1500, 3500, 0 } } },
        { "halves to the even neighbour", "X12345Y0D03*X12355Y0D03*", "Imperial", "4",
            { { 1234, 0, 0 }, { 1236, 0, 0 } }, {} },
        { "millimetres", "X25400Y-25400D03*", "Metric", "3", { { 1000, -1000, 0 } }, {} },
        { "G54D10 keeps the draw mode", "X0Y0D01*G54D10*X100Y100*X100Y100D03*", "Imperial", "3",
            { { 100, 100, 10 } }, { { 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 100, 100, 10 } } },
        { "D03 alone flashes again", "X100Y100D03*D03*", "Imperial", "3",
            { { 100, 100, 0 }, { 100, 100, 0 } }, {} },
        { "the first draw starts at 0,0", "X100Y100D01*X5Y5D03*", "Imperial", "3", { { 5, 5, 0 } },
            { { 1, 0, 0, 100, 100, 0 } } },
        { "G04 Drill stops drawing", "X0Y0D01*G04 Drill*X100Y100*X200Y200D03*", "Imperial", "3",
            { { 200, 200, 0 } }, { { 1, 0, 0, 0, 0, 0 } } },
        { "an aperture definition stops drawing", "X0Y0D01*%ADD10C,0.01*%X100Y100*X200Y0D03*",
            "Imperial", "3", { { 200, 0, 0 } }, { { 1, 0, 0, 0, 0, 0 } } },
        { "Fractions 7 reads every coordinate as 0", "X100Y100D01*X300Y300D03*", "Imperial", "7",
            { { 0, 0, 0 } }, { { 1, 0, 0, 0, 0, 0 } } },
        { "units other than Imperial and Metric read as 0", "X100Y100D03*", "imperial", "3",
            { { 0, 0, 0 } }, {} },
        // Comments and parameters carry no coordinates, whatever letters their text holds.
        { "an X in a comment moves nothing", "X100Y100D02*G04 X-ray Y*X200Y100D01*X0Y0D03*",
            "Imperial", "3", { { 0, 0, 0 } }, { { 1, 100, 100, 200, 100, 0 } } },
        { "an X in an attribute moves nothing",
            "X100Y100D02*%TO.N,/XTAL1*%X200Y100D01*X200Y100D03*", "Imperial", "3",
            { { 200, 100, 0 } }, { { 1, 100, 100, 200, 100, 0 } } },
        { "a block over two lines is one block", "X100Y100D02*X200\r\nY300D01*D03*", "Imperial",
            "3", { { 200, 300, 0 } }, { { 1, 100, 100, 200, 300, 0 } } },
        { "a D-code before its coordinates", "D01X100Y200*D03*", "Imperial", "3",
            { { 100, 200, 0 } }, { { 1, 0, 0, 100, 200, 0 } } },
        { "arcs move without a segment", "G02X100Y0I50J0D01*G01X200Y0D01*D03*", "Imperial", "3",
            { { 200, 0, 0 } }, { { 1, 100, 0, 200, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default end-of-block "*" is used for every case.
        const GerberReadResult result = readText(c.text, c.units, c.fractions);
        // On a failed read the refusal reason is printed with the failure.
        ASSERT_TRUE(result.read) << result.read.refusal.reason;
        expectFlashes(result.read.board->PadTable, c.flashes);
        expectDraws(result.read.board->Tracks, c.draws);
    }
}

TEST(GerberBlocks, OneLineAndAnotherTerminatorReadTheSame)
{
    const std::string text = fileText(fixture("board_274d_inch.pho"));
    std::string oneLine;
    // Removing every CR and LF puts the whole file on one line.
    for (const char c : text)
        if (c != '\r' && c != '\n')
            oneLine += c;
    std::string dollars = text;
    // Every '*' becomes '$'; an end-of-block setting of "$x" reads this text the same as "$".
    std::replace(dollars.begin(), dollars.end(), '*', '$');
    for (const auto& [t, eob] : std::vector<std::pair<std::string, std::string>> {
             { text, "*" }, { oneLine, "*" }, { dollars, "$" }, { dollars, "$x" } }) {
        const GerberReadResult result = readText(t, "Imperial", "3", eob);
        ASSERT_TRUE(result.read);
        expectFlashes(result.read.board->PadTable, k274dInchFlashes);
        expectDraws(result.read.board->Tracks, k274dInchDraws);
    }
    // Imperial gives 1000 / 10^d thou per unit, so 0 decimals give 1000 and 6 give 0.001; Metric
    // gives 39.37 / 10^d, so 1 gives 3.937. Fractions that are not a whole number of 0 or more
    // give 0.
    EXPECT_DOUBLE_EQ(IP_Gerber_CoordinateFactor("Imperial", "0"), 1000);
    EXPECT_DOUBLE_EQ(IP_Gerber_CoordinateFactor("Imperial", "6"), 0.001);
    EXPECT_DOUBLE_EQ(IP_Gerber_CoordinateFactor("Metric", "1"), 3.937);
    EXPECT_DOUBLE_EQ(IP_Gerber_CoordinateFactor("Metric", "6"), 0.00003937);
    EXPECT_EQ(IP_Gerber_CoordinateFactor("Metric", "2.5"), 0);
    EXPECT_EQ(IP_Gerber_CoordinateFactor("Metric", "-1"), 0);
}

TEST(GerberBlocks, AFileStatingAnotherFormatIsReadAsSetAndSaysSo)
{
    const std::string inch = fileText(fixture("board_274x_inch.gbr"));
    const auto warning
        = [&](const std::string& text, const std::string& units, const std::string& fractions) {
              // result.counts.file holds the format the file states, which the warning compares
              // with the settings.
              const GerberReadResult result = readText(text, units, fractions);
              EXPECT_TRUE(result.read);
              return IP_Gerber_FormatWarning(result.counts.file, { units, fractions, "*" });
          };
    // Settings that agree with the file's own format give no warning.
    EXPECT_EQ(warning(inch, "Imperial", "4"), "");
    EXPECT_EQ(warning(inch, "Metric", "3"),
        "The file states that its units are Imperial; its coordinates have 4 decimals. It was "
        "read as Metric with 3 decimals and leading zeros omitted, so the board may be misplaced "
        "or misscaled.");
    EXPECT_EQ(warning(replacedFirst(inch, "%FSLAX24Y24", "%FSTIX24Y24"), "Imperial", "4"),
        "The file states that it omits trailing zeros; its coordinates are incremental. It was "
        "read as Imperial with 4 decimals and leading zeros omitted, so the board may be "
        "misplaced or misscaled.");
    // With 7 decimals the factor is 0, so the warning says every coordinate became 0 rather than
    // naming a format.
    EXPECT_EQ(warning(inch, "Imperial", "7"),
        "The units \"Imperial\" or the fractions \"7\" are not understood: every coordinate was "
        "read as 0.");
}

TEST_F(GerberReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string good = fixture("board_274x_inch.gbr");
    const std::string text = fileText(good);
    const std::string failure = std::string(kGerberFailureText) + "\n";
    ASSERT_TRUE(read(good, "Imperial", "4"));
    // A test point is added so the cases can show that a refusal leaves the test point table too.
    TestPointRecord point;
    point.NetNumber = 7;
    gTestPointTable.append(point);
    const BoardModel before = gBoardModel;
    struct Case {
        std::string path;
        std::string eob;
        std::string message;
    };
    // The missing file's message differs from system to system, so only its prefix is checked;
    // every other case gives its whole message.
    const std::vector<Case> cases = {
        { "", "*", failure + "No Gerber file name was given." },
        { (dir.path() / "missing.gbr").string(), "*", "" },
        { good, "", failure + "The end-of-block character is empty." },
        { write("empty.gbr", ""), "*", failure + "No pads were found in the file." },
        { write("moves.gbr", "X0Y0D02*X100Y0D02*"), "*",
            failure + "No pads were found in the file." },
        { write("dcode.gbr", "X0Y0D03*\nD40000*\nX10Y10D03*\n"), "*",
            failure + "Line 3: D-code 40000 is too large for the board data." },
        { write("dcode2.gbr", "D99999999999*X10Y10D03*"), "*",
            failure + "Line 1: A D-code is too large for its field." },
        { write("far.gbr", "X0Y0D03*\r\nX99999999999Y0D03*\r\n"), "*",
            failure + "Line 2: A coordinate is too large for the board." },
        { write("binary.gbr", std::string("\0\xff\x01*D", 5)), "*",
            failure
                + "Line 1: The file ends inside a block: the last block has no end-of-block "
                  "character." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " / " + c.message);
        EXPECT_FALSE(read(c.path, "Imperial", "4", c.eob));
        ASSERT_EQ(context.messages.texts().size(), 1u);
        if (!c.message.empty())
            EXPECT_EQ(context.messages.texts()[0], c.message);
        else
            EXPECT_EQ(context.messages.texts()[0].rfind(failure, 0), 0u);
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
        EXPECT_TRUE(gTracks == before.Tracks);
        EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
        EXPECT_EQ(gJobPath, before.JobPath);
    }
}

// ------------------------------------------------------------------------ the aperture table

namespace
{

// A board of three pads and four segments: D10 twice, D11 once, D12 and D13 on segments only.
void smallBoard(BoardModel& board)
{
    // Reset first, so the board holds only what this read gives.
    board.reset();
    // D10 flashes at 100 and 200 and D11 at 300, so D10 has two pads and D11 one; D12 and D13 are
    // selected only before D01 draws.
    GerberReadResult result = readText(
        "X0Y0D02*G54D12*X100Y0D01*D10*X100Y0D03*X200Y0D03*D11*X300Y0D03*D13*X400Y0D01*D12*"
        "X500Y0D01*");
    ASSERT_TRUE(result.read);
    // Commits the read board into the given board under the name small.gbr.
    IP_Gerber_CommitBoard(std::move(*result.read.board), "small.gbr", board);
}

// Makes the aperture entries of the pads and segments, then formats each one as a list row;
// leftOut, when given, receives the number of codes left out.
std::vector<std::string> rowsOf(const BoardModel& board, int* leftOut = nullptr)
{
    std::vector<std::string> rows;
    for (const ApertureEntry& e :
        IP_Gerber_AperturesFromData(board.PadTable, board.Tracks, leftOut))
        rows.push_back(IP_Gerber_ApertureRow(e));
    return rows;
}

} // namespace

TEST(GerberApertures, LoadFromDataListsPadCodesThenTrackOnlyCodes)
{
    BoardModel board;
    smallBoard(board);
    int leftOut = -1;
    // Rows give the code in four digits, the shape name padded, and sizes in five digits of thou;
    // the track-only codes take their size from the segment width, 5.
    EXPECT_EQ(rowsOf(board, &leftOut),
        (std::vector<std::string> { "0010   Round      00040   00000",
            "0011   Round      00040   00000", "0012   Round      00005   00000",
            "0013   Round      00005   00000" }));
    EXPECT_EQ(leftOut, 0);
    // The first pad of a code gives its row; shapes other than the three have no name; codes
    // and sizes beyond the columns are left out and counted.
    board.PadTable[0].FeatureShape = 6;
    board.PadTable[0].FeatureSizeX = 12.5;
    board.PadTable[0].FeatureSizeY = 13.5;
    board.PadTable[1].FeatureShape = 2;
    // Shape 10 has no name, so D11's row has blanks where the shape goes.
    board.PadTable[2].FeatureShape = 10;
    // Codes 12345 and -2 do not fit the four-digit column: both are left out and counted, and the
    // D13 row goes with the second one, while D12 stays from its other segment.
    board.Tracks.TrackType[0] = 12345;
    board.Tracks.TrackType[1] = -2;
    EXPECT_EQ(rowsOf(board, &leftOut),
        (std::vector<std::string> { "0010   Rectangle  00012   00014",
            "0011              00040   00000", "0012   Round      00005   00000" }));
    EXPECT_EQ(leftOut, 2);
}

TEST(GerberApertures, EditFieldsAndTheRowsTheyMake)
{
    // The edit fields drop the leading zeros and keep the shape name padded to nine characters.
    const ApertureEditFields fields = IP_Gerber_EditFieldsOfRow("0010   Round      00040   00000");
    EXPECT_EQ(fields.DCode, "10");
    EXPECT_EQ(fields.Shape, "Round    ");
    EXPECT_EQ(fields.SizeX, "40");
    EXPECT_EQ(fields.SizeY, "0");
    EXPECT_EQ(IP_Gerber_RowFromEditFields(fields).row, "0010   Round      00040   00000");
    EXPECT_EQ(IP_Gerber_RowFromEditFields({ "7", "Rectangle", "120", "32767" }).row,
        "0007   Rectangle  00120   32767");
    // An empty size is written as 00000.
    EXPECT_EQ(IP_Gerber_RowFromEditFields({ "10", "Square", "50", "" }).row,
        "0010   Square     00050   00000");
    // Texts the row cannot hold are refused with what to mend; the row is not made.
    const std::string dcode = "The D-code must be a whole number from 1 to 9999.";
    const std::string shape = "The shape must be Round, Square or Rectangle.";
    const std::string sizeX = "Size X must be a whole number of thou from 0 to 32767.";
    const std::string sizeY = "Size Y must be a whole number of thou from 0 to 32767.";
    // The D-code must be 1 to 9999 in digits only, the shape one of the three names with that
    // exact case, and each size a whole number from 0 to 32767.
    const std::vector<std::pair<ApertureEditFields, std::string>> refused = {
        { { "10000", "Round", "1", "1" }, dcode },
        { { "0", "Round", "1", "1" }, dcode },
        { { "", "Round", "1", "1" }, dcode },
        { { "-1", "Round", "1", "1" }, dcode },
        { { "1x", "Round", "1", "1" }, dcode },
        { { "10", "Oval", "1", "1" }, shape },
        { { "10", "round", "1", "1" }, shape },
        { { "10", "Round", "32768", "1" }, sizeX },
        { { "10", "Round", "4.5", "1" }, sizeX },
        { { "10", "Round", "1", "123456" }, sizeY },
    };
    for (const auto& [f, message] : refused) {
        SCOPED_TRACE(f.DCode + " " + f.Shape + " " + f.SizeX + " " + f.SizeY);
        const ApertureRowResult result = IP_Gerber_RowFromEditFields(f);
        // A refused row holds no row, only the message to show.
        EXPECT_FALSE(result.row);
        EXPECT_EQ(result.message, message);
    }
    const ApertureEntry parsed = IP_Gerber_ParseApertureRow("0006   Rectangle  00120   00030");
    EXPECT_EQ(parsed, (ApertureEntry { 6, 6, "Rectangle", 120, 30 }));
}

TEST(GerberApertures, SaveToDataChangesExactlyThePadsAndWidthsOfItsCodes)
{
    BoardModel board;
    smallBoard(board);
    const BoardModel before = board;
    // Rows as the list would hold them, edited through the edit fields as the form does.
    std::vector<std::string> rows = rowsOf(board);
    rows[0] = *IP_Gerber_RowFromEditFields({ "10", "Square", "50", "50" }).row;
    rows[3] = *IP_Gerber_RowFromEditFields({ "13", "Round", "12", "0" }).row;
    // A repeated code: the later row wins.
    rows.push_back(*IP_Gerber_RowFromEditFields({ "13", "Round", "14", "0" }).row);
    // Three pads and three segments are set; D13 is counted once although two rows name it.
    EXPECT_EQ(IP_Gerber_ApplyApertureRows(rows, board.PadTable, board.Tracks), 3 + 3);
    for (std::int32_t i = 0; i < board.PadTable.count(); ++i) {
        SCOPED_TRACE(i);
        PadRecord expected = before.PadTable[i];
        // Only D10's pads change, to shape 2 (Square) and 50 by 50; rows of unchanged codes set
        // the same values again.
        if (expected.PadCodeNumber == 10) {
            expected.FeatureShape = 2;
            expected.FeatureSizeX = 50;
            expected.FeatureSizeY = 50;
        }
        EXPECT_EQ(board.PadTable[i], expected);
    }
    TrackSegmentArrays tracks = before.Tracks;
    // Segment 1 is the D13 draw; it gets 14, from the later D13 row.
    tracks.TrackWidth[1] = 14; // D13
    EXPECT_TRUE(board.Tracks == tracks);
    // A row without a shape name keeps the pads' shape and applies the sizes.
    board.PadTable[2].FeatureShape = 10;
    EXPECT_EQ(IP_Gerber_ApplyApertureRows(
                  { "0011              00033   00034" }, board.PadTable, board.Tracks),
        1);
    EXPECT_EQ(board.PadTable[2].FeatureShape, 10);
    EXPECT_EQ(board.PadTable[2].FeatureSizeX, 33);
    EXPECT_EQ(board.PadTable[2].FeatureSizeY, 34);
}

// ------------------------------------------------------------------------ the form

namespace
{

template <class W> W* child(QWidget* form, const char* name)
{
    // A missing child records a failure naming the object and returns null.
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget* form, const char* name)
{
    child<QPushButton>(form, name)->click();
}

std::vector<std::string> listRows(QWidget* form)
{
    std::vector<std::string> rows;
    auto* list = child<QListWidget>(form, "lstApertureList");
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

} // namespace

TEST_F(GerberReader, TheMenuItemShowsTheFormThatReadsAndEditsTheApertures)
{
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_GerberPlotData");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    const std::string path = fixture("board_274x_inch.gbr");
    bool formSeen = false;
    // Runs once the modal form's event loop starts, so this code drives the form while
    // runCadMenuItem waits inside it.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<GerberForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        formSeen = true;
        EXPECT_EQ(form->objectName(), QStringLiteral("frmBRGerber"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Read Gerber Plot Data"));
        EXPECT_EQ(child<QComboBox>(form, "cboGerberUnits")->currentText(), "Imperial");
        EXPECT_EQ(child<QComboBox>(form, "cboGerberIntegers")->currentText(), "2");
        EXPECT_EQ(child<QComboBox>(form, "cboGerberFractions")->currentText(), "3");
        // The fractions box holds five choices.
        EXPECT_EQ(child<QComboBox>(form, "cboGerberFractions")->count(), 5);
        EXPECT_EQ(child<QLineEdit>(form, "txtGerberEOB")->text(), "*");
        EXPECT_FALSE(child<QPushButton>(form, "cmdSaveAperture")->isEnabled());

        // Browse: a cancel leaves the name; a choice fills it in.
        context.fileToChoose.reset();
        click(form, "cmdGerberBrowse");
        EXPECT_EQ(child<QLineEdit>(form, "txtGerberFilename")->text(), "");
        context.fileToChoose = path;
        click(form, "cmdGerberBrowse");
        EXPECT_EQ(child<QLineEdit>(form, "txtGerberFilename")->text().toStdString(), path);
        // The fixture states 4 decimals, so the default 3 is changed before the read.
        child<QComboBox>(form, "cboGerberFractions")->setCurrentText(QStringLiteral("4"));
        click(form, "cmdReadGerber");
        EXPECT_EQ(listRows(form),
            (std::vector<std::string> { "0010   Round      00040   00000",
                "0011   Round      00040   00000", "0012   Round      00005   00000" }));

        // Edit the row of D10: it moves to the end of the list.
        auto* list = child<QListWidget>(form, "lstApertureList");
        // Double-clicking D10 fills the edit fields and enables Save; saving moves the row to the
        // end, so the list becomes 0011, 0012, 0010.
        list->setCurrentRow(0);
        emit list->itemDoubleClicked(list->item(0));
        EXPECT_EQ(child<QLineEdit>(form, "txtEditDCode")->text(), "10");
        EXPECT_EQ(child<QComboBox>(form, "cboEditShape")->currentText(), "Round    ");
        EXPECT_TRUE(child<QPushButton>(form, "cmdSaveAperture")->isEnabled());
        child<QComboBox>(form, "cboEditShape")->setCurrentText(QStringLiteral("Square"));
        child<QLineEdit>(form, "txtEditSizeX")->setText(QStringLiteral("50"));
        child<QLineEdit>(form, "txtEditSizeY")->setText(QStringLiteral("50"));
        click(form, "cmdSaveAperture");
        EXPECT_FALSE(child<QPushButton>(form, "cmdSaveAperture")->isEnabled());
        // The width of the track-only code.
        list->setCurrentRow(1);
        form->lstApertureList_DblClick();
        child<QLineEdit>(form, "txtEditSizeX")->setText(QStringLiteral("12"));
        // A size the row cannot hold is refused and the row stays.
        child<QLineEdit>(form, "txtEditSizeY")->setText(QStringLiteral("40000"));
        click(form, "cmdSaveAperture");
        EXPECT_EQ(context.messages.texts(),
            (std::vector<std::string> {
                "Size Y must be a whole number of thou from 0 to 32767." }));
        child<QLineEdit>(form, "txtEditSizeY")->setText(QStringLiteral("0"));
        click(form, "cmdSaveAperture");
        EXPECT_EQ(listRows(form),
            (std::vector<std::string> { "0011   Round      00040   00000",
                "0010   Square     00050   00050", "0012   Round      00012   00000" }));
        // Writes the rows into the board; the current row is left on the last row.
        click(form, "cmdSaveToData");
        EXPECT_EQ(list->currentRow(), 2);
        click(form, "cmdClose");
    });
    registerNeutralReaderForms();
    EXPECT_TRUE(runCadMenuItem("mnuMDI_GerberPlotData", context));
    EXPECT_TRUE(formSeen);
    // Two dialogs, from the two Browse clicks; the chooser offers sample.ger as its file name.
    ASSERT_EQ(context.dialogs.size(), 2u);
    EXPECT_EQ(context.dialogs[0].title, "Read Gerber Plot Data");
    EXPECT_EQ(context.dialogs[0].filter, "Gerber (*.*)|*.*");
    EXPECT_EQ(context.dialogs[0].fileName, "sample.ger");
    EXPECT_EQ(gJobPath, path);
    ASSERT_EQ(gPadTable.count(), 3);
    for (const PadRecord& pad : gPadTable) {
        const bool d10 = pad.PadCodeNumber == 10;
        // Only D10's pads took the saved Square shape and 50 by 50; D11 keeps round 40 by 0.
        EXPECT_EQ(pad.FeatureShape, d10 ? 2 : 1);
        EXPECT_EQ(pad.FeatureSizeX, d10 ? 50 : 40);
        EXPECT_EQ(pad.FeatureSizeY, d10 ? 50 : 0);
    }
    ASSERT_EQ(gTracks.count(), 2);
    // Both segments are D12, so both carry the width 12 saved for that code.
    EXPECT_EQ(gTracks.TrackWidth[0], 12);
    EXPECT_EQ(gTracks.TrackWidth[1], 12);
}

TEST_F(GerberReader, AFailedReadInTheFormKeepsTheListAndTheBoard)
{
    ASSERT_TRUE(read(fixture("board_274d_mm.pho"), "Metric", "3"));
    const BoardModel before = gBoardModel;
    GerberForm form(context);
    // The mm fixture flashes two pads with D11 and draws one segment with D12, which gives two
    // rows.
    form.cmdLoadFromData_Click();
    const std::vector<std::string> rows = form.apertureRows();
    ASSERT_EQ(rows.size(), 2u);
    child<QLineEdit>(&form, "txtGerberFilename")
        ->setText(QString::fromStdString(write("bad.gbr", "X1Y1D02*")));
    context.messages.clear();
    // A file with only a move is refused: no pads.
    form.cmdReadGerber_Click();
    EXPECT_EQ(context.messages.texts(),
        (std::vector<std::string> {
            std::string(kGerberFailureText) + "\nNo pads were found in the file." }));
    // After the refusal the list, the board and the changed flag are as before, and the cursor is
    // back to the arrow.
    EXPECT_EQ(form.apertureRows(), rows);
    EXPECT_FALSE(form.boardChanged());
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    // Codes the list cannot show are named in a message.
    gPadTable[0].PadCodeNumber = 10000;
    context.messages.clear();
    form.cmdLoadFromData_Click();
    EXPECT_EQ(form.apertureRows().size(), 2u);
    EXPECT_EQ(context.messages.texts(),
        (std::vector<std::string> { "1 D-code of the board data is not listed: the list holds "
                                    "D-codes from 1 to 9999 with sizes from 0 to 32767 thou." }));
}
