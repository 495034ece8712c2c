// The FabMaster readers on small parts-pins lists and archives written for these tests
// (fixtures/fabmaster).
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/native_readers.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds the path of a file in the fabmaster folder of the native fixtures, so each test names a
// fixture by its file name alone.
std::string fixture(const std::string& name)
{
    return nativeFixture("fabmaster", name);
}

constexpr double kMm = 39.37;

// fixtures/fabmaster/pins.asc in millimetres: nets numbered in order of first appearance (six of
// them, EXTRA from a line of seven fields that makes no pad), "(NC)" in any case a single-pin net
// numbered from 7 by its position.
const std::vector<ExpectedPad> kPinsPads = {
    { 1, "TESTNET", "", "TP1", "", 0, 1.5 * kMm, 2.5 * kMm, 2, 15, 15 },
    { 2, "GND", "U1", "1", "", 1, 10 * kMm, 20 * kMm, 2, 15, 15 },
    { 3, "VCC", "U1", "2", "", 1, 10 * kMm, 21.27 * kMm, 2, 15, 15 },
    { 10, "VORLO_SPNET10", "U1", "3", "", 1, 10 * kMm, 22.54 * kMm, 2, 15, 15 },
    { 4, "gnd", "R1", "1", "", 2, -5 * kMm, -5 * kMm, 2, 15, 15 },
    { 2, "GND", "R1", "2", "", 2, -5 * kMm, -7.5 * kMm, 2, 15, 15 },
    // A part line of six fields is also a pin.
    { 5, "SHIELD", "J1", "J1", "", 0, 5 * kMm, 6 * kMm, 2, 15, 15 },
    { 14, "VORLO_SPNET14", "J1", "4", "", 3, 10 * kMm, 23.81 * kMm, 2, 15, 15 },
};

// fixtures/fabmaster/archive.far: sections in any order; the pad shapes of the packages, rectangles
// of parts turned by 90 or 270 degrees exchanged; the bottom side moved to layer 4 below the
// inner layer 3; single-pin nets by position from one above the highest net number (99), never
// one of the file's.
const std::vector<ExpectedPad> kArchivePads = {
    { 1, "GND", "U1", "1", "SOIC8", 1, 1000, 2000, 1, 60, 0 },
    { 2, "VCC", "U1", "2", "SOIC8", 1, 1000, 2050, 6, 20, 40 },
    { 102, "VORLO_SPNET102", "U1", "3", "SOIC8", 1, 1000, 2100, 6, 10, 60 },
    { 3, "NETA", "U1", "4", "SOIC8", 4, 1000, 2150, 6, 60, 10 },
    { 1, "GND", "R1", "1", "R0805", 4, 1500, 2000, 6, 40, 20 },
    { 2, "VCC", "R1", "2", "R0805", 4, 1500, 2100, 1, 30, 0 },
    { 1, "GND", "J1", "1", "HDR2", 0, 0, 0, 6, 20, 40 },
    { 1, "GND", "J1", "2", "HDR2", 0, 0, 100, 6, 50, 50 },
    { 1, "GND", "J1", "A1", "HDR2", 0, 0, 200, 2, 15, 15 },
    { 2, "VCC", "", "1", "", 1, 300, 300, 2, 15, 15 },
    { 1, "GND", "VORLO_TTP1", "0", "GND", 1, 500, 500, 1, 15, 0 },
    { 2, "VCC", "VORLO_BTP2", "0", "VCC", 4, 600, 600, 1, 15, 0 },
    { 1, "GND", "VIA", "0", "VIA", 0, 700, 700, 1, 15, 0 },
    { 99, "", "VORLO_TTP3", "0", "", 1, 800, 800, 1, 15, 0 },
    { 3, "NETA", "Q)1", "1", "SOT23", 1, 50, 50, 2, 15, 15 },
};

// A record of points gives one segment per consecutive pair, so net 1 has five segments end to end
// from 1000,2000 to 1700,3000, the last three of width 7.
const std::vector<ExpectedSegment> kArchiveSegments = {
    { 1, 1000, 2000, 1000, 2500, 1, 10 },
    { 1, 1000, 2500, 1500, 2500, 1, 10 },
    { 1, 1500, 2500, 1500, 3000, 1, 7 }, // wider than 300: 7
    { 1, 1500, 3000, 1600, 3000, 1, 7 }, // a record of points goes on from the last one
    { 1, 1600, 3000, 1700, 3000, 1, 7 },
    { 2, 0, 0, 0, 100, 3, 8 },
    { 2, 0, 100, 100, 100, 4, 8 }, // layer 2 moved below layer 3
    { 4, 10, 10, 10, 20, 1, 6 }, // a field without "(" keeps the X read last
    { 4, 10, 20, 20, 20, 1, 300 },
};

