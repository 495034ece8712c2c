// The P-CAD 2002 export-script reader on a file written for these tests (fixtures/pcad2002, line
// feeds alone) and on damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/neutral_readers.h"
#include "cadimport/neutral/pcad2002_reader.h"
#include "native_reader_support.h"

#include <algorithm>

using namespace ktv;
using namespace ktv::test;

namespace
{

// Path of the named file in the pcad2002 folder under the test fixtures directory.
std::string fixture(const std::string& name)
{
    return nativeFixture("pcad2002", name);
}

// Positions and sizes as written; a pin in apostrophes keeps them; a turned rectangle gets its
// sizes swapped, the former X size rounded; the hole and, after it, the plating flag.
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "U1", "1", "DIP14", "", 32, "P", 1, 1000.5, 2000, 1, 60, 60 },
    { 2, "+5V", "U1", "'2'", "DIP 14", "", 32, "P", 1, 1100, 2000, 6, 30, 10, 90 },
    // Net 0: a single-pin net numbered on from the file's 120 nets, by its position.
    { 123, "VORLO_SPNET123", "R1", "1", "R0805", "", 0, "U", 11, 1500, 2500, 6, 10.4, 30, 45 },
    { 3, "DATA 0", "R1", "2", "R0805", "", 0, "U", 11, 1600, 2500, 6, 20, 40, 270 },
    { 1, "GND", "VIA", "1", "VIA", "", 12, "P", 0, 1200, 2200, 1, 24, 24 },
};

// Binds the shared read helper to the P-CAD 2002 entry, so each test here reads a path with one
// argument.
class Pcad2002Reader : public ReaderFileTest
{
protected:
    // Hides the two-argument read of NativeReaderTest in this fixture; expectRefused still takes
    // the entry itself.
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_PCAD2002_ReadExportFile, path);
    }
};

} // namespace

// Compares the sort with std::ranges::sort on an empty table, a short one and long ones with
// negatives and repeats; each name is built from its number, so the name check shows that names
// move with their numbers.
TEST(Pcad2002LayerSort, AscendingNumbersForShortAndLongTables)
{
    for (const std::vector<std::int32_t>& numbers : std::vector<std::vector<std::int32_t>> { {},
             { 11, 1, 2 }, { 5, 4, 3, 2, 1, 0, -1, 9, 8, 7, 6, 12, 11, 10, 16, 15, 14, 13 },
             { 3, 3, 1, 40, 2, 2, 17, 1, 1, 30, 6, 6, 6, 5, 4, 33, 21, 9, 8, 8, 7 } }) {
        std::vector<NamedLayer> layers;
        for (std::int32_t n : numbers)
            layers.push_back({ n, "L" + std::to_string(n) });
        // The sort works in place; its result is read back from layers.
        IP_PCAD2002_SortLayers(layers);
        std::vector<std::int32_t> sorted = numbers;
        std::ranges::sort(sorted);
        ASSERT_EQ(layers.size(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(layers[i].Number, sorted[i]);
            EXPECT_EQ(layers[i].Name, "L" + std::to_string(sorted[i]));
        }
    }
}

// The file gives its layers as Bottom, Top, Inner 2, as the status texts show, yet the layer list
// comes out by ascending number: 1, 2, 11.
TEST_F(Pcad2002Reader, PadsTracksAndSortedLayers)
{
    ASSERT_TRUE(read(fixture("board.pkt")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    expectSegments(
        gTracks, { { 1, 1000, 2000, 1100, 2000, 1, 10 }, { 2, 1100, 2000, 1200, 2200, 11, 8 } });
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1 - Top", "2 - Inner 2", "11 - Bottom" }));
    EXPECT_EQ(gLayerCodeThrough, "00");
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "11");
    EXPECT_EQ(gDisplayLayer, 1);
    // Exactly one file dialog is opened for the read.
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read P-CAD 2002 Export File");
    EXPECT_EQ(context.dialogs[0].filter, "PCAD 2002 Export File (*.pkt)|*.pkt");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Layers : Bottom", "Loading Layers : Top",
            "Loading Layers : Inner 2", "Loading Netlist : Placing Components and Tracks...",
            "Loading Netlist : Assigning Single Pin Net Information...",
            "Loading Layer List : Assigning board layer information...", "" }));
    // Pad X 1000.5 comes back as 1000 and size 10.4 as 10, since the read-back rounds half to
    // even.
    expectJobReadBack();
}

