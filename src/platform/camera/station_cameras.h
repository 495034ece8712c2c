// The camera systems of the station: the station simulator's rendered views, reached over the
// PLC link, and real cameras through OpenCV's video capture. Which one the program uses is a
// setting of the station folder's "cameras.ini":
//   Source=Simulator      the station simulator's cameras (on the PLC link's address)
//   Source=VideoCapture   real cameras, by index in the order the system lists them
//   Source=Auto           (the default) the simulator's cameras when the PLC link points at this
//                         machine, else real cameras
#pragma once

#include "platform/ads/plc_link_settings.h"
#include "platform/camera/camera_control.h"

#include <memory>
#include <string_view>

namespace ktv::camera
{

enum class CameraSource { Auto, Simulator, VideoCapture };

inline constexpr const char* kCameraSettingsFileName = "cameras.ini";

// Reads the "Source=" line; Auto when it is missing or unknown.
CameraSource parseCameraSource(std::string_view text);
// The setting of the station folder's file.
CameraSource loadCameraSource();
// Auto resolved: the simulator when the PLC link's host is a loopback address.
CameraSource resolveCameraSource(CameraSource source, const ads::PlcLinkSettings& link);

std::shared_ptr<CameraSystem> makeSimulatedCameraSystem(const ads::PlcLinkSettings& link);
std::shared_ptr<CameraSystem> makeVideoCaptureCameraSystem();
// The camera system the settings choose.
std::shared_ptr<CameraSystem> makeStationCameraSystem();

} // namespace ktv::camera
