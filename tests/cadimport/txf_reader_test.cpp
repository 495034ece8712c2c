// The TXF reader on a board file written for these tests (fixtures/txf) and on small texts built
// here.
#include "cadimport/common/import_context.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/txf/txf_tables.h"
#include "changed_copies.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "platform/compat/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ktv;

namespace
{

constexpr double kMm = 39.3701; // thou per millimetre as TXF files are read

// Builds the path straight from KTV_FIXTURES_DIR, as this file reads its fixture without the
// native reader support.
std::string fixture(const std::string& name)
{
    return std::string(KTV_FIXTURES_DIR) + "/txf/" + name;
}

// Reads the whole file in binary, so CR bytes reach the tests unchanged. The line-end tests build
// their LF, CR and mixed texts from this.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line (from 1) of the first occurrence of `needle`.
std::size_t lineOf(const std::string& text, const std::string& needle)
{
    // Counts only LF bytes before the match. That gives the right number for the CR LF fixture but
    // would give 1 for every needle in a CR-only text.
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. Tests that must change several lines, such as the
    // three "typ" lines, nest calls, each taking the next one still left.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// A pin turned by a component, with the reader's angle factor, added to the pivot; in millimetres.
std::pair<double, double> turned(double pivotX, double pivotY, double x, double y, double degrees)
{
    // Degrees times 0.0174533 give the angle in radians as the reader computes it. For R2's pin 1,
    // (-1, 0) turned 90 about (30, 20) lands near (30, 19), not exactly, because the cosine of the
    // rounded angle is not 0.
    const double a = degrees * 0.0174533;
    return { x * std::cos(a) - y * std::sin(a) + pivotX,
        x * std::sin(a) + y * std::cos(a) + pivotY };
}

// The tables and board data the passes make of a text.
struct PassResult {
    CadProgress progress;
    std::string text;
    std::unique_ptr<CadRead> read;
    TxfTables tables;
    const CadBoardData& board() const { return read->board; }
};

// Runs IP_TopCADV5_ReadPasses on a text with no file, dialog or board model, so a test can inspect
// the tables the passes produce. The text is stored first, and the CadRead is built from the
// stored copy.
void runPasses(const std::string& text, PassResult& result)
{
    result.text = text;
    result.read = std::make_unique<CadRead>(result.progress, result.text);
    IP_TopCADV5_ReadPasses(*result.read, result.tables);
}

// Runs the whole TXF reader on a string with a throwaway progress. The result holds either the
// board or the refusal reason.
CadReadResult readText(const std::string& text)
{
    CadProgress quiet;
    return readCad(txfReader(), text, quiet);
}

// A small TXF file in millimetres, put together from its blocks; tests change the blocks they need.
struct TxfText {
    // One layer block. typ is always 1 here, and the track id is what padstacks and tracks refer
    // to.
    static std::string layer(int track, const std::string& name, int order)
    {
        return "layer\n{\ntrack {" + std::to_string(track) + "}\ntyp {1}\nname {" + name
            + "}\nlayer_order {" + std::to_string(order) + "}\n}\n";
    }
    // Lines given in `before` go inside place_comp, ahead of smd_pad. The contact and no_contact
    // lines are placed this way.
    static std::string smdPad(const std::string& name, const std::string& start,
        const std::string& end, const std::string& before = "")
    {
        return "pad\n{\nname {" + name + "}\nplace_comp\n{\n" + before + "smd_pad\n{\nstart {"
            + start + "}\nend {" + end + "}\n}\n}\n}\n";
    }
    static std::string stdPad(const std::string& name, const std::string& diameter)
    {
        return "pad\n{\nname {" + name + "}\nplace_comp\n{\nstd_pad\n{\ndiameter {" + diameter
            + "}\n}\n}\n}\n";
    }
    // One pad spanning the given first and last track ids. The default 1 to 1 gives a single-layer
    // pad; TH uses 1 to 2.
    static std::string padstack(
        const std::string& name, const std::string& pad, int first = 1, int last = 1)
    {
        return "padstack\n{\nname {" + name + "}\npad\n{\nname {" + pad
            + "}\nfirst_layer\n{\ntrack {" + std::to_string(first) + "}\n}\nlast_layer\n{\ntrack {"
            + std::to_string(last) + "}\n}\n}\n}\n";
    }
    static std::string pin(const std::string& pivot, const std::string& rotation,
        const std::string& name, const std::string& padstack)
    {
        return "pin\n{\npivot {" + pivot + "}\nrotation {" + rotation + "}\nname {" + name
            + "}\npadstack {" + padstack + "}\n}\n";
    }
    static std::string component(const std::string& din, const std::string& shape,
        const std::string& pivot, const std::string& rotation, const std::string& layer)
    {
        return "component\n{\ndin {" + din + "}\nshape\n{\nname {" + shape + "}\npivot {" + pivot
            + "}\nrotation {" + rotation + "}\nlayer {" + layer + "}\n}\n}\n";
    }
    // Pins come in pairs of designator and pin name. An unpaired last entry is dropped, because i
    // + 1 must stay below the size.
    static std::string net(const std::string& name, const std::vector<std::string>& pins)
    {
        std::string s = "net\n{\nname {" + name + "}\npin_list\n{\n";
        for (std::size_t i = 0; i + 1 < pins.size(); i += 2)
            s += "din {" + pins[i] + "}\nname {" + pins[i + 1] + "}\n";
        return s + "}\n}\n";
    }

    // Defaults for a small millimetre board: TOP (track 1, order 0) and BOTTOM (track 2, order 1),
    // and U1 at (10, 20) whose shape S has one pin at (1, 0) on PS1. PS1's pad P1 has start and
    // end that make a 0.6 by 1.0 pad. Vias, nets and tracks start empty.
    std::string unit = "MM";
    std::string layers = layer(1, "TOP", 0) + layer(2, "BOTTOM", 1);
    std::string vias;
    std::string pads = smdPad("P1", "0.3,0.5", "0.3,0.5") + stdPad("PT", "1");
    std::string padstacks = padstack("PS1", "P1") + padstack("TH", "PT", 1, 2);
    std::string shapes = "shape\n{\nname {S}\n" + pin("1,0", "0", "1", "PS1") + "}\n";
    std::string components = component("U1", "S", "10,20", "0", "1");
    std::string nets;
    std::string layout;

    // Assembles the blocks in file order, with LF line ends and version 5.00. A test that changes
    // one block still gets an otherwise readable board.
    std::string text() const
    {
        return "header\n{\nunit {" + unit
            + "}\nversion {5.00}\n}\nglobal_data\n{\n"
              "layer_parameter\n{\n"
            + layers + "}\nvia_parameter\n{\n" + vias + "}\npad_parameter\n{\n" + pads
            + "}\npadstack_list\n{\n" + padstacks + "}\n}\nshape_definitions\n{\n" + shapes
            + "}\ncomponent_list\n{\n" + components + "}\nnet_list\n{\n" + nets
            + "}\nlayout\n{\nnet_list\n{\n" + layout + "}\n}\n";
    }
};

// One expected pad. `at` is multiplied by kMm when compared, while sizeX and sizeY are already in
// thou, so rows give sizes as millimetres times kMm.
struct ExpectedPad {
    std::int32_t net;
    std::string netName;
    const char* component;
    const char* pin;
    const char* package;
    std::int16_t hole;
    std::int16_t access;
    std::pair<double, double> at; // millimetres
    std::int16_t shape;
    double sizeX, sizeY; // thou
    std::int16_t rotation;
};

// What fixtures/txf/board.txf holds, in pad-table order: the pins of R1, R2, U1 and J1 (C1's shape
// is missing, X9 has no rotation), then the vias.
std::vector<ExpectedPad> boardPads()
{
    const double smdX = (0.3 + 0.3) * kMm; // the start and end points added
    const double smdY = (0.5 + 0.5) * kMm;
    const double contactX = (0.4 + 0.4) * kMm;
    const double contactY = (0.25 + 0.25) * kMm;
    const double via = 0.7 * kMm; // the later of the two V06 definitions
    const std::string late = "L\xC4TE";
    return {
        { 1, "GND", "R1", "1", "RES", 0, 1, { 9, 20 }, 6, smdX, smdY, 0 },
        { 2, "SIG", "R1", "2", "RES", 0, 1, { 11, 20 }, 6, smdX, smdY, 0 },
        // Turned by 90: sizes swapped; pin 1 is listed again by the later net.
        { 4, late, "R2", "1", "RES", 0, 1, turned(30, 20, -1, 0, 90), 6, smdY, smdX, 0 },
        { 8, "VORLO_SPNET 8", "R2", "2", "RES", 0, 1, turned(30, 20, 1, 0, 90), 6, smdY, smdX, 0 },
        // On the bottom layer (the highest number): the contact pad lies on the top layer, the
        // other pin's Y is mirrored; the contact pad's own turn swaps its sizes.
        { 1, "GND", "U1", "1", "'SO 8'", 0, 1, turned(50, 40, -2, 1, 180), 6, contactY, contactX,
            90 },
        { 2, "SIG", "U1", "2", "'SO 8'", 0, 4, turned(50, 40, 2, -1, 180), 6, smdX, smdY, 0 },
        // Through-hole pins on all layers; -90 turns as 270.
        { 1, "GND", "J1", "1", "HDR", 0, 0, { 5, 5 }, 1, 1.6 * kMm, 1.6 * kMm, 0 },
        { 12, "VORLO_SPNET 12", "J1", "2", "HDR", 0, 0, turned(5, 5, 2.54, 0, 270), 1, 1.6 * kMm,
            1.6 * kMm, 0 },
        // Vias: by via definition, by padstack, by nothing, on the net "...undef".
        { 1, "GND", "VIA", "", "VIA", 28, 0, { 30, 40 }, 1, via, via, 0 },
        { 2, "SIG", "VIA", "", "VIA", 31, 0, { 12, 22 }, 1, 0.8 * kMm, 0.8 * kMm, 0 },
        { 2, "SIG", "VIA", "", "VIA", 0, 0, { 14, 22 }, 1, 0, 0, 0 },
        { 16, "VORLO_SPNET 16", "VIA", "", "VIA", 28, 0, { 1, 1 }, 1, via, via, 0 },
    };
}

// Checks every field of every pad in order. Positions allow 1e-9 of error after the millimetre
// conversion, and sizes compare as doubles. Opcode "317", plated "P" and zero status, terminal and
// pad code number are expected on all pads.
void expectPads(const GrowableTable<PadRecord>& pads, const std::vector<ExpectedPad>& expected)
{
    ASSERT_EQ(pads.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        const PadRecord& p = pads[i];
        const ExpectedPad& e = expected[i];
        EXPECT_EQ(p.OpCode, FixedText<3>("317"));
        EXPECT_EQ(p.NetNumber, e.net);
        EXPECT_EQ(p.NetName, FixedText<50>(e.netName));
        EXPECT_EQ(p.Component, FixedText<20>(e.component));
        EXPECT_EQ(p.Pin, FixedText<20>(e.pin));
        EXPECT_EQ(p.PackageDescription, FixedText<40>(e.package));
        EXPECT_EQ(p.HoleSize, e.hole);
        EXPECT_EQ(p.Plated, FixedText<1>("P"));
        EXPECT_EQ(p.Access, e.access);
        EXPECT_NEAR(p.X, e.at.first * kMm, 1e-9);
        EXPECT_NEAR(p.Y, e.at.second * kMm, 1e-9);
        EXPECT_EQ(p.FeatureShape, e.shape);
        EXPECT_DOUBLE_EQ(p.FeatureSizeX, e.sizeX);
        EXPECT_DOUBLE_EQ(p.FeatureSizeY, e.sizeY);
        EXPECT_EQ(p.FeatureRotation, e.rotation);
        EXPECT_EQ(p.Status, 0);
        EXPECT_EQ(p.TerminalNumber, 0);
        EXPECT_EQ(p.PadCodeNumber, 0);
    }
}

// Layer orders 0, 1 and 3 give the numbers 1, 2 and 4, each order plus 1, so no layer is numbered
// 3.
const std::vector<std::string> kBoardLayers = { "1 - TOP", "2 - INNER 1", "4 - BOTTOM" };

// read sets the path the recording context's file dialog hands back, then runs the TXF reader into
// this fixture's own board. The write and dir used below come from ChangedCopies.
class TxfReader : public ::testing::Test, protected test::ChangedCopies
{
protected:
    bool read(const std::string& path)
    {
        context.fileToChoose = path;
        return IP_TopCADV5_ReadTXF(context, board);
    }

    BoardModel board;
    RecordingImportContext context;
};

} // namespace

// The full fixture: twelve pads checked field by field, then four track segments, the layer list
// and codes, one dialog, the status texts, the yields and the busy changes of a good read.
TEST_F(TxfReader, BoardOfShapesPadstacksBothSidesTurnsViasAndTracks)
{
    ASSERT_TRUE(read(fixture("board.txf")));
    expectPads(board.PadTable, boardPads());

    // Segments of GND on layers 1 and 2, of SIG on 4, of the later net on a layer id no layer
    // has; those of "...undef" and "$MEASURE" are left out.
    const TrackSegmentArrays& t = board.Tracks;
    // Coordinates are millimetres times 39.3701, rounded to whole thou: 10 mm gives 394, 20 mm
    // 787, 30 mm 1181 and 40 mm 1575; a 0.25 mm width gives 10. Each column is compared with a
    // fifth, zero entry after the four counted segments.
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.TrackNet, (HugePageVector<std::int32_t> { 1, 1, 2, 4, 0 }));
    EXPECT_EQ(t.TrackX1, (HugePageVector<std::int32_t> { 394, 1181, 472, 0, 0 }));
    EXPECT_EQ(t.TrackY1, (HugePageVector<std::int32_t> { 787, 787, 866, 0, 0 }));
    EXPECT_EQ(t.TrackX2, (HugePageVector<std::int32_t> { 1181, 1181, 551, 39, 0 }));
    EXPECT_EQ(t.TrackY2, (HugePageVector<std::int32_t> { 787, 1575, 866, 39, 0 }));
    EXPECT_EQ(t.TrackLayer, (HugePageVector<std::int16_t> { 1, 2, 4, 0, 0 }));
    EXPECT_EQ(t.TrackWidth, (HugePageVector<std::int16_t> { 10, 10, 10, 4, 0 }));
    EXPECT_EQ(t.TrackType, (HugePageVector<std::int16_t> { 0, 0, 0, 0, 0 }));

