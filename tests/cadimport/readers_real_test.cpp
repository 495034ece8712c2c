// Every CAD reader on the lines that writers add: blank lines, lines of other keywords, trailing
// blanks, CR LF or LF line ends never change the board read, and a file cut short is refused (the
// board as it was) or read as far as it goes. Also the rules that every reader keeps: pins without
// a net are single-pin nets, single-pin net numbers never meet the file's, one size limit.
#include "cadimport/common/cad_read.h"
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/cadif_reader.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/native/mentor_neutral_reader.h"
#include "cadimport/native/mentor_routes_reader.h"
#include "cadimport/native/pdif_reader.h"
#include "cadimport/native/prisma_reader.h"
#include "cadimport/native/theda_reader.h"
#include "cadimport/native/toshiba_reader.h"
#include "cadimport/native/unidat_reader.h"
#include "cadimport/native/vutrax_reader.h"
#include "cadimport/neutral/cadence_reader.h"
#include "cadimport/neutral/export_script_reader.h"
#include "cadimport/neutral/gencad_tables.h"
#include "cadimport/neutral/gerber_apertures.h"
#include "cadimport/neutral/gerber_reader.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "cadimport/neutral/kadesg_reader.h"
#include "cadimport/neutral/morlix_database.h"
#include "cadimport/neutral/pcad2002_reader.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "cadimport/txf/txf_reader.h"
#include "native_reader_support.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"
#include "platform/compat/text_compare.h"
#include "qt_test_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace ktv;
using namespace ktv::test;

