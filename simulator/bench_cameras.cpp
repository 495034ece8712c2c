/*
 * Serves the simulated cameras through the simulator's read groups. attachBenchCameras registers
 * four kinds of handler: a tick hook that records needle dents on the calibration block, an info
 * group that gives the camera count, a capture group that takes one camera's picture and returns
 * its sequence and size, and one data group per camera that hands the picture out in chunks.
 * renderCameraView lays the board artwork, through the bench's placement, over the bed pattern.
 * paintBedFixtures then adds the cylinder, the calibration block and the dents. Each store redraws
 * only when the position, bench revision or dent count has changed, and its sequence tells readers
 * which picture a chunk belongs to.
 */
#include "simulator/bench_cameras.h"

#include "platform/ads/ams.h"
#include "platform/camera/camera_wire.h"
#include "simulator/board_artwork.h"
#include "simulator/machine_model.h"
#include "simulator/station_simulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace ktv::sim
{

namespace
{
    // What a picture shows: the camera's position, the bench's picture revision and the dents
    // in the calibration block.
    struct PictureKey {
        double x = 0;
        double y = 0;
        std::uint64_t benchRevision = 0;
        std::size_t dents = 0;
        // Positions are compared exactly, so any movement at all causes a redraw.
        bool operator==(const PictureKey&) const = default;
    };

    // Where the numbers of a store's pictures start: a reader that held a picture of an earlier
    // simulator on the same port must not take a new picture for it.
    std::uint32_t firstSequence()
    {
        // Seeded from the clock so that a new process starts its numbering somewhere else.
        static std::atomic<std::uint32_t> next { std::uint32_t(
            std::chrono::steady_clock::now().time_since_epoch().count()) };
        // Each store takes a block of 65536 numbers; fetch_add returns the value from before the
        // addition.
        return next.fetch_add(0x10000);
    }

    // The picture each camera took last, kept for the chunked reads of its bytes.
    struct CameraStore {
        std::uint32_t sequence = firstSequence();
        CameraImage image;
        // The picture is drawn again only when what it shows has changed.
        std::optional<PictureKey> shown;
    };

    constexpr double kCylinderRadiusMm = 2.0;
    constexpr double kCalBlockHalfMm = 3.0;
    constexpr double kIndentRadiusMm = 0.12;

    // Indents closer than this to one already made are the same dent.
    constexpr double kSameIndentMm = 0.05;

    struct IndentStore {
        std::mutex mutex;
        std::vector<NeedleIndent> indents;
    };
} // namespace

bool onCalibrationBlock(const SimSettings& settings, double xMm, double yMm)
{
    // A square 6 mm wide about the block's centre, edges included.
    return std::abs(xMm - settings.calBlockX) <= kCalBlockHalfMm
        && std::abs(yMm - settings.calBlockY) <= kCalBlockHalfMm;
}

void paintBedFixtures(CameraImage& image, double xMm, double yMm, const SimCameraOptics& optics,
    const SimSettings& settings, const std::vector<NeedleIndent>& indents)
{
    if (image.width <= 0 || image.height <= 0)
        return;
    // Pixel pitch follows from the field of view in thou, so the image must have been drawn with
    // the same optics.
    const double mmPerColumn = optics.fieldWidthThou * kMillimetresPerThou / optics.width;
    const double mmPerRow = optics.fieldHeightThou * kMillimetresPerThou / optics.height;
    // Calls `colour` for every pixel whose centre lies within `radius` of (cx, cy) on the bed.
    const auto forPixelsNear = [&](double cx, double cy, double radius, auto&& colour) {
        // Inverts the pixel-centre formula to find the columns and rows whose centres fall within
        // the bounding square. ceil and floor keep only centres inside it, and the clamps drop
        // what lies off the image.
        const double c0 = (cx - radius - xMm) / mmPerColumn + image.width / 2.0 - 0.5;
        const double c1 = (cx + radius - xMm) / mmPerColumn + image.width / 2.0 - 0.5;
        const double r0 = (yMm - (cy + radius)) / mmPerRow + image.height / 2.0 - 0.5;
        const double r1 = (yMm - (cy - radius)) / mmPerRow + image.height / 2.0 - 0.5;
        const int colFirst = std::max(0, int(std::ceil(c0)));
        const int colLast = std::min(image.width - 1, int(std::floor(c1)));
        const int rowFirst = std::max(0, int(std::ceil(r0)));
        const int rowLast = std::min(image.height - 1, int(std::floor(r1)));
        for (int row = rowFirst; row <= rowLast; ++row) {
            const double my = yMm - (row + 0.5 - image.height / 2.0) * mmPerRow;
            for (int col = colFirst; col <= colLast; ++col) {
                const double mx = xMm + (col + 0.5 - image.width / 2.0) * mmPerColumn;
                std::uint8_t* p
                    = image.bgr.data() + (std::size_t(row) * std::size_t(image.width) + col) * 3;
                // colour gets the pixel's offset from the centre and decides itself whether to
                // paint; pixels it leaves alone keep their colour.
                colour(mx - cx, my - cy, p);
            }
        }
    };
    const auto set = [](std::uint8_t* p, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
    };
    // A fixture with a non-finite position is not drawn.
    if (std::isfinite(settings.cylinderX) && std::isfinite(settings.cylinderY)) {
        // The cylinder's polished top with a darker chamfer round it.
        forPixelsNear(settings.cylinderX, settings.cylinderY, kCylinderRadiusMm,
            [&](double dx, double dy, std::uint8_t* p) {
                const double r = std::hypot(dx, dy);
                // The inner 85 percent of the radius is light, and the rest out to the radius is a
                // dark ring.
                if (r <= kCylinderRadiusMm * 0.85)
                    set(p, 215, 215, 210);
                else if (r <= kCylinderRadiusMm)
                    set(p, 90, 90, 90);
            });
    }
    if (std::isfinite(settings.calBlockX) && std::isfinite(settings.calBlockY)) {
        // The search square is 1.5 times the half size. Only the part out to the half size is
        // painted, with a 0.1 mm dark border.
        forPixelsNear(settings.calBlockX, settings.calBlockY, kCalBlockHalfMm * 1.5,
            [&](double dx, double dy, std::uint8_t* p) {
                const double edge = std::max(std::abs(dx), std::abs(dy));
                if (edge <= kCalBlockHalfMm - 0.1)
                    set(p, 190, 195, 200);
                else if (edge <= kCalBlockHalfMm)
                    set(p, 60, 60, 60);
            });
        // Dents are drawn after the block so they lie on top of it, and only where the dent's
        // pixel is on the block.
        for (const NeedleIndent& dent : indents)
            forPixelsNear(
                dent.x, dent.y, kIndentRadiusMm, [&](double dx, double dy, std::uint8_t* p) {
                    if (std::hypot(dx, dy) <= kIndentRadiusMm
                        && onCalibrationBlock(settings, dent.x + dx, dent.y + dy))
                        set(p, 30, 30, 30);
                });
    }
}

SimCameraOptics simCameraOptics(int index)
{
    // Index 1 is the front camera; every other index gets the back camera's optics.
    return index == 1 ? kFrontCameraOptics : kBackCameraOptics;
}

CameraImage renderCameraView(
    const Bench& bench, double xMm, double yMm, const SimCameraOptics& optics)
{
    CameraImage image;
    renderCameraView(bench, xMm, yMm, optics, image);
    return image;
}

void renderCameraView(
    const Bench& bench, double xMm, double yMm, const SimCameraOptics& optics, CameraImage& image)
{
    // The image is emptied first, so bad optics leave an empty picture rather than the previous
    // one.
    image.width = 0;
    image.height = 0;
    image.bgr.clear();
    if (optics.width <= 0 || optics.height <= 0 || !(optics.fieldWidthThou > 0)
        || !(optics.fieldHeightThou > 0))
        return;
    image.width = optics.width;
    image.height = optics.height;
    image.bgr.assign(std::size_t(image.width) * std::size_t(image.height) * 3, 0);
    const double mmPerColumn = optics.fieldWidthThou * kMillimetresPerThou / optics.width;
    const double mmPerRow = optics.fieldHeightThou * kMillimetresPerThou / optics.height;
    auto machineX
        = [&](double col) { return xMm + (col + 0.5 - optics.width / 2.0) * mmPerColumn; };
    auto machineY = [&](double row) { return yMm - (row + 0.5 - optics.height / 2.0) * mmPerRow; };

    // The bed, where no board lies.
    const auto artwork = bench.artwork();
    // One copy of the placement maps the whole picture.
    const BoardPlacement placement = bench.placement();
    PixelMap map;
    // The placement only rotates, scales and shifts, so board coordinates change by a fixed step
    // per column and per row. Three mapped pixels give the start and both steps.
    placement.toBoard(machineX(0), machineY(0), map.x0, map.y0);
    double x = 0, y = 0;
    placement.toBoard(machineX(1), machineY(0), x, y);
    map.colX = x - map.x0;
    map.colY = y - map.y0;
    placement.toBoard(machineX(0), machineY(1), x, y);
    map.rowX = x - map.x0;
    map.rowY = y - map.y0;
    for (int row = 0; row < image.height; ++row) {
        const double my = machineY(row);
        // Each pixel's board position is advanced by the steps instead of going through the
        // rotation again.
        double bx = map.x0 + row * map.rowX;
        double by = map.y0 + row * map.rowY;
        std::uint8_t* p = image.bgr.data() + std::size_t(row) * std::size_t(image.width) * 3;
        for (int col = 0; col < image.width; ++col, p += 3, bx += map.colX, by += map.colY)
            if (!artwork || !artwork->onBoard(bx, by))
                benchPatternColour(machineX(col), my, p);
    }
    if (artwork)
        artwork->paint(image.bgr.data(), image.width, image.height, map);
}

void attachBenchCameras(StationSimulator& simulator, std::shared_ptr<Bench> bench, int cameraCount)
{
    // Negative counts give no cameras, and counts above the wire limit are cut to it.
    const auto count = std::uint32_t(std::clamp<int>(cameraCount, 0, camera::kMaxWireCameras));
    auto stores = std::make_shared<std::vector<CameraStore>>(count);
    // The needle dents the calibration block wherever it touches it.
    auto dents = std::make_shared<IndentStore>();
    simulator.withModel([dents](MachineModel& model) {
        model.addTickHook([dents](MachineModel& m, double) {
            // A dent is made only while the needle is down and in contact.
            if (!m.needleDown() || !m.needleContact())
                return;
            const SimSettings& s = m.settings();
            const double x = m.axis(AxisId::X).position + s.needleOffsetX;
            const double y = m.axis(AxisId::Y).position + s.needleOffsetY;
            if (!onCalibrationBlock(s, x, y))
                return;
            std::lock_guard lock(dents->mutex);
            // A touch within 0.05 mm of an existing dent is the same dent, so a needle resting in
            // place adds only one.
            for (const NeedleIndent& d : dents->indents)
                if (std::hypot(d.x - x, d.y - y) < kSameIndentMm)
                    return;
            dents->indents.push_back({ x, y });
        });
    });
    simulator.addGroupReader(camera::kCameraInfoGroup,
        [count](MachineModel&, std::uint32_t offset,
            std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
            // Only offset 0 is answered, with the camera count as four bytes.
            if (offset != 0 || length < 4)
                return std::nullopt;
            std::vector<std::uint8_t> bytes;
            ads::putU32(bytes, count);
            return bytes;
        });
    simulator.addGroupReader(camera::kCameraCaptureGroup,
        [bench, stores, dents](MachineModel& machine, std::uint32_t offset,
            std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
            // The offset selects the camera, and the read must have room for the whole capture
            // record.
            if (offset >= stores->size() || length < camera::kCameraCaptureRecordSize)
                return std::nullopt;
            CameraStore& store = (*stores)[offset];
            const SimSettings& settings = machine.settings();
            // The front camera watches the needle's spot.
            const bool front = offset == 1;
            // The other cameras look at the gantry position itself.
            const double x
                = machine.axis(AxisId::X).position + (front ? settings.needleOffsetX : 0.0);
            const double y
                = machine.axis(AxisId::Y).position + (front ? settings.needleOffsetY : 0.0);
            const SimCameraOptics optics = simCameraOptics(int(offset));
            std::vector<NeedleIndent> indents;
            {
                std::lock_guard lock(dents->mutex);
                indents = dents->indents;
            }
            // Dents are only ever added, so their count stands for the whole set.
            const PictureKey key { x, y, bench->pictureRevision(), indents.size() };
            if (store.shown != key) {
                renderCameraView(*bench, x, y, optics, store.image);
                paintBedFixtures(store.image, x, y, optics, settings, indents);
                store.shown = key;
                // A new number tells a reader that chunks read earlier belong to an older picture.
                ++store.sequence;
            }
            std::vector<std::uint8_t> bytes;
            ads::putU32(bytes, store.sequence);
            ads::putU32(bytes, std::uint32_t(store.image.width));
            ads::putU32(bytes, std::uint32_t(store.image.height));
            // Four 32-bit fields: sequence, width, height and byte count.
            ads::putU32(bytes, std::uint32_t(store.image.bgr.size()));
            return bytes;
        });
    for (std::uint32_t i = 0; i < count; ++i) {
        simulator.addGroupReader(camera::kCameraDataGroupBase + i,
            [stores, i](MachineModel&, std::uint32_t offset,
                std::uint32_t length) -> std::optional<std::vector<std::uint8_t>> {
                const CameraStore& store = (*stores)[i];
                const std::size_t size = store.image.bgr.size();
                // Reads before the first capture, past the end or too short for the sequence field
                // get no answer.
                if (size == 0 || offset >= size || length < 4)
                    return std::nullopt;
                // The chunk is limited by the room left after the four-byte sequence, the bytes
                // left in the picture and the chunk size.
                const std::size_t n = std::min<std::size_t>(
                    { length - 4, size - offset, camera::kCameraChunkBytes });
                std::vector<std::uint8_t> bytes;
                bytes.reserve(4 + n);
                // Each chunk carries the sequence, so a reader can tell whether the picture was
                // retaken between chunks.
                ads::putU32(bytes, store.sequence);
                bytes.insert(bytes.end(), store.image.bgr.begin() + std::ptrdiff_t(offset),
                    store.image.bgr.begin() + std::ptrdiff_t(offset + n));
                return bytes;
            });
    }
}

} // namespace ktv::sim
