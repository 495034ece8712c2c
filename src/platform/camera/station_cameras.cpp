/*
 * Provides the two CameraSystem implementations and the choice between them. The simulated system
 * reads pictures over ADS: each SimulatedSource keeps its own client, reads a capture record and
 * then the picture in chunks. It checks the sequence number on every chunk and reuses its last
 * picture when the number is unchanged. The video-capture system lists capture devices from sysfs
 * on every count or open and opens them through OpenCV, converting each image to 8-bit BGR. The
 * settings file and the PLC host decide which system makeStationCameraSystem builds.
 */
#include "platform/camera/station_cameras.h"

#include "platform/ads/ads_client.h"
#include "platform/camera/camera_wire.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>

namespace ktv::camera
{

namespace
{

    // Lower-cases byte by byte through unsigned char, since tolower on a negative char is
    // undefined.
    std::string lowered(std::string_view text)
    {
        std::string out(text);
        for (char& c : out)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }

    // Strips only spaces and tabs, at both ends.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // ----------------------------------------------------------- the simulator's cameras

    class SimulatedSource : public FrameSource
    {
    public:
        SimulatedSource(const ads::PlcLinkSettings& link, std::uint32_t index)
            : plc_(link.plc)
            , index_(index)
        {
            client_.setEndpoint(link.endpoint);
            // Each source keeps one open port for its whole life and closes it in the destructor.
            client_.portOpen();
        }
        ~SimulatedSource() override { client_.portClose(); }

        bool grab(Frame& frame) override
        {
            // Another client may take a picture of the same camera between our reads; then the
            // stored picture changed under us and we start again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                std::uint8_t head[kCameraCaptureRecordSize] = {};
                std::uint32_t read = 0;
                if (client_.syncReadReq(
                        plc_, kCameraCaptureGroup, index_, kCameraCaptureRecordSize, head, &read)
                        != 0
                    || read != kCameraCaptureRecordSize)
                    return false;
                const std::uint32_t sequence = ads::getU32(head);
                const std::uint32_t width = ads::getU32(head + 4);
                const std::uint32_t height = ads::getU32(head + 8);
                const std::uint32_t bytes = ads::getU32(head + 12);
                // The record must describe a non-empty picture of at most 8192 × 8192 whose byte
                // count is exactly width × height × 3. The product is computed in 64 bits, so it
                // cannot wrap.
                if (width == 0 || height == 0 || width > 8192 || height > 8192
                    || std::uint64_t(bytes) != std::uint64_t(width) * height * 3)
                    return false;
                // The picture did not change since we last read it.
                if (lastSequence_ == sequence) {
                    frame = last_;
                    return true;
                }
                frame.width = int(width);
                frame.height = int(height);
                frame.bgr.resize(bytes);
                // Each reply is the 4-byte sequence number followed by up to kCameraChunkBytes of
                // picture. Example: 640 × 480 gives 921600 bytes, read as 15 chunks of 60000 and
                // one of 21600.
                chunk_.resize(4 + kCameraChunkBytes);
                bool same = true;
                for (std::uint32_t at = 0; at < bytes;) {
                    const std::uint32_t n = std::min(kCameraChunkBytes, bytes - at);
                    if (client_.syncReadReq(
                            plc_, kCameraDataGroupBase + index_, at, 4 + n, chunk_.data(), &read)
                            != 0
                        || read != 4 + n)
                        return false;
                    // Another client took a new picture; the partly filled frame is overwritten on
                    // the next attempt.
                    if (ads::getU32(chunk_.data()) != sequence) {
                        same = false;
                        break;
                    }
                    std::memcpy(frame.bgr.data() + at, chunk_.data() + 4, n);
                    at += n;
                }
                if (same) {
                    // Only a picture read whole under one sequence number is remembered for reuse.
                    last_ = frame;
                    lastSequence_ = sequence;
                    return true;
                }
            }
            // Reached when every attempt saw the picture change mid-read.
            return false;
        }

    private:
        ads::AdsClient client_;
        ads::AmsAddr plc_;
        std::uint32_t index_;
        std::vector<std::uint8_t> chunk_;
        // The last picture read whole, and its sequence number (none before the first).
        Frame last_;
        std::optional<std::uint32_t> lastSequence_;
    };

    class SimulatedCameraSystem : public CameraSystem
    {
    public:
        explicit SimulatedCameraSystem(const ads::PlcLinkSettings& link)
            : link_(link)
        {
        }

        int count() override
        {
            // Opens a short-lived client for each call. Any failed or short read counts as no
            // cameras, and the reply is capped at kMaxWireCameras.
            ads::AdsClient client(link_.endpoint);
            client.portOpen();
            std::uint8_t bytes[4] = {};
            std::uint32_t read = 0;
            const long rc = client.syncReadReq(link_.plc, kCameraInfoGroup, 0, 4, bytes, &read);
            client.portClose();
            if (rc != 0 || read != 4)
                return 0;
            return int(std::min<std::uint32_t>(ads::getU32(bytes), kMaxWireCameras));
        }

        std::unique_ptr<FrameSource> open(int index) override
        {
            // count() costs one more round trip on the link, so the index is checked against the
            // simulator's current number of cameras.
            if (index < 0 || index >= count())
                throw CameraError(kErrNoSuchCamera, "No camera at index " + std::to_string(index));
            auto source = std::make_unique<SimulatedSource>(link_, std::uint32_t(index));
            Frame first;
            // The first grab proves the camera delivers. Its picture is kept as the source's last
            // picture, so the control's first grab needs no data reads if the sequence number is
            // unchanged.
            if (!source->grab(first))
                throw CameraError(
                    kErrCameraLink, "Camera " + std::to_string(index) + " delivers no picture");
            return source;
        }