// Binds read to the archive reader and the fabmaster folder.
class FabMasterArchiveReader : public NativeReaderTest
{
protected:
    bool read(const std::string& name)
    {
        return NativeReaderTest::read(IP_FabMaster_ReadArchive, fixture(name));
    }
};

// Binds read to the parts-pins reader and the fabmaster folder.
class FabMasterPinsReader : public NativeReaderTest
{
protected:
    bool read(const std::string& name)
    {
        return NativeReaderTest::read(IP_FabMaster_ReadPartsPinsList, fixture(name));
    }
};

} // namespace

TEST_F(FabMasterPinsReader, CrLfAndLfOnlyFilesGiveTheSamePads)
{
    for (const char* name : { "pins.asc", "pins_lf.asc" }) {
        SCOPED_TRACE(name);
        // A fresh context each round, so dialogs, status texts and messages are those of this file
        // alone.
        context = RecordingImportContext();
        ASSERT_TRUE(read(name));
        // The single-pin nets are 7 plus the pad's zero-based position: the fourth pad gets 10,
        // the eighth 14.
        expectPads(gPadTable, kPinsPads);
        EXPECT_EQ(gTracks.count(), 0);
        ASSERT_EQ(context.dialogs.size(), 1u);
        EXPECT_EQ(context.dialogs[0].title, "Read FabMaster Parts Pins List");
        EXPECT_EQ(context.dialogs[0].filter, "Parts Pins List (*.asc)|*.asc");
        std::vector<std::string> status
            = { "Loading Netlist : Reading Net Names...", "Loading Netlist : Placing Components...",
                  "Loading Netlist : Assigning Single Pin Net Information...", "", "" };
        // Only the LF-only file adds a "Preparing Data" stage, ahead of the others.
        if (std::string(name) == "pins_lf.asc")
            status.insert(status.begin(), "Loading Netlist : Preparing Data...");
        EXPECT_EQ(context.statusTexts, status);
        // Three layers, with bottom code "3" rather than the "16" of the Eagle file.
        EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2", "3" }));
        EXPECT_EQ(gLayerCodeThrough, "00");
        EXPECT_EQ(gLayerCodeTop, "01");
        EXPECT_EQ(gLayerCodeBottom, "3");
        EXPECT_EQ(gDisplayLayer, 1);
        EXPECT_EQ(gJobPath, fixture(name));
        EXPECT_TRUE(context.messages.shown().empty());
    }
}

TEST_F(FabMasterPinsReader, UnitsOfTheFourthLine)
{
    // Inches; a tab belongs to its field.
    const std::vector<ExpectedPad> inchPads = {
        { 1, "TESTNET", "", "TP1", "", 0, 1500, 2500, 2, 15, 15 },
        { 2, "GND", "U1", "1\t2", "", 1, 500, 250, 2, 15, 15 },
    };
    // With inch units a coordinate is multiplied by 1000, so 1.5 becomes 1500.
    ASSERT_TRUE(read("pins_inch.asc"));
    expectPads(gPadTable, inchPads);
    // A line naming both units is read in millimetres.
    ASSERT_TRUE(read("pins_both_units.asc"));
    ASSERT_EQ(gPadTable.count(), 2);
    EXPECT_DOUBLE_EQ(gPadTable[1].X, 0.5 * kMm);
    // Other words may stand around "MM units"; the lowercase "inch units" matches neither unit and
    // gives 0.
    EXPECT_DOUBLE_EQ(IP_FabMaster_PinsUnitFactor("Units: MM units"), kMm);
    EXPECT_DOUBLE_EQ(IP_FabMaster_PinsUnitFactor("INCH units"), 1000);
    EXPECT_DOUBLE_EQ(IP_FabMaster_PinsUnitFactor("inch units"), 0);
}

TEST_F(FabMasterPinsReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string failed = "FabMaster Parts Pins List file not opened\n";
    // Each fixture is read after pins.asc and must be refused with its own line number and reason.
    expectRefused(IP_FabMaster_ReadPartsPinsList, fixture("pins.asc"),
        {
            { fixture("pins_short.asc"),
                failed + "Line 6: The file ends inside its heading of 7 lines." },
            { fixture("pins_no_units.asc"),
                failed + "Line 4: The units line names neither \"INCH units\" nor \"MM units\"." },
            { fixture("pins_side_too_large.asc"),
                failed + "Line 10: A number is too large for its field, or the line is too long." },
        });
}

// The board read from pins.asc is checked through expectJobReadBack.
TEST_F(FabMasterPinsReader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(read("pins.asc"));
    expectJobReadBack();
}

