// The IPC-D-356 reader on small netlists written for these tests (fixtures/ipcd356).
#include "cadimport/common/import_context.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "cadimport/neutral/neutral_readers.h"
#include "changed_copies.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "platform/compat/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ktv;

namespace
{

// Compares the two tables record by record through their records() ranges, so tables with
// different counts or any differing field compare unequal; T needs an operator==.
template <class T> bool sameRecords(const GrowableTable<T>& a, const GrowableTable<T>& b)
{
    return std::ranges::equal(a.records(), b.records());
}

std::string fixture(const std::string& name)
{
    // Builds the path from the KTV_FIXTURES_DIR macro and the ipcd356 subdirectory without
    // checking that the file exists, so a name such as missing.ipc still yields a usable path for
    // the refusal test.
    return std::string(KTV_FIXTURES_DIR) + "/ipcd356/" + name;
}

// One expected pad row, in the field order of the initializer rows below; expectPads turns the C
// strings into the fixed-width texts of PadRecord before comparing.
struct ExpectedPad {
    const char* opCode;
    std::int32_t net;
    const char* netName;
    const char* component;
    const char* pin;
    const char* package;
    std::int16_t hole;
    const char* plated;
    std::int16_t access;
    double x, y;
    std::int16_t shape;
    double sizeX, sizeY;
    std::int16_t rotation;
};

// Asserts the count first so the loop never indexes past the table; a failed ASSERT returns from
// this helper only, and the calling test goes on. Fields the reader is not expected to fill
// (midnet point, status, component, terminal and pad code numbers) must stay empty or zero, and
// the spare record must still equal a default PadRecord.
void expectPads(const GrowableTable<PadRecord>& pads, const std::vector<ExpectedPad>& expected)
{
    ASSERT_EQ(pads.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Tags every failure inside this iteration with the pad's index, since the row itself is
        // not printed.
        SCOPED_TRACE("pad " + std::to_string(i));
        const PadRecord& p = pads[i];
        const ExpectedPad& e = expected[i];
        EXPECT_EQ(p.OpCode, FixedText<3>(e.opCode));
        EXPECT_EQ(p.NetNumber, e.net);
        EXPECT_EQ(p.NetName, FixedText<50>(e.netName));
        EXPECT_EQ(p.Component, FixedText<20>(e.component));
        EXPECT_EQ(p.Pin, FixedText<20>(e.pin));
        EXPECT_EQ(p.PackageDescription, FixedText<40>(e.package));
        EXPECT_EQ(p.MidnetPoint, FixedText<1>(""));
        EXPECT_EQ(p.HoleSize, e.hole);
        EXPECT_EQ(p.Plated, FixedText<1>(e.plated));
        EXPECT_EQ(p.Access, e.access);
        // Coordinates and sizes are doubles compared exactly, so the unit conversion must give
        // these values without rounding error, such as CUST 0060 times 0.1 giving 6.
        EXPECT_EQ(p.X, e.x);
        EXPECT_EQ(p.Y, e.y);
        EXPECT_EQ(p.FeatureShape, e.shape);
        EXPECT_EQ(p.FeatureSizeX, e.sizeX);
        EXPECT_EQ(p.FeatureSizeY, e.sizeY);
        EXPECT_EQ(p.FeatureRotation, e.rotation);
        EXPECT_EQ(p.Status, 0);
        EXPECT_EQ(p.ComponentNumber, 0);
        EXPECT_EQ(p.TerminalNumber, 0);
        EXPECT_EQ(p.PadCodeNumber, 0);
    }
    EXPECT_EQ(pads.spare(), PadRecord {});
}

// fixtures/ipcd356/cust_*.ipc in CUST units (0.1 thou per unit).
const std::vector<ExpectedPad> kCustPads = {
    { "317", 1, "GND", "U1", "1", "", 3, "P", 0, 1235, 100, 1, 6, 0, 0 },
    { "327", 2, "VCC", "U1", "2", "", 0, "", 1, 200, -100, 6, 4, 6, 90 },
    { "327", 1, "GND", "R1", "1", "", 0, "", 2, 300, 50, 6, 5, 5, 0 },
    { "317", 3, "VERY_LONG_NET_NAME_OF_THE_CLOCK_DISTRIBUTION_TREE", "R1", "2", "", 4, "P", 0, 400,
        50, 1, 4, 4, 0 },
    { "327", 4, "NNAME00002", "C1", "1", "", 0, "", 1, 500, 0, 6, 2, 3, 270 },
    // No net: single-pin nets numbered from the net count plus one, plus the pad's position.
    { "317", 10, "VORLO_SPNET10", "G1", "1", "GER_PACK1", 3, "P", 0, 600, 0, 1, 3, 3, 0 },
    { "327", 11, "VORLO_SPNET11", "G2", "1", "GER_PACK2", 0, "", 6, 700, 0, 1, 2, 0, 0 },
    { "367", 12, "VORLO_SPNET12", "J1", "1", "", 0, "", 1, 800, 0, 6, 2, 2, 0 },
};

// Status steps of a CR LF file; a file of bare line feeds gets a "1/7 - Preparing File..." step in
// front. The final empty text clears the status line when the reader is done.
const std::vector<std::string> kStatusTexts = {
    "2/7 - Reading File Header and Units...",
    "3/7 - Reading Long Net Names...",
    "4/7 - Reading Net Names...",
    "5/7 - Reading Pad Information...",
    "6/7 - Allocating Single Pin Nets...",
    "7/7 - Building Layer List...",
    "",
};

// Resets the global board model before and after each test so that no test sees pads or layers
// left by another; ChangedCopies supplies the write() and dir used for scratch files below.
class Ipcd356Reader : public ::testing::Test, protected test::ChangedCopies
{
protected:
    void SetUp() override { gBoardModel.reset(); }
    void TearDown() override { gBoardModel.reset(); }

