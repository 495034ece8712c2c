// The Lavenir F04 reader on a file written for these tests (fixtures/lavenir), on units lines
// and on damaged copies.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/native/native_readers.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("lavenir", name);
}

// fixtures/lavenir/board.f04 (line feeds alone, CUST units of 0.1 thou): every pad a component
// G<n> of its own; nets in order of first appearance, N/C in any case and a blank name none,
// names cut at 14 characters by the columns; the shape from the sizes as written.
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "G1", "1", "GER_PACK1", "", 32, "P", 1, 1234.5, 200, 1, 5, 0 },
    { 2, "VCC", "G2", "1", "GER_PACK2", "", 0, "U", 2, -100, 200, 6, 5, 3, 90 },
    // Unconnected: a single-pin net numbered from the four nets on, by its position.
    { 7, "VORLO_SPNET7", "G3", "1", "GER_PACK3", "", 0, "P", 1, 10, 10, 10, 0, 0 },
    // Another case, another net; a size Y without a size X makes no shape.
    { 3, "gnd", "G4", "1", "GER_PACK4", "", 0, "P", 1, 0, -50, 0, 0, 0, 180 },
    { 1, "GND", "G5", "1", "GER_PACK5", "", 0, "P", 0, 20, 30, 1, 10, 0, 0, 0, 0, 0, "327" },
    // A blank name: single-pin nets each.
    { 10, "VORLO_SPNET10", "G6", "1", "GER_PACK6", "", 0, "P", 1, 30, 30, 1, 4, 0 },
    { 11, "VORLO_SPNET11", "G7", "1", "GER_PACK7", "", 0, "P", 2, 40, 30, 1, 4, 0, 0, 0, 0, 0,
        "367" },
    { 4, "ABCDEFGHIJKLMN", "G8", "1", "GER_PACK8", "", 0, "P", 1, 50, 30, 6, 4, 4 },
};

// Points rounded to whole file units before they are scaled; runs of colons one separator; a
// point without Y on Y 0; a net the pads do not name 0.
const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 10, 20, 30, 20, 2, 1 },
    { 2, 100, -3, 200, 0, 3, 2 },
    { 0, 1, 0, 10, 0, 1, 0 },
};

class LavenirReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path) { return NativeReaderTest::read(IP_Lavenir_ReadF04, path); }
};

// One pad record at X +025400 after the given units lines.
std::string withUnits(const std::string& units)
{
    return units + "317GND              U1    -1    D0000PA01X+025400Y+000000X0000Y0000R000\r\n";
}

} // namespace

TEST_F(LavenirReader, PadRecordsByColumnAndTrackRecordsByColon)
{
    ASSERT_TRUE(read(fixture("board.f04")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(gLayerCodeBottom, "3");
    EXPECT_EQ(gJobPath, fixture("board.f04"));
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Lavenir F04");
    EXPECT_EQ(context.dialogs[0].filter, "F04 (*.f04)|*.f04");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...",
            "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" }));
    expectJobReadBack();
}

TEST(LavenirUnits, TheLastUnitsLineNamingCustOrSiScalesTheWholeFile)
{
    const std::vector<std::pair<std::string, double>> cases = {
        { "P  UNITS CUST 0\r\n", 2540 },
        { "P  UNITS CUST\r\n", 2540 },
        { "P  UNITS SI\r\n", 999.998 },
        { "P  UNITS SI CUST\r\n", 999.998 },
        // CUST 1 counts in thousandths of a millimetre, as the IPC-D-356 reader reads it.
        { "P  UNITS CUST 1\r\n", 999.998 },
        { "", 0 },
        { "P  UNITS INCH\r\n", 0 },
        { "P  UNITS SI\r\nP  UNITS ENGLISH\r\n", 999.998 },
        { "P  UNITS SI\r\nP  UNITS CUST 2\r\n", 2540 },
    };
    for (const auto& [units, x] : cases) {
        SCOPED_TRACE(units);
        CadProgress quiet;
        // A units line after the pads still counts: the first pass reads them all.
        for (const std::string& text : { withUnits(units), withUnits("") + units }) {
            const CadReadResult result = readCad(lavenirReader(), text, quiet);
            ASSERT_TRUE(result) << result.refusal.reason;
            EXPECT_DOUBLE_EQ(result.board->PadTable[0].X, x);
        }
    }
}

TEST_F(LavenirReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.f04"));
    const std::string failure = std::string(kLavenirFailureText) + "\n";
    std::string wide = "C$TGND";
    for (int i = 0; i < 500; ++i)
        wide += ":x";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "X300Y200:10", "X300Y200:9999999"),
            failure + "Line 12: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "C$TGND:2:", "C$TGND:40000:"),
            failure + "Line 12: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "X2000:", "X99999999999:"),
            failure + "Line 13: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "R090", "R9E99"),
            failure + "Line 5: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "X-001000", "X-9E9999"),
            failure + "Line 5: A number is too large for its field, or the line is too long." },
        { board + wide + "\n", failure + "Line 16: The line holds more than 500 fields." },
        { "", failure + "No pads were found in the file." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".f04", text), message });
    expectRefused(IP_Lavenir_ReadF04, fixture("board.f04"), refusals);
}

TEST_F(LavenirReader, TrackRecordsAloneAreABoardOfTracks)
{
    const std::string path
        = write("tracks.f04", "P  UNITS CUST 0\nC$TGND:2:a:b:X100Y200:X300Y200:10\n");
    ASSERT_TRUE(read(path));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_EQ(gPadTable.count(), 0);
    expectSegments(gTracks, { { 0, 10, 20, 30, 20, 2, 1 } });
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gJobPath, path);
    expectJobReadBack();
}

TEST_F(LavenirReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    context.fileToChoose = fixture("board.f04");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_LavenirF04");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_LavenirF04", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