// Pad 2 is on net 0. With TotalNets 120 its number is 120 + 2 + 1 = 123; without it the count
// starts from the highest net, 3, so 3 + 2 + 1 = 6.
TEST_F(Pcad2002Reader, WithoutANetCountSinglePinNetsFollowTheHighestNet)
{
    ASSERT_TRUE(read(fixture("board.pkt")));
    // The count of the file read before does not carry over.
    const std::string path = write(
        "nocount.pkt", replacedFirst(fileText(fixture("board.pkt")), "TotalNets 120\n", ""));
    ASSERT_TRUE(read(path));
    EXPECT_EQ(gPadTable[2].NetNumber, 6);
    EXPECT_EQ(gPadTable[2].NetName, FixedText<50>("VORLO_SPNET6"));
}

// Each damaged copy is board.pkt with one cut or replacement, so the line numbers in the messages
// are counted in that file; every message is the failure text, a line break, then the reason.
TEST_F(Pcad2002Reader, DamagedFilesAreRefusedAndTheBoardStays)
{
    const std::string board = fileText(fixture("board.pkt"));
    const std::string failure = std::string(kPcad2002FailureText) + "\n";
    // Removing all three layer lines, the Inner 2 line with its keyword in apostrophes, leaves the
    // file with no layer.
    std::string noLayers = board;
    for (const char* line :
        { "LAYER 0 'Bottom' 11\n", "LAYER 0 'Top' 1\n", "'LAYER' 0 'Inner 2' 2\n" })
        noLayers = replacedFirst(noLayers, line, "");
    const std::vector<std::pair<std::string, std::string>> cases = {
        { board.substr(0, board.find("[END_PCAD_EXPORTED_PADS]")),
            failure + "Line 15: The pads section has no end line." },
        // Without its end line the pads section takes the tracks header for a pad.
        { replacedFirst(board, "[END_PCAD_EXPORTED_PADS]\n", ""),
            failure + "Line 16: The net number is not a whole number." },
        { replacedFirst(board, "[END_PCAD_EXPORTED_TRACKS]\n", ""),
            failure + "Line 19: The tracks section has no end line." },
        { replacedFirst(board, "[END_PCAD_EXPORTED_LAYERS]", "[END_LAYERS]"),
            failure + "Line 20: The layers section has no end line." },
        { replacedFirst(board, "R0805 3 'DATA 0'", "R0805 3x 'DATA 0'"),
            failure + "Line 14: The net number is not a whole number." },
        { replacedFirst(board, "'Top' 1", "'Top' one"),
            failure + "Line 6: The layer number is not a whole number." },
        { replacedFirst(board, "60 60 32 1 0", "60 60 32 1 40000"),
            failure + "Line 11: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "6 10.4 30 32 1 90", "6 40000 30 32 1 90"),
            failure + "Line 12: A number is too large for its field, or the line is too long." },
        { noLayers, failure + "The file defines no layer." },
        // A first line that is not the header alone: no pads are read.
        { " " + board, failure + "No pads were found in the file." },
    };
    // The copies are named damaged0.pkt, damaged1.pkt and so on, by how many were added before.
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".pkt", text), message });
    // The good fixture is read first, so every refusal must leave that board, with the test point
    // added to it, as it was.
    expectRefused(IP_PCAD2002_ReadExportFile, fixture("board.pkt"), refusals);
}

// Registering the neutral readers lets the menu lookup find this entry; it is not planned, and
// running it reads the chosen fixture's five pads.
TEST_F(Pcad2002Reader, MenuItemRunsTheReader)
{
    registerNeutralReaders();
    context.fileToChoose = fixture("board.pkt");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_PCAD2002PCB");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_PCAD2002PCB", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
