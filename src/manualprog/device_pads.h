// The pins of the device a manual programming window works on: the preview pins laid out from
// the settings, the component loaded for a copy, the Rotate 90, Flip X and Flip Y transforms, and
// the construction that turns the captured points into pads and test points of the board model
// (or into the three alignment points).
#pragma once

#include "database/board_model.h"
#include "manualprog/device_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ktv
{

// One saved prober position, thou.
struct CapturedPoint {
    double X = 0;
    double Y = 0;
};

// The window's state that the device operations share.
struct DeviceWork {
    DeviceSettings Settings;
    // 1 settings editable, 2 capture active.
    std::int16_t PanelMode = 0;
    // 0 not armed; k: the point to capture next (k - 1 stored).
    std::int16_t CaptureStep = 0;
    GrowableTable<CapturedPoint> CapturedPoints;
    double LastCaptureX = 0;
    double LastCaptureY = 0;
    // -1 when a copy found no device to copy.
    std::int16_t NoSourceDevice = 0;
    double DeviceRotation = 0; // 0, -90, -180 or -270
    double DeviceRotationStep = 0;
    std::int16_t DeviceFlippedX = 0; // -1 on
    std::int16_t DeviceFlippedY = 0;
    GrowableTable<PadRecord> DevicePads;
    GrowableTable<TestPointRecord> DeviceTestPoints;
};

// The texts of the panel that the layouts and transforms read at the time they run.
struct DevicePanelTexts {
    std::string pinCount;
    std::string qfpPin1Side;
    std::string qfpAdjSide;
    std::string layer;
};

void MP_Reset_LocalArrays(DeviceWork& work);

// One row of preview pins, first pin at (x1, y1) and last at (x2, y2); sizes of 9999 and 9999
// ask for the automatic size, which they then hold.
void MP_Generate_PreviewPins(DeviceWork& work, std::int16_t count, std::int16_t firstPin, double x1,
    double y1, double x2, double y2, std::int16_t shape, std::int16_t& sizeX, std::int16_t& sizeY,
    LayerCode access);

// The preview pins of the device type (nothing for Custom and Copy, which keep theirs). For Align
// while the board's alignment points are all defined nothing is laid out and the result is
// false: the caller refuses the type.
bool MP_Layout_Preview(DeviceWork& work, const DevicePanelTexts& texts, bool alignmentDefined);

// The leading number of a pin field (0 when none).
double pinNumber(const PadRecord& pad);
// Index of the first device pad numbered 1, else 0.
std::int32_t firstPinIndex(const GrowableTable<PadRecord>& pads);

// -1 when one step of the device's pins runs along X (two rows lying along Y), 1 when one runs
// along Y, else 0.
int MP_Get_RowDirection(const DeviceWork& work);

// Rotate 90: the device pads turned a quarter clockwise about the origin (y up).
void MP_Rotate_DevicePads(DeviceWork& work);
// Flip X and Flip Y; false (and no flag changed) when the device cannot be flipped.
bool MP_FlipX(DeviceWork& work, const DevicePanelTexts& texts);
bool MP_FlipY(DeviceWork& work, const DevicePanelTexts& texts);
void MP_Reapply_Rotation(DeviceWork& work);
void MP_Reapply_Flips(DeviceWork& work, const DevicePanelTexts& texts);

// All six CAD coordinates of the three alignment points non-zero.
bool MP_IsAlignmentDefined(const BoardModel& board);

// The pads of the component nearest (x, y) on `side` into DevicePads; NoSourceDevice -1 when
// there is none.
void MP_Load_ExistingComponent(
    DeviceWork& work, const BoardModel& board, double x, double y, LayerCode side);

// What a construction adds to the board.
struct DeviceBuild {
    std::vector<PadRecord> pads;
    std::vector<bool> withTestPoint; // one per pad
    std::optional<std::array<CapturedPoint, 3>> alignment;
};

// The pads (and alignment points) of the captured device, numbered from the board's present pad
// count; nothing when the type builds nothing. Refused with a reason, before anything is added,
// when a pin number would not fit its field or a row's first and last pin lie at one place.
struct DeviceBuildResult {
    DeviceBuild build;
    std::string refusal; // empty: built
};
DeviceBuildResult MP_Build_Device(
    const DeviceWork& work, const DevicePanelTexts& texts, std::int32_t padCount);
// The copy of DevicePads at the first captured point; DevicePads takes the new names, nets and
// positions.
DeviceBuildResult MP_Build_Copy(DeviceWork& work, std::int32_t padCount);

// Adds a build to the board as one change: its pads, a test point for each pad that has one
// (the station's defaults, pads on all layers on `allLayersSide`), and the alignment points.
void MP_Add_Build(BoardModel& board, const DeviceBuild& build, const JobTestProperties& defaults,
    LayerCode allLayersSide);

} // namespace ktv
