// The camera layer: camera controls over a scripted camera system, the bitmap snapshot, and the
// station simulator's cameras over a real loopback PLC link.
#include "motion/sim_fixture.h"
#include "platform/ads/plc_link_settings.h"
#include "platform/camera/camera_control.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"
#include "platform/scripted_cameras.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/board_artwork.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ktv
{
namespace
{

    using camera::CameraControl;
    using camera::CameraError;
    using camera::Frame;

    // ------------------------------------------------------------------ bitmaps

    TEST(CameraBitmap, SnapshotIsWrittenAsBitmapAndReadsBackEqual)
    {
        test::TempStationFolder folder;
        auto system = std::make_shared<test::ScriptedCameraSystem>();
        // 37 pixels of 3 bytes make 111 bytes, padded to 112 per row in the file.
        system->width = 37; // rows padded to four bytes
        system->height = 21;
        CameraControl control(system);
        // The camera is chosen and started first; saveImage on a stopped camera throws, as the
        // next test shows.
        control.setCamera(1);
        control.setStart(true);
        const auto file = paths::runtimeFolder() / "Snapshot.bmp";
        control.saveImage(file, camera::kImageFormatBitmap);
        control.setStart(false);

        const Frame expected = test::patternFrame(37, 21, 1);
        const auto bytes = readWholeFile(file.string());
        ASSERT_TRUE(bytes);
        // A bitmap file starts with the two-byte signature "BM".
        EXPECT_EQ(bytes->substr(0, 2), "BM");
        Frame back;
        ASSERT_TRUE(camera::decodeBitmap(*bytes, back));
        EXPECT_EQ(back, expected);
        // The auto-alignment reads it with OpenCV.
        const cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
        ASSERT_EQ(image.cols, 37);
        ASSERT_EQ(image.rows, 21);
        // cv::imread gives a continuous BGR Mat with unpadded 111-byte rows, so this byte
        // comparison checks the row order and that each padding byte was dropped.
        EXPECT_TRUE(std::equal(expected.bgr.begin(), expected.bgr.end(), image.data));
    }

    // Refused: a file one byte short, the signature alone, and a 24-bit file altered to claim
    // another depth.
    TEST(CameraBitmap, ABrokenFileIsRefused)
    {
        Frame f = test::patternFrame(5, 3, 0);
        std::string file = camera::encodeBitmap(f);
        Frame back;
        EXPECT_FALSE(camera::decodeBitmap(file.substr(0, file.size() - 1), back));
        EXPECT_FALSE(camera::decodeBitmap("BM", back));
        // Offset 28 is the bits-per-pixel field: 14 bytes of file header, then 14 more into the
        // info header.
        file[28] = 8; // not 24 bits per pixel
        EXPECT_FALSE(camera::decodeBitmap(file, back));
    }

    // saveImage fails with an error for a stopped camera, a non-bitmap format and a camera that
    // delivers no frame, and no file is left behind.
    TEST(CameraControlTest, SavingNeedsARunningCameraAndABitmapFormat)
    {
        test::TempStationFolder folder;
        auto system = std::make_shared<test::ScriptedCameraSystem>();
        CameraControl control(system);
        const auto file = paths::runtimeFolder() / "x.bmp";
        try {
            control.saveImage(file);
            FAIL() << "saved from a stopped camera";
        } catch (const CameraError& e) {
            EXPECT_EQ(e.number(), camera::kErrCameraNotStarted);
        }
        control.setStart(true);
        EXPECT_THROW(control.saveImage(file, 1), CameraError);
        system->deliver = false;
        // With deliver off the scripted camera yields no frame.
        EXPECT_THROW(control.saveImage(file), CameraError);
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    // With one scripted open failure the first start throws and leaves the control stopped; the
    // next start works, a repeat start opens nothing more, and stopping clears the live frame.
    TEST(CameraControlTest, AStartThatFailsLeavesTheControlStopped)
    {
        auto system = std::make_shared<test::ScriptedCameraSystem>();
        system->failingOpens = 1;
        CameraControl control(system);
        control.setCamera(0);
        EXPECT_THROW(control.setStart(true), CameraError);
        EXPECT_FALSE(control.start());
        control.setStart(true);
        EXPECT_TRUE(control.start());
        control.setStart(true); // already running: no second open
        // Two opens: the failed one and the one that worked.
        EXPECT_EQ(system->opens, 2);
        control.setStart(false);
        EXPECT_FALSE(control.start());
        EXPECT_EQ(control.liveFrame(), nullptr);
    }

    // The setting is read case-insensitively, skipping comment lines and CRLF; an unknown or
    // missing value gives Auto, which resolves by the PLC host: the default settings give
    // Simulator, and a host set to the PLC's address gives VideoCapture.
    TEST(CameraSettings, SourceComesFromTheSettingOrFromThePlcAddress)
    {
        using camera::CameraSource;
        EXPECT_EQ(camera::parseCameraSource("Source=Simulator\n"), CameraSource::Simulator);
        EXPECT_EQ(
            camera::parseCameraSource("; x\r\nsource = videocapture"), CameraSource::VideoCapture);
        EXPECT_EQ(camera::parseCameraSource("Source=Webcam"), CameraSource::Auto);
        EXPECT_EQ(camera::parseCameraSource(""), CameraSource::Auto);
        ads::PlcLinkSettings link;
        EXPECT_EQ(camera::resolveCameraSource(CameraSource::Auto, link), CameraSource::Simulator);
        link.endpoint.host = "10.0.0.187";
        EXPECT_EQ(
            camera::resolveCameraSource(CameraSource::Auto, link), CameraSource::VideoCapture);
        EXPECT_EQ(
            camera::resolveCameraSource(CameraSource::Simulator, link), CameraSource::Simulator);
    }

    // ------------------------------------------------------------------ the simulator's cameras

    // A board of pads and tracks in a pattern without repeats, lying turned on the bed.
    BoardModel texturedBoard()
    {
        // A fixed seed makes the board the same on every run, so shifts and pixels can be compared
        // between grabs.
        BoardModel board;
        std::uint32_t h = 12345;
        auto next = [&h] {
            // Unsigned arithmetic wraps modulo 2^32; bits 8 to 23 are returned, a value from 0 to
            // 65535.
            h = h * 1103515245u + 12345u;
            return (h >> 8) & 0xFFFF;
        };
        for (int i = 0; i < 1500; ++i) {
            PadRecord p;
            // Every pad and track start lies within 0 to 2999 on each board axis.
            p.X = double(next() % 3000);
            p.Y = double(next() % 3000);
            p.FeatureShape = std::int16_t(i % 3 == 0 ? 1 : 6);
            p.FeatureSizeX = 10 + double(next() % 50);
            p.FeatureSizeY = 10 + double(next() % 30);
            p.HoleSize = std::int16_t(i % 5 == 0 ? 8 : 0);
            board.PadTable.append(p);
        }
        for (int i = 0; i < 400; ++i) {
            const auto x = std::int32_t(next() % 3000), y = std::int32_t(next() % 3000);
            board.Tracks.append(1, x, y, x + std::int32_t(next() % 200),
                y + std::int32_t(next() % 200), 1, std::int16_t(5 + next() % 10), 0);
        }
        return board;
    }

    // Each test gets a bench with the textured board placed at 20, 15 and turned 30 degrees,
    // cameras attached to the simulator, and a camera system built from the PLC link settings.
    class SimulatedCameras : public test::SimFixture
    {
    protected:
        void SetUp() override
        {
            SimFixture::SetUp();
            // Stops when the base SetUp failed, as the simulator may not be running.
            if (HasFatalFailure())
                return;
            bench_ = std::make_shared<sim::Bench>();
            bench_->setBoard(texturedBoard());
            bench_->setPlacement({ 20.0, 15.0, 30.0 });
            sim::attachBenchCameras(sim(), bench_, cameraCount());
            system_ = camera::makeSimulatedCameraSystem(ads::loadPlcLinkSettings());
        }
        // Virtual, so a subclass sets the number of cameras attached during SetUp.
        virtual int cameraCount() const { return 2; }

        // Places the axes straight in the model, with no motion in between.
        void placeGantry(double x, double y)
        {
            sim().withModel([&](sim::MachineModel& m) {
                m.placeAxis(sim::AxisId::X, x);
                m.placeAxis(sim::AxisId::Y, y);
            });
        }

        static cv::Mat grey(const Frame& f)
        {
            // Wraps the frame's bytes without copying; the const_cast only satisfies the Mat
            // constructor, as nothing is written through it.
            cv::Mat colour(f.height, f.width, CV_8UC3, const_cast<std::uint8_t*>(f.bgr.data()));
            cv::Mat g, out;
            cv::cvtColor(colour, g, cv::COLOR_BGR2GRAY);
            // phaseCorrelate needs a single-channel floating-point image; the result no longer
            // shares the frame's memory.
            g.convertTo(out, CV_32F);
            return out;
        }

        std::shared_ptr<sim::Bench> bench_;
        std::shared_ptr<camera::CameraSystem> system_;
    };

    // The two cameras have different sizes: camera 0 the back camera's optics, camera 1 640 by
    // 480; index 2 throws kErrNoSuchCamera.
    TEST_F(SimulatedCameras, TwoCamerasOfTheirOwnSizes)
    {
        EXPECT_EQ(system_->count(), 2);
        Frame back, front;
        ASSERT_TRUE(system_->open(0)->grab(back));
        ASSERT_TRUE(system_->open(1)->grab(front));
        EXPECT_EQ(back.width, sim::kBackCameraOptics.width);
        EXPECT_EQ(back.height, sim::kBackCameraOptics.height);
        EXPECT_EQ(front.width, 640);
        EXPECT_EQ(front.height, 480);
        try {
            system_->open(2);
            FAIL() << "opened a camera that is not there";
        } catch (const CameraError& e) {
            EXPECT_EQ(e.number(), camera::kErrNoSuchCamera);
        }
    }

    TEST_F(SimulatedCameras, FrontImageShiftsByTheGantryMove)
    {
        // Over the middle of the board.
        double x = 0, y = 0;
        // Board point 1500, 1500, the middle of the 3000-wide textured board, turned into gantry
        // coordinates.
        bench_->toMachine(1500, 1500, x, y);
        auto front = system_->open(1);
        struct Case {
            double dx, dy;
        };
        // The last case moves both axes together.
        for (const Case c : { Case { 1.0, 0.0 }, Case { 0.0, 1.0 }, Case { -1.0, 1.0 } }) {
            placeGantry(x, y);
            Frame before, after;
            ASSERT_TRUE(front->grab(before));
            placeGantry(x + c.dx, y + c.dy);
            ASSERT_TRUE(front->grab(after));
            // The front camera shows 400 by 296 thou across its 640 by 480 pixels, so these give
            // pixels per millimetre on each axis.
            const double pxPerMmX = 640 / (400 * sim::kMillimetresPerThou);
            const double pxPerMmY = 480 / (296 * sim::kMillimetresPerThou);
            // The bench moves the other way in the picture: left for +X, down for +Y (rows
            // run against Y).
            const cv::Point2d shift = cv::phaseCorrelate(grey(before), grey(after));
            // A tolerance of one pixel on each axis.
            EXPECT_NEAR(shift.x, -c.dx * pxPerMmX, 1.0) << c.dx << "," << c.dy;
            EXPECT_NEAR(shift.y, c.dy * pxPerMmY, 1.0) << c.dx << "," << c.dy;
        }
    }

    TEST_F(SimulatedCameras, PadsShowInCopperOnMaskWithThePlacementApplied)
    {
        // A lone board: one long pad along board X and a track along board Y, and the board
        // turned by 90 degrees, so the pad stands upright in the picture and the track lies
        // across it, running left.
        BoardModel board;
        PadRecord p;
        p.X = 1000;
        p.Y = 1000;
        p.FeatureShape = 6;
        p.FeatureSizeX = 120;
        p.FeatureSizeY = 20;
        board.PadTable.append(p);
        board.Tracks.append(1, 1080, 1000, 1080, 1150, 1, 10, 0);
        bench_->setBoard(board);
        bench_->setPlacement({ 50.0, 40.0, 90.0 });
        double x = 0, y = 0;
        bench_->toMachine(1000, 1000, x, y);
        placeGantry(x, y);
        Frame f;
        ASSERT_TRUE(system_->open(1)->grab(f));
        auto at = [&f](int col, int row) {
            // Rows are 640 pixels of 3 bytes each, in B, G, R order.
            const std::uint8_t* px = f.bgr.data() + (std::size_t(row) * 640 + std::size_t(col)) * 3;
            return std::array<std::uint8_t, 3> { px[0], px[1], px[2] };
        };
        const sim::ArtworkColours colours;
        const std::array<std::uint8_t, 3> pad { colours.pad[0], colours.pad[1], colours.pad[2] };
        // The mask, lighter or darker by the weave under it.
        const auto mask = [&colours](const std::array<std::uint8_t, 3>& px) {
            for (int i = 0; i < 3; ++i)
                if (std::abs(px[i] - colours.mask[i]) > colours.maskGrain * 3 / 2)
                    return false;
            return true;
        };
        EXPECT_EQ(at(320, 240), pad);
        // 480 / 296 gives about 1.62 pixels per thou, so 80 rows are about 49 thou, inside the
        // pad's 60-thou half-length.
        EXPECT_EQ(at(320, 240 - 80), pad); // 50 thou up: inside the upright pad
        // 640 / 400 gives 1.6 pixels per thou: 40 columns are 25 thou, past the pad's 10-thou
        // half-width.
        EXPECT_TRUE(mask(at(320 + 40, 240))); // 25 thou aside: mask
        const std::array<std::uint8_t, 3> track { colours.track[0], colours.track[1],
            colours.track[2] };
        // The track: 80 thou above the pad's centre (row 110), from column 320 leftwards over
        // 150 thou (to column 80).
        EXPECT_EQ(at(200, 110), track);
        EXPECT_EQ(at(85, 110), track);
        EXPECT_TRUE(mask(at(200, 110 + 16))); // 10 thou below: beside the track
        EXPECT_TRUE(mask(at(60, 110))); // past its end
    }

    // Grabs must show each change of board, placement or gantry position, and must return to the
    // first picture when everything is put back.
    TEST_F(SimulatedCameras, AStillCameraShowsTheBenchAsItIsNow)
    {
        // The simulator draws a picture again only when what it shows has changed: each change
        // of the bench or of the camera's position must still show.
        double x = 0, y = 0;
        bench_->toMachine(1500, 1500, x, y);
        placeGantry(x, y);
        auto front = system_->open(1);
        Frame first, again;
        ASSERT_TRUE(front->grab(first));
        ASSERT_TRUE(front->grab(again));
        EXPECT_EQ(first.bgr, again.bgr);

        Frame turned, otherBoard, moved;
        bench_->setPlacement({ 20.0, 15.0, 31.0 });
        ASSERT_TRUE(front->grab(turned));
        EXPECT_NE(turned.bgr, first.bgr);
        // An empty board replaces the textured one.
        bench_->setBoard(BoardModel {});
        ASSERT_TRUE(front->grab(otherBoard));
        EXPECT_NE(otherBoard.bgr, turned.bgr);
        // Board and placement are restored, so only the 0.1 mm gantry move differs from the first
        // picture.
        bench_->setBoard(texturedBoard());
        bench_->setPlacement({ 20.0, 15.0, 30.0 });
        placeGantry(x + 0.1, y);
        ASSERT_TRUE(front->grab(moved));
        EXPECT_NE(moved.bgr, first.bgr);
        placeGantry(x, y);
        ASSERT_TRUE(front->grab(again));
        // Byte-for-byte equal again: the picture depends only on the present state, not on what
        // was drawn before.
        EXPECT_EQ(again.bgr, first.bgr);
    }

    class ThreeSimulatedCameras : public SimulatedCameras
    {
    protected:
        int cameraCount() const override { return 3; }
    };

    // The control reports the system's count, here raised to 3 through cameraCount.
    TEST_F(ThreeSimulatedCameras, AreCounted)
    {
        CameraControl control(system_);
        EXPECT_EQ(control.getNumOfCameras(), 3);
    }

    // With nothing to connect to within 500 ms the system reports no cameras and opening camera 0
    // throws.
    TEST(SimulatedCamerasOffline, NoSimulatorMeansNoCameras)
    {
        test::TempStationFolder folder;
        ads::PlcLinkSettings link;
        link.endpoint.tcpPort = 1; // nothing listens there
        link.endpoint.timeout = std::chrono::milliseconds(500);
        auto system = camera::makeSimulatedCameraSystem(link);
        EXPECT_EQ(system->count(), 0);
        EXPECT_THROW(system->open(0), CameraError);
    }

} // namespace
} // namespace ktv
