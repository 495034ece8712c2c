// The HyperLynx reader on board files written for these tests in the styles of three exporters
// (fixtures/hyperlynx): PADS (CR LF, one record a line), Altium (metric, indented, quoted names,
// records over two lines, arcs) and KiCad (quoted references, blanks after commas).
#include "cadimport/common/import_context.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "cadimport/neutral/neutral_readers.h"
#include "changed_copies.h"
#include "database/board_model.h"
#include "database/job_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // Joins the HyperLynx fixture name onto the compiled-in fixture root, so every test reads the
    // same checked-in board files whatever the working directory.
    std::string fixture(const std::string& name)
    {
        return std::string(KTV_FIXTURES_DIR) + "/hyperlynx/" + name;
    }

    // Reads the whole file as raw bytes, so the CR LF endings of the PADS-style fixture reach the
    // reader unchanged; a file that cannot be opened yields an empty string rather than an
    // exception.
    std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Expected values for one pad row, given in the order the brace lists in the tests use; a
    // component of "VIA" marks the row as a via.
    struct Pad {
        std::int32_t net;
        const char* netName;
        const char* component;
        const char* pin;
        std::int16_t hole;
        std::int16_t access;
        double x, y;
        std::int16_t shape;
        double sizeX, sizeY;
    };

    struct Segment {
        std::int32_t net, x1, y1, x2, y2;
        std::int16_t layer, width;
    };

    // Compares the board pad by pad and segment by segment in table order, so the expected lists
    // must follow the reader's output order exactly.
    void expectBoard(const CadBoardData& board, const std::vector<Pad>& pads,
        const std::vector<Segment>& segments)
    {
        // ASSERT rather than EXPECT, so the loop below never indexes past the end of a shorter pad
        // table.
        ASSERT_EQ(board.PadTable.count(), static_cast<std::int32_t>(pads.size()));
        for (std::size_t i = 0; i < pads.size(); ++i) {
            SCOPED_TRACE("pad " + std::to_string(i));
            const PadRecord& p = board.PadTable[i];
            const Pad& e = pads[i];
            // Vias are told apart only by the component text, and only they must carry "VIA" as
            // package description; every other pad expects it empty.
            const bool via = std::string_view(e.component) == "VIA";
            EXPECT_EQ(p.OpCode, FixedText<3>("317"));
            EXPECT_EQ(p.NetNumber, e.net);
            EXPECT_EQ(p.NetName, FixedText<50>(e.netName));
            EXPECT_EQ(p.Component, FixedText<20>(e.component));
            EXPECT_EQ(p.Pin, FixedText<20>(e.pin));
            EXPECT_EQ(p.PackageDescription, FixedText<40>(via ? "VIA" : ""));
            EXPECT_EQ(p.Plated, FixedText<1>("P"));
            EXPECT_EQ(p.HoleSize, e.hole);
            EXPECT_EQ(p.Access, e.access);
            // Positions are compared with a tolerance because metric files keep unrounded doubles,
            // e.g. 1.27 times 393.7 gives 499.999, not 500.
            EXPECT_NEAR(p.X, e.x, 1e-6);
            EXPECT_NEAR(p.Y, e.y, 1e-6);
            EXPECT_EQ(p.FeatureShape, e.shape);
            // Feature sizes are compared exactly because the reader stores them as rounded whole
            // numbers.
            EXPECT_EQ(p.FeatureSizeX, e.sizeX);
            EXPECT_EQ(p.FeatureSizeY, e.sizeY);
            EXPECT_EQ(p.FeatureRotation, 0);
        }
        const TrackSegmentArrays& t = board.Tracks;
        // Tracks are parallel arrays sharing one index, so the count is asserted before any of
        // them is indexed.
        ASSERT_EQ(t.count(), static_cast<std::int32_t>(segments.size()));
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const Segment& e = segments[i];
            const std::size_t k = i;
            EXPECT_EQ(t.TrackNet[k], e.net);
            EXPECT_EQ(t.TrackX1[k], e.x1);
            EXPECT_EQ(t.TrackY1[k], e.y1);
            EXPECT_EQ(t.TrackX2[k], e.x2);
            EXPECT_EQ(t.TrackY2[k], e.y2);
            EXPECT_EQ(t.TrackLayer[k], e.layer);
            EXPECT_EQ(t.TrackWidth[k], e.width);
            EXPECT_EQ(t.TrackType[k], 0);
        }
    }

    // Runs the reader on text held in memory with a progress object nobody watches, so tests can
    // build boards line by line without writing files.
    CadReadResult readText(std::string_view text)
    {
        CadProgress quiet;
        return readCad(hyperlynxReader(), text, quiet);
    }

    // Pads the item to the number's length plus 21 characters, e.g. item("1", "TOP") is "1 TOP"
    // followed by 17 blanks, 22 characters in all; resize would cut a longer name.
    std::string item(const char* number, const char* name)
    {
        std::string text = std::string(number) + ' ' + name;
        text.resize(std::string(number).size() + 21, ' ');
        return text;
    }

    TEST(HyperlynxReader, PadsStyle)
    {
        const CadReadResult result = readText(slurp(fixture("pads.hyp")));
        ASSERT_TRUE(result) << result.refusal.reason;
        // Sizes 60 x 30 turned by 90 swap; a pin before the first net gets a single-pin net; a
        // pin whose padstack has a hole is through (0), the others take their device's layer.
        expectBoard(*result.board,
            {
                { 3, "VORLO_SPNET3", "TP1", "1", 32, 0, 100, 100, 1, 50, 50 },
                { 1, "GND", "U1", "4", 0, 1, 1000, 1000, 6, 30, 60 },
                { 1, "GND", "VIA", "", 12, 0, 2000, 1000, 1, 24, 24 },
                { 1, "GND", "J1", "2", 32, 0, 2500, 500, 1, 50, 50 },
                { 2, "VCC", "U1", "8", 0, 1, 1000, 1500, 6, 30, 60 },
                { 2, "VCC", "R1", "1", 0, 3, 500, 1500, 6, 30, 60 },
            },
            { { 1, 1000, 1000, 2000, 1000, 1, 62 }, { 2, 1000, 1500, 500, 1500, 3, 10 } });
        const CadBoardData& board = *result.board;
        // The layer items are numbered from 1 in the order of the stackup's three layers.
        EXPECT_EQ(board.LayerList,
            (std::vector<std::string> {
                item("1", "TOP"), item("2", "GND_PLANE"), item("3", "BOTTOM") }));
        EXPECT_EQ(board.LayerCodeThrough, "00");
        EXPECT_EQ(board.LayerCodeTop, "01");
        // The bottom code is a single "3" here, while the two-layer Altium board gives "02"; both
        // are checked as exact strings.
        EXPECT_EQ(board.LayerCodeBottom, "3");
        EXPECT_EQ(board.DisplayLayer, 1);
        // The PADS fixture is complete, so it must read without any warning.
        EXPECT_TRUE(result.warnings.empty());
    }

    TEST(HyperlynxReader, AltiumStyle)
    {
        const CadReadResult result = readText(slurp(fixture("altium.hyp")));
        ASSERT_TRUE(result) << result.refusal.reason;
        // Converts the fixture's centimetre values into the units the expected rows use: 2.54 cm
        // becomes 999.998.
        const double cm = 393.7;
        // Metric positions stay unrounded; the arc is not read; a padstack that is not defined
        // leaves shape, sizes and hole 0 and the pin on all layers.
        expectBoard(*result.board,
            {
                { 1, "VCC 3V3", "U2", "1", 0, 1, 1.27 * cm, 2.54 * cm, 6, 39, 79 },
                { 1, "VCC 3V3", "C5", "2", 0, 2, 3.81 * cm, 2.54 * cm, 6, 39, 79 },
                { 1, "VCC 3V3", "VIA", "", 0, 0, 2.54 * cm, 2.54 * cm, 1, 39, 39 },
                { 2, "N$5", "U2", "2", 0, 0, 0.01 * cm, 0.01 * cm, 0, 0, 0 },
            },
            { { 1, 500, 1000, 1000, 1000, 1, 10 } });
        // Layer names with blanks, quoted in the file, are kept whole inside the padded items.
        EXPECT_EQ(result.board->LayerList,
            (std::vector<std::string> { item("1", "Top Layer"), item("2", "Bottom Layer") }));
        EXPECT_EQ(result.board->LayerCodeBottom, "02");
    }

    TEST(HyperlynxReader, KicadStyle)
    {
        const CadReadResult result = readText(slurp(fixture("kicad.hyp")));
        ASSERT_TRUE(result) << result.refusal.reason;
        // Negative Y values are kept as they are, and a pin with a hole in its padstack gets
        // access 0 like the via beside it.
        expectBoard(*result.board,
            {
                { 1, "+5V", "D1", "1", 0, 1, 100, -200, 6, 50, 25 },
                { 1, "+5V", "D1", "2", 39, 0, 200, -200, 1, 70, 70 },
                { 1, "+5V", "VIA", "", 39, 0, 150, -250, 1, 70, 70 },
            },
            { { 1, 100, -200, 200, -200, 1, 10 } });
        EXPECT_EQ(result.board->LayerList,
            (std::vector<std::string> { item("1", "F.Cu"), item("2", "B.Cu") }));
    }

    TEST(HyperlynxReader, FieldsAndPadstacks)
    {
        // Splits on runs of blanks but not inside quotes, and parentheses stay attached to the
        // first and last fields.
        EXPECT_EQ(IP_Hyperlynx_Fields("  (PIN X=1 R=\"U 1.2\"  P=A)"),
            (std::vector<std::string_view> { "(PIN", "X=1", "R=\"U 1.2\"", "P=A)" }));
        // Takes the text after the equals sign, dropping a closing parenthesis and surrounding
        // quotes; a field without an equals sign comes back whole.
        EXPECT_EQ(IP_Hyperlynx_KeyedValue("P=VIA24)"), "VIA24");
        EXPECT_EQ(IP_Hyperlynx_KeyedValue("R=\"U 1.2\")"), "U 1.2");
        EXPECT_EQ(IP_Hyperlynx_KeyedValue("(PIN"), "(PIN");

        // One padstack header line, one shape line, the unit factor, and the shape code, sizes and
        // hole expected from them.
        struct Case {
            const char* line;
            const char* shape;
            double factor;
            std::int16_t shapeCode, sizeX, sizeY, hole;
        };
        for (const Case& c : {
                 // A gives hole 0.012 x 1000 = 12; C turned by 270 swaps 60 x 30 to 30 x 60; D
                 // turned by 90 stays 50 x 50; E has blanks after the commas and, at 393.7, sizes
                 // 0.2 -> 78.74 -> 79 and hole 0.1 -> 39.37 -> 39.
                 Case { "{PADSTACK=A,0.012", "(MDEF,0,0.024,0.024,0)", 1000, 1, 24, 24, 12 },
                 Case { "{PADSTACK=B", "(TOP,1,0.06,0.03,0)", 1000, 6, 60, 30, 0 },
                 Case { "{PADSTACK=C", "(TOP,1,0.06,0.03,270)", 1000, 6, 30, 60, 0 },
                 Case { "{PADSTACK=D", "(TOP,2,0.05,0.05,90)", 1000, 1, 50, 50, 0 },
                 Case { "{PADSTACK=E, 0.1", "(MDEF, 0, 0.2, 0.2, 0, M)", 393.7, 1, 79, 79, 39 },
             }) {
            SCOPED_TRACE(c.line);
            // The padstack is read from its header line and a single shape line, so the header
            // alone sets the hole size.
            const HyperlynxPadstack p = IP_Hyperlynx_ReadPadstack(c.line, c.shape, c.factor);
            EXPECT_EQ(p.shape, c.shapeCode);
            EXPECT_EQ(p.sizeX, c.sizeX);
            EXPECT_EQ(p.sizeY, c.sizeY);
            EXPECT_EQ(p.holeSize, c.hole);
        }
    }

    TEST(HyperlynxReader, ManyDevicesOverSeveralLinesKeepTheirLayers)
    {
        // Short names of records joined from two lines each: the tables look them up after many
        // more records were joined.
        std::string text = "{VERSION=2.00}\n{UNITS=ENGLISH LENGTH}\n{STACKUP\n"
                           "(SIGNAL T=0.0014 L=TOP)\n(SIGNAL T=0.0014 L=BOTTOM)\n}\n{DEVICES\n";
        // Forty devices, enough that later lookups must still find records that were joined from
        // two lines much earlier.
        constexpr int kDevices = 40;
        // Each device record is split after its reference; odd-numbered devices sit on BOTTOM and
        // even ones on TOP.
        for (int d = 0; d < kDevices; ++d)
            text += "(? REF=D" + std::to_string(d) + "\n NAME=X L=" + (d % 2 ? "BOTTOM" : "TOP")
                + ")\n";
        // The single padstack has no hole, so every pin's access has to come from its device's
        // layer.
        text += "}\n{PADSTACK=SMD\n(MDEF,0,0.020,0.020,0)\n}\n{NET=N\n";
        for (int d = 0; d < kDevices; ++d)
            text += "(PIN X=" + std::to_string(d) + ".0 Y=1.0 R=D" + std::to_string(d)
                + ".1 P=SMD)\n";
        text += "}\n{END}\n";
        const CadReadResult result = readText(text);
        ASSERT_TRUE(result) << result.refusal.reason;
        ASSERT_EQ(result.board->PadTable.count(), kDevices);
        for (int d = 0; d < kDevices; ++d) {
            const PadRecord& pad = result.board->PadTable[static_cast<std::size_t>(d)];
            EXPECT_EQ(pad.Component, FixedText<20>("D" + std::to_string(d)));
            // Expects access 2 for devices on BOTTOM and 1 for those on TOP, matching the order of
            // the two stackup layers.
            EXPECT_EQ(pad.Access, d % 2 ? 2 : 1) << d;
        }
    }

    TEST(HyperlynxReader, RefusedFilesSayWhyAndWhere)
    {
        const std::string head = "{UNITS=ENGLISH LENGTH}\n{STACKUP\n(SIGNAL T=0.001 L=TOP)\n}\n";
        // "(PIN" plus 501 copies of " X=1" makes 502 fields on one line, past the 500-field limit.
        std::string wide = "{NET=A\n(PIN";
        for (int i = 0; i < 501; ++i)
            wide += " X=1";
        wide += ")\n";
        struct Case {
            std::string text;
            std::string message;
        };
        for (const Case& c : {
                 // Each case breaks one rule the reader checks; reported line numbers count from 1
                 // and name the line where the problem was found.
                 Case { "{STACKUP\n(SIGNAL L=TOP)\n}\n{NET=A\n(PIN X=1 Y=1 R=U1.1 P=X)\n",
                     "The file has no units line ({UNITS=ENGLISH or {UNITS=METRIC), so no "
                     "position can be read." },
                 Case { "{UNITS=METRIC}\n{NET=A\n(PIN X=1 Y=1 R=U1.1 P=X)\n",
                     "The file has no stackup layers ((SIGNAL or (PLANE lines)." },
                 Case { head + "{NET=A\n(PIN X=1 Y=1 R=U1 P=X)\n",
                     "Line 6: The pin reference \"U1\" has no \".\"." },
                 Case { head + "{DEVICES\n(? REF=U1 L=TOP)\n",
                     "Line 5: The file ends inside the {DEVICES block." },
                 Case {
                     head + "{PADSTACK=A,0.01\n", "Line 5: The file ends after a {PADSTACK line." },
                 Case { head
                         + "{PADSTACK=A\n(MDEF,0,-0.05,0.05,0)\n{NET=A\n(PIN X=1 Y=1 R=U1.1 "
                           "P=A)\n",
                     "Line 5: A padstack has a negative size." },
                 Case { head + "{NET=A\n(PIN X=1e12 Y=1 R=U1.1 P=X)\n",
                     "Line 6: A pad lies beyond the coordinates a job file can hold." },
                 Case { head + "{NET=A\n(SEG X1=0 Y1=0 X2=1 Y2=0 W=40 L=TOP)\n",
                     "Line 6: A number is too large for its field." },
                 Case { head + wide, "Line 6: A line holds more than 500 fields." },
                 Case { head + "{NET=A\n}\n{END}\n", "No pads were found in the file." },
             }) {
            SCOPED_TRACE(c.text);
            const CadReadResult result = readText(c.text);
            ASSERT_FALSE(result);
            // The shown message is the reader's general failure text, a newline, then the specific
            // reason.
            EXPECT_EQ(cadRefusalMessage(hyperlynxReader().texts, result.refusal),
                std::string(kHyperlynxFailureText) + "\n" + c.message);
        }
    }

    // Clears the global board before and after each test, so no test sees pads left by another;
    // read points the recording context at a file and calls the import directly.
    class HyperlynxImport : public ::testing::Test, protected test::ChangedCopies
    {
    protected:
        void SetUp() override { gBoardModel.reset(); }
        void TearDown() override { gBoardModel.reset(); }
        bool read(const std::string& path)
        {
            context.fileToChoose = path;
            return IP_Hyperlynx_ReadHYP(context);
        }
        RecordingImportContext context;
    };

    // Both menu entries must lead to the same reader; the model is cleared before each, so the pad
    // count of 6 comes from one read only.
    TEST_F(HyperlynxImport, BothMenuItemsReadAndTheJobDatabaseKeepsTheBoard)
    {
        registerNeutralReaders();
        for (const char* control : { "mnuMDI_PADSPowerPCBHyperLynx", "mnuMDI_ProtelHyperLynx" }) {
            SCOPED_TRACE(control);
            gBoardModel.reset();
            context.fileToChoose = fixture("pads.hyp");
            EXPECT_TRUE(runCadMenuItem(control, context));
            EXPECT_EQ(gPadTable.count(), 6);
            EXPECT_EQ(gJobPath, fixture("pads.hyp"));
        }
        // Only the last recorded dialog is checked, for its title and file filter.
        ASSERT_FALSE(context.dialogs.empty());
        EXPECT_EQ(context.dialogs.back().title, "Read HyperLynx File");
        EXPECT_EQ(context.dialogs.back().filter, "HyperLynx (*.hyp)|*.hyp");
        EXPECT_EQ(context.layerList.size(), 3u);

        // Writes the imported board to a job file in the test's directory and reads it back to
        // compare pads, tracks and layers.
        const fs::path job = dir.path() / "imported.ktv";
        ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, job).ok);
        BoardModel reread;
        ASSERT_EQ(MDI_Read_KTVDatabase(reread, job).status, JobReadStatus::Read);
        EXPECT_TRUE(std::ranges::equal(reread.PadTable.records(), gPadTable.records()));
        EXPECT_EQ(reread.Tracks, gBoardModel.Tracks);
        // The job file keeps the items without their trailing blanks.
        ASSERT_EQ(reread.LayerList.size(), gLayerList.size());
        // Trailing blanks are trimmed with find_last_not_of(' ') + 1; an all-blank item would give
        // npos + 1, which is 0, and so an empty string.
        for (std::size_t i = 0; i < gLayerList.size(); ++i)
            EXPECT_EQ(reread.LayerList[i],
                gLayerList[i].substr(0, gLayerList[i].find_last_not_of(' ') + 1));
    }

    TEST_F(HyperlynxImport, ARefusedFileLeavesTheBoardAndACutFileIsWarned)
    {
        // A board is loaded first so the refused read below can be shown to leave it unchanged.
        ASSERT_TRUE(read(fixture("kicad.hyp")));
        // Copies the records, because the table may be replaced by the later reads.
        const std::vector<PadRecord> before(gPadTable.records().begin(), gPadTable.records().end());

        // Cut inside the device block: refused with its line, the board as it was.
        const std::string pads = slurp(fixture("pads.hyp"));
        EXPECT_FALSE(read(write("cut.hyp", pads.substr(0, pads.find("(R REF=R1")))));
        // A refusal produces exactly one message.
        ASSERT_EQ(context.messages.texts().size(), 1u);
        EXPECT_EQ(context.messages.texts()[0],
            std::string(kHyperlynxFailureText)
                + "\nLine 13: The file ends inside the {DEVICES block.");
        EXPECT_TRUE(std::ranges::equal(gPadTable.records(), before));

        // Cut inside the nets: read, with the warning that it may be incomplete.
        context.messages.clear();
        // Cutting before the VCC net leaves the TP1 pin and the three GND pads, 4 in all, and
        // lacks {END}, so the file is read but with the warning below.
        EXPECT_TRUE(read(write("cut.hyp", pads.substr(0, pads.find("{NET=VCC")))));
        EXPECT_EQ(gPadTable.count(), 4);
        EXPECT_EQ(context.messages.texts(),
            (std::vector<std::string> { "The file has no end record ({END}): it may be "
                                        "incomplete." }));
    }

} // namespace
} // namespace ktv