    // The same list is stored on the board and handed to the context.
    EXPECT_EQ(board.LayerList, kBoardLayers);
    EXPECT_EQ(context.layerList, kBoardLayers);
    EXPECT_EQ(board.LayerCodeThrough, "00");
    EXPECT_EQ(board.LayerCodeTop, "1");
    EXPECT_EQ(board.LayerCodeBottom, "4");
    EXPECT_EQ(board.DisplayLayer, 1);
    EXPECT_EQ(board.JobPath, fixture("board.txf"));

    ASSERT_EQ(context.dialogs.size(), 1u);
    // The title is compared exactly, trailing blank included.
    EXPECT_EQ(context.dialogs[0].title, "Read TopCAD ");
    EXPECT_EQ(context.dialogs[0].filter, "TXF (*.txf)|*.txf");
    // Each step's text, then the first record of the step; the panel emptied at the end.
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> {
            "1/10 -  Gathering Components: ", "1/10 -  Gathering Components: R1",
            "2/10 -  Gathering Shape Definitions:", "2/10 -  Gathering Shape Definitions: RES",
            "3/10 -  Gathering PadStack Information: ",
            "3/10 -  Gathering PadStack Information: SMD06",
            "4/10 -  Gathering Pads: ", "4/10 -  Gathering Pads: P_SMD06",
            "5/10 -  Gathering Nets: ", "5/10 -  Gathering Nets: GND",
            "7/10 -  Checking Global Via definitions... ",
            "7/10 -  Gathering Tracks and Vias on net: ",
            "7/10 -  Gathering Tracks and Vias on net: GND", "8/10 -  Gathering Layers: ",
            "8/10 -  Gathering Layers: BOTTOM", "9/10 -  Generating KTV730 component-pads: ",
            "9/10 -  Generating KTV730 component-pads: R1", "10/10 -  Generating KTV730 Nets: 0",
            "" }));
    // At the first line of the seven sections that count, after the nets and at the first pad.
    EXPECT_EQ(context.yields, 9);
    // The context is set busy once and cleared once, and the reader repaints no board view.
    EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
    EXPECT_EQ(context.boardViewRepaints, 0);
    EXPECT_TRUE(context.messages.shown().empty());
}

