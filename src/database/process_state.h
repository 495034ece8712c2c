// Process-wide switches of the running session that live outside the board model and the job
// file: board-editing and read-out settings, the prober's cursor tracking, the automation mode
// and the snapshot operation in progress. The board reset puts most of them back.
#pragma once

#include <cstdint>

namespace ktv
{

// Step distances of the step and repeat, thou; 10000 after a reset.
inline std::int32_t gStepPitchX = 10000;
inline std::int32_t gStepPitchY = 10000;
// Units of the cursor read-out: 1 millimetres after a reset.
inline std::int16_t gCursorUnits = 1;
// Origin of the relative cursor read-out, thou.
inline std::int32_t gRelativeOriginX = 0;
inline std::int32_t gRelativeOriginY = 0;

// The prober's cursor-tracking option (−1 = set): "No Tracking" and "Track Cursor Position".
// The board-view cursor moves the prober only while gProberTrackCursor is −1.
inline std::int16_t gProberNoTracking = -1;
inline std::int16_t gProberTrackCursor = 0;

// −1 while an automation client drives the station in external mode.
inline std::int16_t gExternalInstrumentsMode = 0;

// Snapshot operation in progress: 0 none, 1 saving, 2 loading.
enum SnapshotMode : std::int16_t {
    kSnapshotNone = 0,
    kSnapshotSaving = 1,
    kSnapshotLoading = 2,
};
inline std::int16_t gSnapshotMode = kSnapshotNone;

// −1 while the schematic window is loaded with a file.
inline std::int16_t gSchematicOpen = 0;

} // namespace ktv
