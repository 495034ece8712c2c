// The signature pictures of the drawing engine: a signature set-up as a V-I picture with its
// reference and current curves, and the two waveforms of the bus test. They draw on any paint
// device (a window, a pixmap, a printer page, an image in a test) and keep no state.
#pragma once

#include <cstdint>
#include <span>

#include <QColor>
#include <QRect>

class QPaintDevice;
class QPainter;

namespace ktv
{

// A colour setting (0x00BBGGRR) as a colour.
QColor colourFromSetting(std::int32_t value);

// Draws a signature picture into `box` of the painter's device in the user scale (0, -128) to
// (256, 128): the axes, the reference curve (x = reference, y = reference - referenceOC) and the
// current curve drawn 5 units right of and below where it would lie as a reference curve, in the
// colours of the [Signatures] settings. The pen's width is kept. Each curve needs 100 points
// (SubscriptError otherwise).
void GE_PlotSignature(QPainter& painter, const QRect& box,
    std::span<const std::uint8_t> referenceOC, std::span<const std::uint8_t> reference,
    std::span<const std::uint8_t> currentOC, std::span<const std::uint8_t> current);
// The same over the whole device with a one-pixel pen.
void GE_PlotSignature(QPaintDevice& picture, std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current);

// Draws the two 256-point bus waveforms (green, then red) with Y upwards from 0 to 256, and the
// grey axes over them. Each waveform needs 256 points (SubscriptError otherwise).
void GE_PlotBusWaveforms(QPainter& painter, const QRect& box, std::span<const std::uint8_t> first,
    std::span<const std::uint8_t> second);
void GE_PlotBusWaveforms(QPaintDevice& picture, std::span<const std::uint8_t> first,
    std::span<const std::uint8_t> second);

} // namespace ktv
