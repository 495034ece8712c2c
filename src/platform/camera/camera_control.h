// The station's cameras as the camera windows use them: a camera system that counts and opens the
// cameras attached (the station simulator's rendered views, or real cameras through OpenCV), and
// one camera control per camera picture of a window, with the members the windows rely on: the
// camera index, start and stop, the number of cameras, the live picture and saving an image.
//
// A started control takes pictures on a thread of its own and tells a listener when a new one is
// there; the window only shows the latest. A camera that stops delivering loses its picture at
// once, so a window never shows an old picture as live.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ktv::camera
{

// One picture: 8-bit blue-green-red, rows from the top, no padding.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Error numbers of the camera layer, shown to the operator with the error's description.
inline constexpr int kErrNoSuchCamera = 1001;
inline constexpr int kErrCameraNotStarted = 1002;
inline constexpr int kErrNoPicture = 1003;
inline constexpr int kErrCannotSave = 1004;
inline constexpr int kErrUnknownImageFormat = 1005;
inline constexpr int kErrCameraLink = 1006;

class CameraError : public std::runtime_error
{
public:
    CameraError(int number, const std::string& description)
        : std::runtime_error(description)
        , number_(number)
    {
    }
    int number() const { return number_; }

private:
    int number_;
};

// One open camera. Used by one thread at a time (the control sees to that).
class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // Takes a new picture into `frame`, which may still hold an earlier one of any size: all of
    // it is written. False when the camera delivered none.
    virtual bool grab(Frame& frame) = 0;
};

// The cameras attached to the station.
class CameraSystem
{
public:
    virtual ~CameraSystem() = default;
    virtual int count() = 0;
    // Opens camera `index` (0 is the first); throws CameraError when it cannot.
    virtual std::unique_ptr<FrameSource> open(int index) = 0;
};

// The image format code of a bitmap file.
inline constexpr int kImageFormatBitmap = 2;

// One camera picture of a camera window.
class CameraControl
{
public:
    explicit CameraControl(std::shared_ptr<CameraSystem> system);
    ~CameraControl();
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    // "Camera": the index of the camera a later start opens.
    void setCamera(std::int32_t index) { camera_ = index; }
    std::int32_t camera() const { return camera_; }

    // "Start": true opens the camera and starts the live picture (throws CameraError when the
    // camera cannot be opened; the control then stays stopped); false stops it. Starting a
    // running control, or stopping a stopped one, changes nothing.
    void setStart(bool on);
    // 1 while running.
    bool start() const;

    // "GetNumOfCameras".
    std::int32_t getNumOfCameras();

    // "SaveImage": takes a fresh picture from the running camera and saves it (format 2: a
    // bitmap), so the file shows where the camera looks now. Throws CameraError; a camera that
    // delivers no picture also loses its live picture.
    void saveImage(const std::filesystem::path& file, int format = kImageFormatBitmap);

    // The latest live picture; nothing while stopped or after the camera stopped delivering.
    std::shared_ptr<const Frame> liveFrame() const;
    // Counts the live pictures taken since the control was made.
    std::uint64_t frameCount() const { return frames_.load(); }

    // Called on the control's own thread after each new live picture and when the picture is
    // lost. Set it while stopped.
    void setFrameListener(std::function<void()> listener);
    // Whether anyone watches the live picture (true at first). While nobody does, the camera
    // stays started but takes no live pictures, and the last one is dropped rather than kept.
    void setLiveWanted(bool wanted);

private:
    void run();
    // Takes a picture under the source's lock; its ticket orders it among all pictures taken.
    bool grabFresh(Frame& frame, std::uint64_t& ticket);
    // Makes `frame` (nothing: no picture) the live picture, unless a later picture is shown.
    void publish(std::shared_ptr<const Frame> frame, std::uint64_t ticket);

    std::shared_ptr<CameraSystem> system_;
    std::int32_t camera_ = 0;
    std::function<void()> listener_;

    std::mutex sourceMutex_; // one picture at a time from the source
    std::unique_ptr<FrameSource> source_;
    std::uint64_t lastTicket_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool stopping_ = false;
    bool wanted_ = true;
    std::shared_ptr<const Frame> live_;
    std::uint64_t shownTicket_ = 0;
    std::atomic<std::uint64_t> frames_ { 0 };
    std::thread thread_;
};

// A frame as a 24-bit bitmap file (rows bottom-up, padded to four bytes), and back; false for a
// file that is not such a bitmap.
std::string encodeBitmap(const Frame& frame);
bool decodeBitmap(std::string_view file, Frame& frame);

} // namespace ktv::camera
