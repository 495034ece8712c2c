// The Kades-G reader on a database written for these tests (fixtures/kadesg, line feeds alone)
// and on damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/kadesg_reader.h"
#include "cadimport/neutral/neutral_readers.h"
#include "native_reader_support.h"

#include <algorithm>
#include <utility>

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("kadesg", name);
}

const char* const kLongNet = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";

// Pad codes: 10 round 40 (drill 50), 11 round of its drill 50, 12 and 13 outlines of 40 by 20,
// the first in micrometres. Nets GND, VCC and one of 60 characters numbered 1 to 3.
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "U1", "1", "", "", 50, "P", 1, 1000, 2000, 1, 40, 0, 0, 0, 0, 0, "317", 10 },
    // A unit word of neither kind keeps the factor of the record before.
    { 2, "VCC", "U1", "2", "", "", 50, "P", 2, 1100, 2000, 1, 50, 0, 0, 0, 0, 0, "317", 11 },
    { 3, kLongNet, "U2", "1", "", "", 0, "P", 3, 25400 * 0.03937, 50800 * 0.03937, 6, 40, 20, 0, 0,
        0, 0, "317", 12 },
    // No such net and no such pad code.
    { 7, "VORLO_SPNET7", "U2", "2", "", "", 0, "P", 3, 1200, 2100, 0, 0, 0, 0, 0, 0, 0, "317", 99 },
    // A record over two lines; layer mask 0.
    { 1, "GND", "U3", "1", "", "", 0, "P", 0, 1300, 2200, 6, 40, 20, 0, 0, 0, 0, "317", 13 },
    // Layer mask -1.
    { 2, "VCC", "U3", "2", "", "", 50, "P", 0, 1400, 2200, 1, 40, 0, 0, 0, 0, 0, "317", 10 },
    { 1, "GND", "VIA", "", "", "", 0, "P", 0, 500, 600, 1, 40, 0, 0, 0, 0, 0, "317", 10 },
    { 1, "GND", "VIA", "", "", "", 0, "P", 0, 700, 800, 1, 40, 0, 0, 0, 0, 0, "317", 10 },
    // An unknown pad code keeps the via size of the record before; micrometres rounded.
    { 2, "VCC", "VIA", "", "", "", 0, "P", 0, 1000, 1000, 1, 40, 0, 0, 0, 0, 0, "317", 77 },
    { 13, "VORLO_SPNET13", "VIA", "", "", "", 0, "P", 0, 100, 100, 1, 50, 0, 0, 0, 0, 0, "317",
        11 },
    // An X field without its brace keeps the X before.
    { 14, "VORLO_SPNET14", "VIA", "", "", "", 0, "P", 0, 100, 300, 1, 50, 0, 0, 0, 0, 0, "317",
        11 },
};

const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 0, 0, 100, 0, 1, 10 },
    { 1, 100, 0, 100, 100, 1, 10 },
    { 2, 0, 0, 50, 50, 6, 8 },
    { 0, 1, 2, 3, 4, -1, 6 },
};

class KadesGReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_KadesG_ReadDatabase, path);
    }
};

} // namespace

TEST(KadesGBitLength, RoundedLogarithmNotHighestBit)
{
    const std::vector<std::pair<std::int32_t, std::int16_t>> cases
        = { { 1, 1 }, { 2, 2 }, { 4, 3 }, { 8, 4 }, { 3, 3 }, { 6, 4 }, { 12, 5 }, { 32, 6 },
              { 0, 0 }, { -1, -1 }, { 2147483647, 32 } };
    for (const auto& [mask, layer] : cases)
        EXPECT_EQ(IP_KadesG_BitLength(mask), layer) << mask;
    EXPECT_THROW(IP_KadesG_BitLength(-40000), OverflowError);
}

TEST_F(KadesGReader, PinsViasAndRoutes)
{
    ASSERT_TRUE(read(fixture("board.dfb")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    EXPECT_EQ(gPadTable.spare(), PadRecord {});
    expectSegments(gTracks, kBoardSegments);
    // A track on layer 6 with pads on layers up to 3.
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2", "3", "4", "5", "6" }));
    EXPECT_EQ(gLayerCodeBottom, "6");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(gJobPath, fixture("board.dfb"));
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Kades-G Database File");
    EXPECT_EQ(context.dialogs[0].filter, "Kades-G Database (*.dfb)|*.dfb");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...",
            "Loading Netlist : Reading Net Names...", "Loading Netlist : Reading Pad Codes...",
            "Loading Netlist : Placing Components, Vias and Routes...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" }));
    expectJobReadBack();
}

