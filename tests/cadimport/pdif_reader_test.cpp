// The P-CAD PDIF reader on a file written for these tests (fixtures/pdif): pins of component
// definitions placed by their instances, mirrored and turned by quarter turns, on the nets of the
// instances' connection lists; and damaged copies of the file.
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/native/pdif_reader.h"
#include "native_reader_support.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

std::string fixture(const std::string& name)
{
    return nativeFixture("pdif", name);
}

// A placed pin: every pad round 25 x 25 with a plated hole of 25.
FullPad pin(std::int32_t net, const char* netName, const char* component, const char* pinName,
    const char* package, std::int16_t access, double x, double y, std::int16_t rotation,
    std::int16_t padCode)
{
    FullPad pad { net, netName, component, pinName, package, "", 25, "P", access, x, y, 1, 25, 25,
        rotation };
    pad.padCode = padCode;
    return pad;
}

// fixtures/pdif/board.pdf: nets GND 1, VCC 2, SIG1 3 (VCC named twice), so single-pin nets count
// from 4 by the pad's position. Worked by hand: an offset (u, v) turned by one quarter turn is
// (-v, u), by two (-u, -v), by three (v, -u); "{PS" first mirrors it to (-u, v).
const std::vector<FullPad> kBoardPads = {
    // U1 at 1000, 2000, not turned.
    pin(1, "GND", "U1", "1", "DIP4", 1, 1000, 2000, 0, 3),
    pin(2, "VCC", "U1", "2", "DIP4", 1, 1100, 2000, 0, 3),
    pin(3, "SIG1", "U1", "3", "DIP4", 1, 1100, 2300, 0, 4),
    pin(1, "GND", "U1", "4", "DIP4", 1, 1000, 2300, 0, 4),
    // U2 at 3000, 2000, one quarter turn; its connection list over three lines; a net of no
    // "{N" line.
    pin(1, "GND", "U2", "1", "DIP4", 1, 3000, 2000, 1, 3),
    pin(2, "VCC", "U2", "2", "DIP4", 1, 3000, 2100, 1, 3),
    pin(3, "SIG1", "U2", "3", "DIP4", 1, 2700, 2100, 1, 4),
    pin(11, "VORLO_SPNET11", "U2", "4", "DIP4", 1, 2700, 2000, 1, 4),
    // U3 at 5000, 2000 on the second side, three quarter turns; no blank at the break of its
    // connection list runs GND and SIG1 together; pins beyond the list have no net.
    pin(2, "VCC", "U3", "1", "DIP4", 2, 5000, 2000, 3, 3),
    pin(13, "VORLO_SPNET13", "U3", "2", "DIP4", 2, 5000, 2100, 3, 3),
    pin(14, "VORLO_SPNET14", "U3", "3", "DIP4", 2, 5300, 2100, 3, 4),
    pin(15, "VORLO_SPNET15", "U3", "4", "DIP4", 2, 5300, 2000, 3, 4),
    // R1 at 7000, 1000, two quarter turns; a pin name cut at 10 characters.
    pin(3, "SIG1", "R1", "A", "R", 1, 7050, 1000, 2, 7),
    pin(2, "VCC", "R1", "LONGPINNAM", "R", 1, 6950, 1000, 2, 7),
    // X1's definition is nowhere: no pins. R2 comes after a second definition named R: the pins
    // of both, in file order.
    pin(1, "GND", "R2", "A", "R", 1, 7950, 1000, 0, 7),
    pin(2, "VCC", "R2", "LONGPINNAM", "R", 1, 8050, 1000, 0, 7),
    pin(3, "SIG1", "R2", "3", "R", 1, 8000, 1100, 0, 9),
};

class PdifReader : public ReaderFileTest
{
protected:
    bool read(const std::string& path)
    {
        return NativeReaderTest::read(IP_PCADPDIF_ReadPDIF, path);
    }
};

} // namespace

TEST_F(PdifReader, InstancesPlaceThePinsOfTheirDefinitions)
{
    ASSERT_TRUE(read(fixture("board.pdf")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    EXPECT_EQ(gTracks.count(), 0);
    EXPECT_EQ(gLayerList, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(gLayerCodeBottom, "02");
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read PCAD PADIF");
    EXPECT_EQ(context.dialogs[0].filter, "PDIF (*.pdf)|*.pdf");
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Reading Package Definitions...",
            "Loading Netlist : Reading Placing Components...",
            "Loading Netlist : Reading Package Definitions...",
            "Loading Netlist : Reading Placing Components...",
            "Loading Netlist : Assigning Single Pin Net Information...", "", "" }));
    expectJobReadBack();
}