// Runs only the passes over the fixture and checks the tables themselves, before any pad exists:
// units and version as written, components, shapes, padstacks, pad parameters, nets, via
// definitions, tracks, vias and layers.
TEST(TxfTables, BoardFileAsTables)
{
    const std::string text = fileText(fixture("board.txf"));
    PassResult r;
    runPasses(text, r);
    const TxfTables& t = r.tables;
    EXPECT_EQ(t.Unit, "mm");
    EXPECT_EQ(t.Version, "5.00");

    // X9 lacks its rotation: C1 writes over it.
    const auto components = t.Components.records();
    ASSERT_EQ(components.size(), 5u);
    // The stored line is two above "din {R1}", the component keyword's line, since the block is
    // written component, brace, din.
    EXPECT_EQ(components[0],
        (TxfComponent { "R1", "RES", { 10, 20 }, 1, 0, lineOf(text, "din {R1}") - 2 }));
    EXPECT_EQ(components[2].Designator, "U1");
    EXPECT_EQ(components[2].ShapeName, "'SO 8'");
    EXPECT_EQ(components[2].Pivot, (TxfPoint { 50, 40 }));
    EXPECT_EQ(components[3].Rotation, -90);
    EXPECT_EQ(components[4].Designator, "C1");

    // The pin written name first is not stored; its name stays in the spare pin.
    ASSERT_EQ(t.Shapes.items.size(), 3u);
    const TxfShape& so8 = t.Shapes.items[1];
    EXPECT_EQ(so8.Name, "'SO 8'");
    ASSERT_EQ(so8.Pins.size(), 3u);
    // SO 8's first pin takes padstack SMDC, pivot (-2, 1), name 1 and rotation 90.
    EXPECT_EQ(so8.Pins[0], (TxfShapePin { "SMDC", { -2, 1 }, "1", 90 }));
    EXPECT_EQ(so8.Pins[2].PinName, "3");
    EXPECT_EQ(so8.Pins[2].PadstackName, "");

    ASSERT_EQ(t.Padstacks.items.size(), 4u);
    EXPECT_EQ(t.Padstacks.items[2].Name, "TH1");
    EXPECT_EQ(t.Padstacks.items[2].Pads[0], (TxfPadstackPad { "P_TH", 1, 2 }));
    EXPECT_EQ(t.Padstacks.items[2].Pads.size(), 2u);

    std::vector<std::string> types;
    for (const TxfPadParameter& p : t.PadParameters.items)
        types.push_back(p.Name + " " + p.Placement + " " + p.PadType);
    EXPECT_EQ(types,
        (std::vector<std::string> { "P_SMD06 place_comp smd_pad", "P_SMD06 place_solder ",
            "P_CONTACT place_comp smd_pad", "P_CONTACT place_solder smd_contact_pad",
            "P_TH place_comp std_pad", "P_VIA place_comp std_pad" }));
    // Start (0.4, 0.25) added to an end of the same value gives the 0.8 by 0.5 mm of contactX and
    // contactY in boardPads.
    EXPECT_EQ(t.PadParameters.items[3].Start, (TxfPoint { 0.4, 0.25 }));

    ASSERT_EQ(t.Nets.items.size(), 4u);
    EXPECT_EQ(t.Nets.items[3].Name, "L\xC4TE");
    EXPECT_EQ(t.Nets.items[3].Number, 4);
    EXPECT_EQ(t.pinsOf(t.Nets.items[1]).size(), 4u); // three pins and the spare
    EXPECT_EQ(t.pinsOf(t.Nets.items[1])[1], (TxfNetPin { "R2", "1" }));
    EXPECT_EQ(t.pinsOf(t.Nets.items[2]).front(), (TxfNetPin { "R2", "2" }));
    EXPECT_EQ(t.pinsOf(t.Nets.items[3]).size(), 2u);
    EXPECT_EQ(t.NetPins.size(), 13u); // every net's pins and spare, net after net

    ASSERT_EQ(t.ViaDefinitions.items.size(), 2u);
    // The second V06 definition, 0.7 mm, is the one the vias take in boardPads.
    EXPECT_EQ(t.ViaDefinitions.items[1], (TxfViaDefinition { "V06", 0.7 }));

    const auto tracks = t.Tracks.records();
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(tracks[1].Layer, 3);
    EXPECT_EQ(tracks[3].NetName, "L\xC4TE");
    EXPECT_EQ(tracks[3].Layer, 7); // the layer block before the segment's start is forgotten
    const auto vias = t.Vias.records();
    ASSERT_EQ(vias.size(), 4u);
    EXPECT_EQ(vias[3].NetName, "...undef"); // vias of "...undef" are kept
    EXPECT_EQ(vias[3].Position, (TxfPoint { 1, 1 }));

    // The layer without "typ" never completes; orders 3, 0, 1 number 4, 1, 2 and sort.
    std::vector<std::string> layers;
    for (const TxfLayer& l : t.Layers)
        layers.push_back(std::to_string(l.Number) + " " + l.Name + " " + std::to_string(l.TrackId));
    EXPECT_EQ(layers, (std::vector<std::string> { "1 TOP 1", "2 INNER 1 3", "4 BOTTOM 2" }));
}

