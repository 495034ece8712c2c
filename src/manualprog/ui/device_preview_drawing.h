// The device preview picDeviceGraphic: the device pads coloured by layer, the marker on the pin
// the capture step asks for, the test-point dots, the alignment marks, the labels of the pins the
// operator captures and the outline, scaled to fit the picture with y up. Drawn with a QPainter
// on any paint device (the window's picture, an image, a printer).
#pragma once

#include "manualprog/device_pads.h"

#include <QPainter>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

namespace ktv
{

struct PreviewWindow {
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
};

// What the drawing reads besides the device pads.
struct PreviewInputs {
    const DeviceWork* work = nullptr;
    std::string pinCountText; // txtPinCount at drawing time
    std::string layerText; // cboLayer
    std::string layerCodeTop = "01";
    std::string layerCodeBottom = "02";
    std::int16_t solidPads = 1;
};

// What one redraw worked out.
struct PreviewResult {
    PreviewWindow extents; // DeviceExtents
    PreviewWindow window; // PreviewWindow, after the aspect-ratio correction
    std::int16_t currentPin = 0; // PreviewCurrentPin, one-based
    bool markerDrawn = false;
};

// Index into DevicePads of the pin the step asks for, and whether it is marked.
struct CurrentPin {
    std::int32_t index = 0;
    bool marked = true;
};
CurrentPin previewCurrentPin(const DeviceWork& work, std::int16_t step);

class ManualProgramming;
// The inputs of the preview of a manual programming window as it stands.
PreviewInputs previewInputs(const ManualProgramming& window);

// MP_Redraw_Preview into `target` of `painter`.
PreviewResult MP_Redraw_Preview(QPainter& painter, const QRect& target, const PreviewInputs& in);

} // namespace ktv
