/*
 * Tests the measurement of a pixel shift between a snapshot bitmap and a reference bitmap, and the
 * decision that turns that shift into steps and millimetres. They also cover the exported
 * `ProberAutoAlign` call, which reads its snapshot from a fixed path under `XDG_RUNTIME_DIR`, and
 * a run against the simulated bench camera. Images are cut at known offsets from one generated
 * pattern, so the expected shift is the difference of offsets. Unusable input yields the
 * `kNoImageShift` sentinel for both axes, which the decision turns into a fixed fallback shift.
 */
#include "motion/auto_align.h"
#include "motion/kinetrax.h"
#include "motion/motion_fixture.h"
#include "platform/compat/paths.h"
#include "simulator/bench_camera.h"
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;
using namespace ktv::motion;

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Size of the region matched between the two images; it has to fit inside a 320 × 240 frame.
constexpr int kCropWidth = 200;
constexpr int kCropHeight = 150;

// A board-like pattern: random pads and traces in a few colours over a dark ground, larger than
// one camera frame so that frames can be cut from it at known offsets.
cv::Mat texturedBench()
{
    // The pattern is 40 pixels larger each way than a frame, so frames can start at any offset
    // from 0 to 40.
    cv::Mat bench(kHeight + 40, kWidth + 40, CV_8UC3, cv::Scalar(30, 60, 20));
    // A fixed seed gives the same pattern on every run.
    cv::RNG rng(7301);
    for (int i = 0; i < 160; ++i) {
        const cv::Point p(rng.uniform(0, bench.cols), rng.uniform(0, bench.rows));
        const cv::Scalar colour(rng.uniform(80, 255), rng.uniform(80, 255), rng.uniform(80, 255));
        if (i % 3 == 0)
            cv::line(
                bench, p, p + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, 2);
        else
            cv::rectangle(bench, cv::Rect(p, cv::Size(rng.uniform(4, 14), rng.uniform(4, 14))),
                colour, cv::FILLED);
    }
    return bench;
}

// One camera frame of the bench with its top-left corner at (x, y).
cv::Mat frameAt(const cv::Mat& bench, int x, int y)
{
    // The clone gives an independent, continuous frame instead of a view into the bench.
    return bench(cv::Rect(x, y, kWidth, kHeight)).clone();
}