TEST(TxfTables, LineEndsOfAnyKindGiveTheSameBoard)
{
    // From the CR LF fixture, lf drops every CR, and cr drops CR and turns each LF into CR. The
    // texts thus differ only in their line ends.
    const std::string crlf = fileText(fixture("board.txf"));
    std::string lf;
    std::string cr;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r')
            continue;
        lf += crlf[i];
        cr += crlf[i] == '\n' ? '\r' : crlf[i];
    }
    // A file of both kinds: the first half with CR LF, the rest with LF alone.
    const std::size_t half = crlf.find("\r\n", crlf.size() / 2) + 2;
    std::string mixed = crlf.substr(0, half);
    for (const char c : crlf.substr(half))
        if (c != '\r')
            mixed += c;
    // The CR LF read is the reference. Each other text must give equal pad records, tracks and
    // layer list.
    const CadReadResult reference = readText(crlf);
    ASSERT_TRUE(reference);
    for (const std::string* text : { &lf, &cr, &mixed }) {
        const CadReadResult other = readText(*text);
        ASSERT_TRUE(other) << other.refusal.reason;
        EXPECT_TRUE(std::ranges::equal(
            other.board->PadTable.records(), reference.board->PadTable.records()));
        EXPECT_EQ(other.board->Tracks, reference.board->Tracks);
        EXPECT_EQ(other.board->LayerList, reference.board->LayerList);
    }
}

TEST_F(TxfReader, RefusedFilesLeaveTheBoardAsItWas)
{
    ASSERT_TRUE(read(fixture("board.txf")));
    // Board after a good read. Every refused case must leave pads, tracks, layer list, bottom code
    // and job path equal to it.
    const BoardModel before = board;
    const std::string text = fileText(fixture("board.txf"));
    // R1's block up to its pivot, so the rotation case changes the line right after it and no
    // other rotation line.
    const std::string r1 = "din {R1}\r\nshape\r\n{\r\nname {RES}\r\npivot {10,20}";
    // "name {X}" is two words, and the 99 "w" make 101, one more than a line may hold.
    std::string words = "name {X}";
    for (int i = 0; i < 99; ++i)
        words += " w";

    struct Case {
        const char* name;
        std::string text;
        std::string message; // under "Error reading file <path>"
    };
    // The line of R1's component keyword, two above its din line. Faults found while R1's pads are
    // built are reported there rather than at the faulty field.
    const std::size_t r1Line = lineOf(text, "din {R1}") - 2;
    const std::vector<Case> cases = {
        { "unit INCH", replaced(text, "unit {mm}", "unit {INCH}"),
            "Line 3: Unrecognised File Unit in function IP_TopCADV5_ToMils() (unit \"INCH\")." },
        { "pivot without a comma", replaced(text, "pivot {10,20}", "pivot {3}"),
            "Line " + std::to_string(lineOf(text, "pivot {10,20}"))
                + ": Error Building Component List The point \"3\" has no comma between X and Y." },
        { "layer that is not a number", replaced(text, "layer {2}", "layer {top}"),
            "Line " + std::to_string(lineOf(text, "layer {2}"))
                + ": Error Building Component List The value \"top\" is not a whole number." },
        { "layer id beyond 32 bits", replaced(text, "track {3}", "track {3000000000}"),
            "Line " + std::to_string(lineOf(text, "track {3}"))
                + ": Error building layer list: The value \"3000000000\" is too large for a whole "
                  "number." },
        { "line of 101 words", replaced(text, "name {GND}", words),
            "Line " + std::to_string(lineOf(text, "name {GND}"))
                + ": Error building NetList: The line holds more than 100 words." },
        // Read first by the component pass on its way to its section.
        { "line of 101 words before the components",
            replaced(text, "component_list", words + "\r\ncomponent_list"),
            "Line " + std::to_string(lineOf(text, "component_list"))
                + ": Error Building Component List The line holds more than 100 words." },
        { "cut inside a pin", text.substr(0, text.find("pin\r\n{\r\npivot {-1,0}") + 8),
            "Line " + std::to_string(lineOf(text, "pivot {-1,0}") - 1)
                + ": Error Building Parts/Pins List The file ends inside a record." },
        { "no complete layer",
            replaced(replaced(replaced(text, "typ {1}", ""), "typ {1}", ""), "typ {2}", ""),
            "Error building layer list: No layer of the layer_parameter block has its track, typ, "
            "name and layer_order." },
        { "pad size below 0", replaced(text, "start {0.3,0.5}", "start {-0.5,-0.5}"),
            "Line " + std::to_string(r1Line)
                + ": Component R1: A pad size is negative, not a number or too large for a job "
                  "file." },
        { "pivot beyond a job file", replaced(text, "pivot {10,20}", "pivot {1e300,20}"),
            "Line " + std::to_string(r1Line)
                + ": Component R1: A pad lies beyond the coordinates a job file can hold." },
        { "rotation beyond any number",
            replaced(text, r1 + "\r\nrotation {0}", r1 + "\r\nrotation {1e999}"),
            "Line " + std::to_string(lineOf(text, "pivot {10,20}") + 1)
                + ": Error Building Component List A number is too large for its field." },
        { "track width beyond 16 bits", replaced(text, "width {0.25}", "width {1000}"),
            "Line " + std::to_string(lineOf(text, "width {0.25}") + 3)
                + ": Track of the net GND: A number is too large for its field." },
        { "layer order at the top of 32 bits",
            replaced(text, "layer_order {0}", "layer_order {2147483647}"),
            "The layer TOP has a layer_order too large to number it." },
        { "no pads",
            replaced(replaced(text, "component_list", "component_lost"), "layout", "layoff"),
            "No pads were found in the file." },
    };
    // Every case reuses bad.txf, read before the next case overwrites it. The error box has an OK
    // button and no icon, busy is cleared, and no layer list reaches the context.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context = RecordingImportContext();
        const std::string path = write("bad.txf", c.text);
        EXPECT_FALSE(read(path));
        EXPECT_EQ(context.messages.texts(),
            std::vector<std::string> { "Error reading file " + path + "\n" + c.message });
        ASSERT_EQ(context.messages.shown().size(), 1u);
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_EQ(context.messages.shown()[0].icon, MsgIcon::None);
        EXPECT_FALSE(context.busy());
        EXPECT_EQ(context.layerListUpdates, 0);
        EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
        EXPECT_EQ(board.Tracks, before.Tracks);
        EXPECT_EQ(board.LayerList, before.LayerList);
        EXPECT_EQ(board.LayerCodeBottom, before.LayerCodeBottom);
        EXPECT_EQ(board.JobPath, before.JobPath);
    }

    // A missing file.
    context = RecordingImportContext();
    const std::string missing = (dir.path() / "missing.txf").string();
    EXPECT_FALSE(read(missing));
    ASSERT_EQ(context.messages.texts().size(), 1u);
    EXPECT_EQ(context.messages.texts()[0].rfind("Error reading file " + missing + "\n", 0), 0u);
    EXPECT_EQ(board.JobPath, before.JobPath);
}