namespace
{

// The board of a read: its pads, tracks and layers, or the refusal.
struct ReadBoard {
    bool read = false;
    CadBoardData board;
    CadRefusal refusal;
};

ReadBoard boardOf(CadReadResult&& result)
{
    ReadBoard r;
    r.read = static_cast<bool>(result);
    if (r.read)
        r.board = std::move(*result.board);
    r.refusal = std::move(result.refusal);
    return r;
}

// The pads of the Mentor neutral fixture, onto which its routes file is read.
const GrowableTable<PadRecord>& mentorPads()
{
    static const GrowableTable<PadRecord> pads = [] {
        CadProgress quiet;
        const CadReadResult r
            = readCad(mentorNeutralReader(), fileText(nativeFixture("mentor", "board.neu")), quiet);
        return r ? r.board->PadTable : GrowableTable<PadRecord> {};
    }();
    return pads;
}

GerberSettings gerberSettings(const char* units, const char* fractions)
{
    GerberSettings s;
    s.units = units;
    s.fractions = fractions;
    return s;
}

// One reader and its fixtures: how a text is read, and which lines its format lets a writer add.
struct ReaderCase {
    const char* name;
    std::vector<std::string> fixtures; // folder/name under fixtures
    std::function<CadReadResult(std::string_view text)> read;
    // Lines at the start of the file whose place is fixed: no line goes in before them.
    std::size_t fixedLines = 0;
    // A blank line may stand between any two lines.
    bool blankLines = true;
    // Lines may end in blanks.
    bool trailingBlanks = true;
    // A line of another keyword (a comment, an attribute) that may stand between records.
    std::string otherLine;
    // Which lines the reader reads together with the line after them, as they stand (a route
    // block counts its lines): no line goes in between. None when empty.
    std::function<std::vector<bool>(const std::vector<std::string>& lines)> heldToNext;
    // The held lines are joined into one text, where blanks added at the end of one would
    // separate what the file runs together.
    bool heldLinesJoined = false;
};

std::function<CadReadResult(std::string_view)> withReader(const CadTextReader& reader)
{
    return [&reader](std::string_view text) {
        CadProgress quiet;
        return readCad(reader, text, quiet);
    };
}

// The lines of a Mentor routes file held to the next one: an ANT or WIR line and the lines of
// its block but the last, which its count takes whatever they hold.
std::vector<bool> routeBlockLines(const std::vector<std::string>& lines)
{
    std::vector<bool> held;
    std::int64_t remaining = 0;
    FieldViews fields;
    for (const std::string& line : lines) {
        if (remaining > 0) {
            --remaining;
        } else {
            fields.splitAtBlanks(line);
            const std::string_view first = fields.field(1);
            if (equalsNoCase(first, "ANT") || equalsNoCase(first, "WIR"))
                remaining = static_cast<std::int64_t>(Val(fields.field(2)));
        }
        held.push_back(remaining > 0);
    }
    return held;
}

// The lines of a P-CAD PDIF file held to the next one: a "{CN" line that does not end its
// connection list, and its continuation lines but the last.
std::vector<bool> connectionListLines(const std::vector<std::string>& lines)
{
    std::vector<bool> held;
    bool open = false;
    FieldViews fields;
    for (const std::string& line : lines) {
        const std::string_view text = trimRight(line);
        const bool closes = !text.empty() && text.back() == '}';
        if (open) {
            open = !closes;
        } else {
            fields.splitAtBlanks(line);
            open = equalsNoCase(fields.field(1), "{CN") && !closes;
        }
        held.push_back(open);
    }
    return held;
}

std::vector<ReaderCase> readerCases()
{
    const auto gerber = [](const char* units, const char* fractions) {
        return [=](std::string_view text) {
            CadProgress quiet;
            return readGerber(text, gerberSettings(units, fractions), quiet).read;
        };
    };
    return {
        { "IPC-D-356",
            { "ipcd356/demo_board.ipc", "ipcd356/cust_crlf.ipc", "ipcd356/si.ipc",
                "ipcd356/seven_layers.ipc" },
            withReader(ipcd356Reader()), 0, true, true, "C  a comment of the writer" },
        { "Cadence pads", { "cadence/pads.ipc" },
            [](std::string_view text) {
                CadProgress quiet;
                return readCadence(text, std::nullopt, quiet);
            },
            0, true, true, "C  a comment of the writer" },
        { "Cadence tracks", { "cadence/tracks.txt" },
            [](std::string_view text) {
                CadProgress quiet;
                return readCadence(
                    fileText(nativeFixture("cadence", "pads.ipc")), std::string_view(text), quiet);
            } },
        { "GenCAD", { "gencad/board.cad", "gencad/arc_pads.cad", "gencad/kicad9.cad" },
            withReader(gencadReader()), 0, true, true, "ATTRIBUTE \"writer\" \"note\"" },
        { "Eagle", { "eagle/board.ekt" }, withReader(eagleReader()) },
        { "Target", { "eagle/board.tkt" }, withReader(targetReader()) },
        { "P-CAD 2002", { "pcad2002/board.pkt" }, withReader(pcad2002Reader()) },
        { "HyperLynx", { "hyperlynx/kicad.hyp", "hyperlynx/altium.hyp", "hyperlynx/pads.hyp" },
            withReader(hyperlynxReader()) },
        { "Gerber 274-X inch", { "gerber/board_274x_inch.gbr" }, gerber("Imperial", "4"), 0, true,
            true, "G04 a comment of the writer*" },
        { "Gerber 274-X mm", { "gerber/board_274x_mm.gbr" }, gerber("Metric", "6"), 0, true, true,
            "G04 a comment of the writer*" },
        { "Gerber 274-D inch", { "gerber/board_274d_inch.pho" }, gerber("Imperial", "3") },
        { "Gerber 274-D mm", { "gerber/board_274d_mm.pho" }, gerber("Metric", "3") },
        { "Morlix", { "morlix/board.mxd" },
            [](std::string_view text) {
                MorlixReadResult r = readMorlixDatabase(text);
                CadReadResult result;
                if (r)
                    result.board = std::move(r.database->board);
                result.refusal = r.refusal;
                return result;
            },
            0, false, false },
        { "Kades-G", { "kadesg/board.dfb" }, withReader(kadesgReader()) },
        { "Theda", { "theda/board_v5.tl", "theda/board_v5_lf.tl" }, withReader(thedaReader()) },
        { "Theda 6", { "theda/board_v6.tl" }, withReader(thedaV6Reader()) },
        { "BoardMaker", { "boardmaker/board.jig" }, withReader(boardmakerReader()) },
        { "FabMaster pins", { "fabmaster/pins.asc" }, withReader(fabmasterPinsReader()), 7 },
        { "FabMaster archive", { "fabmaster/archive.far" }, withReader(fabmasterArchiveReader()) },
        { "Lavenir", { "lavenir/board.f04" }, withReader(lavenirReader()), 0, true, true,
            "C  a comment of the writer" },
        { "Mentor neutral", { "mentor/board.neu" }, withReader(mentorNeutralReader()), 0, true,
            true, "# a comment of the writer" },
        { "Mentor routes", { "mentor/board.rte" },
            [](std::string_view text) {
                CadProgress quiet;
                return readCad(mentorRoutesReader(mentorPads()), text, quiet);
            },
            0, true, true, "# a comment of the writer", routeBlockLines },
        { "P-CAD PDIF", { "pdif/board.pdf" }, withReader(pdifReader()), 0, true, true, "",
            connectionListLines, true },
        { "Toshiba", { "toshiba/board.drm" }, withReader(toshibaReader()), 1 },
        { "Vutrax", { "vutrax/board.exg" }, withReader(vutraxReader()) },
        { "Prisma", { "prisma/board.cxf" }, withReader(prismaReader()), 1 },
        { "TXF", { "txf/board.txf", "txf/small_mils.txf" }, withReader(txfReader()) },
        { "CADIF", { "cadif/board.paf" }, withReader(cadifReader(true)) },
        { "UniDAT", { "unidat/board.uni", "unidat/panel.uni" }, withReader(unidatReader()) },
    };
}

// The lines of a text without their line ends, and whether its last line had one.
struct Lines {
    std::vector<std::string> lines;
    bool lastEnded = true;
};

Lines linesOf(std::string_view text)
{
    Lines l;
    LineReader reader(text);
    while (const auto line = reader.next())
        l.lines.emplace_back(*line);
    l.lastEnded = text.empty() || text.back() == '\n' || text.back() == '\r';
    return l;
}

std::string joined(const std::vector<std::string>& lines, const char* end, bool lastEnded)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || lastEnded)
            text += end;
    }
    return text;
}

