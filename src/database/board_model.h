// The board model: pads, tracks, test points with their signatures and alternates, layers,
// alignment points, highlighted and critical nets, visual-compare frames and the job values, as
// one object. The program keeps one process-wide instance (`gBoardModel`) and names its parts
// with the process-wide names (`gPadTable`, `gTestPointTable`, ...); tests make their own.
//
// Everything here runs on the user-interface thread. Coordinates are thou. Fixed-width texts
// hold Windows-1252 bytes; a fresh record holds NUL characters in every text and 0 in every number.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/critical_net_list.h"
#include "database/growable_table.h"
#include "platform/compat/fixed_text.h"

namespace ktv
{

// A fixed-width text as it is in a freshly created record: N NUL characters.
template <std::size_t N> FixedText<N> nulText()
{
    FixedText<N> t;
    std::fill_n(t.data(), N, '\0');
    return t;
}

// Side or layer of a pad, test point or track: 0 all layers (through hole), 1 the first layer,
// higher numbers the further layers.
using LayerCode = std::int16_t;

// State of one signature set-up.
enum SetupState : std::int16_t {
    kSetupOff = 0,
    kSetupLearn = 1,
    kSetupLearnt = 2,
    kSetupPass = 3,
    kSetupFail = 4,
};

// Switchable commons: bit values 8, 4, 2, 1 are commons 1 to 4.
inline constexpr std::int16_t kAllSwitchableCommons = 15;
// `Status` of a keep-out pad.
inline constexpr std::int16_t kKeepOutStatus = 100;
// `gProberSafeFlyHeight` of Low Profile Flight.
inline constexpr std::int32_t kLowProfileFlight = -32000;

inline constexpr std::size_t kCurvePoints = 101; // points 0 .. 100; a capture fills 0 .. 99
inline constexpr std::size_t kAlternatesPerSlot = 5; // alternates 0 .. 4
inline constexpr std::size_t kSlotsPerTestPoint = 5; // slots 1 .. 5 at indexes 0 .. 4

using SignatureCurve = std::array<std::uint8_t, kCurvePoints>;

// One pad, via or test access of the board, in the field order of the IPC-D-356 netlist.
struct PadRecord {
    FixedText<3> OpCode = nulText<3>(); // "317" for pins and vias
    std::int32_t NetNumber = 0;
    FixedText<50> NetName = nulText<50>();
    FixedText<20> Component = nulText<20>(); // "VIA" for vias, "_" + name for alignment pads
    FixedText<20> Pin = nulText<20>();
    FixedText<40> PackageDescription = nulText<40>();
    FixedText<1> MidnetPoint = nulText<1>(); // "M" marks a mid-net point
    std::int16_t HoleSize = 0; // 0 for surface pads
    FixedText<1> Plated = nulText<1>(); // "P" for a plated hole
    LayerCode Access = 0;
    double X = 0;
    double Y = 0;
    std::int16_t FeatureShape = 0; // 1 Round, 2 Square, 6 Rectangle, 10 Hole
    double FeatureSizeX = 0;
    double FeatureSizeY = 0;
    std::int16_t FeatureRotation = 0;
    std::int16_t Status = 0; // kKeepOutStatus marks a keep-out pad
    std::int16_t ComponentNumber = 0;
    std::int16_t TerminalNumber = 0;
    std::int16_t PadCodeNumber = 0; // Gerber data: the aperture D-code

    friend bool operator==(const PadRecord&, const PadRecord&) = default;
};

// The learnt and current signatures of one set-up.
struct ReferenceSignature {
    SignatureCurve LearntOCCurve {};
    SignatureCurve LearntCurve {};
    SignatureCurve CurrentOCCurve {};
    SignatureCurve CurrentCurve {};
    std::int16_t Deviation = 0; // percent
    std::int16_t SetupState = 0; // ktv::SetupState

    friend bool operator==(const ReferenceSignature&, const ReferenceSignature&) = default;
};

// One signature set-up of a test point; in use when both bitmasks are non-zero.
struct SignatureSlot {
    std::int16_t RangeBitmask = 0; // AsaRange: 1 Junction, 2 Logic, 4 Low, 8 Medium, 16 High
    std::int16_t FrequencyBitmask = 0; // AsaFrequency: 1 Low, 2 Medium, 4 High
    ReferenceSignature Reference;