    // Sets the file the recording context hands back from its open dialog, then runs the whole
    // reader and returns its result.
    bool read(const std::string& name)
    {
        context.fileToChoose = fixture(name);
        return IP_IPCD356_ReadNetlist(context);
    }

    // Records what the reader asks of the user interface: dialogs, status texts, messages, busy
    // changes and the layer list, which the tests compare afterwards.
    RecordingImportContext context;
};

} // namespace

// Both line-ending styles must give the same pads, layers and layer codes; only the status list
// differs, by the preparing step of the LF-only file.
TEST_F(Ipcd356Reader, CrLfAndLfOnlyFilesGiveTheSamePads)
{
    for (const char* name : { "cust_crlf.ipc", "cust_lf.ipc" }) {
        SCOPED_TRACE(name);
        // A fresh context for each file, so dialogs and status texts of the first run are not
        // counted in the second.
        context = RecordingImportContext();
        ASSERT_TRUE(read(name));
        expectPads(gPadTable, kCustPads);
        ASSERT_EQ(context.dialogs.size(), 1u);
        EXPECT_EQ(context.dialogs[0].title, "Read IPC-D-356");
        EXPECT_EQ(context.dialogs[0].filter, "IPC (*.*)|*.*");
        std::vector<std::string> status = kStatusTexts;
        if (std::string(name) == "cust_lf.ipc")
            status.insert(status.begin(), "1/7 - Preparing File...");
        EXPECT_EQ(context.statusTexts, status);
        // Six layers for this file, with bottom code "6"; the SI file below has two layers and
        // bottom code "02".
        EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2", "3", "4", "5", "6" }));
        EXPECT_EQ(gLayerList, context.layerList);
        EXPECT_EQ(gLayerCodeThrough, "00");
        EXPECT_EQ(gLayerCodeTop, "01");
        EXPECT_EQ(gLayerCodeBottom, "6");
        EXPECT_EQ(gDisplayLayer, 1);
        EXPECT_EQ(gJobPath, fixture(name));
        EXPECT_EQ(gTracks.count(), 0);
        // The busy state must be switched on once and off once, in that order.
        EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
        EXPECT_TRUE(context.messages.shown().empty());
    }
}

// SI units convert with 0.03937 per unit, giving these values in the same units as the CUST file.
TEST_F(Ipcd356Reader, SiUnits)
{
    ASSERT_TRUE(read("si.ipc"));
    expectPads(gPadTable,
        {
            { "317", 1, "SIG", "U2", "1", "", 31, "P", 0, 1000, -500, 1, 60, 0, 0 },
            { "327", 1, "SIG", "U2", "2", "", 0, "", 1, 2000, 0, 6, 40, 20, 0 },
        });
    EXPECT_EQ(context.layerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gLayerCodeBottom, "02");
}