std::string describe(const PadRecord& p)
{
    std::ostringstream out;
    out << "[" << p.OpCode.str() << "|" << p.NetNumber << "|" << p.NetName.trimmedRight() << "|"
        << p.Component.trimmedRight() << "|" << p.Pin.trimmedRight() << "|"
        << p.PackageDescription.trimmedRight() << "|" << p.MidnetPoint.str() << "|" << p.HoleSize
        << "|" << p.Plated.str() << "|" << p.Access << "|" << p.X << "," << p.Y << "|"
        << p.FeatureShape << "|" << p.FeatureSizeX << "x" << p.FeatureSizeY << "|"
        << p.FeatureRotation << "|" << p.Status << "|" << p.ComponentNumber << "|"
        << p.TerminalNumber << "|" << p.PadCodeNumber << "]";
    return out.str();
}

void expectSameBoard(const CadBoardData& a, const CadBoardData& b)
{
    EXPECT_TRUE(sameRecords(a.PadTable, b.PadTable));
    if (a.PadTable.count() == b.PadTable.count())
        for (std::int32_t i = 0; i < a.PadTable.count(); ++i)
            if (!(a.PadTable[i] == b.PadTable[i])) {
                ADD_FAILURE() << "pad " << i << " differs: " << describe(a.PadTable[i])
                              << "\nagainst " << describe(b.PadTable[i]);
                break;
            }
    EXPECT_EQ(a.PadTable.count(), b.PadTable.count());
    EXPECT_TRUE(a.Tracks == b.Tracks);
    EXPECT_EQ(a.LayerList, b.LayerList);
    EXPECT_EQ(a.LayerCodeBottom, b.LayerCodeBottom);
}

bool isSinglePinNet(const PadRecord& pad)
{
    return pad.NetName.view().starts_with("VORLO_SPNET");
}

// Every single-pin net has a number of its own, which no other pad and no track segment carries.
void expectSinglePinNetsApart(const CadBoardData& board)
{
    std::map<std::int32_t, int> uses;
    for (const PadRecord& pad : board.PadTable)
        ++uses[pad.NetNumber];
    for (std::int32_t i = 0; i < board.Tracks.count(); ++i)
        ++uses[board.Tracks.TrackNet[static_cast<std::size_t>(i)]];
    for (const PadRecord& pad : board.PadTable) {
        if (isSinglePinNet(pad)) {
            EXPECT_EQ(uses[pad.NetNumber], 1) << pad.NetName.str() << " of " << pad.Component.str()
                                              << "." << pad.Pin.str() << " meets another net";
        }
    }
}