TEST_F(TxfReader, FileOfAnotherVersionIsRefusedWithTheReadersNotice)
{
    ASSERT_TRUE(read(fixture("board.txf")));
    const BoardModel before = board;
    const std::string text = fileText(fixture("board.txf"));
    struct Case {
        const char* name;
        std::string text;
        const char* version;
    };
    // The notice quotes the version as read: 4.00, or nothing when the header is renamed away or
    // the version is empty.
    const std::vector<Case> cases = {
        { "version 4.00", replaced(text, "version {5.00}", "version {4.00}"), "4.00" },
        { "no header", replaced(text, "header", "heading"), "" },
        { "empty version", replaced(text, "version {5.00}", "version {}"), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context = RecordingImportContext();
        EXPECT_FALSE(read(write("old.txf", c.text)));
        ASSERT_EQ(context.messages.shown().size(), 1u);
        EXPECT_EQ(context.messages.texts()[0],
            "Attempting to read a version " + std::string(c.version)
                + " txf file.\r\nThis Input Processor only supports version 5.00 txf files");
        EXPECT_EQ(context.messages.shown()[0].icon, MsgIcon::Information);
        EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
        EXPECT_EQ(board.JobPath, before.JobPath);
    }
    // Any version that begins with the digit 5 is read.
    for (const char* version : { "5.10", "5" }) {
        SCOPED_TRACE(version);
        EXPECT_TRUE(
            readText(replaced(text, "version {5.00}", "version {" + std::string(version) + "}")));
    }
}

// A fresh context has no file to choose. The reader returns false and touches neither the board,
// the messages nor the status panel.
TEST_F(TxfReader, CancelChangesNothingAndShowsNothing)
{
    ASSERT_TRUE(read(fixture("board.txf")));
    const BoardModel before = board;
    context = RecordingImportContext();
    EXPECT_FALSE(IP_TopCADV5_ReadTXF(context, board));
    EXPECT_TRUE(std::ranges::equal(board.PadTable.records(), before.PadTable.records()));
    EXPECT_EQ(board.Tracks, before.Tracks);
    EXPECT_EQ(board.JobPath, before.JobPath);
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_TRUE(context.statusTexts.empty());
}

// Each time the first read yields, a second read is tried. All nine are refused before any dialog
// and leave their own board empty. Once onYield is cleared, a read runs again, so the refusal
// lasts only while a read is under way.
TEST_F(TxfReader, NotStartedAgainWhileItYields)
{
    int refused = 0;
    context.onYield = [&] {
        RecordingImportContext second;
        second.fileToChoose = fixture("board.txf");
        BoardModel other;
        refused += IP_TopCADV5_ReadTXF(second, other) ? 0 : 1;
        EXPECT_TRUE(second.dialogs.empty());
        EXPECT_EQ(other.PadTable.count(), 0);
    };
    ASSERT_TRUE(read(fixture("board.txf")));
    EXPECT_EQ(refused, 9);
    context.onYield = nullptr;
    EXPECT_TRUE(read(fixture("board.txf")));
}

TEST_F(TxfReader, ImportedBoardSurvivesTheJobDatabase)
{
    ASSERT_TRUE(read(fixture("board.txf")));
    const std::filesystem::path job = (dir.path() / "imported.ktv").string();
    ASSERT_TRUE(MDI_Write_KTVDatabase(board, job).ok);

    // reread starts reset with an empty layer list, so the list compared afterwards can only come
    // from the job file.
    BoardModel reread;
    reread.reset();
    reread.LayerList.clear();
    ASSERT_EQ(MDI_Read_KTVDatabase(reread, job).status, JobReadStatus::Read);
    // The job file keeps positions and sizes in whole thou.
    ASSERT_EQ(reread.PadTable.count(), board.PadTable.count());
    for (std::int32_t i = 0; i < board.PadTable.count(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        PadRecord expected = std::as_const(board.PadTable)[static_cast<std::size_t>(i)];
        // Rounding half to even: 393.7 becomes 394, and an exact 2.5 would become 2. Every other
        // field must match exactly.
        for (double* v :
            { &expected.X, &expected.Y, &expected.FeatureSizeX, &expected.FeatureSizeY })
            *v = roundHalfEven(*v);
        EXPECT_EQ(std::as_const(reread.PadTable)[static_cast<std::size_t>(i)], expected);
    }
    EXPECT_EQ(reread.Tracks, board.Tracks);
    EXPECT_EQ(reread.LayerList, kBoardLayers);
}

// Registration makes the Integra menu entry known with its caption and submenu. Running it reads
// into the global board, which is reset before and after so other tests do not see its twelve
// pads.
TEST_F(TxfReader, MenuItemRunsTheReader)
{
    registerTxfReaders();
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_IntegraTXFFormat");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->caption, "Integra TXF Format");
    EXPECT_STREQ(entry->submenuCaption, "Read Mentor Integra");
    EXPECT_FALSE(entry->planned);
    gBoardModel.reset();
    context.fileToChoose = fixture("board.txf");
    EXPECT_TRUE(runCadMenuItem("mnuMDI_IntegraTXFFormat", context));
    EXPECT_EQ(gPadTable.count(), 12);
    EXPECT_EQ(gLayerList, kBoardLayers);
    gBoardModel.reset();
}

TEST(TxfWords, SplitAtBlanksWithQuotedStretches)
{
    std::vector<std::string_view> words;
    // Blanks split words but a tab does not, and an apostrophe keeps blanks inside its word until
    // the next apostrophe. An unclosed apostrophe runs to the line's end.
    EXPECT_TRUE(IP_TopCADV5_SplitWords("  name   {'A B'}\tx  'open quote runs", words));
    EXPECT_EQ(words, (std::vector<std::string_view> { "name", "{'A B'}\tx", "'open quote runs" }));

    // A hundred words is the limit; a hundred and first makes the split fail.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "w ";
    words.clear();
    EXPECT_TRUE(IP_TopCADV5_SplitWords(hundred, words));
    EXPECT_EQ(words.size(), 100u);
    words.clear();
    EXPECT_FALSE(IP_TopCADV5_SplitWords(hundred + "w", words));

    // A line indented with a tab keeps the tab in its first word; a blank line is left out, the
    // lines after it keep their numbers.
    TxfLineSplit split;
    // The middle line holds only blanks and is left out, so the store has two lines. Words count
    // from 1, and word 0 or one past the count give an empty view.
    const TxfLines lines("\tname {X}\n  \nname {Y}");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.words(0, split).word(1), "\tname");
    EXPECT_EQ(lines.words(1, split).word(2), "{Y}");
    EXPECT_EQ(lines.words(1, split).word(3), "");
    EXPECT_EQ(lines.words(1, split).word(0), "");
    EXPECT_EQ(lines.number(1), 3u);
    // The first line keys as Other because its first word is "\tname", tab included.
    EXPECT_EQ(lines.key(0), TxfKey::Other);
    EXPECT_EQ(lines.key(1), TxfKey::Name);

    // The line store splits as the splitter does: lines end at CR, CR LF or LF; a line of
    // blanks and tabs is blank; a quoted blank stays in its word; a line of too many words fails
    // when it is read, the lines after it read as before.
    const std::string text = "a\rb  'c d'x \r\n\t \r\n" + hundred + "w\ne";
    const TxfLines ends(text);
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends.words(0, split).word(1), "a");
    EXPECT_EQ(ends.words(1, split).count(), 2);
    EXPECT_EQ(ends.words(1, split).word(2), "'c d'x");
    EXPECT_THROW(ends.words(2, split), TxfFailure);
    EXPECT_EQ(ends.number(2), 4u);
    EXPECT_EQ(ends.words(3, split).word(1), "e");
    EXPECT_EQ(ends.number(3), 5u);
}

