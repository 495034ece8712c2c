// The common parts of every CAD import: builders, line-end check, single-pin nets, layer list,
// menu table, the Qt import context and the hand-over to the IPC-2581 converter.
#include "cadimport/common/board_builders.h"
#include "cadimport/common/cad_read.h"
#include "cadimport/common/line_ends.h"
#include "cadimport/common/pin_index.h"
#include "cadimport/common/reader_procedure.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/common/ui/ipc2581_handover.h"
#include "cadimport/common/ui/qt_import_context.h"
#include "cadimport/common/view_map.h"
#include "platform/compat/numbers.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <filesystem>
#include <fstream>

using namespace ktv;

namespace
{

// Appends a pad of component U1, pin 1 with the given net and access. Net 0 gets an empty name,
// which marks a pad without a net.
void addPad(GrowableTable<PadRecord>& pads, std::int32_t net, std::int16_t access = 0)
{
    appendPad(pads,
        { .NetNumber = net,
            .NetName = net ? "N" : "",
            .Component = "U1",
            .Pin = "1",
            .Access = access,
            .FeatureShape = 1,
            .FeatureSizeX = 1,
            .FeatureSizeY = 1 });
}

} // namespace

TEST(BoardBuilders, TargetPadSwapsTurnedRectanglesInTheCallersSizes)
{
    struct Case {
        std::int16_t shape, rotation;
        std::int32_t sizeX, sizeY;
    };
    // Shape 6 at 90 or 270 degrees swaps 40 by 20 into 20 by 40. At 180 degrees it keeps 40 by 20,
    // and shape 1 keeps its sizes even at 90.
    for (const Case& c : { Case { 6, 90, 20, 40 }, Case { 6, 270, 20, 40 }, Case { 6, 180, 40, 20 },
             Case { 1, 90, 40, 20 } }) {
        GrowableTable<PadRecord> pads;
        std::int32_t sx = 40, sy = 20;
        // The swap changes the caller's two variables in place. The pad then stores the swapped
        // sizes without turning them again.
        IP_Target_SwapRotatedPadSize(c.rotation, sx, sy, c.shape);
        appendPad(pads,
            { .NetNumber = 5,
                .NetName = "NET",
                .Component = "U1",
                .Pin = "1",
                .PackageDescription = "PKG",
                .HoleSize = toInt16(30),
                .Plated = "P",
                .Access = toInt16(2),
                .X = 100,
                .Y = 200,
                .FeatureShape = c.shape,
                .FeatureSizeX = static_cast<double>(sx),
                .FeatureSizeY = static_cast<double>(sy),
                .FeatureRotation = c.rotation });
        EXPECT_EQ(sx, c.sizeX);
        EXPECT_EQ(sy, c.sizeY);
        ASSERT_EQ(pads.count(), 1);
        EXPECT_EQ(pads[0].FeatureSizeX, c.sizeX);
        EXPECT_EQ(pads[0].FeatureSizeY, c.sizeY);
        EXPECT_EQ(pads[0].Access, 2);
        EXPECT_EQ(pads[0].X, 100);
    }
    // A hole that does not fit its field is refused before anything is added.
    GrowableTable<PadRecord> pads;
    // 40000 is more than the 32767 a 16-bit hole size can hold. The append throws OverflowError
    // and the table stays empty.
    EXPECT_THROW(appendPad(pads, { .HoleSize = toInt16(40000) }), OverflowError);
    EXPECT_EQ(pads.count(), 0);
}