    bool inUse() const { return RangeBitmask != 0 && FrequencyBitmask != 0; }
    friend bool operator==(const SignatureSlot&, const SignatureSlot&) = default;
};

// Up to five further accepted signatures of one slot. Point p of alternate a is at p * 5 + a;
// alternate a is present when its point-0 byte (index a) of AlternateCurves is non-zero.
struct AlternateSignatureBlock {
    std::array<std::uint8_t, kCurvePoints * kAlternatesPerSlot> AlternateOCCurves {};
    std::array<std::uint8_t, kCurvePoints * kAlternatesPerSlot> AlternateCurves {};
    std::int16_t MatchedAlternate = 0;

    static constexpr std::size_t at(std::size_t point, std::size_t alternate)
    {
        return point * kAlternatesPerSlot + alternate;
    }
    friend bool operator==(const AlternateSignatureBlock&, const AlternateSignatureBlock&)
        = default;
};

// One probed point with its test settings, five set-ups and their alternates.
struct TestPointRecord {
    std::int32_t NetNumber = 0;
    FixedText<50> NetName = nulText<50>();
    FixedText<20> Component = nulText<20>(); // "QRCode1" marks the barcode point
    FixedText<20> Pin = nulText<20>();
    FixedText<40> PackageDescription = nulText<40>();
    double X = 0;
    double Y = 0;
    LayerCode Access = 0;
    FixedText<40> Remark40 = nulText<40>(); // carried, never interpreted
    std::int32_t LearnedZ = 0; // 0 = not learned
    std::int16_t ForceSafeFlyHeight = 0;
    std::int16_t OpenOnAllSlots = 0;
    std::int16_t SwitchableCommons = 0;
    std::array<SignatureSlot, kSlotsPerTestPoint> Slot {}; // slot s at index s - 1
    std::int16_t Tolerance = 0; // percent
    std::int16_t Precharge = 0;
    std::int16_t BusTestEnable = 0;
    std::uint8_t ReservedByte1 = 0;
    std::uint8_t ReservedByte2 = 0;
    std::uint8_t ReservedByte3 = 0;
    std::int16_t ReservedWord1 = 0;
    std::uint8_t ReservedByte4 = 0;
    std::uint8_t ReservedByte5 = 0;
    std::uint8_t ReservedByte6 = 0;
    std::int16_t ReservedWord2 = 0;
    std::int16_t BusTestTolerance = 0; // percent
    std::int16_t ReservedWord3 = 0;
    std::array<AlternateSignatureBlock, kSlotsPerTestPoint> Alternates {}; // of slot s at s - 1

    friend bool operator==(const TestPointRecord&, const TestPointRecord&) = default;
};

// The copper tracks: eight parallel arrays, one element per straight segment, always resized
// together, with one spare element at the end like the other tables. The track count is the
// upper bound of TrackNet.
struct TrackSegmentArrays {
    HugePageVector<std::int32_t> TrackNet = { 0 };
    HugePageVector<std::int32_t> TrackX1 = { 0 };
    HugePageVector<std::int32_t> TrackY1 = { 0 };
    HugePageVector<std::int32_t> TrackX2 = { 0 };
    HugePageVector<std::int32_t> TrackY2 = { 0 };
    HugePageVector<std::int16_t> TrackLayer = { 0 };
    HugePageVector<std::int16_t> TrackWidth = { 0 };
    HugePageVector<std::int16_t> TrackType = { 0 }; // kind code; Gerber data: the aperture D-code

    std::int32_t count() const { return static_cast<std::int32_t>(TrackNet.size()) - 1; }
    // Size all eight to elements 0 .. upperBound, keeping their contents.
    void resizeUpperBound(std::int32_t upperBound);
    // Back to the single empty element.
    void clear();
    // Room for `segments` segments in all eight, so that appending them never moves the arrays.
    void reserve(std::int32_t segments);
    // Fill the spare element with one segment and grow all eight by one.
    std::int32_t append(std::int32_t net, std::int32_t x1, std::int32_t y1, std::int32_t x2,
        std::int32_t y2, std::int16_t layer, std::int16_t width, std::int16_t type);
    // Move the later segments down one place and shrink all eight by one.
    void removeAt(std::int32_t i);