// Texts long enough to be marked in blocks, their blanks, apostrophes and line ends at every
// place of a block: each line reads as the splitter splits it, at its own number.
TEST(TxfWords, LineStoreSplitsAsTheSplitterAtEveryPlace)
{
    // Sixteen lines covering leading and trailing blanks, tabs, quotes inside and across words,
    // lone braces, blank lines and an unclosed quote.
    const char* const lines[] = { "name {A}", "  pivot {1.5,2}  ", "\tx 'a b' c", "'q r s'", "din",
        "{", "}", "   ", "\t", "x'y z'w  v", "a  b   c", "layout'", "''", "' '", "pad_parameter",
        "open 'quote to the end" };
    const char* const ends[] = { "\r\n", "\n", "\r" };
    // Each shift puts that many 'p' bytes and a CR LF in front, moving every later byte one place
    // further per shift.
    for (std::size_t shift = 0; shift < 70; ++shift) {
        SCOPED_TRACE(shift);
        std::string text(shift, 'p');
        text += "\r\n";
        std::vector<std::pair<std::string, std::size_t>> expected
            = { { text.substr(0, shift), 1 } };
        std::size_t number = 1;
        for (std::size_t round = 0; round < 3; ++round)
            for (std::size_t k = 0; k < std::size(lines); ++k) {
                const std::string line = lines[k];
                text += line;
                // The end chosen turns with line, round and shift, so each line meets each of CR
                // LF, LF and CR.
                text += ends[(k + round + shift) % std::size(ends)];
                ++number;
                if (line.find_first_not_of(" \t") != std::string::npos)
                    expected.push_back({ line, number });
            }
        // With shift 0 the first line is empty and the store leaves it out, while later line
        // numbers still count it.
        if (shift == 0)
            expected.erase(expected.begin());
        const TxfLines store(text);
        ASSERT_EQ(store.size(), expected.size());
        TxfCursor cursor(store);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            // Each line from the cursor must split, key and number exactly as the plain splitter
            // and IP_TopCADV5_KeyOf do on the expected line.
            const TxfWords w = cursor.next();
            std::vector<std::string_view> words;
            IP_TopCADV5_SplitWords(expected[i].first, words);
            ASSERT_EQ(w.count(), static_cast<int>(words.size()));
            for (std::size_t j = 0; j < words.size(); ++j)
                EXPECT_EQ(w.word(static_cast<int>(j + 1)), words[j]);
            EXPECT_EQ(w.key(), IP_TopCADV5_KeyOf(words.empty() ? "" : words[0]));
            EXPECT_EQ(cursor.lineNumber(), expected[i].second);
        }
        EXPECT_TRUE(cursor.atEnd());
    }
}

