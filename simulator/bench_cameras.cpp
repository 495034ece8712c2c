#include "simulator/bench_cameras.h"

#include "platform/ads/ams.h"
#include "platform/camera/camera_wire.h"
#include "simulator/board_artwork.h"
#include "simulator/machine_model.h"
#include "simulator/station_simulator.h"

#include <algorithm>
#include <cstring>

namespace ktv::sim
{

namespace
{
    // The picture each camera took last, kept for the chunked reads of its bytes.
    struct CameraStore {
        std::uint32_t sequence = 0;
        CameraImage image;
    };
} // namespace

SimCameraOptics simCameraOptics(int index)
{
    return index == 1 ? kFrontCameraOptics : kBackCameraOptics;
}

CameraImage renderCameraView(
    const Bench& bench, double xMm, double yMm, const SimCameraOptics& optics)
{
    CameraImage image;
    if (optics.width <= 0 || optics.height <= 0 || !(optics.fieldWidthThou > 0)
        || !(optics.fieldHeightThou > 0))
        return image;
    image.width = optics.width;
    image.height = optics.height;
    image.bgr.resize(std::size_t(image.width) * std::size_t(image.height) * 3);
    const double mmPerColumn = optics.fieldWidthThou * kMillimetresPerThou / optics.width;
    const double mmPerRow = optics.fieldHeightThou * kMillimetresPerThou / optics.height;
    auto machineX
        = [&](double col) { return xMm + (col + 0.5 - optics.width / 2.0) * mmPerColumn; };
    auto machineY = [&](double row) { return yMm - (row + 0.5 - optics.height / 2.0) * mmPerRow; };

    // The bed, where no board lies.
    const auto artwork = bench.artwork();
    PixelMap map;
    bench.toBoard(machineX(0), machineY(0), map.x0, map.y0);
    double x = 0, y = 0;
    bench.toBoard(machineX(1), machineY(0), x, y);
    map.colX = x - map.x0;
    map.colY = y - map.y0;
    bench.toBoard(machineX(0), machineY(1), x, y);
    map.rowX = x - map.x0;
    map.rowY = y - map.y0;
    for (int row = 0; row < image.height; ++row) {
        const double my = machineY(row);
        double bx = map.x0 + row * map.rowX;
        double by = map.y0 + row * map.rowY;
        std::uint8_t* p = image.bgr.data() + std::size_t(row) * std::size_t(image.width) * 3;
        for (int col = 0; col < image.width; ++col, p += 3, bx += map.colX, by += map.colY)
            if (!artwork || !artwork->onBoard(bx, by))
                benchPatternColour(machineX(col), my, p);
    }
    if (artwork)
        artwork->paint(image.bgr.data(), image.width, image.height, map);
    return image;
}

void attachBenchCameras(StationSimulator& simulator, std::shared_ptr<Bench> bench, int cameraCount)
{
    const auto count = std::uint32_t(std::clamp<int>(cameraCount, 0, camera::kMaxWireCameras));
    auto stores = std::make_shared<std::vector<CameraStore>>(count);
    simulator.addGroupReader(camera::kCameraInfoGroup,
        [count](MachineModel&, std::uint32_t offset,
            std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
            if (offset != 0 || length < 4)
                return std::nullopt;
            std::vector<std::uint8_t> bytes;
            ads::putU32(bytes, count);
            return bytes;
        });
    simulator.addGroupReader(camera::kCameraCaptureGroup,
        [bench, stores](MachineModel& machine, std::uint32_t offset,
            std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
            if (offset >= stores->size() || length < camera::kCameraCaptureRecordSize)
                return std::nullopt;
            CameraStore& store = (*stores)[offset];
            store.image = renderCameraView(*bench, machine.axis(AxisId::X).position,
                machine.axis(AxisId::Y).position, simCameraOptics(int(offset)));
            ++store.sequence;
            std::vector<std::uint8_t> bytes;
            ads::putU32(bytes, store.sequence);
            ads::putU32(bytes, std::uint32_t(store.image.width));
            ads::putU32(bytes, std::uint32_t(store.image.height));
            ads::putU32(bytes, std::uint32_t(store.image.bgr.size()));
            return bytes;
        });
    for (std::uint32_t i = 0; i < count; ++i) {
        simulator.addGroupReader(camera::kCameraDataGroupBase + i,
            [stores, i](MachineModel&, std::uint32_t offset,
                std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
                const CameraStore& store = (*stores)[i];
                const std::size_t size = store.image.bgr.size();
                if (size == 0 || offset >= size || length < 4)
                    return std::nullopt;
                const std::size_t n = std::min<std::size_t>(
                    { length - 4, size - offset, camera::kCameraChunkBytes });
                std::vector<std::uint8_t> bytes;
                bytes.reserve(4 + n);
                ads::putU32(bytes, store.sequence);
                bytes.insert(bytes.end(), store.image.bgr.begin() + std::ptrdiff_t(offset),
                    store.image.bgr.begin() + std::ptrdiff_t(offset + n));
                return bytes;
            });
    }
}

} // namespace ktv::sim