// Loads a good board and adds a test point so the board is not empty, then snapshots it; each bad
// file must fail with one OK message, stop at the status of the step it reached, drop the busy
// state and leave every table, global and layer list update count as in the snapshot. The missing
// file never gets past opening, so its last status is empty.
TEST_F(Ipcd356Reader, FailedReadLeavesTheLoadedBoardAsItWas)
{
    ASSERT_TRUE(read("cust_crlf.ipc"));
    TestPointRecord point;
    point.NetNumber = 7;
    gTestPointTable.append(point);
    const BoardModel before = gBoardModel;
    const int layerUpdates = context.layerListUpdates;

    struct Case {
        const char* file;
        const char* lastStatus;
    };
    for (const Case& c : { Case { "bad_field.ipc", "5/7 - Reading Pad Information..." },
             Case { "no_units.ipc", "2/7 - Reading File Header and Units..." },
             Case { "missing.ipc", "" } }) {
        SCOPED_TRACE(c.file);
        // Cleared per case so that the message and status checks see this case's output alone.
        context.messages.clear();
        context.statusTexts.clear();
        EXPECT_FALSE(read(c.file));
        ASSERT_EQ(context.messages.texts().size(), 1u);
        // Only the header line up to the first line feed is compared here; the reason after it is
        // checked in RefusalSaysWhyAndWhere.
        EXPECT_EQ(context.messages.texts()[0].substr(0, context.messages.texts()[0].find('\n')),
            " IPC-D-356 file not opened");
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_EQ(context.statusText(), c.lastStatus);
        EXPECT_FALSE(context.busy());
        EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
        EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
        EXPECT_EQ(gLayerList, before.LayerList);
        EXPECT_EQ(gLayerCodeBottom, before.LayerCodeBottom);
        EXPECT_EQ(gJobPath, before.JobPath);
        EXPECT_EQ(context.layerListUpdates, layerUpdates);
    }
}

// Runs the reader again on a fresh context without setting fileToChoose; it must return false
// without showing a message, setting a status or busy state, or changing the board read before.
TEST_F(Ipcd356Reader, CancelChangesNothingAndShowsNothing)
{
    ASSERT_TRUE(read("si.ipc"));
    const BoardModel before = gBoardModel;
    context = RecordingImportContext();
    EXPECT_FALSE(IP_IPCD356_ReadNetlist(context));
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(gJobPath, before.JobPath);
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_TRUE(context.statusTexts.empty());
    EXPECT_TRUE(context.busyChanges.empty());
}

// A test point added before the import must still be there afterwards, with its net number
// unchanged.
TEST_F(Ipcd356Reader, ImportKeepsTheTestPoints)
{
    TestPointRecord point;
    point.NetNumber = 3;
    gTestPointTable.append(point);
    ASSERT_TRUE(read("si.ipc"));
    ASSERT_EQ(gTestPointTable.count(), 1);
    EXPECT_EQ(gTestPointTable[0].NetNumber, 3);
}

// registerNeutralReaders must run before runCadMenuItem can find these controls; all three
// controls must run the reader, and resetting the board each round makes the count of 2 come from
// that round's read alone.
TEST_F(Ipcd356Reader, MenuItemsRunTheReader)
{
    registerNeutralReaders();
    for (const char* control :
        { "mnuMDI_IPCD356", "mnuMDI_Bartels_IPCD356", "mnuMDI_SuperMaxECADIPCD356" }) {
        SCOPED_TRACE(control);
        gBoardModel.reset();
        context.fileToChoose = fixture("si.ipc");
        EXPECT_TRUE(runCadMenuItem(control, context));
        EXPECT_EQ(gPadTable.count(), 2);
    }
}

// Nets get numbers in order of first appearance: GND 1, VCC 2, CLK 3. A repeated GND line reuses
// number 1, the no-connect names in either case get 0 and are not counted, and a line without a
// name adds an entry too, so seven lines give seven entries and a net count of 3.
TEST(Ipcd356Tables, NetsNumberedInOrderOfFirstAppearanceWithoutNoConnect)
{
    Ipcd356Tables tables;
    const std::string text = "317GND\r\n317VCC\r\n317GND\r\n317n/c\r\n317CLK\r\n317N/C\r\n317\r\n";
    const auto nets = IP_IPCD356_ReadNetNames(IP_IPCD356_ScanLines(text), tables);
    ASSERT_EQ(nets.size(), 7u);
    EXPECT_EQ(nets[2].number, 1);
    EXPECT_EQ(nets[3].number, 0);
    EXPECT_EQ(tables.NetCount, 3);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, "GND"), 1);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, "VCC"), 2);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, "CLK"), 3);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, "N/C"), 0);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, ""), 0);
    EXPECT_EQ(IP_IPCD356_NetNumberOf(tables, "gnd"), 0); // case matters
}