// Points XDG_RUNTIME_DIR (and so the shift-point image) at `folder` for one scope.
class ScopedRuntimeFolder
{
public:
    explicit ScopedRuntimeFolder(const fs::path& folder)
    {
        // Any earlier value is kept so the destructor can restore it; without one, the variable is
        // removed again.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~ScopedRuntimeFolder()
    {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> old_;
};

class AutoAlignImages : public ::testing::Test
{
protected:
    std::string write(const std::string& name, const cv::Mat& image)
    {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(cv::imwrite(path, image));
        return path;
    }

    // Both images are written into the fixture's folder under fixed names, overwriting those of
    // any earlier call.
    ImageShift shiftOf(
        const cv::Mat& snapshot, const cv::Mat& reference, int w = kCropWidth, int h = kCropHeight)
    {
        return measureImageShift(
            write("ShiftPoint.bmp", snapshot), write("AlignPoint1.bmp", reference), w, h);
    }

    ktv::test::TempFolder temp;
    // `temp` is declared before `folder`, so it is already constructed when `folder` reads its
    // path.
    const fs::path folder = temp.path();
    const cv::Mat bench = texturedBench();
};

} // namespace

TEST_F(AutoAlignImages, IdenticalImagesAlignWithZeroShift)
{
    const cv::Mat frame = frameAt(bench, 20, 20);
    const ImageShift s = shiftOf(frame, frame);
    EXPECT_NEAR(s.dx, 0.0, 0.05);
    EXPECT_NEAR(s.dy, 0.0, 0.05);
    // The two factors are steps per 10000 pixels for X and Y. A zero shift gives exactly 0 mm even
    // with the negative Y factor.
    const AlignDecision d = decideAlignment(s, 6800, -6800);
    EXPECT_TRUE(d.aligned);
    EXPECT_EQ(d.shiftXmm, 0.0);
    EXPECT_EQ(d.shiftYmm, 0.0);
}

TEST_F(AutoAlignImages, TenPixelShiftGivesMillimetres)
{
    // The board appears 10 pixels further left in the snapshot than in the reference.
    const ImageShift s = shiftOf(frameAt(bench, 30, 20), frameAt(bench, 20, 20));
    EXPECT_NEAR(s.dx, 10.0, 0.25);
    EXPECT_NEAR(s.dy, 0.0, 0.25);

    // An exact 10 pixels gives 10 × 6800 / 10000 = 6.8 steps and 6.8 × 0.0158749725 mm, which is
    // outside the 2-step bound.
    const AlignDecision d = decideAlignment(ImageShift { 10.0, s.dy }, 6800, 6800);
    EXPECT_FALSE(d.aligned);
    EXPECT_DOUBLE_EQ(d.stepsX, 6.8);
    EXPECT_DOUBLE_EQ(d.shiftXmm, 6.8 * 0.0158749725);
    const AlignDecision measured = decideAlignment(s, 6800, 6800);
    // The tolerance is the 0.25-pixel measuring error carried through 0.68 steps per pixel and the
    // millimetres per step.
    EXPECT_NEAR(measured.shiftXmm, 6.8 * 0.0158749725, 0.25 * 0.68 * 0.0158749725);
}

TEST_F(AutoAlignImages, VerticalShiftKeepsItsSign)
{
    // The board appears 10 pixels lower in the snapshot.
    const ImageShift s = shiftOf(frameAt(bench, 20, 20), frameAt(bench, 20, 30));
    EXPECT_NEAR(s.dx, 0.0, 0.25);
    EXPECT_NEAR(s.dy, -10.0, 0.25);
}

TEST_F(AutoAlignImages, FeaturelessImagesAreNotMeasured)
{
    const cv::Mat plain(kHeight, kWidth, CV_8UC3, cv::Scalar(90, 90, 90));
    const ImageShift s = shiftOf(plain, plain);
    EXPECT_EQ(s.dx, kNoImageShift);
    EXPECT_EQ(s.dy, kNoImageShift);
    const AlignDecision d = decideAlignment(s, 6800, 6800);
    EXPECT_FALSE(d.aligned);
    // With no measurement the decision falls back to 6800 × 7000 / 10000 = 4760 steps, shown here
    // in millimetres.
    EXPECT_DOUBLE_EQ(d.shiftXmm, 6800 * 7000.0 / 10000 * 0.0158749725);
}

TEST_F(AutoAlignImages, UnusableInputIsNotAligned)
{
    const cv::Mat frame = frameAt(bench, 20, 20);
    const std::string good = write("good.bmp", frame);
    const std::string garbage = (folder / "garbage.bmp").string();
    {
        // The file exists and has a bitmap name, but its text content cannot be decoded as an
        // image.
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        std::fputs("not an image", f);
        std::fclose(f);
    }
    // A 300 × 200 snapshot against a 320 × 240 reference makes the sizes differ.
    const std::string smaller = write("small.png", frame(cv::Rect(0, 0, 300, 200)).clone());
    const std::string missing = (folder / "missing.bmp").string();

    struct Case {
        const char* what;
        std::string snapshot, reference;
        int w, h;
    };
    const Case cases[] = {
        { "missing snapshot", missing, good, kCropWidth, kCropHeight },
        { "missing reference", good, missing, kCropWidth, kCropHeight },
        { "unreadable snapshot", garbage, good, kCropWidth, kCropHeight },
        { "sizes differ", smaller, good, kCropWidth, kCropHeight },
        { "crop wider than image", good, good, kWidth + 2, kCropHeight },
        { "crop taller than image", good, good, kCropWidth, kHeight + 2 },
        { "empty crop", good, good, 0, kCropHeight },
        { "negative crop", good, good, -50, -50 },
    };
    for (const Case& c : cases) {
        const ImageShift s = measureImageShift(c.snapshot, c.reference, c.w, c.h);
        EXPECT_EQ(s.dx, kNoImageShift) << c.what;
        EXPECT_EQ(s.dy, kNoImageShift) << c.what;
    }
}

TEST(AutoAlignDecision, BoundsAreInclusiveAndZeroOffsetsAlwaysAlign)
{
    EXPECT_TRUE(decideAlignment({ 20.0, -20.0 }, 1000, 1000).aligned); // exactly +2 and -2 steps
    // At 1000 steps per 10000 pixels, 20 pixels is exactly 2 steps and still aligned, while 20.5
    // pixels is 2.05 steps and is not.
    EXPECT_FALSE(decideAlignment({ 20.5, 0.0 }, 1000, 1000).aligned);
    EXPECT_FALSE(decideAlignment({ 0.0, -20.5 }, 1000, 1000).aligned);
    // Zero factors turn any shift, even the sentinel, into zero steps.
    EXPECT_TRUE(decideAlignment({ kNoImageShift, kNoImageShift }, 0, 0).aligned);
}

// The export reads its snapshot from the runtime folder and sets no error code on any path.
TEST_F(AutoAlignImages, ExportReadsTheShiftPointImage)
{
    const ScopedRuntimeFolder runtime(folder);
    const fs::path snapshot = ktv::paths::shiftPointImagePath();
    // The snapshot path lies two levels below the runtime folder.
    ASSERT_EQ(snapshot.parent_path().parent_path(), folder);
    const std::string reference = write("AlignPoint1.bmp", frameAt(bench, 20, 20));
    ProberError error {};
    ProberGetLastError(&error);

    // `r` starts with non-zero values, so the aligned call is seen to write zeros.
    ProberAlignResult r { 1, 2, 3 };
    ASSERT_TRUE(cv::imwrite(snapshot.string(), frameAt(bench, 20, 20)));
    EXPECT_EQ(ProberAutoAlign(reference.c_str(), 6800, -6800, kCropWidth, kCropHeight, &r), 1);
    EXPECT_EQ(r.ShiftX, 0.0);
    EXPECT_EQ(r.Unused, 0.0);

    ASSERT_TRUE(cv::imwrite(snapshot.string(), frameAt(bench, 30, 20)));
    // A 10-pixel shift gives 0 and the same 6.8-step shift in millimetres that `decideAlignment`
    // gives.
    EXPECT_EQ(ProberAutoAlign(reference.c_str(), 6800, -6800, kCropWidth, kCropHeight, &r), 0);
    EXPECT_NEAR(r.ShiftX, 6.8 * 0.0158749725, 0.003);
    EXPECT_NEAR(r.ShiftY, 0.0, 0.003);

    const double notMeasured = 6800 * 7000.0 / 10000 * 0.0158749725;
    // A missing reference, a removed snapshot and a null reference each return 0 and report the
    // fallback shift.
    EXPECT_EQ(
        ProberAutoAlign((folder / "none.bmp").c_str(), 6800, 6800, kCropWidth, kCropHeight, &r), 0);
    EXPECT_DOUBLE_EQ(r.ShiftX, notMeasured);
    fs::remove(snapshot);
    EXPECT_EQ(ProberAutoAlign(reference.c_str(), 6800, 6800, kCropWidth, kCropHeight, &r), 0);
    EXPECT_DOUBLE_EQ(r.ShiftY, notMeasured);
    EXPECT_EQ(ProberAutoAlign(nullptr, 6800, 6800, kCropWidth, kCropHeight, &r), 0);
    EXPECT_EQ(ProberIsErrorPending(), 0);
}

// The simulated bench camera: an image taken after the prober moved gives back the distance moved,
// in the sense the caller corrects by (it moves to its position minus the shift).
class AutoAlignOnTheBench : public ktv::test::MotionFixture
{
};

TEST_F(AutoAlignOnTheBench, ShiftOfTheCameraImageIsTheDistanceMoved)
{
    const ktv::test::TempFolder temp;
    const fs::path folder = temp.path();
    const ScopedRuntimeFolder runtime(folder);
    // 100 pixels per millimetre: 10000 pixels are 1000 mm / 0.0158749725 mm = 6299 steps.
    const int stepsPer10000Pixels = 6299;
    auto takeImage = [this](double x, double y, const fs::path& path) {
        // Moves the simulated axes to (x, y) mm and saves what the bench camera sees there.
        sim().withModel([&](ktv::sim::MachineModel& m) {
            m.placeAxis(ktv::sim::AxisId::X, x);
            m.placeAxis(ktv::sim::AxisId::Y, y);
            ASSERT_TRUE(ktv::sim::writeBitmap(path, ktv::sim::renderBenchCamera(m)));
        });
    };
    const std::string reference = (folder / "AlignPoint1.bmp").string();
    takeImage(-100.0, 50.0, reference);

    struct Case {
        double dx, dy;
        int32_t aligned;
    };
    // At 100 pixels per mm, 0.1 mm is 10 pixels, or about 6.3 steps. A shift of -0.04 mm is 4
    // pixels, or about 2.5 steps. Both are beyond the 2-step bound, so only the zero move aligns.
    const Case cases[] = { { 0.0, 0.0, 1 }, { 0.1, 0.0, 0 }, { -0.04, 0.07, 0 } };
    for (const Case& c : cases) {
        takeImage(-100.0 + c.dx, 50.0 + c.dy, ktv::paths::shiftPointImagePath());
        ProberAlignResult r {};
        // The Y factor is negative so that ShiftY comes out in the same sense as the Y move, as
        // ShiftX does for X.
        EXPECT_EQ(ProberAutoAlign(
                      reference.c_str(), stepsPer10000Pixels, -stepsPer10000Pixels, 200, 150, &r),
            c.aligned);
        EXPECT_NEAR(r.ShiftX, c.dx, 0.005) << c.dx << "," << c.dy;
        EXPECT_NEAR(r.ShiftY, c.dy, 0.005) << c.dx << "," << c.dy;
    }
}
