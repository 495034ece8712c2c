// The import of version-1.00 job databases of the earlier KTV700 station: the old file is read
// into scratch tables of old-format records, then converted into a board model. Callable without
// any window; the main window's import command shows the result like an open.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/board_model.h"

namespace ktv
{

inline constexpr const char* kMsgWrongImportVersion
    = "Trying to import wrong version of KTV database";
inline constexpr const char* kMsgCouldNotOpenFile = "Could Not Open File";

inline constexpr std::size_t kPadFileRecordV1Size = 151;
inline constexpr std::size_t kTestPointFileRecordV1Size = 2254;

// One pad of a version-1.00 file: the current pad with a pin of 4 characters.
struct PadFileRecordV1 {
    FixedText<3> OpCode = nulText<3>();
    std::int32_t NetNumber = 0;
    FixedText<50> NetName = nulText<50>();
    FixedText<20> Component = nulText<20>();
    FixedText<4> Pin = nulText<4>();
    FixedText<40> PackageDescription = nulText<40>();
    FixedText<1> MidnetPoint = nulText<1>();
    std::int16_t HoleSize = 0;
    FixedText<1> Plated = nulText<1>();
    std::int16_t Access = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int16_t FeatureShape = 0;
    std::int16_t FeatureSizeX = 0;
    std::int16_t FeatureSizeY = 0;
    std::int16_t FeatureRotation = 0;
    std::int16_t Status = 0;
    std::int16_t ComponentNumber = 0;
    std::int16_t TerminalNumber = 0;
    std::int16_t PadCodeNumber = 0;
};

// One test point of a version-1.00 file: no safe-fly and open flags, no bus test, no alternates.
struct TestPointFileRecordV1 {
    std::int32_t NetNumber = 0;
    FixedText<50> NetName = nulText<50>();
    FixedText<20> Component = nulText<20>();
    FixedText<4> Pin = nulText<4>();
    FixedText<40> PackageDescription = nulText<40>();
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int16_t Access = 0;
    FixedText<40> Remark40 = nulText<40>();
    std::int32_t LearnedZ = 0;
    std::int16_t SwitchableCommons = 0;
    std::array<SignatureSlot, kSlotsPerTestPoint> Slot {};
    std::int16_t Tolerance = 0;
    std::int16_t Precharge = 0;
};

// The scratch tables of one import and the job values the old file holds.
struct Version1Job {
    GrowableTable<PadFileRecordV1> Pads;
    TrackSegmentArrays Tracks;
    GrowableTable<TestPointFileRecordV1> TestPoints;
    GrowableTable<VisualCompareFrame> VisualCompareFrames; // read, never converted
    std::vector<std::string> LayerList;
    JobTestProperties SetASA;
    AllocationOptions TPA;
    // Alignment points 1 and 2: X, Y and description (no Z in the old format).
    std::array<AlignmentPoint, 2> Alignment {};
    std::int32_t ProberSafeFlyHeight = 0;

    // The job values of `model`, empty scratch tables.
    static Version1Job startingFrom(const BoardModel& model);
};

// Empties the scratch tables: each to its single element.
void V1_InitArrays(Version1Job& job);

enum class Version1ReadStatus {
    Read, // the whole file was read
    WrongVersion, // the header is not version 1.00: nothing read
    Failed, // cannot open or read, truncated or inconsistent
};

struct Version1ReadResult {
    Version1ReadStatus status = Version1ReadStatus::Failed;
    std::string detail; // why it failed, for logs
};

// Reads a version-1.00 file into `job`: its scratch tables are emptied first (V1_InitArrays); its
// job values start as the caller set them (those of a new board) and keep them for keys the file
// does not hold. `job` keeps what was read before a failure. Shows nothing.
Version1ReadResult V1_Read_File(Version1Job& job, const std::filesystem::path& path);
Version1ReadResult V1_ReadBytes(Version1Job& job, std::string_view bytes);

// Stores the learnt pair of slot `slot` (1 .. 5) of test point `point` as its alternate 0.
using StoreLearntAsAlternate0
    = std::function<void(GrowableTable<TestPointRecord>& table, std::int32_t point, int slot)>;

// Converts the scratch tables into `model`: pads (pins padded to 20 characters), tracks and test
// points (curves 0 .. 99, point 100 left 0, the learnt pair of every slot stored as its alternate
// 0 with MatchedAlternate 0), all with their spare element; and the layer list, job test
// properties, allocation options, alignment points 1 and 2 and safe fly height. Nothing else of
// `model` changes.
void V1_Convert(
    Version1Job&& job, BoardModel& model, const StoreLearntAsAlternate0& storeAlternate);

// Points 0 to 99 of one curve into another.
void V1_CopyCurve(SignatureCurve& target, const SignatureCurve& source);

} // namespace ktv
