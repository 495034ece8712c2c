// The Cadence pair on the files written for these tests (fixtures/cadence): the pads file with its
// layer block and long names, the tracks report, the form that picks both, and refused files.
#include "cadimport/common/cad_menu.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/cadence_reader.h"
#include "cadimport/neutral/ui/cadence_form.h"
#include "native_reader_support.h"
#include "qt_test_environment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds the path of a file in the cadence fixture folder through nativeFixture, so every test
// names a fixture by its bare file name.
std::string fixture(const std::string& name)
{
    return nativeFixture("cadence", name);
}

// What fixtures/cadence/pads.ipc holds (CUST units of 0.0001 inch).
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "U1", "1", "", "", 0, " ", 1, 1000, 2000, 6, 60, 40 },
    // Turned by 90: the sizes swap.
    { 2, "VCC", "U1", "2", "", "", 0, " ", 1, 1050, 2000, 6, 40, 60, 90 },
    // A drilled pad is round with the hole's size, whatever sizes the record gives.
    { 1, "GND", "J1", "1", "", "", 32, "P", 0, 500, 500, 1, 32, 32 },
    // The alias 00001 of a long net name record whose column 1 is "C".
    { 3, "LONG_CLOCK_NET_NAME_OF_THE_BOARD", "U2", "3", "", "", 0, " ", 4, -200, 1500, 1, 50, 0 },
    // N/C: a single-pin net numbered from the three nets on, by its position.
    { 8, "VORLO_SPNET8", "U2", "4", "", "", 0, " ", 4, -250, 1500, 1, 50, 0 },
    // No reference designator: no pseudo component.
    { 2, "VCC", "", "", "", "", 12, "P", 0, 1200, 2100, 1, 12, 12 },
};

// Every test that reads pads.ipc compares the pad table with the same six records of kBoardPads,
// in file order.
void expectBoardPads(const GrowableTable<PadRecord>& pads)
{
    expectFullPads(pads, kBoardPads);
}

// The segments of fixtures/cadence/tracks.txt: lines of etch that connect, with the pads file's
// net and layer numbers; arcs, other classes, lines that do not connect and a record shifted by
// an empty field are passed over.
const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 1000, 2000, 1500, 2000, 1, 8 },
    { 2, 1050, 2000, 1050, 2500, 4, 10 }, // 1050.5 rounds to the even 1050
    { 3, -200, 1500, -200, 1800, 2, 12 },
};

// The status sequence of a full read with a tracks file: steps 2/7 to 7/7 for the pads file, an
// empty text, the tracks status, then two empty texts. Step 1/7 is missing because the fixture
// already has CR LF line ends; the line-feed-only copy in PadsFileWithLineFeedsAloneReadsTheSame
// shows it first.
const std::vector<std::string> kStatusTexts = { "2/7 - Reading File Header and Units...",
    "3/7 - Reading Long Net Names...", "4/7 - Reading Net Names...",
    "5/7 - Reading Pad Information...", "6/7 - Allocating Single Pin Nets...",
    "7/7 - Building Layer List...", "", kCadenceTracksStatus, "", "" };

class CadenceReader : public ReaderFileTest
{
protected:
    // Clears the recorded messages and status texts before each read, so a test that reads several
    // times checks only what the last read produced.
    bool readFiles(const std::string& pads, const std::string& tracks)
    {
        context.messages.clear();
        context.statusTexts.clear();
        return IP_Cadence_ReadFiles(context, pads, tracks);
    }
};

TEST_F(CadenceReader, PadsAndSegmentsWithTheirNetsAndLayers)
{
    // A full read of the pads file and the tracks file must succeed and raise no message at all.
    ASSERT_TRUE(readFiles(fixture("pads.ipc"), fixture("tracks.txt")));
    EXPECT_TRUE(context.messages.texts().empty());
    expectBoardPads(gPadTable);
    expectSegments(gTracks, kBoardSegments);
    // The layers of the layer block, up to the padstack block; not the pads' access codes.
    const std::vector<std::string> layers = { "1 - TOP", "2 - GND", "4 - BOTTOM" };
    // The read stores the same layer list in the board and hands it to the context, so the two
    // lists must match.
    EXPECT_EQ(gLayerList, layers);
    EXPECT_EQ(context.layerList, layers);
    // The layer codes come from the layer block: top is its first number (1) and bottom its last
    // (4), while the through code is "00".
    EXPECT_EQ(gLayerCodeThrough, "00");
    EXPECT_EQ(gLayerCodeTop, "1");
    EXPECT_EQ(gLayerCodeBottom, "4");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(gJobPath, fixture("pads.ipc"));
    EXPECT_EQ(context.statusTexts, kStatusTexts);
    // The busy state is switched on once and off once for the whole read, however many steps it
    // has.
    EXPECT_EQ(context.busyChanges, (std::vector<bool> { true, false }));
    expectJobReadBack();
}