TEST_F(FabMasterPinsReader, MenuItemRunsTheReader)
{
    // The menu entries have to be registered before runCadMenuItem can find the control.
    registerNativeReaders();
    context.fileToChoose = fixture("pins.asc");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_FabMasterPartsPinsList", context));
    expectPads(gPadTable, kPinsPads);
}

TEST_F(FabMasterArchiveReader, CrLfAndLfOnlyFilesGiveTheSameBoard)
{
    for (const char* name : { "archive.far", "archive_lf.far" }) {
        SCOPED_TRACE(name);
        context = RecordingImportContext();
        ASSERT_TRUE(read(name));
        // The single-pin net of U1 pin 3 is 102: one above the highest net number 99 gives 100,
        // plus its zero-based position 2.
        expectPads(gPadTable, kArchivePads);
        expectSegments(gTracks, kArchiveSegments);
        ASSERT_EQ(context.dialogs.size(), 1u);
        EXPECT_EQ(context.dialogs[0].title, "Read FabMaster Archive File");
        EXPECT_EQ(context.dialogs[0].filter, "Archive File (*.far)|*.far");
        // Seven reading stages in this order, then two empty texts.
        std::vector<std::string> status = {
            "Loading Netlist : Reading Component Lookup...",
            "Loading Netlist : Reading Pad Stacks...",
            "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Reading Pad Shapes...",
            "Loading Netlist : Placing Components and Vias...",
            "Loading Netlist : Adding Route Information...",
            "Loading Netlist : Assigning Single Pin Net Information...",
            "",
            "",
        };
        if (std::string(name) == "archive_lf.far")
            status.insert(status.begin(), "Loading Netlist : Preparing Data...");
        EXPECT_EQ(context.statusTexts, status);
        // Four layers, the bottom side last as "4".
        EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2", "3", "4" }));
        EXPECT_EQ(gLayerCodeBottom, "4");
        EXPECT_EQ(gDisplayLayer, 1);
        EXPECT_EQ(gJobPath, fixture(name));
        EXPECT_TRUE(context.messages.shown().empty());
    }
}

// readCad gets the archive as text, with no file or dialog: one pad line ending in BVIA and one
// track on layer 2 in the LAYERS section.
TEST_F(FabMasterArchiveReader, TwoSidedBoardKeepsItsBottomSide)
{
    // A CadProgress passed in place of the test context, so no status texts are recorded here.
    CadProgress quiet;
    const CadReadResult result = readCad(fabmasterArchiveReader(),
        ":SECTION FABXYDATA 1\r\n(10 20 1 0 0 BVIA )\r\n:EOSECTION\r\n"
        ":SECTION LAYERS 1\r\n((1 2((TRACK 5((0 0)(0 10)))\r\n:EOSECTION\r\n",
        quiet);
    ASSERT_TRUE(result);
    // With no inner layer, the bottom side stays layer 2, both for the pad's access and for the
    // track, and the layer list holds two entries.
    EXPECT_EQ(result.board->PadTable[0].Access, 2);
    EXPECT_EQ(result.board->Tracks.TrackLayer[0], 2);
    EXPECT_EQ(result.board->LayerList, (std::vector<std::string> { "1", "2" }));
}

TEST_F(FabMasterArchiveReader, RefusedFilesLeaveTheBoardAsItWas)
{
    // Every refusal message starts with this text and a line break.
    const std::string failed = "FabMaster Archive file not opened\n";
    // Each fixture is read after archive.far and must be refused with its own line number and
    // reason.
    expectRefused(IP_FabMaster_ReadArchive, fixture("archive.far"),
        {
            { fixture("archive_no_end.far"),
                failed + "Line 4: The section PARTS has no end line (:EOSECTION)." },
            { fixture("archive_part_cut.far"),
                failed + "Line 6: The section PARTS ends inside a part record." },
            { fixture("archive_open_quote.far"),
                failed + "Line 5: The net name has an opening quote and no closing one." },
            { fixture("archive_block.far"),
                failed + "Line 6: The block pad has no \"]\" before its corner." },
            { fixture("archive_short_name.far"),
                failed + "Line 5: The package name is shorter than its ending." },
            { fixture("archive_too_large.far"),
                failed + "Line 3: A number is too large for its field, or the line is too long." },
            { fixture("archive_no_pads.far"), failed + "No pads were found in the file." },
        });
}

// The board read from archive.far is checked through expectJobReadBack.
TEST_F(FabMasterArchiveReader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(read("archive.far"));
    expectJobReadBack();
}

TEST_F(FabMasterArchiveReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    context.fileToChoose = fixture("archive.far");
    // The menu item reads the same pads as reading archive.far directly.
    EXPECT_TRUE(runCadMenuItem("mnuMDI_FabMasterArchiveFile", context));
    expectPads(gPadTable, kArchivePads);
}
