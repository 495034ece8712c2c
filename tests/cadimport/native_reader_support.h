// What the tests of the native readers share: the expected pads as a table, the read of a
// fixture through the menu's reader entry, the refusal table with the board unchanged, and the
// read-back of an imported board through the job database.
#pragma once

#include "changed_copies.h"

#include "cadimport/common/import_context.h"
#include "cadimport/common/reader_procedure.h"
#include "database/board_model.h"
#include "database/job_database.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ktv::test
{

inline std::string nativeFixture(const std::string& folder, const std::string& name)
{
    return std::string(KTV_FIXTURES_DIR) + "/" + folder + "/" + name;
}

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text with the first `from` replaced by `to`.
inline std::string replacedFirst(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

template <class T> bool sameRecords(const GrowableTable<T>& a, const GrowableTable<T>& b)
{
    return std::ranges::equal(a.records(), b.records());
}

struct ExpectedPad {
    std::int32_t net;
    const char* netName;
    const char* component;
    const char* pin;
    const char* package;
    std::int16_t access;
    double x, y;
    std::int16_t shape;
    double sizeX, sizeY;
};

// Every field of a pad as a reader that takes them all from the file gives it.
struct FullPad {
    std::int32_t net;
    const char* netName;
    const char* component;
    const char* pin;
    const char* package;
    const char* midnet;
    std::int16_t hole;
    const char* plated;
    std::int16_t access;
    double x, y;
    std::int16_t shape;
    double sizeX, sizeY;
    std::int16_t rotation = 0;
    std::int16_t status = 0;
    std::int16_t componentNumber = 0;
    std::int16_t terminalNumber = 0;
    const char* opCode = "317";
    std::int16_t padCode = 0;
};

inline void expectFullPads(
    const GrowableTable<PadRecord>& pads, const std::vector<FullPad>& expected)
{
    ASSERT_EQ(pads.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        const PadRecord& p = pads[static_cast<std::int32_t>(i)];
        const FullPad& e = expected[i];
        EXPECT_EQ(p.OpCode, FixedText<3>(e.opCode));
        EXPECT_EQ(p.NetNumber, e.net);
        EXPECT_EQ(p.NetName, FixedText<50>(e.netName));
        EXPECT_EQ(p.Component, FixedText<20>(e.component));
        EXPECT_EQ(p.Pin, FixedText<20>(e.pin));
        EXPECT_EQ(p.PackageDescription, FixedText<40>(e.package));
        EXPECT_EQ(p.MidnetPoint, FixedText<1>(e.midnet));
        EXPECT_EQ(p.HoleSize, e.hole);
        EXPECT_EQ(p.Plated, FixedText<1>(e.plated));
        EXPECT_EQ(p.Access, e.access);
        EXPECT_DOUBLE_EQ(p.X, e.x);
        EXPECT_DOUBLE_EQ(p.Y, e.y);
        EXPECT_EQ(p.FeatureShape, e.shape);
        EXPECT_EQ(p.FeatureSizeX, e.sizeX);
        EXPECT_EQ(p.FeatureSizeY, e.sizeY);
        EXPECT_EQ(p.FeatureRotation, e.rotation);
        EXPECT_EQ(p.Status, e.status);
        EXPECT_EQ(p.ComponentNumber, e.componentNumber);
        EXPECT_EQ(p.TerminalNumber, e.terminalNumber);
        EXPECT_EQ(p.PadCodeNumber, e.padCode);
    }
}

// Every field of every pad, the fixed ones of the native readers included.
inline void expectPads(
    const GrowableTable<PadRecord>& pads, const std::vector<ExpectedPad>& expected)
{
    std::vector<FullPad> full;
    for (const ExpectedPad& e : expected)
        full.push_back({ e.net, e.netName, e.component, e.pin, e.package, "", 0, "P", e.access, e.x,
            e.y, e.shape, e.sizeX, e.sizeY });
    expectFullPads(pads, full);
    EXPECT_EQ(pads.spare(), PadRecord {});
}

struct ExpectedSegment {
    std::int32_t net;
    std::int32_t x1, y1, x2, y2;
    std::int16_t layer;
    std::int16_t width;
    std::int16_t type = 0; // Gerber data: the D-code
};

inline void expectSegments(
    const TrackSegmentArrays& tracks, const std::vector<ExpectedSegment>& expected)
{
    ASSERT_EQ(tracks.count(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        const ExpectedSegment& e = expected[i];
        EXPECT_EQ(tracks.TrackNet[i], e.net);
        EXPECT_EQ(tracks.TrackX1[i], e.x1);
        EXPECT_EQ(tracks.TrackY1[i], e.y1);
        EXPECT_EQ(tracks.TrackX2[i], e.x2);
        EXPECT_EQ(tracks.TrackY2[i], e.y2);
        EXPECT_EQ(tracks.TrackLayer[i], e.layer);
        EXPECT_EQ(tracks.TrackWidth[i], e.width);
        EXPECT_EQ(tracks.TrackType[i], e.type);
    }
}

// A read through a reader entry of the menu items, into the program's board model.
class NativeReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { gBoardModel.reset(); }
    void TearDown() override { gBoardModel.reset(); }

    bool read(bool (*entry)(ImportContext&), const std::string& path)
    {
        context.fileToChoose = path;
        context.messages.clear();
        return entry(context);
    }

    // Each file is refused with `message` (the failure text, then the line and the reason) and
    // leaves the board, its test points, layers and job path as the read before left them.
    struct Refusal {
        std::string path;
        std::string message;
    };
    void expectRefused(bool (*entry)(ImportContext&), const std::string& goodPath,
        const std::vector<Refusal>& refusals)
    {
        ASSERT_TRUE(read(entry, goodPath));
        TestPointRecord point;
        point.NetNumber = 7;
        gTestPointTable.append(point);
        const BoardModel before = gBoardModel;
        const int layerUpdates = context.layerListUpdates;
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.path);
            EXPECT_FALSE(read(entry, r.path));
            EXPECT_EQ(context.messages.texts(), std::vector<std::string> { r.message });
            if (!context.messages.shown().empty()) {
                EXPECT_EQ(context.messages.shown()[0].buttons, MsgButtons::OK);
            }
            EXPECT_FALSE(context.busy());
            EXPECT_TRUE(sameRecords(gPadTable, before.PadTable));
            EXPECT_TRUE(gTracks == before.Tracks);
            EXPECT_TRUE(sameRecords(gTestPointTable, before.TestPointTable));
            EXPECT_EQ(gLayerList, before.LayerList);
            EXPECT_EQ(gLayerCodeBottom, before.LayerCodeBottom);
            EXPECT_EQ(gJobPath, before.JobPath);
            EXPECT_EQ(context.layerListUpdates, layerUpdates);
        }
    }

    // The board just read, written to a job file and read back, is the same board.
    void expectJobReadBack()
    {
        test::TempFolder dir;
        const std::filesystem::path job = (dir.path() / "imported.ktv").string();
        ASSERT_TRUE(MDI_Write_KTVDatabase(gBoardModel, job).ok);
        BoardModel reread;
        reread.reset();
        reread.LayerList.clear();
        ASSERT_EQ(MDI_Read_KTVDatabase(reread, job).status, JobReadStatus::Read);
        // The job file holds positions and sizes in whole thou.
        GrowableTable<PadRecord> whole = gPadTable;
        for (PadRecord& pad : whole.records()) {
            pad.X = roundHalfEven(pad.X);
            pad.Y = roundHalfEven(pad.Y);
            pad.FeatureSizeX = roundHalfEven(pad.FeatureSizeX);
            pad.FeatureSizeY = roundHalfEven(pad.FeatureSizeY);
        }
        ASSERT_EQ(reread.PadTable.count(), whole.count());
        for (std::int32_t i = 0; i < whole.count(); ++i) {
            SCOPED_TRACE("pad " + std::to_string(i));
            const PadRecord& a = reread.PadTable[i];
            const PadRecord& b = whole[i];
            EXPECT_EQ(a.X, b.X);
            EXPECT_EQ(a.Y, b.Y);
            EXPECT_EQ(a.FeatureSizeX, b.FeatureSizeX);
            EXPECT_EQ(a.FeatureSizeY, b.FeatureSizeY);
            EXPECT_EQ(a.NetName.str(), b.NetName.str());
            EXPECT_EQ(a.Component.str(), b.Component.str());
            EXPECT_EQ(a.Pin.str(), b.Pin.str());
            EXPECT_TRUE(a == b);
        }
        EXPECT_TRUE(reread.Tracks == gTracks);
        // The job file keeps layer names without their trailing blanks.
        std::vector<std::string> layers = gLayerList;
        for (std::string& layer : layers)
            layer = std::string(trimRight(layer));
        EXPECT_EQ(reread.LayerList, layers);
    }

    RecordingImportContext context;
};

// A reader test that writes changed copies of its fixtures into a temporary folder.
class ReaderFileTest : public NativeReaderTest, protected ChangedCopies
{
};

} // namespace ktv::test