class ReaderLines : public ::testing::TestWithParam<ReaderCase>
{
};

// The fixture as written, with CR LF and with LF line ends, with blank lines and lines of other
// keywords between its lines, and with blanks at the end of every line: one board. Inside a record
// that the reader reads line by line as the lines stand (a Mentor route block, a PDIF connection
// list broken over lines) nothing is added that would change what it holds.
TEST_P(ReaderLines, AddedLinesAndLineEndsGiveTheSameBoard)
{
    const ReaderCase& c = GetParam();
    for (const std::string& fixture : c.fixtures) {
        SCOPED_TRACE(fixture);
        const std::string text = fileText(std::string(KTV_FIXTURES_DIR) + "/" + fixture);
        ASSERT_FALSE(text.empty());
        const ReadBoard original = boardOf(c.read(text));
        ASSERT_TRUE(original.read)
            << original.refusal.reason << " at line " << original.refusal.line;
        expectSinglePinNetsApart(original.board);
        const Lines l = linesOf(text);
        const std::vector<bool> held
            = c.heldToNext ? c.heldToNext(l.lines) : std::vector<bool>(l.lines.size(), false);
        // Whether a line may go in after line i.
        const auto roomAfter = [&](std::size_t i) { return i + 1 >= c.fixedLines && !held[i]; };

        std::vector<std::pair<std::string, std::string>> variants = {
            { "CR LF", joined(l.lines, "\r\n", l.lastEnded) },
            { "LF", joined(l.lines, "\n", l.lastEnded) },
        };
        if (c.blankLines) {
            std::vector<std::string> spaced;
            for (std::size_t i = 0; i < l.lines.size(); ++i) {
                spaced.push_back(l.lines[i]);
                if (roomAfter(i)) {
                    spaced.emplace_back();
                    spaced.emplace_back("   ");
                }
            }
            variants.emplace_back("blank lines", joined(spaced, "\r\n", true));
        }
        if (!c.otherLine.empty()) {
            std::vector<std::string> noted;
            for (std::size_t i = 0; i < l.lines.size(); ++i) {
                noted.push_back(l.lines[i]);
                if (roomAfter(i))
                    noted.push_back(c.otherLine);
            }
            variants.emplace_back("other lines", joined(noted, "\n", true));
        }
        if (c.trailingBlanks) {
            std::vector<std::string> padded = l.lines;
            for (std::size_t i = 0; i < padded.size(); ++i)
                if (!(c.heldLinesJoined && held[i]))
                    padded[i] += "   ";
            variants.emplace_back("trailing blanks", joined(padded, "\r\n", l.lastEnded));
        }
        for (const auto& [what, variant] : variants) {
            SCOPED_TRACE(what);
            const ReadBoard r = boardOf(c.read(variant));
            ASSERT_TRUE(r.read) << r.refusal.reason << " at line " << r.refusal.line;
            expectSameBoard(r.board, original.board);
        }
    }
}

