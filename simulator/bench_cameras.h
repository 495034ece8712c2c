// The station's two cameras on the simulated bench: each renders the bench under the gantry (the
// board's copper on solder mask, the bed's pattern around it) with the bench's placement applied,
// and serves its pictures on the simulator's ADS link (platform/camera/camera_wire.h).
// Camera 0 is the back camera, the operator's wide view, centred on the gantry's position; camera 1
// the front camera, the close view of the needle's spot (the gantry's position plus the needle's
// offset). A picture taken while the gantry moves shows where it is on its way. Both also show the
// fixtures on the bed: the adjustment cylinder and the probe calibration block with the indents the
// needle has left in it.
#pragma once

#include "simulator/bench.h"
#include "simulator/bench_camera.h"
#include "simulator/sim_settings.h"

#include <memory>
#include <vector>

namespace ktv::sim
{

struct SimCameraOptics {
    int width = 640;
    int height = 480;
    double fieldWidthThou = 400; // what the picture's width and height cover on the bench
    double fieldHeightThou = 296;
};

// The back camera: 0.43125 thou (0.69 steps of 1/1600 inch) per pixel, the scale the factory
// setting "Offset OpenCV" of 6900 steps per 10000 pixels gives the auto-alignment.
inline constexpr SimCameraOptics kBackCameraOptics { 1024, 768, 441.6, 331.2 };
inline constexpr SimCameraOptics kFrontCameraOptics { 640, 480, 400.0, 296.0 };

// The optics of camera `index` (cameras past the second see what the back camera sees).
SimCameraOptics simCameraOptics(int index);

// What a camera centred on machine point (xMm, yMm) sees. Image columns run with machine X,
// image rows against machine Y (the top of the picture is the back of the bed).
CameraImage renderCameraView(
    const Bench& bench, double xMm, double yMm, const SimCameraOptics& optics);
// The same, drawn into `image`, whose memory is used again.
void renderCameraView(
    const Bench& bench, double xMm, double yMm, const SimCameraOptics& optics, CameraImage& image);

// A dent the needle left in the calibration block (machine millimetres).
struct NeedleIndent {
    double x = 0;
    double y = 0;
};

// Draws the bed's fixtures of `settings` (cylinder, calibration block and its indents) over a
// picture taken centred on (xMm, yMm).
void paintBedFixtures(CameraImage& image, double xMm, double yMm, const SimCameraOptics& optics,
    const SimSettings& settings, const std::vector<NeedleIndent>& indents);

// Whether a machine point lies on the calibration block of `settings`.
bool onCalibrationBlock(const SimSettings& settings, double xMm, double yMm);

// Serves `cameraCount` cameras on the simulator's link.
void attachBenchCameras(
    StationSimulator& simulator, std::shared_ptr<Bench> bench, int cameraCount = 2);

} // namespace ktv::sim
