/*
 * Runs one camera picture. setStart opens a FrameSource from the CameraSystem and starts a thread
 * whose run loop grabs pictures into reused buffers and publishes each one as the live picture;
 * saveImage grabs its own picture and writes it as a bitmap. Two mutexes split the state:
 * sourceMutex_ serialises grabs and hands out tickets, and mutex_ guards the run flags, the live
 * picture and the listener. publish drops any picture whose ticket is older than the one shown, so
 * a late result never replaces a newer one. encodeBitmap and decodeBitmap convert between Frame
 * and 24-bit bitmap files.
 */
#include "platform/camera/camera_control.h"

#include "platform/compat/safe_write.h"

#include <algorithm>
#include <atomic>

namespace ktv::camera
{

namespace
{
    // Live pictures come at most 30 times a second; a camera that delivered none is asked again
    // after a quarter of a second.
    constexpr std::chrono::milliseconds kFramePeriod { 33 };
    constexpr std::chrono::milliseconds kRetryPeriod { 250 };
    // The 14-byte file header plus the 40-byte info header; pixel data starts right after them.
    constexpr std::size_t kBitmapHeaderSize = 54;

    // Little-endian, low byte first, as bitmap fields are stored.
    void putU16(std::string& out, std::uint16_t v)
    {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    }
    void putU32(std::string& out, std::uint32_t v)
    {
        putU16(out, std::uint16_t(v & 0xFFFF));
        putU16(out, std::uint16_t(v >> 16));
    }
    // Reads four bytes at `at` as a little-endian value: the loop starts at the highest byte, so
    // it ends up in the top bits. The caller keeps at + 3 inside `s`.
    std::uint32_t getU32(std::string_view s, std::size_t at)
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | std::uint8_t(s[at + std::size_t(i)]);
        return v;
    }
    std::uint16_t getU16(std::string_view s, std::size_t at)
    {
        return std::uint16_t(std::uint8_t(s[at]) | (std::uint8_t(s[at + 1]) << 8));
    }
} // namespace

CameraControl::CameraControl(std::shared_ptr<CameraSystem> system)
    : system_(std::move(system))
{
}

CameraControl::~CameraControl()
{
    // Stops and joins the thread before any member is destroyed, since run works on this object.
    setStart(false);
}

void CameraControl::setStart(bool on)
{
    // The running_ check and the open take separate locks. The camera is opened without mutex_
    // held, so a slow open does not hold up liveFrame or publish.
    if (on) {
        {
            std::lock_guard lock(mutex_);
            if (running_)
                return;
        }
        if (!system_)
            throw CameraError(kErrNoSuchCamera, "No camera system is installed");
        // open may throw CameraError itself; either way nothing has changed yet, so the control
        // stays stopped.
        std::unique_ptr<FrameSource> source = system_->open(camera_);
        if (!source)
            throw CameraError(
                kErrNoSuchCamera, "Camera " + std::to_string(camera_) + " cannot be opened");
        {
            std::lock_guard lock(sourceMutex_);
            source_ = std::move(source);
        }
        {
            std::lock_guard lock(mutex_);
            running_ = true;
            stopping_ = false;
        }
        // The flags are set before the thread starts, so run's first wait sees stopping_ as false.
        thread_ = std::thread([this] { run(); });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        // stopping_ ends both waits in run, including the one that blocks while nobody wants the
        // live picture.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    {
        std::lock_guard lock(sourceMutex_);
        // The source is dropped only after the join, and under sourceMutex_, so a saveImage grab
        // in progress finishes first; later grabs throw "not started".
        source_.reset();
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        stopping_ = false;
        // live_ is cleared, but no listener is called for it.
        live_.reset();
    }
}

bool CameraControl::start() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

std::int32_t CameraControl::getNumOfCameras()
{
    // Without a camera system there are simply no cameras, not an error.
    return system_ ? system_->count() : 0;
}