    // Calls f on each of the eight arrays: the five 32-bit ones, then the three 16-bit ones.
    template <class F> void forEachArray(F&& f) { forEachArrayOf(*this, f); }
    template <class F> void forEachArray(F&& f) const { forEachArrayOf(*this, f); }

    friend bool operator==(const TrackSegmentArrays&, const TrackSegmentArrays&) = default;

private:
    template <class Self, class F> static void forEachArrayOf(Self& t, F& f)
    {
        f(t.TrackNet);
        f(t.TrackX1);
        f(t.TrackY1);
        f(t.TrackX2);
        f(t.TrackY2);
        f(t.TrackLayer);
        f(t.TrackWidth);
        f(t.TrackType);
    }
};

// One of the two highlighted (fault) nets of the board view.
struct NetHighlight {
    std::int32_t NetNumber = 0;
    std::string NetName;
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const NetHighlight&, const NetHighlight&) = default;
};

// One of the three board alignment points. X, Y, Z and Desc are stored with the job; the machine
// position found by the alignment is not.
struct AlignmentPoint {
    double X = 0;
    double Y = 0;
    std::int32_t Z = 0;
    FixedText<100> Desc = nulText<100>();
    double MachineX = 0;
    double MachineY = 0;

    friend bool operator==(const AlignmentPoint&, const AlignmentPoint&) = default;
};

// Grid position and note of one camera frame of the visual compare.
struct VisualCompareFrame {
    std::int16_t FrameX = 0;
    std::int16_t FrameY = 0;
    FixedText<50> Notes = nulText<50>();

    friend bool operator==(const VisualCompareFrame&, const VisualCompareFrame&) = default;
};

// The names of the critical nets (CriticalNetList): every element 0 .. upper bound is an entry, no
// spare element; an empty entry names no net. A reset leaves one empty entry.

// The job's test properties, applied by the allocation to the points it creates and exchanged
// with the test-properties editors (`gSetASASig1RangeBitmask` .. `gSetASABusTestTolerance`).
struct JobTestProperties {
    std::array<std::int16_t, kSlotsPerTestPoint> SigRangeBitmask {}; // slot s at s - 1
    std::array<std::int16_t, kSlotsPerTestPoint> SigFreqBitmask {};
    std::int16_t Tolerance = 0;
    std::int16_t Precharge = 0;
    std::int16_t ProberSwitchComs = 0;
    std::int16_t BusTestStatus = 0;
    std::int16_t BusTestTolerance = 0;

    friend bool operator==(const JobTestProperties&, const JobTestProperties&) = default;
};

// Options of the test-point allocation. Option buttons: -1 selected, 0 not; check boxes 1, 0.
struct AllocationOptions {
    std::int16_t TPAAllPoints = 0;
    std::int16_t TPAAllPointsGreater2 = 0;
    std::int16_t TPAOneTestPerNet = -1;
    std::int16_t TPASplitTest = 0; // not stored with the job
    std::string TPASplitTestFile; // not stored with the job
    std::int16_t TPAEliminateMidNetPoints = 1;
    std::int16_t TPAEliminateViaPoints = 1;
    std::int16_t TPAEliminateSinglePinNets = 1;
    std::int16_t TPAEliminateUndefinedComponents = 1;
    LayerCode TPASurface = 0;

    friend bool operator==(const AllocationOptions&, const AllocationOptions&) = default;
};

struct SearchIndexCache;
// The model's cache of search indexes (board_index.h). A copy of the model starts without one.
class SearchIndexSlot
{
public:
    SearchIndexSlot() = default;
    SearchIndexSlot(const SearchIndexSlot&) { }
    SearchIndexSlot& operator=(const SearchIndexSlot&) { return *this; }
    std::shared_ptr<SearchIndexCache> cache;
};

// The whole board model. Member names are the process-wide names without their "g"
// (`gCriticalNetList` is CriticalNets).
struct BoardModel {
    GrowableTable<PadRecord> PadTable;
    GrowableTable<TestPointRecord> TestPointTable;
    TrackSegmentArrays Tracks;
    GrowableTable<VisualCompareFrame> VisualCompareFrames;
    CriticalNetList CriticalNets = { std::string() }; // `gCriticalNetList`