TEST(TxfWords, ValuesOfBracedWordsAndBraceGroups)
{
    struct Case {
        const char* line;
        const char* text;
        double real;
    };
    // Braces and the blanks inside them go, and double quotes go while apostrophes stay. "{AB"
    // with no closing brace gives no text. A leading number is read from "0.6mm".
    const Case cases[] = {
        { "din {R1}", "R1", 0 },
        { "name { A B }", "A B", 0 },
        { "name {AB", "", 0 },
        { "name {}", "", 0 },
        { "name {'A B'}", "'A B'", 0 },
        { "name {\"R\"1\"}", "R1", 0 },
        { "name { 2.5e1 x", "", 25 }, // no closing word: no text, but the number of word 3
        { "name", "", 0 },
        { "diameter {0.6mm}", "0.6mm", 0.6 },
        { "diameter { -.5 }", "-.5", -0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string_view> store;
        ASSERT_TRUE(IP_TopCADV5_SplitWords(c.line, store));
        const TxfWords w(store);
        EXPECT_EQ(IP_TopCADV5_GetValueText(w), c.text);
        EXPECT_EQ(IP_TopCADV5_GetReal(w), c.real);
    }

    // Numbers read as Val reads them, to the last bit, whichever way they are worked out.
    for (const char* number : { "0.1", "-12.75", ".5", "5.", "-0", "-.0", "123456789012345",
             "1234567890.12345", "0.000000000000001", "4993.50", "1.2.3", "1e3", "-", "+2",
             "0.30000000000000004", "9007199254740993" }) {
        SCOPED_TRACE(number);
        const std::string line = std::string("width {") + number + "}";
        std::vector<std::string_view> store;
        IP_TopCADV5_SplitWords(line, store);
        const double read = IP_TopCADV5_GetReal(TxfWords(store));
        // The sign bit is compared too, so "-0" and "-.0" must read as negative zero exactly when
        // Val gives one.
        EXPECT_EQ(read, Val(number));
        EXPECT_EQ(std::signbit(read), std::signbit(Val(number)));
        // The same number on both sides of a comma must read identically as Y.
        const std::string point = std::string(number) + "," + number;
        EXPECT_EQ(IP_TopCADV5_GetCoordinateXY(point, 'Y'), Val(number));
    }

    const auto integer = [](const char* line) {
        std::vector<std::string_view> store;
        IP_TopCADV5_SplitWords(line, store);
        return IP_TopCADV5_GetInteger(TxfWords(store));
    };
    // Halves round to even, so 2.5 gives 2 and 3.5 gives 4, and exponents are taken. A value that
    // is not a braced word gives 0. Text, an empty quoted word, a blank braced word, a bare
    // exponent, and 2147483648 (one past the 32-bit limit) all throw.
    EXPECT_EQ(integer("layer {2.5}"), 2);
    EXPECT_EQ(integer("layer {3.5}"), 4);
    EXPECT_EQ(integer("layer { -7 }"), -7);
    EXPECT_EQ(integer("layer {1E3}"), 1000);
    EXPECT_EQ(integer("layer {}"), 0); // not a braced word: 0
    EXPECT_EQ(integer("layer"), 0);
    for (const char* bad : { "layer {x}", "layer {2x}", "layer {\"\"}", "layer { }", "layer {1e}",
             "layer {2147483648}" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(integer(bad), TxfFailure);
    }

    const auto point = [](const char* line) {
        std::vector<std::string_view> store;
        IP_TopCADV5_SplitWords(line, store);
        return IP_TopCADV5_GetPoint(TxfWords(store));
    };
    // A third value is ignored. " 3, 4 " leaves Y in the next word, so Y reads 0. An unclosed
    // brace gives the default point, and a value with no comma throws.
    EXPECT_EQ(point("pivot {1.5,-2}"), (TxfPoint { 1.5, -2 }));
    EXPECT_EQ(point("pivot { 3,4,5 }"), (TxfPoint { 3, 4 }));
    EXPECT_EQ(point("pivot { 3, 4 }"), (TxfPoint { 3, 0 })); // Y stands in the next word
    EXPECT_EQ(point("pivot {3"), (TxfPoint {}));
    EXPECT_THROW(point("pivot {3}"), TxfFailure);
    EXPECT_EQ(IP_TopCADV5_GetCoordinateXY("7,8", 'Y'), 8);

    // Section keywords match case by case and by level: layout counts only at the top,
    // via_parameter at either.
    EXPECT_TRUE(IP_TopCADV5_IsSectionKeyword("layout", TxfLevel::Top));
    EXPECT_FALSE(IP_TopCADV5_IsSectionKeyword("layout", TxfLevel::Second));
    EXPECT_TRUE(IP_TopCADV5_IsSectionKeyword("via_parameter", TxfLevel::Either));
    EXPECT_FALSE(IP_TopCADV5_IsSectionKeyword("Layout", TxfLevel::Either));

    // The keyword of a line is word 1 exactly as written.
    EXPECT_EQ(IP_TopCADV5_KeyOf("layout"), TxfKey::Layout);
    EXPECT_EQ(IP_TopCADV5_KeyOf("{"), TxfKey::Open);
    EXPECT_EQ(IP_TopCADV5_KeyOf("layer_order"), TxfKey::LayerOrder);
    for (const char* other :
        { "Layout", "layout\t", "'layout'", "", "{{", "net_class_class_list_" })
        EXPECT_EQ(IP_TopCADV5_KeyOf(other), TxfKey::Other) << other;
    EXPECT_TRUE(IP_TopCADV5_IsSectionKey(TxfKey::Layout, TxfLevel::Top));
    EXPECT_FALSE(IP_TopCADV5_IsSectionKey(TxfKey::Layout, TxfLevel::Second));
    EXPECT_TRUE(IP_TopCADV5_IsSectionKey(TxfKey::ViaParameter, TxfLevel::Either));
    EXPECT_FALSE(IP_TopCADV5_IsSectionKey(TxfKey::Open, TxfLevel::Either));
    // The apostrophes keep "na'me x'" one word. The tab after layout makes word 1 "layout\t",
    // which is no keyword, while "layout x" still keys as Layout.
    const TxfLines quoted("na'me x'\r\n  layout\t\r\n  layout x");
    EXPECT_EQ(quoted.key(0), TxfKey::Other);
    EXPECT_EQ(quoted.key(1), TxfKey::Other);
    EXPECT_EQ(quoted.key(2), TxfKey::Layout);
}

TEST(TxfTables, PassesTakeOnlyWhatTheirOrderAllows)
{
    TxfText f;
    // A contact line holds for the pad parameters after it until "no_contact".
    f.pads = TxfText::smdPad("P1", "0.3,0.5", "0.3,0.5", "contact\n")
        + TxfText::smdPad("P2", "1,1", "1,1") + TxfText::smdPad("P3", "1,1", "1,1", "no_contact\n")
        + TxfText::stdPad("PT", "1");
    // A pin whose rotation line is missing keeps what the spare pin held: here nothing.
    f.shapes = "shape\n{\nname {S}\npin\n{\npivot {1,0}\nname {1}\npadstack {PS1}\n}\n}\n";
    PassResult r;
    runPasses(f.text(), r);
    std::vector<std::string> types;
    for (const TxfPadParameter& p : r.tables.PadParameters.items)
        types.push_back(p.PadType);
    // P1 carries the contact line itself, so P1 and P2 become contact pads. P3's own no_contact
    // ends the run before it. PT stays std_pad.
    EXPECT_EQ(types,
        (std::vector<std::string> { "smd_contact_pad", "smd_contact_pad", "smd_pad", "std_pad" }));
    // Two entries: the read pin and the spare after it.
    ASSERT_EQ(r.tables.Shapes.items[0].Pins.size(), 2u);
    EXPECT_EQ(r.tables.Shapes.items[0].Pins[0], (TxfShapePin { "PS1", { 1, 0 }, "1", 0 }));

    // Padstack pads read through their first and last layer blocks; the first "name" after
    // "padstack" names it.
    EXPECT_EQ(r.tables.Padstacks.items[1].Name, "TH");
    EXPECT_EQ(r.tables.Padstacks.items[1].Pads[0], (TxfPadstackPad { "PT", 1, 2 }));
}

TEST(TxfTables, ComponentTurnsAndSizes)
{
    struct Case {
        const char* rotation;
        const char* pinRotation;
        double x, y; // millimetres: the pin at (1, 0) of a component at (10, 20)
        double sizeX, sizeY; // millimetres before the factor
        std::int16_t featureRotation;
    };
    // The expected places use the same rounded angle as the reader, so they match to 1e-9.
    const double a90 = 90 * 0.0174533;
    // Rotations round to whole degrees (0.4 to 0, 89.6 to 90), and 450 acts as 90. A component
    // quarter turn swaps 0.6 by 1.0 into 1.0 by 0.6. A pin quarter turn swaps again and sets
    // feature rotation 90. A pin's -90 becomes 270. 180 on both swaps nothing and leaves 180.
    const Case cases[] = {
        { "0", "0", 11, 20, 0.6, 1.0, 0 },
        { "0.4", "0", 11, 20, 0.6, 1.0, 0 }, // rounds to 0: not turned
        { "90", "0", 10 + std::cos(a90), 20 + std::sin(a90), 1.0, 0.6, 0 },
        { "89.6", "0", 10 + std::cos(a90), 20 + std::sin(a90), 1.0, 0.6, 0 },
        { "450", "0", 10 + std::cos(a90), 20 + std::sin(a90), 1.0, 0.6, 0 },
        { "90", "90", 10 + std::cos(a90), 20 + std::sin(a90), 0.6, 1.0, 90 }, // swapped twice
        { "0", "-90", 11, 20, 1.0, 0.6, 270 },
        { "-90", "0", 10 + std::cos(270 * 0.0174533), 20 + std::sin(270 * 0.0174533), 1.0, 0.6, 0 },
        { "180", "180", 10 + std::cos(180 * 0.0174533), 20 + std::sin(180 * 0.0174533), 0.6, 1.0,
            180 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rotation) + " and " + c.pinRotation);
        TxfText f;
        f.shapes = "shape\n{\nname {S}\n" + TxfText::pin("1,0", c.pinRotation, "1", "PS1") + "}\n";
        f.components = TxfText::component("U1", "S", "10,20", c.rotation, "1");
        const CadReadResult result = readText(f.text());
        ASSERT_TRUE(result) << result.refusal.reason;
        const PadRecord& pad = result.board->PadTable[0];
        EXPECT_NEAR(pad.X, c.x * kMm, 1e-9);
        EXPECT_NEAR(pad.Y, c.y * kMm, 1e-9);
        EXPECT_NEAR(pad.FeatureSizeX, c.sizeX * kMm, 1e-9);
        EXPECT_NEAR(pad.FeatureSizeY, c.sizeY * kMm, 1e-9);
        EXPECT_EQ(pad.FeatureRotation, c.featureRotation);
    }
    // Turned by the station's angle factor, a quarter turn does not land exactly on the axis.
    TxfText f;
    f.components = TxfText::component("U1", "S", "10,20", "90", "1");
    const CadReadResult result = readText(f.text());
    ASSERT_TRUE(result);
    // The cosine of the rounded 90 degrees is not exactly 0, so X misses 10 mm by less than 1e-3
    // thou, while Y is within 1e-6 of 21 mm.
    EXPECT_NE(result.board->PadTable[0].X, 10 * kMm);
    EXPECT_NEAR(result.board->PadTable[0].X, 10 * kMm, 1e-3);
    EXPECT_NEAR(result.board->PadTable[0].Y, 21 * kMm, 1e-6);
}

TEST(TxfTables, SidesUnitsNetsAndLayers)
{
    // A through-hole pin is mirrored only when the highest layer number is 0.
    TxfText f;
    // Order -1 numbers the only layer 0, so the highest number is 0 and the through-hole pin is
    // mirrored. With unit MILS values stay thou: Y is 20 - 1 = 19, and the size is PT's 1-thou
    // diameter, round shape 1.
    f.layers = TxfText::layer(1, "ONLY", -1);
    f.shapes = "shape\n{\nname {S}\n" + TxfText::pin("0,1", "0", "1", "TH") + "}\n";
    f.unit = "MILS";
    CadReadResult r = readText(f.text());
    ASSERT_TRUE(r) << r.refusal.reason;
    EXPECT_EQ(r.board->PadTable[0].Access, 0);
    EXPECT_EQ(r.board->PadTable[0].Y, 20 - 1);
    EXPECT_EQ(r.board->PadTable[0].FeatureShape, 1);
    EXPECT_EQ(r.board->PadTable[0].FeatureSizeX, 1);
    EXPECT_EQ(r.board->LayerList, std::vector<std::string> { "0 - ONLY" });
    EXPECT_EQ(r.board->DisplayLayer, 0);

    // A pin listed by two nets takes the later one; a pin no net lists is taken as unconnected.
    f = TxfText();
    // U1's pin 1 is listed first by net A and then by B, net C lists no pin, and pin 2 is in no
    // net.
    f.shapes = "shape\n{\nname {S}\n" + TxfText::pin("1,0", "0", "1", "PS1")
        + TxfText::pin("2,0", "0", "2", "PS1") + "}\n";
    f.nets = TxfText::net("A", { "U1", "1" }) + TxfText::net("B", { "U1", "1" })
        + TxfText::net("C", {});
    r = readText(f.text());
    ASSERT_TRUE(r) << r.refusal.reason;
    EXPECT_EQ(r.board->PadTable[0].NetName, FixedText<50>("B"));
    EXPECT_EQ(r.board->PadTable[0].NetNumber, 2);
    // Three nets: the pad at index 1 gets 4 + 1.
    EXPECT_EQ(r.board->PadTable[1].NetName, FixedText<50>("VORLO_SPNET 5"));
    EXPECT_EQ(r.board->PadTable[1].NetNumber, 5);
}

TEST(TxfTables, SinglePinNetsAreNumberedByPadIndex)
{
    TxfTables tables;
    tables.Unit = "MM";
    tables.Nets.items.resize(3);
    for (int i = 0; i < 3; ++i)
        tables.Nets.items[static_cast<std::size_t>(i)].Number = i + 1;
    CadBoardData board;
    // Seven pads on net 1. Pads 5 and 6 carry "...undef" and are renumbered as single-pin nets:
    // three nets plus one plus their index, 3 + 1 + 5 = 9 and 10, each named after its number. Pad
    // 4 keeps net 1.
    for (int i = 0; i < 7; ++i)
        appendPad(board.PadTable,
            { .NetNumber = 1, .NetName = i == 5 || i == 6 ? "...undef" : "A", .Pin = "1" });
    IP_TopCADV5_AddSinglePinNets(TxfIndex(tables), board);
    EXPECT_EQ(board.PadTable[5].NetNumber, 9);
    EXPECT_EQ(board.PadTable[5].NetName, FixedText<50>("VORLO_SPNET 9"));
    EXPECT_EQ(board.PadTable[6].NetNumber, 10);
    EXPECT_EQ(board.PadTable[4].NetNumber, 1);
}

TEST(TxfTables, LookupsTakeTheFirstOrLastAsTheFileHasThem)
{
    TxfTables t;
    t.Unit = "mils";
    const TxfShapePin spare;
    const TxfPadstackPad sparePad;
    // Duplicate names throughout: shapes and nets resolve to the first, via definitions to the
    // last. "S" at index 0 holds only the spare pin, so it counts as having no pins.
    t.Shapes.items = { { "S", { spare } }, { "S", { { "X", {}, "", 0 }, spare } } };
    t.Padstacks.items = { { "PS", { { "P1", 1, 1 }, { "P2", 0, 0 }, sparePad } },
        { "PS", { sparePad } }, { "NONE", { sparePad } } };
    t.PadParameters.items = { { "P1", "place_comp", "smd_pad" },
        { "P1", "place_solder", "std_pad" }, { "Q", "place_comp", "smd_contact_pad" },
        { "Q", "place_solder", "smd_pad" }, { "P1", "place_comp", "smd_contact_pad" } };
    t.Nets.items = { { "N", 1, {} }, { "N", 2, {} } };
    t.ViaDefinitions.items = { { "V", 1 }, { "V", 2 } };
    // Both layers share track id 5. layerNumberOf gives the first one's number, an unknown id
    // gives 0, and highestLayerNumber looks at both.
    t.Layers = { { 5, 1, "A", 1, 0 }, { 5, 1, "B", 3, 2 } };
    const TxfIndex index(t);
    EXPECT_EQ(index.findShape("S"), 0);
    EXPECT_EQ(index.findShape("T"), -1);
    EXPECT_FALSE(index.shapeHasPins(0)); // one empty spare pin
    EXPECT_TRUE(index.shapeHasPins(1));
    EXPECT_EQ(index.firstPadOfPadstack("PS"), "P1");
    EXPECT_EQ(index.firstPadOfPadstack("NONE"), "");
    // The first run of P1 counts, and in it the last standard or surface pad.
    EXPECT_EQ(index.findPadParameter("P1"), 1);
    EXPECT_EQ(index.findPadParameter("Q"), 2);
    EXPECT_EQ(index.findPadParameter("R"), -1);
    EXPECT_EQ(index.contactPadLayer("PS"), 0); // a pad on layer 0 as well
    EXPECT_EQ(index.layerNumberOf(5), 1);
    EXPECT_EQ(index.layerNumberOf(6), 0);
    EXPECT_EQ(index.highestLayerNumber(), 3);
    EXPECT_EQ(index.findNetNumber("N"), 1);
    EXPECT_EQ(index.findNetNumber("M"), 0);
    EXPECT_EQ(index.getViaDiameter({ "V" }), 2);
    // With unit "mils" the conversion leaves 7 as 7.
    EXPECT_EQ(index.toMils(7), 7);
}