void CameraControl::setFrameListener(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::shared_ptr<const Frame> CameraControl::liveFrame() const
{
    std::lock_guard lock(mutex_);
    return live_;
}

// Tickets come from grabFresh or setLiveWanted in rising order, and an equal ticket still passes.
// Example: run takes ticket 7, then saveImage takes 8 and publishes first; run's later publish of
// 7 is dropped. The listener is copied and called after the lock is released, so it may call
// liveFrame without deadlock.
void CameraControl::publish(std::shared_ptr<const Frame> frame, std::uint64_t ticket)
{
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        if (ticket < shownTicket_)
            return;
        shownTicket_ = ticket;
        // Only real pictures count toward frameCount; a loss (nullptr) does not.
        if (frame)
            ++frames_;
        live_ = std::move(frame);
        listener = listener_;
    }
    if (listener)
        listener();
}

void CameraControl::setLiveWanted(bool wanted)
{
    {
        std::lock_guard lock(mutex_);
        if (wanted_ == wanted)
            return;
        wanted_ = wanted;
    }
    wake_.notify_all();
    if (wanted)
        return;
    // The ticket is taken under sourceMutex_, so it comes after any grab in progress. That grab's
    // picture then carries a smaller ticket and publish drops it, which leaves the live picture
    // cleared.
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(sourceMutex_);
        ticket = ++lastTicket_;
    }
    publish(nullptr, ticket);
}

bool CameraControl::grabFresh(Frame& frame, std::uint64_t& ticket)
{
    std::lock_guard lock(sourceMutex_);
    if (!source_)
        throw CameraError(kErrCameraNotStarted, "The camera is not started");
    // The ticket is drawn under the same lock as the grab, so ticket order is grab order.
    ticket = ++lastTicket_;
    try {
        // A source that throws, or that reports success with an empty frame, counts as no picture.
        return source_->grab(frame) && !frame.empty();
    } catch (...) {
        return false;
    }
}

namespace
{
    // A frame of `spares` that only the list still holds (the live picture and the pictures
    // windows keep are held elsewhere too), or a new one added to the list.
    std::shared_ptr<Frame> spareFrame(std::vector<std::shared_ptr<Frame>>& spares)
    {
        constexpr std::size_t kMostSpares = 4;
        for (const std::shared_ptr<Frame>& f : spares)
            if (f.use_count() == 1) {
                // The last other holder's reads of the picture come before we write it.
                std::atomic_thread_fence(std::memory_order_acquire);
                return f;
            }
        auto frame = std::make_shared<Frame>();
        // At most four frames are kept for reuse; beyond that a new frame is used once and freed
        // when its last holder lets go.
        if (spares.size() < kMostSpares)
            spares.push_back(frame);
        return frame;
    }
} // namespace

void CameraControl::run()
{
    // Live pictures are taken into buffers no one holds any more, so that thirty pictures a
    // second do not each take and clear megabytes of fresh memory.
    std::vector<std::shared_ptr<Frame>> spares;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The first wait paces pictures until `next` and ends early only on stop; the second
            // then blocks for as long as nobody wants the live picture.
            wake_.wait_until(lock, next, [this] { return stopping_; });
            wake_.wait(lock, [this] { return stopping_ || wanted_; });
            if (stopping_)
                return;
        }
        const auto began = std::chrono::steady_clock::now();
        std::shared_ptr<Frame> frame = spareFrame(spares);
        std::uint64_t ticket = 0;
        bool ok = false;
        try {
            // grabFresh throws once the source has been reset; the catch turns that into a missed
            // picture.
            ok = grabFresh(*frame, ticket);
        } catch (...) {
            ok = false;
        }
        // The period is measured from the start of the grab, so a 20 ms grab leaves 13 ms of
        // waiting; after a failed grab the loop waits 250 ms before trying again.
        next = began + (ok ? kFramePeriod : kRetryPeriod);
        // A failed grab publishes nothing under its ticket, which removes the live picture at
        // once.
        publish(ok ? std::shared_ptr<const Frame>(frame) : nullptr, ticket);
    }
}

void CameraControl::saveImage(const std::filesystem::path& file, int format)
{
    if (format != kImageFormatBitmap)
        throw CameraError(kErrUnknownImageFormat, "Unknown image format " + std::to_string(format));
    // Uses a new frame rather than a spare, since this one is written to file and then becomes the
    // live picture.
    auto frame = std::make_shared<Frame>();
    std::uint64_t ticket = 0;
    if (!grabFresh(*frame, ticket)) {
        publish(nullptr, ticket);
        throw CameraError(kErrNoPicture, "The camera delivered no picture");
    }
    std::string error;
    // If writing fails, the picture is not published and the live picture stays as it was.
    if (!writeFileAtomically(file, encodeBitmap(*frame), &error))
        throw CameraError(kErrCannotSave, "Cannot save " + file.string() + ": " + error);
    publish(std::move(frame), ticket);
}

