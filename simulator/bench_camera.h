// What the camera sees of the bench: a board-like pattern of pads fixed in machine coordinates,
// rendered around the camera's position (the X and Y set positions), so that two images taken at
// different positions are shifted against each other by exactly the distance moved.
#pragma once

#include "simulator/machine_model.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ktv::sim
{

struct BenchCameraSettings {
    int width = 640;
    int height = 480;
    double pixelsPerMm = 100.0;
};

// 8-bit blue-green-red pixels, rows from the top. Image columns run with machine X, image rows
// against machine Y (the top of the image is the back of the bed).
struct CameraImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

CameraImage renderBenchCamera(double xMm, double yMm, const BenchCameraSettings& camera = {});
// The colour of that pattern at a machine point (mm), blue-green-red.
void benchPatternColour(double xMm, double yMm, uint8_t* bgr);
CameraImage renderBenchCamera(const MachineModel& m, const BenchCameraSettings& camera = {});

// Saves the image as an uncompressed 24-bit bitmap (written safely: temporary file, then rename).
bool writeBitmap(const std::filesystem::path& path, const CameraImage& image);

} // namespace ktv::sim
