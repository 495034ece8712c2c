// The Toshiba component position reader on a file written for these tests (fixtures/toshiba) and
// on damaged copies of it.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/toshiba_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Fixture paths under the toshiba directory of the native fixtures.
std::string fixture(const std::string& name)
{
    return nativeFixture("toshiba", name);
}

constexpr double kUm = 0.03937; // thou per micrometre

// fixtures/toshiba/board.drm: lines of six fields, sides in any case and with blanks around them;
// lines of other field counts passed over; a trailing comma adds no field.
const std::vector<FullPad> kBoardPads = {
    { 27, "DRM_NET27", "U1", "3", "DRM_PACK27", "", 0, "", 1, 12700 * kUm, 25400 * kUm, 2, 15, 15 },
    { 5, "DRM_NET5", "U1", "4", "DRM_PACK5", "", 0, "", 0, -1000 * kUm, 2540.5 * kUm, 2, 15, 15 },
    { 12, "DRM_NET12", "R1", "1", "DRM_PACK12", "", 0, "", 0, 0, 0, 2, 15, 15 },
    // A net field that does not begin with a number is no net: a single-pin net above the file's
    // numbers; side T is all layers.
    { 31, "VORLO_SPNET31", "R1", "2", "DRM_PACK0", "", 0, "", 0, 100 * kUm, 100 * kUm, 2, 15, 15 },
    { 3, "DRM_NET3", "C1", "1", "DRM_PACK3", "", 0, "", 2, 1000 * kUm, 1000 * kUm, 2, 15, 15 },
    { 4, "DRM_NET4", "C1", "2", "DRM_PACK4", "", 0, "", 1, 1000 * kUm, 1500 * kUm, 2, 15, 15 },
};

// Every test here reads through the one component-position entry, so read needs only the path.
class ToshibaReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_Toshiba_ReadComponentPositions, path);
    }
};

} // namespace

// A good read: six pads with every field, no message, no track, two layers with "n/a" as the
// through code, one dialog with the DRM filter, one status text then the empty one, and a board
// that survives the job database.
TEST_F(ToshibaReader, PinsAsSquarePadsOnTwoLayers)
{
    ASSERT_TRUE(read(fixture("board.drm")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    // 12700 micrometres times 0.03937 gives 499.999 thou, which must stay that fraction rather
    // than become 500.
    EXPECT_EQ(gPadTable[0].X, 12700 * kUm); // not rounded
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gLayerCodeThrough, "n/a");
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "2");
    EXPECT_EQ(gDisplayLayer, 1);
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Toshiba Component Position");
    EXPECT_EQ(context.dialogs[0].filter, "DRM (*.drm)|*.drm");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> {
            "Loading Netlist : Reading Toshiba Component Position Data...", "" }));
    expectJobReadBack();
}

// Erasing every CR leaves LF-only line ends. The pads must match, and the first status text
// becomes the Preparing Data step.
TEST_F(ToshibaReader, LineFeedsAloneReadTheSame)
{
    std::string text = fileText(fixture("board.drm"));
    std::erase(text, '\r');
    ASSERT_TRUE(read(write("board_lf.drm", text)));
    expectFullPads(gPadTable, kBoardPads);
    EXPECT_EQ(context.statusTexts.front(), "Loading Netlist : Preparing Data...");
}

TEST_F(ToshibaReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.drm"));
    const std::string failure = std::string(kToshibaFailureText) + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "NET,SIDE,REF,PIN,X,Y\r\n" + board,
            failure + "Line 1: The position \"X\" is not a number." },
        { replacedFirst(board, "27,F", "99999999999,F"),
            failure + "Line 2: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "12700,25400", "12700,1e300"),
            failure + "Line 2: A pad lies beyond the coordinates a job file can hold." },
        { replacedFirst(board, "1,0,0", "1,,0"),
            failure + "Line 4: The position \"\" is not a number." },
        { "heading only\r\n", failure + "No pads were found in the file." },
    };
    // Each text gets its own file name, since all are written before expectRefused reads them.
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".drm", text), message });
    expectRefused(IP_Toshiba_ReadComponentPositions, fixture("board.drm"), refusals);
}

// The menu entry must exist and not be marked planned. Running it reads the chosen fixture into
// the global pad table, six pads.
TEST_F(ToshibaReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    context.fileToChoose = fixture("board.drm");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_ToshibaComponentPosition");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_ToshibaComponentPosition", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}
