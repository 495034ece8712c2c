// Which camera the camera view shows, as the prober's actions switch it: the front camera while
// the needle goes down, the back camera (with its cross-hair) when it is up again.
#pragma once

namespace ktv
{

class CameraSwitch
{
public:
    virtual ~CameraSwitch() = default;
    virtual void switchCameraFront() = 0;
    virtual void switchCameraBack() = 0;
};

} // namespace ktv