TEST_F(CadenceReader, PadsFileWithoutTracksFile)
{
    // An empty tracks path and a path to a file that does not exist are both taken as "no tracks
    // file". Either way the read succeeds, gives the pads and no segments, and never shows the
    // tracks status.
    for (const std::string& tracks : { std::string(), fixture("no_such_tracks.txt") }) {
        SCOPED_TRACE(tracks);
        ASSERT_TRUE(readFiles(fixture("pads.ipc"), tracks));
        EXPECT_TRUE(context.messages.texts().empty());
        expectBoardPads(gPadTable);
        EXPECT_EQ(gTracks.count(), 0);
        // The run of statuses still ends with an empty text, which clears the status bar.
        EXPECT_EQ(context.statusTexts.back(), "");
        EXPECT_EQ(std::count(
                      context.statusTexts.begin(), context.statusTexts.end(), kCadenceTracksStatus),
            0);
    }
}

TEST_F(CadenceReader, PadsFileWithLineFeedsAloneReadsTheSame)
{
    std::string text = fileText(fixture("pads.ipc"));
    // Removing every CR turns the fixture into a line-feed-only copy. That copy must give the same
    // pads and segments, and the reader first shows the 1/7 preparing step.
    std::erase(text, '\r');
    ASSERT_TRUE(readFiles(write("pads_lf.ipc", text), fixture("tracks.txt")));
    EXPECT_EQ(context.statusTexts.front(), "1/7 - Preparing File...");
    expectBoardPads(gPadTable);
    expectSegments(gTracks, kBoardSegments);
}

TEST_F(CadenceReader, SegmentsOfAnUnknownNetOrLayerAreLeftOutWithAWarning)
{
    // tracks_unknown.txt holds one good segment and three that name a net or layer missing from
    // the pads file. Only the good one is kept.
    ASSERT_TRUE(readFiles(fixture("pads.ipc"), fixture("tracks_unknown.txt")));
    // Net 0 would join the segments of every unknown net; layer 0 is every layer.
    expectSegments(gTracks, { { 1, 1000, 2000, 1500, 2000, 1, 8 } });
    // All three left-out segments are reported in one warning, which gives their count and the
    // line of the first one. The pads are still read in full.
    ASSERT_EQ(context.messages.texts().size(), 1u);
    EXPECT_EQ(context.messages.texts()[0],
        "3 track segments name a net or layer that the pads file does not define and were left "
        "out (the first at line 2 of the tracks file).");
    EXPECT_EQ(context.messages.shown()[0].icon, MsgIcon::Exclamation);
    expectBoardPads(gPadTable);
}