// The first UNITS record wins, so "CUST 0" before "SI" gives 0.1; SI gives 0.03937 even with CUST
// after it on the line; MIL, and a single space after the P, give 0.0.
TEST(Ipcd356Tables, UnitsAndAliases)
{
    EXPECT_DOUBLE_EQ(
        IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("C  x\nP  UNITS CUST 0\nP  UNITS SI\n")), 0.1);
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P  UNITS SI CUST\n")), 0.03937);
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P  UNITS MIL\n")), 0.0);
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P UNITS CUST\n")), 0.0);

    // When an alias is defined twice, the first name is kept; lookup trims the spaces around "
    // NNAME1 ", and an alias that was never defined comes back unchanged.
    Ipcd356Tables tables;
    IP_IPCD356_ReadLongNetNames(
        IP_IPCD356_ScanLines("P  NNAME1     FIRST\nP  NNAME1     SECOND\nP  NNAME2\n"), tables);
    EXPECT_EQ(IP_IPCD356_ResolveNetName(tables, " NNAME1 "), "FIRST");
    EXPECT_EQ(IP_IPCD356_ResolveNetName(tables, "NNAME3"), "NNAME3");
}

// Writes the imported board to a job database in the scratch directory and reads it into a second
// model. The reset layer list is cleared first, so equal layer lists show they came from the file.
TEST_F(Ipcd356Reader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(read("cust_crlf.ipc"));
    const std::filesystem::path job = (dir.path() / "imported.ktv").string();
    ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, job).ok);

    BoardModel reread;
    reread.reset();
    reread.LayerList.clear();
    ASSERT_EQ(MDI_Read_KTVDatabase(reread, job).status, JobReadStatus::Read);
    EXPECT_TRUE(sameRecords(reread.PadTable, gPadTable));
    expectPads(reread.PadTable, kCustPads);
    EXPECT_EQ(reread.LayerList, gLayerList);
}

// Each case builds one record in CUST 0 units (0.1 per unit), so "0060" becomes 6. Example: sizes
// 0060 by 0040 at rotation 090 give a rectangle (6) of 4 by 6, since a quarter turn swaps X and Y,
// while a round pad (1) keeps its sizes at any rotation.
TEST(Ipcd356Tables, ShapeRulesInCustUnits)
{
    struct Case {
        const char* hole;
        const char* sizeX;
        const char* sizeY;
        const char* rotation;
        std::int16_t shape;
        double x, y;
    };
    const Case cases[] = {
        { "0032", "0060", "0000", "000", 1, 6, 0 }, // a hole makes the pad round
        { "0000", "0060", "0040", "000", 6, 6, 4 }, // two sizes: rectangle
        { "0000", "0060", "0040", "090", 6, 4, 6 }, // turned a quarter: sizes swapped
        { "0000", "0000", "0000", "000", 10, 0, 0 }, // no size, no hole: a bare hole
        { "0040", "0000", "0000", "000", 1, 4, 4 }, // the hole gives both sizes
        { "0000", "0000", "0040", "000", 1, 4, 4 }, // only a Y size: round of that diameter
        { "0032", "0060", "0000", "090", 1, 6, 0 }, // a round pad is not swapped when turned
        { "0000", "0060", "0000", "270", 1, 6, 0 },
    };
    for (const Case& c : cases) {
        // The fixed-column record: the hole size follows D, then plating and access, the position,
        // and the X and Y feature sizes and rotation after X, Y and R.
        const std::string line = std::string("317NET              U1     1    D") + c.hole
            + "PA00X+000000Y+000000X" + c.sizeX + "Y" + c.sizeY + "R" + c.rotation;
        Ipcd356Tables tables;
        const Ipcd356Lines lines = IP_IPCD356_ScanLines(line);
        GrowableTable<PadRecord> pads;
        // Net numbers come from reading the same lines first, as the full reader does, before the
        // pads are built.
        IP_IPCD356_ReadPads(lines, IP_IPCD356_ReadNetNames(lines, tables), 0.1, pads);
        ASSERT_EQ(pads.count(), 1) << line;
        EXPECT_EQ(pads[0].FeatureShape, c.shape) << line;
        EXPECT_EQ(pads[0].FeatureSizeX, c.x) << line;
        EXPECT_EQ(pads[0].FeatureSizeY, c.y) << line;
    }
}

// The rotation of round pads is still stored (90 and 270) while their sizes stay unswapped; the
// rectangle at 90 is stored as 4 by 6.
TEST_F(Ipcd356Reader, RoundPadsKeepTheirDiameterWhenTurned)
{
    ASSERT_TRUE(read("round_turned.ipc"));
    expectPads(gPadTable,
        {
            { "317", 1, "GND", "U1", "1", "", 3, "P", 0, 100, 100, 1, 6, 0, 90 },
            { "327", 1, "GND", "U1", "2", "", 0, "", 1, 200, 100, 1, 6, 0, 270 },
            // A rectangle still turns.
            { "327", 2, "VCC", "U2", "1", "", 0, "", 1, 300, 100, 6, 4, 6, 90 },
            { "317", 2, "VCC", "U2", "2", "", 4, "P", 0, 400, 100, 1, 4, 4, 270 },
        });
}