TEST(BoardBuilders, AppendKeepsOneZeroFilledSpareAndCutsTexts)
{
    CadBoardData board;
    // The 25-letter component name is cut to its first 20 letters when the record is stored.
    for (int i = 0; i < 3; ++i)
        appendPad(board.PadTable,
            { .NetNumber = i,
                .NetName = "NET",
                .Component = "ABCDEFGHIJKLMNOPQRSTUVWXY",
                .Pin = "1",
                .FeatureShape = 1,
                .FeatureSizeX = 1,
                .FeatureSizeY = 1 });
    EXPECT_EQ(board.PadTable.count(), 3);
    EXPECT_EQ(board.PadTable[0].Component.view(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(board.PadTable[2].NetNumber, 2);
    // After the last record the table keeps one spare record that equals a default PadRecord.
    EXPECT_EQ(board.PadTable.spare(), PadRecord {});

    // After one segment, TrackType[1] already reads 0, because the slot past the count is
    // zero-filled.
    IP_Eagle_AddTrackSegment(board.Tracks, 4, 1, 2, 3, 4, 1, 10, 7);
    ASSERT_EQ(board.Tracks.count(), 1);
    EXPECT_EQ(board.Tracks.TrackType[0], 7);
    EXPECT_EQ(board.Tracks.TrackType[1], 0);

    board.LayerCodeBottom = "02";
    board.LayerList = { "1", "2" };
    // The GenCad clear empties only the pads and tracks and keeps the layer codes and list. The
    // IPC-D-356 clear also sets the codes to "n/a" and empties the list.
    IP_GenCad_ClearBoardData(board);
    EXPECT_EQ(board.PadTable.count(), 0);
    EXPECT_EQ(board.Tracks.count(), 0);
    EXPECT_EQ(board.LayerCodeBottom, "02");
    EXPECT_EQ(board.LayerList.size(), 2u);
    IP_IPCD356_ClearBoardData(board);
    EXPECT_EQ(board.LayerCodeThrough, "n/a");
    EXPECT_EQ(board.LayerCodeBottom, "n/a");
    EXPECT_TRUE(board.LayerList.empty());
}

TEST(ReaderProcedure, SinglePinNetsNumberedByPosition)
{
    CadBoardData board;
    GrowableTable<PadRecord>& pads = board.PadTable;
    for (std::int32_t net : { 0, 5, 6, 0, 7 })
        addPad(pads, net);
    // A pad without a net gets 58 plus its position: position 0 gives 58 and position 3 gives 61.
    // Each such pad is named VORLO_SPNET with its number, while pads with a net keep theirs.
    IP_AddSinglePinNets(board, 58);
    EXPECT_EQ(pads[0].NetNumber, 58);
    EXPECT_EQ(pads[0].NetName, FixedText<50>("VORLO_SPNET58"));
    EXPECT_EQ(pads[1].NetNumber, 5);
    EXPECT_EQ(pads[3].NetNumber, 61);
    EXPECT_EQ(pads[3].NetName, FixedText<50>("VORLO_SPNET61"));
}

TEST(ReaderProcedure, LayerListReachesTheHighestAccess)
{
    struct Case {
        std::vector<std::int16_t> access;
        const char* bottom;
        std::size_t items;
    };
    // Access {0,1,2} gives layers "1" and "2" with bottom "02". No pads still gives two layers.
    // Access {1,6,3} gives six layers "1" to "6" with bottom "6".
    for (const Case& c :
        { Case { { 0, 1, 2 }, "02", 2 }, Case { {}, "02", 2 }, Case { { 1, 6, 3 }, "6", 6 } }) {
        CadBoardData board;
        for (std::int16_t a : c.access)
            addPad(board.PadTable, 1, a);
        IP_BuildLayerList(board);
        EXPECT_EQ(board.LayerCodeThrough, "00");
        EXPECT_EQ(board.LayerCodeTop, "01");
        EXPECT_EQ(board.LayerCodeBottom, c.bottom);
        ASSERT_EQ(board.LayerList.size(), c.items);
        EXPECT_EQ(board.LayerList.front(), "1");
        EXPECT_EQ(board.LayerList.back(), std::to_string(c.items));
        EXPECT_EQ(board.DisplayLayer, 1);
    }
}

TEST(CadPinIndex, FindsTheFirstAndLastOfEachComponentAndPinAsAdded)
{
    CadPinIndex index;
    // U1 pin 1 listed three times among other pins; names that differ only by component or
    // pin; many pins of one component, so that each is found among a long run.
    index.add("U1", "1", 10);
    index.add("U2", "1", 20);
    index.add("U1", "2", 11);
    index.add("U1", "1", 12);
    index.add("U10", "", 30);
    for (int p = 0; p < 200; ++p)
        index.add("J1", p % 2 ? "A" : "B", p); // two names, each 100 times
    index.add("U1", "1", 13);
    // finish comes after every add and before any lookup.
    index.finish();

    struct Case {
        const char* component;
        const char* pin;
        std::int32_t first;
        std::int32_t last;
    };
    const Case cases[] = {
        { "U1", "1", 10, 13 }, { "U1", "2", 11, 11 }, { "U2", "1", 20, 20 }, { "U10", "", 30, 30 },
        { "J1", "B", 0, 198 }, { "J1", "A", 1, 199 },
        { "U1", "3", -1, -1 }, // a pin the component lacks
        { "U3", "1", -1, -1 }, // a component without pins
        { "U", "11", -1, -1 }, // the same letters split elsewhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.pin);
        EXPECT_EQ(index.first(c.component, c.pin), c.first);
        EXPECT_EQ(index.last(c.component, c.pin), c.last);
    }
    // pinsOf gives one entry per add: U1 was added four times but has only two distinct pins.
    EXPECT_EQ(index.pinsOf("U1").size(), 4u);
    EXPECT_TRUE(index.pinsOf("U3").empty());
}

TEST(CadViewMap, FindsWhatAHashMapFindsThroughGrowth)
{
    // Names of every length up to 40 (each way of hashing), many sharing their first or last
    // eight letters, and the empty name; entered without a reserve so that the table grows many
    // times, some twice with another value.
    std::vector<std::string> names { "" };
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        // The number followed by i%41 letters N, so i = 45 gives "45NNNN". Lengths run from 1 to
        // more than 40.
        names.push_back(std::string(static_cast<std::size_t>(i % 41), 'N').replace(0, 0, n));
        names.push_back("COMMON__" + n + "__SUFFIX");
    }
    CadViewMap<std::int32_t> map;
    // The map under test is checked against std::unordered_map. Its keys are string_views into
    // names, so names must not change while either map is used.
    std::unordered_map<std::string_view, std::int32_t> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [it, added] = map.try_emplace(names[i], static_cast<std::int32_t>(i));
        // The map and the unordered_map must agree on whether each insertion is new, and on the
        // value the name then holds.
        EXPECT_EQ(added, expected.try_emplace(names[i], static_cast<std::int32_t>(i)).second);
        EXPECT_EQ(it->second, expected.at(names[i]));
    }
    EXPECT_FALSE(map.try_emplace(names[5], -1).second);
    ASSERT_EQ(map.size(), expected.size());
    for (const std::string& name : names) {
        const auto it = map.find(name);
        ASSERT_NE(it, map.end()) << name;
        EXPECT_EQ(it->first, name);
        EXPECT_EQ(it->second, expected.at(name));
    }
    // Prefixes, a name one letter too long and names that were never entered must all give end().
    for (const char* absent : { "COMMON__", "x", "NNNN", "0N", "COMMON__1__SUFFIXX" })
        EXPECT_EQ(map.find(absent), map.end()) << absent;
    std::size_t seen = 0;
    // Iterating must visit each entry once with its value; the count checked afterwards proves no
    // entry is repeated.
    for (const auto& [name, value] : std::as_const(map)) {
        EXPECT_EQ(value, expected.at(name));
        ++seen;
    }
    EXPECT_EQ(seen, expected.size());

    // A map that has never had an entry finds nothing and iterates over nothing. Indexing it
    // inserts the name.
    CadViewMap<std::int32_t> empty;
    EXPECT_EQ(empty.find(""), empty.end());
    EXPECT_EQ(empty.begin(), empty.end());
    empty["A"] = 3;
    EXPECT_EQ(empty.find("A")->second, 3);
}

