// Bands of a board picture drawn side by side: they write into the pixels their caller took from
// the picture once, and a band whose sheet cannot be allocated fails the redraw with its message.
#include <QImage>
#include <gtest/gtest.h>
#include <random>

#include "boardview/fixture_board.h"
#include "platform/compat/operator_messages.h"
#include "viewcore/band_workers.h"
#include "viewcore/drawing_engine.h"

using namespace ktv;
using namespace ktv::test;

namespace
{

// Round pads off the pixels' centres, which the painter draws, and long tracks over them: many
// enough for both to be drawn in bands.
class BandedBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (BandWorkers::instance().threads() < 2)
            GTEST_SKIP() << "one thread draws every picture whole";
        gBoardModel.reset();
        std::mt19937 rng(79);
        for (int i = 0; i < 400; ++i)
            gPadTable.append(pad("U1", 950 + rng() % 500, 950 + rng() % 400, 1,
                8 + 2 * (rng() % 12), 0, static_cast<LayerCode>(rng() % 2)));
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t x = 900 + static_cast<std::int32_t>(rng() % 600);
            const std::int32_t y = 900 + static_cast<std::int32_t>(rng() % 500);
            const std::int32_t length = 30 + static_cast<std::int32_t>(rng() % 60);
            gTracks.append(1, x, y, x + (i % 2 ? length : 0), y + (i % 2 ? 0 : length), 1,
                static_cast<std::int16_t>(1 + rng() % 8), 0);
        }
        showEverything(view);
        view.Picture = &picture;
    }

    // A picture of `height` rows, a pixel a thou.
    void showAt(int height)
    {
        picture.resize(QSize(400, height));
        view.ZoomXMin = 1000.37;
        view.ZoomXMax = view.ZoomXMin + 400;
        view.ZoomYMin = 1000.21;
        view.ZoomYMax = view.ZoomYMin + height;
    }

    BoardPicture picture { QSize(400, 300) };
    ViewContext view;
    ScopedRecordingMessages messages;
};

// Taking a picture's pixels counts in its cache key: the bands take none, so a redraw in more bands
// takes them as often as one in fewer.
TEST_F(BandedBoard, BandsDrawIntoThePixelsTheirCallerTook)
{
    const auto takenDuringRedraw = [&](int height) {
        showAt(height);
        const std::uint64_t runs = BandWorkers::instance().sideBySideRuns();
        const qint64 before = picture.board().cacheKey();
        GE_Redraw(view);
        EXPECT_EQ(BandWorkers::instance().sideBySideRuns(), runs + 2)
            << "pads and tracks in bands, " << height << " rows";
        return picture.board().cacheKey() - before;
    };
    EXPECT_EQ(takenDuringRedraw(64), takenDuringRedraw(320));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(BandedBoard, ASheetThatCannotBeAllocatedFailsTheRedrawWithItsMessage)
{
    showAt(300);
    failBandSheetAllocations(true);
    GE_Redraw(view);
    failBandSheetAllocations(false);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.texts().front().rfind("Graphic Engine Error.", 0), 0u)
        << messages.texts().front();

    // With memory again the same redraw draws the board.
    messages.clear();
    picture.clear();
    GE_Redraw(view);
    EXPECT_TRUE(messages.shown().empty());
    const QImage& board = picture.board();
    int drawn = 0;
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            drawn += board.pixel(x, y) != picture.background().rgb();
    EXPECT_GT(drawn, board.width() * board.height() / 4);
}

} // namespace