    // The layer list: the items "1" .. "N" of the board view's layer selector, stored with the job.
    std::vector<std::string> LayerList;
    std::string LayerCodeThrough = "00";
    std::string LayerCodeTop = "01";
    std::string LayerCodeBottom = "02";
    LayerCode DisplayLayer = 1;

    // Display switches of the board pictures (not stored with the job).
    std::int16_t DisplayPads = 1;
    std::int16_t DisplaySolidPads = 1;
    std::int16_t DisplayTracks = 1;
    std::int16_t DisplayTestPoints = 1;
    std::int16_t HighlightAllLayers = 0;

    NetHighlight HighlightNet1;
    NetHighlight HighlightNet2;

    std::array<AlignmentPoint, 3> ProberAlignment {}; // point n at n - 1

    FixedText<1000> BoardNotes; // all blanks
    std::string JobPath;
    std::int16_t TestPointsChanged = 0;
    std::int16_t BoardNotAligned = -1;
    std::int32_t ProberSafeFlyHeight = 0;
    std::int32_t AutoAlignParam1 = 0;
    std::int32_t AutoAlignParam2 = 0;
    std::string SchematicPath;
    std::int16_t ZelOptionPresent = 0;

    JobTestProperties SetASA;
    AllocationOptions TPA;

    // Indexes of the searches, rebuilt from the tables when they change.
    mutable SearchIndexSlot SearchIndexes;

    BoardModel();

    // Empty the board: every table to its single empty element, one empty critical net, display
    // switches, highlights, allocation options, safe fly height, board notes, alignment flag,
    // layer codes and change flag to their start values, the job path to Untitled.KTV in the
    // station folder (kept when `keepJobPath`, as a snapshot load needs), no schematic.
    // Kept: the job test properties, the alignment points, the AutoAlign values and the layer list.
    void reset(bool keepJobPath = false);

    // The job path of an empty board.
    static std::string untitledJobPath();
};

// The layer rule of the board view, the one place it is kept. The items are "1" (when the top
// code is "01" or the through code "00") and "2" up to `last`.
std::vector<std::string> layerListItems(
    const std::string& through, const std::string& top, std::int32_t last);

// The highest layer that a pad's Access or a track's layer names; 0 when there is none.
LayerCode highestUsedLayer(const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks);

// The layer steps of setting up the board view for new data: raises `bottom` to the highest layer
// the pads and tracks use where that exceeds it, and makes `list` the items up to the bottom code,
// but past 64 layers (more than the largest boards have) only as far as a pad or track lies.
void rebuildLayerList(const std::string& through, const std::string& top, std::string& bottom,
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks,
    std::vector<std::string>& list);
// The same on the model's own codes and list, and layer 1 shown.
void rebuildLayerList(BoardModel& model);

// After an open: LayerCodeTop and LayerCodeBottom become the first and last item of the layer
// list and DisplayLayer the first item's number. False, with nothing changed, when the list is
// empty, its first item's number does not fit a layer code or its last item's number does not
// fit 32 bits.
bool layerCodesFromLayerList(BoardModel& model);

// The process-wide board model and its parts under their process-wide names.
inline BoardModel gBoardModel;

inline GrowableTable<PadRecord>& gPadTable = gBoardModel.PadTable;
inline GrowableTable<TestPointRecord>& gTestPointTable = gBoardModel.TestPointTable;
inline TrackSegmentArrays& gTracks = gBoardModel.Tracks;
inline HugePageVector<std::int32_t>& gTrackX2 = gBoardModel.Tracks.TrackX2;
inline HugePageVector<std::int16_t>& gTrackLayer = gBoardModel.Tracks.TrackLayer;
inline HugePageVector<std::int16_t>& gTrackType = gBoardModel.Tracks.TrackType;
inline GrowableTable<VisualCompareFrame>& gVisualCompareFrames = gBoardModel.VisualCompareFrames;
inline CriticalNetList& gCriticalNetList = gBoardModel.CriticalNets;
inline std::vector<std::string>& gLayerList = gBoardModel.LayerList;