TEST(LineEnds, CheckLooksAtTenLinesAndCopyEndsEveryLineWithCrLf)
{
    EXPECT_TRUE(fileHasCR("a\r\nb\r\n"));
    EXPECT_FALSE(fileHasCR("a\nb\n"));
    EXPECT_FALSE(fileHasCR(""));
    std::string late;
    for (int i = 0; i < 10; ++i)
        late += "x\n";
    // Only the first ten lines are checked: a CR on the tenth line is found, but one on the
    // eleventh is not.
    EXPECT_TRUE(fileHasCR("x\nx\nx\nx\nx\nx\nx\nx\nx\nx\r\n"));
    EXPECT_FALSE(fileHasCR(late + "y\r\n"));
    // The copy keeps a CR that stands before an LF.
    std::string copied;
    for (int i = 0; i < 10; ++i)
        copied += "x\r\n";
    // Each LF becomes CR LF and a CR already before an LF is kept. So "y\r\n" becomes "y\r\r\n",
    // and a last line with no end, "z", gets CR LF added.
    EXPECT_EQ(normaliseLineEnds(late + "y\r\nz").view(), copied + "y\r\r\nz\r\n");
    EXPECT_EQ(normaliseLineEnds("a\n\nb\n").view(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(normaliseLineEnds("").view(), "");
    EXPECT_EQ(normaliseLineEnds("\n").view(), "\r\n");
    EXPECT_EQ(normaliseLineEnds("ab").view(), "ab\r\n");
}

TEST(LineEnds, CountFindsEveryByteAcrossBlocksAndTheRest)
{
    EXPECT_EQ(countByte("", '\r'), 0u);
    // Texts shorter and longer than a block, a CR in every place and at both ends.
    for (const std::size_t size : { 1u, 63u, 64u, 65u, 200u, 1000u }) {
        SCOPED_TRACE(size);
        EXPECT_EQ(countByte(std::string(size, '\r'), '\r'), size);
        std::string text(size, 'x');
        text.front() = text.back() = '\n';
        // For size 1 the front and back are the same byte, so only one LF is counted.
        EXPECT_EQ(countByte(text, '\n'), size == 1 ? 1u : 2u);
        EXPECT_EQ(countByte(text, '\r'), 0u);
    }
}

TEST(CadMenu, TableNamesEveryItemOnce)
{
    const auto& menu = cadNetlistMenu();
    EXPECT_STREQ(menu.front().caption, "Read IPC2581 File");
    EXPECT_STREQ(menu.back().control, "mnuMDI_VutraxEngineersCrossReference");
    int ipcd356 = 0;
    for (const CadMenuEntry& entry : menu) {
        // Looking up each control name gives back that same entry, which shows that no control
        // appears twice in the table.
        EXPECT_EQ(findCadMenuEntry(entry.control), &entry);
        ipcd356 += std::string(entry.reader) == "IP_IPCD356_ReadNetlist";
    }
    // Exactly three menu entries use the IPC-D-356 netlist reader.
    EXPECT_EQ(ipcd356, 3);
    EXPECT_EQ(findCadMenuEntry("mnuMDI_Nothing"), nullptr);
    RecordingImportContext context;
    // An unknown control, or an entry with no reader built in, returns false before any file
    // dialog opens.
    EXPECT_FALSE(runCadMenuItem("mnuMDI_Nothing", context));
    EXPECT_FALSE(runCadMenuItem("mnuMDI_PrismaCXFFile", context)); // no reader built in
    EXPECT_TRUE(context.dialogs.empty());
}

TEST(QtImportContext, FillsTheLayerComboAndStatusBar)
{
    QWidget view;
    QStatusBar bar;
    QComboBox combo;
    QtImportContext context(nullptr, &bar, &view, &combo);
    // Filling the layer list fills the combo box and selects its first item.
    context.setLayerList({ "1", "2", "3" });
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1"));
    context.setStatusText("2/7 - Reading File Header and Units...");
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("2/7 - Reading File Header and Units..."));
    context.setBusy(true);
    // The busy state shows the wait cursor on the view, and clearing it restores the arrow.
    EXPECT_EQ(view.cursor().shape(), Qt::WaitCursor);
    context.setBusy(false);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(qtFileFilter("IPC (*.*)|*.*"), QStringLiteral("IPC (*.*)"));
    // A filter given as "name|pattern" pairs becomes Qt's form. Semicolons between patterns become
    // spaces, and pairs are joined by ";;".
    EXPECT_EQ(qtFileFilter("GenCad|*.cad;*.gcd|All (*.*)|*.*"),
        QStringLiteral("GenCad (*.cad *.gcd);;All (*.*)"));
}

TEST(Ipc2581HandOver, RunsTheConverterWithThePathAsOneArgument)
{
    test::TempFolder dir;
    const std::filesystem::path folder = dir.path();
    // Each script writes its argument count and its first argument to args.txt, then exits with
    // the given code.
    auto script = [&](const char* name, int exitCode) {
        const auto path = folder / name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \""
                            << (folder / "args.txt").string() << "\"\nexit " << exitCode << "\n";
        // owner_all includes the execute bit, so the scripts can be run.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    };
    const std::string good = script("convert ok", 0);
    const std::string failing = script("convert fails", 3);
    // The chosen path contains spaces and a ";", so it only arrives whole if no shell splits it.
    const std::string chosen = (folder / "my board; rm -rf x.xml").string();

    RecordingImportContext context;
    context.fileToChoose = chosen;
    EXPECT_TRUE(MDI_HandOverIpc2581File(context, good));
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Open IPC2581 File");
    EXPECT_EQ(context.dialogs[0].filter, "IPC2581 (*.xml)|*.xml");
    std::string args;
    std::getline(std::ifstream(folder / "args.txt"), args);
    // "1|" followed by the full path shows the converter got exactly one argument.
    EXPECT_EQ(args, "1|" + chosen);
    EXPECT_TRUE(context.messages.shown().empty());
    EXPECT_FALSE(context.busy());

    // A converter that exits with code 3 makes the hand-over fail, and the message names that
    // code.
    EXPECT_FALSE(MDI_HandOverIpc2581File(context, failing));
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> { "The IPC-2581 converter ended with exit code 3." });

    context.messages.clear();
    // A converter path that does not exist fails with one message that has an OK button.
    EXPECT_FALSE(MDI_HandOverIpc2581File(context, (folder / "missing").string()));
    ASSERT_EQ(context.messages.shown().size(), 1u);
    EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);

    context.messages.clear();
    context.fileToChoose.reset();
    // A cancelled file dialog returns false without showing any message.
    EXPECT_FALSE(MDI_HandOverIpc2581File(context, good));
    EXPECT_TRUE(context.messages.shown().empty());
}