TEST(PdifTurns, PinsLandWhereTheHandCalculationSays)
{
    // Pin offset, side, rotation code -> position of the pin of an instance at 1000, 2000.
    struct Case {
        int u, v;
        bool secondSide;
        int code;
        double x, y;
    };
    const std::vector<Case> cases = {
        { 10, 0, false, 0, 1010, 2000 }, { 10, 0, false, 1, 1000, 2010 },
        { 10, 0, false, 2, 990, 2000 }, { 10, 0, false, 3, 1000, 1990 },
        { 10, 5, true, 1, 995, 1990 }, // mirrored to -10, 5, then turned to -5, -10
        { 100, 40, false, 1, 960, 2100 }, { 100, 40, false, 3, 1040, 1900 },
        { 100, 40, true, 0, 900, 2040 }, { 100, 40, true, 2, 1100, 1960 },
        { 10, 0, false, -1, 1010, 2000 }, // a code below 1 turns nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.u) + "," + std::to_string(c.v) + " code "
            + std::to_string(c.code) + (c.secondSide ? " mirrored" : ""));
        const std::string text = "{COMP_DEF D\n{P 1 x 2 x " + std::to_string(c.u) + " "
            + std::to_string(c.v) + "\n}\n{I D U1\n{PL 1000 2000\n{RO " + std::to_string(c.code)
            + "\n" + (c.secondSide ? "{PS\n" : "") + "}\n";
        CadProgress quiet;
        const CadReadResult result = readCad(pdifReader(), text, quiet);
        ASSERT_TRUE(result) << result.refusal.reason;
        const PadRecord& pad = result.board->PadTable[0];
        EXPECT_EQ(pad.X, c.x);
        EXPECT_EQ(pad.Y, c.y);
        EXPECT_EQ(pad.Access, c.secondSide ? 2 : 1);
        EXPECT_EQ(pad.FeatureRotation, c.code);
        EXPECT_TRUE(result.warnings.empty());
    }
}

TEST(PdifInstances, IncompleteInstancesAreSaidInWarnings)
{
    const std::string longName(45, 'D');
    const std::string text = "{N A\n{COMP_DEF " + longName
        + "\n{P 1 x 1 x 10 0\n{P 2 x 1 x 20 0\n}\n" + "{I " + longName
        + " U1\n{PL 500 500\n{CN A B}\n}\n" // the name cut alike on both sides
        + "{I " + longName + " U2_WITH_A_VERY_LONG_NAME\n{RO 5\n}\n";
    CadProgress quiet;
    const CadReadResult result = readCad(pdifReader(), text, quiet);
    ASSERT_TRUE(result) << result.refusal.reason;
    const GrowableTable<PadRecord>& pads = result.board->PadTable;
    ASSERT_EQ(pads.count(), 4);
    EXPECT_EQ(pads[0].PackageDescription, FixedText<40>(longName));
    EXPECT_EQ(pads[0].NetNumber, 1);
    // B is no net of the file, and U2 has no connection list of its own.
    EXPECT_EQ(pads[1].NetName, FixedText<50>("VORLO_SPNET3"));
    EXPECT_EQ(pads[2].Component, FixedText<20>("U2_WITH_A_VERY_LONG_"));
    EXPECT_EQ(pads[2].NetName, FixedText<50>("VORLO_SPNET4"));
    // Neither the place nor the turn of U1 carries over to U2.
    EXPECT_EQ(pads[3].X, 20);
    EXPECT_EQ(pads[3].Y, 0);
    EXPECT_EQ(pads[3].FeatureRotation, 5);
    EXPECT_EQ(result.warnings,
        (std::vector<std::string> { "1 component is turned by a rotation code other than 0, 1, "
                                    "2 or 3; its pins were placed without a turn.",
            "1 component has no \"{PL\" line; its pins were placed around 0, 0." }));
}

