/*
 * Draws a synthetic bed pattern fixed in machine coordinates, renders camera pictures of it and
 * saves pictures as 24-bit bitmaps. Each 0.4 mm cell's look comes only from a hash of its cell
 * numbers, so a point's colour is the same whenever and however it is asked for. renderBenchCamera
 * samples that colour at every pixel centre around the given position, and writeBitmap stores the
 * result bottom-up with padded rows.
 */
#include "simulator/bench_camera.h"

#include "platform/compat/safe_write.h"

#include <cmath>
#include <string>

namespace ktv::sim
{

namespace var = ads::var;

namespace
{
    constexpr double kCellMm = 0.4; // pitch of the pad grid

    uint32_t hashCell(int64_t cx, int64_t cy)
    {
        uint64_t h = uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return uint32_t(h);
    }

    // The colour of the bench at a machine point: green solder mask, and in about a third of the
    // grid cells a pad of its own size, place and shade.
    void benchColour(double x, double y, uint8_t* bgr)
    {
        // Non-finite or huge coordinates draw black; the bound keeps the cell numbers within int64
        // when converted.
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e9 || std::abs(y) > 1e9) {
            bgr[0] = bgr[1] = bgr[2] = 0;
            return;
        }
        const double fx = std::floor(x / kCellMm);
        const double fy = std::floor(y / kCellMm);
        const uint32_t h = hashCell(int64_t(fx), int64_t(fy));
        const double u = x / kCellMm - fx; // 0..1 inside the cell
        const double v = y / kCellMm - fy;
        // About one cell in three holds a pad.
        const bool pad = h % 3 == 0;
        // Pad width runs from 0.3 to 0.675 of the cell, and the offsets below stay within 1 - w,
        // so no pad crosses its cell's edge.
        const double w = 0.3 + double((h >> 4) & 0xF) / 40.0; // pad size, share of the cell
        const double ox = double((h >> 8) & 0xF) / 15.0 * (1.0 - w);
        const double oy = double((h >> 12) & 0xF) / 15.0 * (1.0 - w);
        if (pad && u >= ox && u < ox + w && v >= oy && v < oy + w) {
            // Shade runs from 150 to 213, and adding at most 31 keeps every channel below 256.
            const uint8_t shade = uint8_t(150 + ((h >> 16) & 0x3F));
            bgr[0] = uint8_t(shade / 2 + ((h >> 22) & 0x1F));
            bgr[1] = shade;
            bgr[2] = uint8_t(shade + ((h >> 27) & 0x1F));
        } else {
            bgr[0] = 30;
            bgr[1] = uint8_t(70 + (h & 0xF));
            bgr[2] = 25;
        }
    }

    void putU16(std::string& out, uint16_t v)
    {
        // Little-endian, as the bitmap format stores its fields.
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    }
    void putU32(std::string& out, uint32_t v)
    {
        putU16(out, uint16_t(v & 0xFFFF));
        putU16(out, uint16_t(v >> 16));
    }
} // namespace

void benchPatternColour(double xMm, double yMm, uint8_t* bgr)
{
    benchColour(xMm, yMm, bgr);
}

CameraImage renderBenchCamera(double xMm, double yMm, const BenchCameraSettings& camera)
{
    CameraImage image;
    // A NaN scale also fails the comparison, so bad settings give an empty image.
    if (camera.width <= 0 || camera.height <= 0 || !(camera.pixelsPerMm > 0))
        return image;
    image.width = camera.width;
    image.height = camera.height;
    image.bgr.resize(size_t(image.width) * size_t(image.height) * 3);
    const double mmPerPixel = 1.0 / camera.pixelsPerMm;
    for (int row = 0; row < image.height; ++row) {
        // Pixel centres sit half a pixel in from the grid lines, and rows count downward in Y.
        // With 480 rows at 100 pixels per mm, row 0 lies 2.395 mm above yMm.
        const double y = yMm - (row + 0.5 - image.height / 2.0) * mmPerPixel;
        uint8_t* p = image.bgr.data() + size_t(row) * size_t(image.width) * 3;
        for (int col = 0; col < image.width; ++col, p += 3)
            benchColour(xMm + (col + 0.5 - image.width / 2.0) * mmPerPixel, y, p);
    }
    return image;
}

CameraImage renderBenchCamera(const MachineModel& m, const BenchCameraSettings& camera)
{
    return renderBenchCamera(m.doubleValue(var::kSetPosX), m.doubleValue(var::kSetPosY), camera);
}

bool writeBitmap(const std::filesystem::path& path, const CameraImage& image)
{
    if (image.width <= 0 || image.height <= 0
        || image.bgr.size() != size_t(image.width) * size_t(image.height) * 3)
        return false;
    // Each stored row is padded to a multiple of four bytes: 641 pixels take 1923 bytes and are
    // stored in 1924.
    const uint32_t rowSize = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * uint32_t(image.height);
    std::string out;
    // 54 bytes: the 14-byte file header and the 40-byte info header that come before the pixels.
    out.reserve(54 + pixelBytes);
    out += "BM";
    putU32(out, 54 + pixelBytes);
    putU32(out, 0);
    putU32(out, 54);
    putU32(out, 40); // BITMAPINFOHEADER
    putU32(out, uint32_t(image.width));
    putU32(out, uint32_t(image.height)); // positive: rows stored bottom-up
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, 0);
    putU32(out, pixelBytes);
    putU32(out, 3780); // 96 dpi
    putU32(out, 3780);
    putU32(out, 0);
    putU32(out, 0);
    // Rows are written last to first, since the positive height means bottom-up storage.
    for (int row = image.height - 1; row >= 0; --row) {
        const auto* p = image.bgr.data() + size_t(row) * size_t(image.width) * 3;
        out.append(reinterpret_cast<const char*>(p), size_t(image.width) * 3);
        out.append(rowSize - uint32_t(image.width) * 3, '\0');
    }
    return writeFileAtomically(path, out);
}

} // namespace ktv::sim
