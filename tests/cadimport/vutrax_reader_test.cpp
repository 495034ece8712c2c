// The Vutrax cross-reference reader on a file written for these tests (fixtures/vutrax) and on
// damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/vutrax_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("vutrax", name);
}

// fixtures/vutrax/board.exg (line feeds alone): one pad per line but the blank one; nets
// numbered in order of first appearance, N/C in any case no net; pads turned across by T or LQ.
const std::vector<ExpectedPad> kBoardPads = {
    { 1, "VCC", "U1", "1", "DIP14", 1, 1000, 2000, 6, 20, 60 },
    { 2, "GND", "U1", "2", "DIP14", 2, 1100, 2000, 1, 50, 0 },
    // Unconnected: a single-pin net numbered from the two nets on, by its position.
    { 5, "VORLO_SPNET5", "U1", "3", "DIP14", 1, 1200, 2000, 6, 30, 40 },
    { 1, "VCC", "U2", "1", "SO8", 1, 1300.5, 2100, 6, 12, 10 },
    // Fewer than 24 fields: no shape, no size.
    { 2, "GND", "U2", "2", "SO8", 0, 1400, 2100, 0, 0, 0 },
    // A name with a blank after it is the net of the name.
    { 1, "VCC", "U3", "1", "TP", 0, 1500, 2200, 6, 20, 20 },
};

class VutraxReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_Vutrax_ReadCrossReference, path);
    }
};

} // namespace

TEST_F(VutraxReader, OnePadPerLineWithNetsSidesAndPadShapes)
{
    ASSERT_TRUE(read(fixture("board.exg")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectPads(gPadTable, kBoardPads);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gLayerCodeBottom, "02");
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Vutrax Engineers Cross Reference");
    EXPECT_EQ(context.dialogs[0].filter, "Engineers Cross Reference (*.exg)|*.exg");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Preparing Data...",
            "Loading Netlist : Reading Net Names...", "Loading Netlist : Placing Components...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" }));
    expectJobReadBack();
}

TEST_F(VutraxReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.exg"));
    const std::string failure = std::string(kVutraxFailureText) + "\n";
    std::string wide = "U9,1";
    for (int i = 0; i < 500; ++i)
        wide += ",x";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "R,60,20", "R,40000,20"),
            failure + "Line 1: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "R,30,40", "R,-30,40"),
            failure + "Line 3: A pad size is negative, not a number or too large for a job file." },
        { replacedFirst(board, "1400,2100", "1e300,2100"),
            failure + "Line 5: A pad lies beyond the coordinates a job file can hold." },
        { board + wide + "\n", failure + "Line 8: The line holds more than 500 fields." },
        { "", failure + "No pads were found in the file." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".exg", text), message });
    expectRefused(IP_Vutrax_ReadCrossReference, fixture("board.exg"), refusals);
}

TEST_F(VutraxReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    context.fileToChoose = fixture("board.exg");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_VutraxEngineersCrossReference");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_VutraxEngineersCrossReference", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