// CUST 1 converts with 0.03937 per unit, so 25400 units give 1000; any other CUST digit, here 2,
// falls back to the 0.1 of CUST 0.
TEST_F(Ipcd356Reader, Cust1CountsInMillimetres)
{
    // 0.001 mm per unit: 25.4 mm is 1000 thou.
    ASSERT_TRUE(read("cust1_mm.ipc"));
    expectPads(gPadTable,
        {
            { "317", 1, "GND", "U1", "1", "", 31, "P", 0, 1000, 500, 1, 50, 0, 0 },
            { "327", 2, "VCC", "U1", "2", "", 0, "", 1, -100, 0, 6, 20, 10, 0 },
        });
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P  UNITS CUST 1\n")), 0.03937);
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P  UNITS CUST 0\n")), 0.1);
    EXPECT_DOUBLE_EQ(IP_IPCD356_ReadUnits(IP_IPCD356_ScanLines("P  UNITS CUST 2\n")), 0.1);
}

TEST_F(Ipcd356Reader, FileCutShortIsRefusedWithItsLineOrWarned)
{
    ASSERT_TRUE(read("cust_crlf.ipc"));
    const BoardModel before = gBoardModel;
    std::string text = *readWholeFile(fixture("cust_crlf.ipc"));
    // Writes the cut text to a scratch file and clears messages before each run, so each check
    // sees that run's messages only.
    const auto readCut = [&](const std::string& content) {
        context.fileToChoose = write("cut.ipc", content);
        context.messages.clear();
        return IP_IPCD356_ReadNetlist(context);
    };
    // Cut inside the record of line 7, before its Y field.
    const std::size_t record = text.find("327GND              R1");
    ASSERT_NE(record, std::string::npos);
    EXPECT_FALSE(readCut(text.substr(0, record + 50)));
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> {
            " IPC-D-356 file not opened\nLine 7: The test record ends before its X and Y." });
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(gJobPath, before.JobPath);

    // Cut after a whole record: read, with a warning that the end record is missing.
    EXPECT_TRUE(readCut(text.substr(0, text.find("\r\n", record) + 2)));
    // Cutting just after the record's CR LF keeps the first three pads of kCustPads; the read
    // succeeds and replaces the board, and the missing 999 record only adds one OK warning.
    EXPECT_EQ(gPadTable.count(), 3);
    ASSERT_EQ(context.messages.shown().size(), 1u);
    EXPECT_EQ(
        context.messages.texts()[0], "The file has no end record (999): it may be incomplete.");
    EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
}

// The full message: the refusal header, a line feed, then the reason with the line number where
// the reader can give one.
TEST_F(Ipcd356Reader, RefusalSaysWhyAndWhere)
{
    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case& c : {
             Case { "no_units.ipc",
                 " IPC-D-356 file not opened\nno units record of SI or CUST units" },
             Case { "bad_field.ipc",
                 " IPC-D-356 file not opened\nLine 3: A number of the test record is too large "
                 "for its field." },
         }) {
        SCOPED_TRACE(c.file);
        context.messages.clear();
        EXPECT_FALSE(read(c.file));
        EXPECT_EQ(context.messages.texts(), std::vector<std::string> { c.message });
    }
}

TEST_F(Ipcd356Reader, ValuesAJobCannotHoldAreRefusedAtTheirLine)
{
    // An X beyond any number a job file holds; a negative size. A file of bare line feeds is read
    // from a prepared copy, in which the refusal finds its line too.
    for (const char* end : { "\r\n", "\n" })
        for (const char* record : {
                 "317GND              U1     1    D0032PA00X+9E99  Y+001000X0060Y0000R000",
                 "317GND              U1     1    D0000PA01X+001000Y+001000X-060Y0000R000",
             }) {
            SCOPED_TRACE(record);
            context.fileToChoose = write("far.ipc",
                std::string("P  UNITS CUST 0") + end + "C  x" + end + record + end + "999" + end);
            context.messages.clear();
            EXPECT_FALSE(IP_IPCD356_ReadNetlist(context));
            ASSERT_EQ(context.messages.texts().size(), 1u);
            EXPECT_EQ(
                context.messages.texts()[0].substr(0, 35), " IPC-D-356 file not opened\nLine 3: ");
        }
}