TEST_F(CadenceReader, RefusedFilesLeaveTheBoardAsItWas)
{
    const std::string pads = fileText(fixture("pads.ipc"));
    const std::string tracks = fileText(fixture("tracks.txt"));
    const std::string padsFailure = std::string(kCadencePadsFailureText) + "\n";
    const std::string tracksFailure = std::string(kCadenceTracksFailureText) + "\n";
    // "C" followed by " F0" to " F99" makes 101 fields, one more than a layer-block line may hold.
    std::string wide = "C";
    for (int i = 0; i < 100; ++i)
        wide += " F" + std::to_string(i);
    // "S" followed by "!0" to "!499" makes 501 fields when split on the tracks file's "!"
    // separator, one more than its limit of 500.
    std::string manyFields = "S";
    for (int i = 0; i < 500; ++i)
        manyFields += "!" + std::to_string(i);
    struct Case {
        const char* what;
        std::string pads;
        std::string tracks; // empty: none
        std::string message;
    };
    // Each case damages one file. Pads cases cut the text short or replace one token, which gives
    // a missing unit, a missing block, a number too large for its field or too many fields. The
    // error names the line where this happens. A case with an empty tracks text reads without a
    // tracks file.
    const std::vector<Case> cases = {
        { "cut inside a test record", pads.substr(0, pads.find("X+010500")), "",
            padsFailure + "Line 20: The test record ends before its X and Y." },
        { "no units", replacedFirst(pads, "P  UNITS CUST 0", "P  JOB"), "",
            padsFailure + "no units record of SI or CUST units" },
        { "no layer block", replacedFirst(pads, "BOARD LAYER INFORMATION", "BOARD LAYERS"), "",
            padsFailure + "The file names no layer in a BOARD LAYER INFORMATION block." },
        { "layer number beyond 32 bits",
            replacedFirst(pads, "0.0012     1", "0.0012     99999999999"), "",
            padsFailure + "Line 8: The layer number is too large for its field." },
        { "layer line of 101 fields", replacedFirst(pads, "C  ----\r", wide + "\r"), "",
            padsFailure + "Line 10: A line of the layer block holds more than 100 fields." },
        { "X beyond 32 bits", replacedFirst(pads, "X+012000Y", "X+1E+099Y"), "",
            padsFailure + "Line 24: A number of the test record is too large for its field." },
        { "no test record", pads.substr(0, pads.find("317GND")), "",
            padsFailure + "No pads were found in the file." },
        { "coordinate beyond 32 bits", pads,
            replacedFirst(tracks, "1500.00!2000.00!8.00", "1500.00!99999999999!8.00"),
            tracksFailure + "Line 2: The value \"99999999999\" is too large for its field." },
        { "width beyond 16 bits", pads, replacedFirst(tracks, "2500.00!10.00", "2500.00!40000"),
            tracksFailure + "Line 3: The value \"40000\" is too large for its field." },
        { "line of 501 fields", pads, tracks + manyFields + "\n",
            tracksFailure + "Line 9: The line holds more than 500 fields." },
    };

    // A good read first sets up a known board. A test point and a prober alignment are then added,
    // so the before/after comparison also covers tables outside the pads and tracks.
    ASSERT_TRUE(readFiles(fixture("pads.ipc"), fixture("tracks.txt")));
    TestPointRecord point;
    point.NetNumber = 7;
    gTestPointTable.append(point);
    gProberAlignment1X = 123;
    // The snapshot is taken after those additions, so every refused read below must leave each
    // part equal to this copy.
    const BoardModel before = gBoardModel;
    // A refused read must not push a new layer list to the context, so the update count must stay
    // the same.
    const int layerUpdates = context.layerListUpdates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites pads.ipc and tracks.txt in the test folder. An empty tracks text
        // passes an empty path, so no tracks file is read.
        const std::string padsPath = write("pads.ipc", c.pads);
        const std::string tracksPath = c.tracks.empty() ? "" : write("tracks.txt", c.tracks);
        // A refused read returns false and shows exactly one message with an OK button. It must
        // also leave the busy state off.
        EXPECT_FALSE(readFiles(padsPath, tracksPath));
        ASSERT_EQ(context.messages.texts().size(), 1u);
        EXPECT_EQ(context.messages.texts()[0], c.message);
        EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
        EXPECT_FALSE(context.busy());
        EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
        EXPECT_TRUE(gTracks == before.Tracks);
        EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
        EXPECT_EQ(gBoardModel.ProberAlignment, before.ProberAlignment);
        EXPECT_EQ(gLayerList, before.LayerList);
        EXPECT_EQ(gLayerCodeTop, before.LayerCodeTop);
        EXPECT_EQ(gLayerCodeBottom, before.LayerCodeBottom);
        EXPECT_EQ(gJobPath, before.JobPath);
        EXPECT_EQ(context.layerListUpdates, layerUpdates);
    }
    // A pads file that cannot be read at all.
    EXPECT_FALSE(readFiles(fixture("no_such_pads.ipc"), ""));
    ASSERT_EQ(context.messages.texts().size(), 1u);
    EXPECT_EQ(context.messages.texts()[0].rfind(padsFailure + "the file cannot be read", 0), 0u);
    EXPECT_EQ(gJobPath, before.JobPath);
}

TEST(CadenceLayerBlock, ReadFromItsOpeningLineToThePadstackBlock)
{
    // The opening line of the layer block, followed by four C lines of headings.
    const std::string heading = "C  BOARD LAYER INFORMATION\nC\nC  A B C D E F\nC\nC\n";
    // The row before the heading, the SHORT row and the PAD row after the padstack line are not
    // taken. Only TOP (1) and BOTTOM (6) remain.
    const auto layers = IP_CadenceIPCD356_ReadLayerInformation("C  TOP X X X 9\n" + heading
        + "C  TOP ETCH M 0.1 1\nC  SHORT 1 2 3\n"
        + "C  BOTTOM ETCH M 0.1 6\nC  PADSTACK INFORMATION\nC  PAD A B C 7\n");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Name, "TOP");
    EXPECT_EQ(layers[0].Number, 1);
    EXPECT_EQ(layers[1].Name, "BOTTOM");
    EXPECT_EQ(layers[1].Number, 6);
    // Without the padstack block the block runs to the end of the file, but only a row that
    // ends in its layer number is a layer: a test record is none.
    const auto open = IP_CadenceIPCD356_ReadLayerInformation(
        heading + "C  TOP ETCH M 0.1 1\n317GND U1 -1 D0000 A01X+0 Y+0\nC  INNER ETCH M 0.1 3\n");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1].Name, "INNER");
    EXPECT_EQ(open[1].Number, 3);
}