    private:
        ads::PlcLinkSettings link_;
    };

    // ----------------------------------------------------------- real cameras

    // The capture devices of the system, one per camera: a camera may list further nodes (its
    // metadata), which have an index other than 0.
    std::vector<int> captureDevices()
    {
        std::vector<int> devices;
        std::error_code ec;
        const std::filesystem::path root("/sys/class/video4linux");
        // With the error code, a missing directory ends the loop with no entries and yields no
        // cameras.
        for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("video", 0) != 0)
                continue;
            int number = 0;
            try {
                std::size_t used = 0;
                // Only "video" followed by a number alone is taken: "video2" gives 2, while a name
                // with trailing characters is skipped.
                number = std::stoi(name.substr(5), &used);
                if (used != name.size() - 5)
                    continue;
            } catch (...) {
                continue;
            }
            int nodeIndex = 0;
            // A missing or unreadable index file leaves 0, so such a device still counts as a
            // camera.
            std::ifstream(entry.path() / "index") >> nodeIndex;
            if (nodeIndex == 0)
                devices.push_back(number);
        }
        // Sorted numerically, so camera indices follow device numbers. Example: video0 (index 0),
        // video1 (index 1) and video2 (index 0) give [0, 2], so camera 1 is device 2.
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    class VideoCaptureSource : public FrameSource
    {
    public:
        explicit VideoCaptureSource(int device)
        {
            // Tries the V4L2 backend first and falls back to any backend OpenCV offers.
            if (!capture_.open(device, cv::CAP_V4L2) && !capture_.open(device, cv::CAP_ANY))
                throw CameraError(kErrNoSuchCamera,
                    "Video device " + std::to_string(device) + " cannot be opened");
        }

        bool grab(Frame& frame) override
        {
            cv::Mat image;
            if (!capture_.read(image) || image.empty())
                return false;
            // convertTo changes the depth without scaling. Gray and BGRA images become three
            // channels, and any other channel count is refused.
            if (image.depth() != CV_8U)
                image.convertTo(image, CV_8U);
            if (image.channels() == 1)
                cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
            else if (image.channels() == 4)
                cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
            if (image.channels() != 3)
                return false;
            // A continuous copy makes the pixels one block of rows × cols × 3 bytes for the assign
            // below.
            if (!image.isContinuous())
                image = image.clone();
            frame.width = image.cols;
            frame.height = image.rows;
            frame.bgr.assign(image.data, image.data + image.total() * 3);
            return true;
        }

    private:
        cv::VideoCapture capture_;
    };

    class VideoCaptureCameraSystem : public CameraSystem
    {
    public:
        // Both members list the devices anew, so an index refers to the devices present at that
        // moment.
        int count() override { return int(captureDevices().size()); }

        std::unique_ptr<FrameSource> open(int index) override
        {
            const std::vector<int> devices = captureDevices();
            if (index < 0 || std::size_t(index) >= devices.size())
                throw CameraError(kErrNoSuchCamera, "No camera at index " + std::to_string(index));
            return std::make_unique<VideoCaptureSource>(devices[std::size_t(index)]);
        }
    };

} // namespace

CameraSource parseCameraSource(std::string_view text)
{
    LineReader lines(text);
    CameraSource source = CameraSource::Auto;
    while (const auto line = lines.next()) {
        const auto eq = line->find('=');
        // Keys compare case-insensitively after trimming; lines without '=' or with another key
        // are ignored.
        if (eq == std::string_view::npos || lowered(trimmed(line->substr(0, eq))) != "source")
            continue;
        const std::string value = lowered(trimmed(line->substr(eq + 1)));
        // The last Source line wins, and an unknown value sets Auto again even after a valid
        // earlier line.
        if (value == "simulator")
            source = CameraSource::Simulator;
        else if (value == "videocapture")
            source = CameraSource::VideoCapture;
        else
            source = CameraSource::Auto;
    }
    return source;
}

CameraSource loadCameraSource()
{
    const auto text = readWholeFile((paths::stationFolder() / kCameraSettingsFileName).string());
    // A missing or unreadable file means Auto.
    return text ? parseCameraSource(*text) : CameraSource::Auto;
}

CameraSource resolveCameraSource(CameraSource source, const ads::PlcLinkSettings& link)
{
    if (source != CameraSource::Auto)
        return source;
    const std::string host = lowered(link.endpoint.host);
    const bool loopback = host.rfind("127.", 0) == 0 || host == "localhost" || host == "::1";
    return loopback ? CameraSource::Simulator : CameraSource::VideoCapture;
}

std::shared_ptr<CameraSystem> makeSimulatedCameraSystem(const ads::PlcLinkSettings& link)
{
    return std::make_shared<SimulatedCameraSystem>(link);
}

std::shared_ptr<CameraSystem> makeVideoCaptureCameraSystem()
{
    return std::make_shared<VideoCaptureCameraSystem>();
}

std::shared_ptr<CameraSystem> makeStationCameraSystem()
{
    // Link settings are loaded even when real cameras end up chosen, because Auto is resolved from
    // the link's host.
    const ads::PlcLinkSettings link = ads::loadPlcLinkSettings();
    if (resolveCameraSource(loadCameraSource(), link) == CameraSource::Simulator)
        return makeSimulatedCameraSystem(link);
    return makeVideoCaptureCameraSystem();
}

} // namespace ktv::camera