// Cut at record boundaries and inside a record, a fixture is refused at a line that the cut
// file has, or read as far as it goes: never more pads than the whole file gives.
TEST_P(ReaderLines, CutFilesAreRefusedAtTheirLineOrReadAsFarAsTheyGo)
{
    const ReaderCase& c = GetParam();
    for (const std::string& fixture : c.fixtures) {
        SCOPED_TRACE(fixture);
        const std::string text = fileText(std::string(KTV_FIXTURES_DIR) + "/" + fixture);
        const ReadBoard whole = boardOf(c.read(text));
        ASSERT_TRUE(whole.read);
        const Lines l = linesOf(text);
        const std::size_t n = l.lines.size();
        for (const std::size_t keep : { n / 4, n / 2, (3 * n) / 4, n - 1 }) {
            if (keep == 0)
                continue;
            const std::vector<std::string> head(
                l.lines.begin(), l.lines.begin() + static_cast<std::ptrdiff_t>(keep));
            std::vector<std::string> midRecord = head;
            const std::string& next = l.lines[keep];
            midRecord.push_back(next.substr(0, next.size() / 2));
            for (const auto& [what, cut] :
                { std::pair { "at a record boundary", joined(head, "\r\n", true) },
                    std::pair { "inside a record", joined(midRecord, "\r\n", false) } }) {
                SCOPED_TRACE(std::string(what) + " after line " + std::to_string(keep));
                const ReadBoard r = boardOf(c.read(cut));
                if (r.read) {
                    EXPECT_LE(r.board.PadTable.count(), whole.board.PadTable.count());
                } else {
                    EXPECT_FALSE(r.refusal.reason.empty());
                    EXPECT_LE(r.refusal.line, keep + 1);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReaderLines, ::testing::ValuesIn(readerCases()),
    [](const ::testing::TestParamInfo<ReaderCase>& info) {
        std::string name;
        for (const char ch : std::string_view(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });

// A GenCAD file as KiCad 9 writes it: a blank line after the last geometry row of every pad,
// padstack, shape, component and signal, attribute lines among the pins, DEVICE after SHAPE.
TEST(ReadersReal, GenCadOfKiCad9IsRead)
{
    CadProgress quiet;
    const CadReadResult r
        = readCad(gencadReader(), fileText(nativeFixture("gencad", "kicad9.cad")), quiet);
    ASSERT_TRUE(r) << r.refusal.reason << " at line " << r.refusal.line;
    const GrowableTable<PadRecord>& pads = r.board->PadTable;
    ASSERT_EQ(pads.count(), 5);
    struct Expected {
        const char* component;
        const char* pin;
        std::int16_t shape;
        double sizeX, sizeY;
        const char* net;
    };
    // R1 of two rectangles, J1 (turned across) of a round pad and a pad of two sides and two arcs,
    // one via.
    const std::vector<Expected> expected = {
        { "R1", "1", 6, 60, 40, "GND" },
        { "R1", "2", 6, 60, 40, "IN" },
        { "J1", "1", 1, 60, 60, "GND" },
        { "J1", "2", 6, 20, 60, "" },
        { "VIA", "1", 1, 24, 24, "GND" },
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        const PadRecord& pad = pads[static_cast<std::int32_t>(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(pad.Component.trimmedRight(), e.component);
        EXPECT_EQ(pad.Pin.trimmedRight(), e.pin);
        EXPECT_EQ(pad.FeatureShape, e.shape);
        EXPECT_NEAR(pad.FeatureSizeX, e.sizeX, 1e-9);
        if (e.shape == 6) {
            EXPECT_NEAR(pad.FeatureSizeY, e.sizeY, 1e-9);
        }
        if (*e.net) {
            EXPECT_EQ(pad.NetName.trimmedRight(), e.net);
        } else {
            EXPECT_TRUE(isSinglePinNet(pad));
        }
    }
    EXPECT_EQ(r.board->Tracks.count(), 1);
}

// A FINGER pad needs its four rows; blank lines and other lines among them are passed over, but
// the section's end or the next pad before the fourth row refuses the file at the pad's first row.
TEST(ReadersReal, GenCadFingerRowsPastBlankLinesAndCutShort)
{
    const std::string head = "$HEADER\nUNITS THOU\n$ENDHEADER\n$PADS\nPAD F FINGER 0\n";
    const std::string tail = "$ENDPADS\n$PADSTACKS\nPADSTACK S 0\nPAD F TOP 0 0\n$ENDPADSTACKS\n"
                             "$SHAPES\nSHAPE A\nPIN 1 S 0 0 TOP 0 0\n$ENDSHAPES\n$COMPONENTS\n"
                             "COMPONENT U1\nPLACE 0 0\nLAYER TOP\nSHAPE A 0 0\n$ENDCOMPONENTS\n";
    CadProgress quiet;
    const CadReadResult spaced = readCad(gencadReader(),
        head
            + "LINE 0 0 50 0\n\nARC 50 0 50 20 50 10\nATTRIBUTE a b\n  \nLINE 50 20 0 20\n"
              "\nARC 0 20 0 0 0 10\n\n"
            + tail,
        quiet);
    ASSERT_TRUE(spaced) << spaced.refusal.reason;
    EXPECT_EQ(spaced.board->PadTable[0].FeatureSizeX, 50);
    EXPECT_EQ(spaced.board->PadTable[0].FeatureSizeY, 20);
    for (const std::string& cut : { std::string("LINE 0 0 50 0\nARC 50 0 50 20 50 10\n\n"),
             std::string("LINE 0 0 50 0\nARC 50 0 50 20 50 10\nPAD G ROUND 0\nCIRCLE 0 0 5\n") }) {
        SCOPED_TRACE(cut);
        const CadReadResult r = readCad(gencadReader(), head + cut + tail, quiet);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.refusal.line, 6u);
        EXPECT_EQ(r.refusal.reason,
            "The PAD record of a FINGER pad ends before its four rows LINE, ARC, LINE and ARC.");
    }
}

// Pins whose net field is empty or blank are on no net: each gets a single-pin net of its own, in
// every reader whose file can leave the field blank.
TEST(ReadersReal, PinsWithABlankNetAreSinglePinNetsEach)
{
    struct Case {
        const char* name;
        const CadTextReader& reader;
        std::string text;
        std::vector<int> blank; // the pads whose net field is blank
    };
    const std::vector<Case> cases = {
        { "BoardMaker", boardmakerReader(),
            "1,1,U1,1,\r\n2,2,U1,2,  \r\n3,3,U1,3,GND\r\n4,4,U2,1,GND\r\n5,5,U2,2,\r\n",
            { 0, 1, 4 } },
        { "Lavenir", lavenirReader(), fileText(nativeFixture("lavenir", "board.f04")), { 5, 6 } },
        { "Vutrax", vutraxReader(),
            "U1,1,P,,1,1,,\r\nU1,2,P,,2,2,  \r\nU1,3,P,,3,3,GND\r\nU2,1,P,,4,4,GND\r\n", { 0, 1 } },
        { "Toshiba", toshibaReader(),
            "header\r\n,F,U1,1,0,0\r\n  ,F,U1,2,10,0\r\n4,F,U1,3,20,0\r\n4,B,U2,1,30,0\r\n",
            { 0, 1 } },
        { "HyperLynx", hyperlynxReader(),
            replacedFirst(
                fileText(nativeFixture("hyperlynx", "kicad.hyp")), "{NET=\"+5V\"", "{NET=\"\""),
            { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CadProgress quiet;
        const CadReadResult r = readCad(c.reader, c.text, quiet);
        ASSERT_TRUE(r) << r.refusal.reason << " at line " << r.refusal.line;
        const GrowableTable<PadRecord>& pads = r.board->PadTable;
        for (const int i : c.blank) {
            SCOPED_TRACE("pad " + std::to_string(i));
            ASSERT_LT(i, pads.count());
            EXPECT_TRUE(isSinglePinNet(pads[i])) << pads[i].NetName.str();
        }
        expectSinglePinNetsApart(*r.board);
    }
}

// Single-pin nets are numbered above every net number of the file: in the Theda fixture the
// unconnected pin once got the number of GND.
TEST(ReadersReal, SinglePinNetsNeverTakeANumberOfTheFile)
{
    CadProgress quiet;
    const CadReadResult r
        = readCad(thedaReader(), fileText(nativeFixture("theda", "board_v5.tl")), quiet);
    ASSERT_TRUE(r);
    int singles = 0;
    for (const PadRecord& pad : r.board->PadTable)
        singles += isSinglePinNet(pad) ? 1 : 0;
    EXPECT_GT(singles, 0);
    expectSinglePinNetsApart(*r.board);

    // The helper itself: start raised above the highest pad and track net.
    CadBoardData board;
    for (const std::int32_t net : { 0, 40, 0 })
        appendPad(board.PadTable, { .NetNumber = net, .Component = "U1", .Pin = "1" });
    IP_Eagle_AddTrackSegment(board.Tracks, 77, 0, 0, 1, 1, 1, 5, 0);
    EXPECT_EQ(IP_SinglePinNetStart(board, 3), 78);
    EXPECT_EQ(IP_SinglePinNetStart(board, 100), 100);
    IP_AddSinglePinNets(board, 3);
    EXPECT_EQ(board.PadTable[0].NetNumber, 78);
    EXPECT_EQ(board.PadTable[0].NetName.trimmedRight(), "VORLO_SPNET78");
    EXPECT_EQ(board.PadTable[2].NetNumber, 80);
}

// One limit for pads and one for track segments, whichever reader builds them, each refusal
// saying what holds the limit.
TEST(ReadersReal, OneSizeLimitForPadsAndOneForSegments)
{
    GrowableTable<PadRecord> pads;
    pads.resizeUpperBound(kCadPadLimit);
    try {
        appendPad(pads, { .Component = "U1", .Pin = "1" });
        ADD_FAILURE() << "a pad beyond the limit was added";
    } catch (const CadFileRefused& refused) {
        EXPECT_EQ(std::string(refused.what()),
            "The file makes more than 500000 pads: the station holds at most 500000 pads on a "
            "board, five times the largest boards it is made for.");
    }
    pads = {};
    TrackSegmentArrays tracks;
    tracks.resizeUpperBound(kCadSegmentLimit);
    try {
        IP_Eagle_AddTrackSegment(tracks, 1, 0, 0, 1, 1, 1, 5, 0);
        ADD_FAILURE() << "a segment beyond the limit was added";
    } catch (const CadFileRefused& refused) {
        EXPECT_EQ(std::string(refused.what()),
            "The file makes more than 5000000 track segments: the station holds at most 5000000 "
            "track segments on a board, ten to every pad it holds.");
    }
    EXPECT_EQ(cadPadLimitReason(600000),
        "The file would make 600000 pads: the station holds at most 500000 pads on a board, five "
        "times the largest boards it is made for.");
}

// D-code 0 is no aperture: a board read from GenCAD (every code 0) gets no row, the form says so,
// and Save To Data changes nothing; on a board of Gerber data the pads and segments of code 0 keep
// their shapes and widths.
TEST(ReadersReal, GerberFormLeavesBoardsWithoutDCodesAlone)
{
    gBoardModel.reset();
    RecordingImportContext context;
    context.fileToChoose = nativeFixture("gencad", "board.cad");
    ASSERT_TRUE(IP_GenCad_ReadGenCAD(context));
    const BoardModel before = gBoardModel;
    context.messages.clear();
    {
        GerberForm form(context);
        form.cmdLoadFromData_Click();
        EXPECT_TRUE(form.apertureRows().empty());
        EXPECT_EQ(context.messages.texts(), std::vector<std::string> { kGerberNoDCodesText });
        context.messages.clear();
        form.cmdSaveToData_Click();
        EXPECT_EQ(context.messages.texts(), std::vector<std::string> { kGerberNoDCodesText });
        EXPECT_FALSE(form.boardChanged());
    }
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_TRUE(gTracks == before.Tracks);

    // Codes 0 and 10 on one board: one row, for 10; the rows applied leave code 0 as it was.
    GrowableTable<PadRecord> mixed;
    appendPad(mixed, { .FeatureShape = 6, .FeatureSizeX = 30, .FeatureSizeY = 10 });
    appendPad(
        mixed, { .FeatureShape = 1, .FeatureSizeX = 40, .FeatureSizeY = 0, .PadCodeNumber = 10 });
    TrackSegmentArrays tracks;
    IP_Eagle_AddTrackSegment(tracks, 1, 0, 0, 1, 1, 1, 8, 0);
    EXPECT_TRUE(IP_Gerber_BoardHasDCodes(mixed, tracks));
    const std::vector<ApertureEntry> entries = IP_Gerber_AperturesFromData(mixed, tracks);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].DCode, 10);
    EXPECT_EQ(IP_Gerber_ApplyApertureRows(
                  { "0000   Square     00050   00050", "0010   Square     00050   00050" }, mixed,
                  tracks),
        1);
    EXPECT_EQ(mixed[0].FeatureShape, 6);
    EXPECT_EQ(mixed[0].FeatureSizeX, 30);
    EXPECT_EQ(mixed[1].FeatureShape, 2);
    EXPECT_EQ(tracks.TrackWidth[0], 8);
    gBoardModel.reset();
}

} // namespace