TEST_F(KadesGReader, SectionsAreFoundInTheirPassOrderOnly)
{
    const std::string board = fileText(fixture("board.dfb"));
    // A pin section whose line ends the via section is not read: its pins are missing.
    const std::size_t pins = board.find("$D PCPIN");
    const std::size_t vias = board.find("$D PCVIA");
    const std::size_t routes = board.find("$D PCROUTE");
    const std::string swapped = board.substr(0, pins) + board.substr(vias, routes - vias)
        + board.substr(pins, vias - pins) + board.substr(routes);
    ASSERT_TRUE(read(write("swapped.dfb", swapped)));
    EXPECT_EQ(gPadTable.count(), 5);
    EXPECT_EQ(gPadTable[0].Component, FixedText<20>("VIA"));
    EXPECT_EQ(gTracks.count(), static_cast<std::int32_t>(kBoardSegments.size()));
}

TEST_F(KadesGReader, SectionNamesAnywhereInALineAndLateInTheFileAreFound)
{
    std::string board = fileText(fixture("board.dfb"));
    // A net section after the end line, its name after other words on its line, still names the
    // nets of the pins before it; lines with a "$" and no section name are passed over.
    board = replacedFirst(
        board, "$END\n", "$END\n$ NOTE\nLATE NETS $D SIGNAL\nNO,NAME\n4,LATE\n$END\n");
    board = replacedFirst(board, "MIL,U2,X,NOSUCH", "MIL,U2,X,LATE");
    // With line ends of CR alone the lines are the same.
    std::string crOnly = board;
    std::ranges::replace(crOnly, '\n', '\r');
    for (const auto& [name, text] : { std::pair { "late.dfb", board }, { "latecr.dfb", crOnly } }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(read(write(name, text)));
        ASSERT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
        EXPECT_EQ(gPadTable[3].NetNumber, 4);
        EXPECT_EQ(gPadTable[3].NetName, FixedText<50>("LATE"));
        // Single-pin nets are numbered on from the four nets.
        EXPECT_EQ(gPadTable[9].NetNumber, 14);
    }
    // A late section without its end is refused at the last line, counted over every line
    // before it.
    const std::string failure = std::string(kKadesGFailureText) + "\n";
    const std::string cut = board.substr(0, board.rfind("$END"));
    std::string cutCr = cut;
    std::ranges::replace(cutCr, '\n', '\r');
    std::string cutMixed = replacedFirst(cut, "$D PCVIA\n", "$D PCVIA\r");
    const std::string message = failure
        + "Line 41: The file ends inside the $D SIGNAL section; a section ends with a line that "
          "begins with \"$\".";
    expectRefused(IP_KadesG_ReadDatabase, fixture("board.dfb"),
        { { write("cut.dfb", cut), message }, { write("cutcr.dfb", cutCr), message },
            { write("cutmixed.dfb", cutMixed), message } });
}

TEST_F(KadesGReader, DamagedFilesAreRefusedAndTheBoardStays)
{
    const std::string board = fileText(fixture("board.dfb"));
    const std::string failure = std::string(kKadesGFailureText) + "\n";
    const std::string ends = "; a section ends with a line that begins with \"$\".";
    std::string wide = "MIL,U9,X,GND,0,1,1,0,1";
    for (int i = 0; i < 500; ++i)
        wide += ",0";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "$END\n", ""),
            failure + "Line 36: The file ends inside the $D PCROUTE section" + ends },
        // A record runs on over the line that would end its section.
        { replacedFirst(board, "{3,4};", "{3,4}"),
            failure + "Line 37: The file ends inside the $D PCROUTE section" + ends },
        { board.substr(0, board.find("NO,NAME")),
            failure + "Line 4: The file ends inside the $D SIGNAL section" + ends },
        { replacedFirst(board, "<{-508", "<{x508"),
            failure + "Line 13: An outline point's X is not a number." },
        { replacedFirst(
              board, "MIL,13,11,0,0,0,0,0,\n{-20,-10,0,{20,-10,0,\n{20,10;", "MIL,13,11,0;"),
            failure + "Line 14: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "MIL,NOSUCH,0,0,0,P11,x>,{100,100},200,300;", "MIL,NOSUCH,0,0;"),
            failure + "Line 30: A via record has no field that marks where its points begin." },
        { replacedFirst(board, "MIL,1,GND,10,", "MIL,1,GND,40000,"),
            failure + "Line 33: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, ",P99;", ",P40000;"),
            failure + "Line 22: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "MIL,U1,X,GND,0,1000,2000,0,1,0,0,0,0,1,P10;", wide + ";"),
            failure + "Line 19: The line holds more than 500 fields." },
        { replacedFirst(board, "MIL,10,15,40", "MIL,10,15,-40"),
            failure
                + "Line 19: A pad size is negative, not a number or too large for a job file." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".dfb", text), message });
    expectRefused(IP_KadesG_ReadDatabase, fixture("board.dfb"), refusals);
}

TEST_F(KadesGReader, MenuItemRunsTheReader)
{
    registerNeutralReaders();
    context.fileToChoose = fixture("board.dfb");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_KadesGDatabaseFile");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_KadesGDatabaseFile", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