TEST_F(PdifReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string board = fileText(fixture("board.pdf"));
    const std::string failure = std::string(kPdifFailureText) + "\n";
    std::string wide = "{I DIP4 U9\r\n{CN";
    for (int i = 0; i < 500; ++i)
        wide += " N" + std::to_string(i);
    wide += "}\r\n}\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "{N A\r\n{COMP_DEF D\r\n{P 1 x 1 x 0 0\r\n",
            failure + "Line 2: The file ends inside the component definition \"D\"." },
        { board + "{I DIP4 U9\r\n{PL 0 0\r\n",
            failure + "Line 58: The file ends inside the placement of the component \"U9\"." },
        { board + "{I DIP4 U9\r\n{CN A B\r\n C\r\n",
            failure + "Line 59: The file ends inside a connection list." },
        { board + wide, failure + "Line 59: The line holds more than 500 fields." },
        { replacedFirst(board, "{PL 1000 2000}", "{PL 3000000000 2000}"),
            failure + "Line 26: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "{P A x 7 x", "{P A x 70000 x"),
            failure + "Line 42: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "{RO 1", "{RO 99999"),
            failure + "Line 28: A number is too large for its field, or the line is too long." },
        { "{N A\r\n{I D U1\r\n}\r\n", failure + "No pads were found in the file." },
    };
    std::vector<Refusal> refusals;
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".pdf", text), message });
    expectRefused(IP_PCADPDIF_ReadPDIF, fixture("board.pdf"), refusals);
}

TEST_F(PdifReader, MenuItemRunsTheReader)
{
    registerNativeReaders();
    context.fileToChoose = fixture("board.pdf");
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_PCADPDIF");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    EXPECT_TRUE(runCadMenuItem("mnuMDI_PCADPDIF", context));
    EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
}

// A connection list broken over lines is the lines joined as they are: the blank at the end of one
// line or at the start of the next separates two names, and a break without one runs them
// together. Every pin after the break keeps its own net.
TEST_F(PdifReader, ConnectionListsJoinTheirLinesAsTheyStand)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines; // the "{CN" line and its continuation lines
        std::vector<std::string> nets; // the net of each pin in order; "" for a single-pin net
    };
    const std::vector<Case> cases = {
        { "a blank at the end of the first line", { "  {CN A B ", "C}" }, { "A", "B", "C" } },
        { "a blank at the start of the second line", { "  {CN A B", " C}" }, { "A", "B", "C" } },
        { "a line of blanks between", { "  {CN A B", "   ", "C}" }, { "A", "B", "C" } },
        { "an empty line between", { "  {CN A B", "", "C}" }, { "A", "BC", "" } },
        { "no blank at the break", { "  {CN A B", "C}" }, { "A", "BC", "" } },
        { "blanks after the closing brace", { "  {CN A B", " C}   " }, { "A", "B", "C" } },
        { "a long list broken after a blank",
            { "  {CN N1 N2 N3 N4 N5 ", "N6 N7 N8 ", "N9 N10 N11 N12}" },
            { "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10", "N11", "N12" } },
    };
    registerNativeReaders();
    int written = 0;
    for (const Case& c : cases) {
        // The nets named in the file, numbered from 1 in this order; the definition has a pin
        // for every entry.
        std::vector<std::string> named;
        for (const std::string& net : c.nets)
            if (!net.empty())
                named.push_back(net);
        for (const char* end : { "\r\n", "\n" }) {
            SCOPED_TRACE(std::string(c.what) + (end[0] == '\r' ? ", CR LF" : ", LF"));
            std::string text;
            for (const std::string& net : named)
                text += "{N " + net + end;
            text += std::string("{COMP_DEF D") + end;
            for (std::size_t k = 0; k < c.nets.size(); ++k)
                text += "{P " + std::to_string(k + 1) + " x 1 x " + std::to_string(10 * k) + " 0"
                    + end;
            text += std::string("}") + end + "{I D U1" + end;
            for (const std::string& line : c.lines)
                text += line + end;
            text += std::string("  {PL 0 0") + end + "}" + end;
            context.fileToChoose = write("list" + std::to_string(written++) + ".pdf", text);
            ASSERT_TRUE(runCadMenuItem("mnuMDI_PCADPDIF", context))
                << testing::PrintToString(context.messages.texts());
            ASSERT_EQ(gPadTable.count(), static_cast<std::int32_t>(c.nets.size()));
            for (std::size_t k = 0; k < c.nets.size(); ++k) {
                SCOPED_TRACE("pin " + std::to_string(k + 1));
                const PadRecord& pad = gPadTable[static_cast<std::int32_t>(k)];
                const auto at = std::ranges::find(named, c.nets[k]);
                // Single-pin nets count on from the file's nets by the pad's position.
                const std::int32_t number = at != named.end()
                    ? static_cast<std::int32_t>(at - named.begin()) + 1
                    : static_cast<std::int32_t>(named.size() + k) + 1;
                const std::string name
                    = at != named.end() ? c.nets[k] : "VORLO_SPNET" + std::to_string(number);
                EXPECT_EQ(pad.NetName.trimmedRight(), name);
                EXPECT_EQ(pad.NetNumber, number);
            }
        }
    }
}