TEST_F(CadenceReader, FormPicksBothFilesAndTheMenuItemReadsThem)
{
    const std::string pads = fixture("pads.ipc");
    const std::string tracks = fixture("tracks.txt");
    bool formSeen = false;
    // A zero-delay timer runs once the modal form's event loop is running, so the lambda can drive
    // the form while runCadMenuItem waits on it.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<CadenceForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        formSeen = true;
        EXPECT_EQ(form->objectName(), QStringLiteral("frmBRCadenceUI"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Select Cadence Inputs"));
        // fileToChoose is the name the recording context's file dialog returns, so it is set
        // before each browse click.
        context.fileToChoose = pads;
        form->findChild<QPushButton*>(QStringLiteral("cmdBrowsePADSFile"))->click();
        context.fileToChoose = tracks;
        form->findChild<QPushButton*>(QStringLiteral("cmdBrowseTRACKSSFile"))->click();
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("txtCadencePADSFilename"))->text(),
            QString::fromStdString(pads));
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("txtCadenceTRACKSFilename"))->text(),
            QString::fromStdString(tracks));
        // Processing with both names filled reads the files and closes the form, which lets
        // runCadMenuItem return true.
        form->findChild<QPushButton*>(QStringLiteral("cmdProcessFiles"))->click();
    });
    const CadMenuEntry* entry = findCadMenuEntry("mnuMDI_CadenceIPCD356TrackFiles");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->planned);
    registerNeutralReaderForms();
    EXPECT_TRUE(runCadMenuItem("mnuMDI_CadenceIPCD356TrackFiles", context));
    EXPECT_TRUE(formSeen);
    // Each browse click opens one recorded file dialog, so two clicks give two dialogs.
    ASSERT_EQ(context.dialogs.size(), 2u);
    EXPECT_EQ(context.dialogs[0].title, "Read Cadence IPC-D-356");
    EXPECT_EQ(context.dialogs[0].filter, "IPC (*.*)|*.*");
    EXPECT_EQ(context.dialogs[0].fileName, "");
    EXPECT_EQ(context.dialogs[1].title, "Cadence tracks File");
    EXPECT_EQ(context.dialogs[1].filter, "(*.*)|*.*");
    // The form's dialog offers the name it returned last.
    EXPECT_EQ(context.dialogs[1].fileName, pads);
    expectBoardPads(gPadTable);
    expectSegments(gTracks, kBoardSegments);
}

TEST_F(CadenceReader, FormStaysOpenWithoutAPadsFileAndCancelChangesNothing)
{
    // A first read without tracks gives a board to compare against once the form is cancelled.
    ASSERT_TRUE(readFiles(fixture("pads.ipc"), ""));
    const BoardModel before = gBoardModel;
    context.messages.clear();
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<CadenceForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Process with no pads file, and again after browsing to a file that does not exist, both
        // show kMsgPadsFileRequired and keep the form open.
        form->findChild<QPushButton*>(QStringLiteral("cmdProcessFiles"))->click();
        context.fileToChoose = fixture("no_such_pads.ipc");
        form->findChild<QPushButton*>(QStringLiteral("cmdBrowsePADSFile"))->click();
        form->findChild<QPushButton*>(QStringLiteral("cmdProcessFiles"))->click();
        stayed = form->isVisible();
        // Cancel closes the form without reading, so the menu item returns false and the board
        // keeps the snapshot's pads and job path.
        form->findChild<QPushButton*>(QStringLiteral("cmdCancelCadence"))->click();
    });
    registerNeutralReaderForms();
    EXPECT_FALSE(runCadMenuItem("mnuMDI_CadenceIPCD356TrackFiles", context));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(context.messages.texts(),
        (std::vector<std::string> { kMsgPadsFileRequired, kMsgPadsFileRequired }));
    EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
    EXPECT_EQ(gJobPath, before.JobPath);
}

TEST(CadenceInputs, CancelledBrowsesAsTheFormsDialogAnswersThem)
{
    RecordingImportContext context;
    // CadenceInputs is driven here without a form, through the same browse and process calls the
    // form's buttons use.
    CadenceInputs inputs(context);
    context.fileToChoose = "/boards/pads.ipc";
    inputs.browsePadsFile();
    EXPECT_EQ(inputs.PadsFilename(), "/boards/pads.ipc");
    // A cancelled tracks dialog returns the name it returned last: the pads file's.
    context.fileToChoose.reset();
    inputs.browseTracksFile();
    EXPECT_EQ(inputs.TracksFilename(), "/boards/pads.ipc");
    // A cancelled pads dialog empties the pads path.
    inputs.browsePadsFile();
    EXPECT_EQ(inputs.PadsFilename(), "");
    // With the pads path emptied, both process calls refuse to read and return false.
    EXPECT_FALSE(inputs.processFiles());
    EXPECT_FALSE(inputs.ProcessFiles());
}

} // namespace
