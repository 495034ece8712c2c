// The live view of the simulated front camera (640 x 480): pictures per second delivered by the
// camera control's own thread, the work behind one picture (rendering on the simulated bench,
// fetching it over the PLC link), and the user-interface thread's share of one picture (painting
// it into the camera picture). Yardstick beside them: copying one picture's bytes.
#include "platform/camera/camera_control.h"
#include "platform/camera/station_cameras.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/station_simulator.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{

// A board of 100,000 pads and 50,000 tracks on a 10 x 10 inch area, the camera over its middle.
struct Station {
    ktv::sim::StationSimulator simulator;
    std::shared_ptr<ktv::sim::Bench> bench = std::make_shared<ktv::sim::Bench>();
    std::shared_ptr<ktv::camera::CameraSystem> cameras;

    Station()
        : simulator([] {
            ktv::sim::SimSettings s;
            s.tcpPort = 0;
            return s;
        }())
    {
        ktv::BoardModel board;
        std::uint32_t h = 7;
        auto next = [&h] {
            h = h * 1103515245u + 12345u;
            return (h >> 8) & 0xFFFF;
        };
        for (int i = 0; i < 100000; ++i) {
            ktv::PadRecord p;
            p.X = double(next() % 10000);
            p.Y = double(next() % 10000);
            p.FeatureShape = std::int16_t(i % 2 ? 1 : 6);
            p.FeatureSizeX = 10 + double(next() % 40);
            p.FeatureSizeY = 10 + double(next() % 30);
            p.HoleSize = std::int16_t(i % 4 == 0 ? 10 : 0);
            board.PadTable.append(p);
        }
        for (int i = 0; i < 50000; ++i) {
            const auto x = std::int32_t(next() % 10000), y = std::int32_t(next() % 10000);
            board.Tracks.append(1, x, y, x + std::int32_t(next() % 300),
                y + std::int32_t(next() % 300), 1, std::int16_t(6 + next() % 10), 0);
        }
        bench->setBoard(board);
        bench->setPlacement({ 10.0, 10.0, 15.0 });
        ktv::sim::attachBenchCameras(simulator, bench);
        simulator.start();
        double x = 0, y = 0;
        bench->toMachine(5000, 5000, x, y);
        simulator.withModel([&](ktv::sim::MachineModel& m) {
            m.placeAxis(ktv::sim::AxisId::X, x);
            m.placeAxis(ktv::sim::AxisId::Y, y);
        });
        ktv::ads::PlcLinkSettings link;
        link.endpoint.tcpPort = simulator.port();
        cameras = ktv::camera::makeSimulatedCameraSystem(link);
    }
};

Station& station()
{
    static Station s;
    return s;
}

} // namespace

// Live pictures per second, as the camera view receives them.
static void BM_LiveFrontCamera(benchmark::State& state)
{
    ktv::camera::CameraControl control(station().cameras);
    std::mutex mutex;
    std::condition_variable arrived;
    control.setFrameListener([&] { arrived.notify_all(); });
    control.setCamera(1);
    control.setStart(true);
    std::uint64_t seen = control.frameCount();
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return control.frameCount() > seen; });
        seen = control.frameCount();
    }
    control.setStart(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveFrontCamera)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One picture: rendered on the bench and fetched over the PLC link, as fast as it goes.
static void BM_FrontCameraPicture(benchmark::State& state)
{
    auto source = station().cameras->open(1);
    ktv::camera::Frame frame;
    for (auto _ : state) {
        source->grab(frame);
        benchmark::DoNotOptimize(frame.bgr.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrontCameraPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rendering alone (inside the simulator).
static void BM_RenderFrontView(benchmark::State& state)
{
    double x = 0, y = 0;
    station().bench->toMachine(5000, 5000, x, y);
    for (auto _ : state) {
        auto image
            = ktv::sim::renderCameraView(*station().bench, x, y, ktv::sim::kFrontCameraOptics);
        benchmark::DoNotOptimize(image.bgr.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrontView)->Unit(benchmark::kMillisecond);

// The user-interface thread's share: one picture painted into the small and the large camera
// picture (322 x 242 and 483 x 363 pixels at 96 dots per inch).
static void BM_PaintPicture(benchmark::State& state)
{
    ktv::camera::Frame frame;
    station().cameras->open(1)->grab(frame);
    QImage target(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        const QImage image(
            frame.bgr.data(), frame.width, frame.height, frame.width * 3, QImage::Format_BGR888);
        painter.drawImage(target.rect(), image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintPicture)->Args({ 322, 242 })->Args({ 483, 363 })->Unit(benchmark::kMillisecond);

// Yardstick: copying one picture's bytes.
static void BM_CopyPictureBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> from(640 * 480 * 3, 7), to(640 * 480 * 3);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyPictureBytes)->Unit(benchmark::kMillisecond);