inline std::string& gLayerCodeThrough = gBoardModel.LayerCodeThrough;
inline std::string& gLayerCodeTop = gBoardModel.LayerCodeTop;
inline std::string& gLayerCodeBottom = gBoardModel.LayerCodeBottom;
inline LayerCode& gDisplayLayer = gBoardModel.DisplayLayer;
inline std::int16_t& gDisplayPads = gBoardModel.DisplayPads;
inline std::int16_t& gDisplayTestPoints = gBoardModel.DisplayTestPoints;
inline std::int16_t& gHighlightAllLayers = gBoardModel.HighlightAllLayers;
inline NetHighlight& gHighlightNet1 = gBoardModel.HighlightNet1;
inline NetHighlight& gHighlightNet2 = gBoardModel.HighlightNet2;

inline double& gProberAlignment1X = gBoardModel.ProberAlignment[0].X;
inline double& gProberAlignment1Y = gBoardModel.ProberAlignment[0].Y;
inline double& gProberAlignment2Y = gBoardModel.ProberAlignment[1].Y;
inline FixedText<100>& gProberAlignment2Desc = gBoardModel.ProberAlignment[1].Desc;
inline double& gProberAlignment3X = gBoardModel.ProberAlignment[2].X;
inline double& gProberAlignment3Y = gBoardModel.ProberAlignment[2].Y;
inline std::int32_t& gProberAlignment3Z = gBoardModel.ProberAlignment[2].Z;
inline FixedText<100>& gProberAlignment3Desc = gBoardModel.ProberAlignment[2].Desc;

inline FixedText<1000>& gBoardNotes = gBoardModel.BoardNotes;
inline std::string& gJobPath = gBoardModel.JobPath;
inline std::int16_t& gTestPointsChanged = gBoardModel.TestPointsChanged;
inline std::int16_t& gBoardNotAligned = gBoardModel.BoardNotAligned;
inline std::int32_t& gProberSafeFlyHeight = gBoardModel.ProberSafeFlyHeight;
inline std::string& gSchematicPath = gBoardModel.SchematicPath;
inline std::int16_t& gZelOptionPresent = gBoardModel.ZelOptionPresent;

inline std::int16_t& gSetASASig1RangeBitmask = gBoardModel.SetASA.SigRangeBitmask[0];
inline std::int16_t& gSetASASig2FreqBitmask = gBoardModel.SetASA.SigFreqBitmask[1];
inline std::int16_t& gSetASASig3FreqBitmask = gBoardModel.SetASA.SigFreqBitmask[2];
inline std::int16_t& gSetASASig4RangeBitmask = gBoardModel.SetASA.SigRangeBitmask[3];
inline std::int16_t& gSetASASig5RangeBitmask = gBoardModel.SetASA.SigRangeBitmask[4];
inline std::int16_t& gSetASASig5FreqBitmask = gBoardModel.SetASA.SigFreqBitmask[4];
inline std::int16_t& gSetASATolerance = gBoardModel.SetASA.Tolerance;
inline std::int16_t& gSetASAPrecharge = gBoardModel.SetASA.Precharge;
inline std::int16_t& gSetASAProberSwitchComs = gBoardModel.SetASA.ProberSwitchComs;
inline std::int16_t& gSetASABusTestStatus = gBoardModel.SetASA.BusTestStatus;
inline std::int16_t& gSetASABusTestTolerance = gBoardModel.SetASA.BusTestTolerance;

inline std::int16_t& gTPAAllPoints = gBoardModel.TPA.TPAAllPoints;
inline std::int16_t& gTPAAllPointsGreater2 = gBoardModel.TPA.TPAAllPointsGreater2;
inline std::int16_t& gTPAOneTestPerNet = gBoardModel.TPA.TPAOneTestPerNet;
inline std::int16_t& gTPASplitTest = gBoardModel.TPA.TPASplitTest;
inline std::string& gTPASplitTestFile = gBoardModel.TPA.TPASplitTestFile;
inline std::int16_t& gTPAEliminateMidNetPoints = gBoardModel.TPA.TPAEliminateMidNetPoints;
inline std::int16_t& gTPAEliminateViaPoints = gBoardModel.TPA.TPAEliminateViaPoints;
inline std::int16_t& gTPAEliminateSinglePinNets = gBoardModel.TPA.TPAEliminateSinglePinNets;
inline std::int16_t& gTPAEliminateUndefinedComponents
    = gBoardModel.TPA.TPAEliminateUndefinedComponents;
inline LayerCode& gTPASurface = gBoardModel.TPA.TPASurface;

} // namespace ktv