std::string encodeBitmap(const Frame& frame)
{
    // A frame whose byte count does not match width × height × 3 gives an empty string, not a
    // short file.
    if (frame.empty()
        || frame.bgr.size() != std::size_t(frame.width) * std::size_t(frame.height) * 3)
        return {};
    // Each row is padded to a multiple of four bytes. Width 5 gives 15 bytes and (15 + 3) & ~3 =
    // 16, so one pad byte; with height 2 the pixels take 32 bytes and the file 86.
    const std::uint32_t rowSize = (std::uint32_t(frame.width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowSize * std::uint32_t(frame.height);
    std::string out;
    out.reserve(kBitmapHeaderSize + pixelBytes);
    out += "BM";
    // The standard bitmap header fields follow in order: file size, reserved, pixel offset, info
    // header size, width, height, planes, bits per pixel, compression (none), image size,
    // resolution, and two zero palette counts.
    putU32(out, std::uint32_t(kBitmapHeaderSize) + pixelBytes);
    putU32(out, 0);
    putU32(out, std::uint32_t(kBitmapHeaderSize));
    putU32(out, 40); // BITMAPINFOHEADER
    putU32(out, std::uint32_t(frame.width));
    putU32(out, std::uint32_t(frame.height)); // positive: rows bottom-up
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, 0);
    putU32(out, pixelBytes);
    putU32(out, 3780); // 96 dots per inch
    putU32(out, 3780);
    putU32(out, 0);
    putU32(out, 0);
    const std::size_t rowBytes = std::size_t(frame.width) * 3;
    // Frame rows run top-down, so the last row is written first to match the positive height.
    for (int row = frame.height - 1; row >= 0; --row) {
        const auto* p = frame.bgr.data() + std::size_t(row) * rowBytes;
        out.append(reinterpret_cast<const char*>(p), rowBytes);
        out.append(rowSize - rowBytes, '\0');
    }
    return out;
}

bool decodeBitmap(std::string_view file, Frame& frame)
{
    // 54 bytes cover every header field read below.
    if (file.size() < kBitmapHeaderSize || file.substr(0, 2) != "BM")
        return false;
    const std::uint32_t dataOffset = getU32(file, 10);
    const std::uint32_t infoSize = getU32(file, 14);
    const auto width = std::int32_t(getU32(file, 18));
    const auto height = std::int32_t(getU32(file, 22));
    // Only uncompressed, single-plane, 24-bit files with at least the 40-byte info header are
    // accepted.
    if (infoSize < 40 || getU16(file, 26) != 1 || getU16(file, 28) != 24 || getU32(file, 30) != 0)
        return false;
    // A negative height means rows are stored top-down. The bounds reject absurd headers and keep
    // width × 3 × rows small.
    if (width <= 0 || height == 0 || width > 65535 || height < -65535 || height > 65535)
        return false;
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    const std::size_t rowBytes = std::size_t(width) * 3;
    const std::size_t rowSize = (rowBytes + 3) & ~std::size_t(3);
    // Dividing instead of multiplying rows by rowSize avoids overflow; rowSize is at least 4
    // because width is positive.
    if (dataOffset > file.size() || (file.size() - dataOffset) / rowSize < std::size_t(rows))
        return false;
    Frame out;
    out.width = width;
    out.height = rows;
    out.bgr.resize(rowBytes * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // In a bottom-up file, output row r comes from stored row rows − 1 − r: with 3 rows, row 0
        // is read from stored row 2.
        const int stored = bottomUp ? rows - 1 - r : r;
        const char* src = file.data() + dataOffset + std::size_t(stored) * rowSize;
        std::copy_n(
            src, rowBytes, reinterpret_cast<char*>(out.bgr.data()) + std::size_t(r) * rowBytes);
    }
    // frame is replaced only on success; on any false return it is left untouched.
    frame = std::move(out);
    return true;
}

} // namespace ktv::camera
