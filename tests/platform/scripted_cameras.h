// Test helper: a camera system whose answers the test sets: how many cameras it reports, which
// opens fail, and the picture every camera delivers (a pattern that names the camera).
#pragma once

#include "platform/camera/camera_control.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ktv::test
{

inline camera::Frame patternFrame(int width, int height, int seed)
{
    camera::Frame f;
    f.width = width;
    f.height = height;
    f.bgr.resize(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < f.bgr.size(); ++i)
        f.bgr[i] = std::uint8_t((i * 7 + std::size_t(seed) * 31 + i / 5) & 0xFF);
    return f;
}

class ScriptedCameraSystem : public camera::CameraSystem
{
public:
    int cameras = 2;
    // Opens that fail before the first one that succeeds.
    std::atomic<int> failingOpens { 0 };
    std::atomic<int> opens { 0 };
    std::vector<int> openedIndexes;
    std::atomic<bool> deliver { true };
    int width = 64;
    int height = 48;

    int count() override { return cameras; }

    std::unique_ptr<camera::FrameSource> open(int index) override
    {
        ++opens;
        openedIndexes.push_back(index);
        if (failingOpens > 0) {
            --failingOpens;
            throw camera::CameraError(camera::kErrNoSuchCamera, "Camera is busy");
        }
        return std::make_unique<Source>(*this, index);
    }

private:
    class Source : public camera::FrameSource
    {
    public:
        Source(ScriptedCameraSystem& system, int index)
            : system_(system)
            , index_(index)
        {
        }
        bool grab(camera::Frame& frame) override
        {
            if (!system_.deliver)
                return false;
            frame = patternFrame(system_.width, system_.height, index_);
            return true;
        }

    private:
        ScriptedCameraSystem& system_;
        int index_;
    };
};

} // namespace ktv::test
