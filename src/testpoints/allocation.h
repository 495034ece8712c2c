// Automatic test-point allocation over the pad table: one test per net, split test (the nets an
// earlier report could not reach), all points and devices with more than two pins, each with its
// report file. A run builds the new test-point table and the report apart from the board; the
// board's table is replaced only once the report has been written.
#pragma once

#include "database/board_model.h"
#include "testpoints/edit_view.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

enum class AllocationMode : std::int16_t {
    OneTestPerNet = 1,
    SplitTest = 2,
    AllPoints = 3,
    DevicesGreater2Pins = 4,
};

// Date and time of a report as the regional settings write them (Windows-1252 text).
struct ReportStamp {
    std::string date;
    std::string time;
};
using ReportClock = std::function<ReportStamp()>;

// Everything a run reads: the pads, the elimination options and surface, the split-test file,
// the test settings of new test points, the job path the report is named from, the clock of the
// report header and panel 1 of the status bar (may be null).
struct AllocationJob {
    const GrowableTable<PadRecord>* pads = &gPadTable;
    AllocationOptions options;
    JobTestProperties properties;
    std::string jobPath;
    ReportClock clock;
    StatusPanel* status = nullptr;
};

// The allocation options, test settings and job path of the process-wide board model.
AllocationJob TPA_JobFromBoard();

// Target access of a pad (also the Access of a test point built on it).
LayerCode TPA_TargetAccess(const PadRecord& pad, LayerCode surface);

// How many elimination tests the pad fails: mid-net point, via, single-pin net, undefined
// component, each only while its option is ticked (value 1).
int TPA_EliminationHits(const PadRecord& pad, const AllocationOptions& options);
bool TPA_IsSinglePinNetEliminated(const PadRecord& pad, const AllocationOptions& options);

// Not eliminated, not a keep-out pad, and reachable from the chosen surface.
bool TPA_IsEligible(const PadRecord& pad, const AllocationOptions& options);

// The report of a mode: the job's folder (a CAD file's folder after an import), the job's file
// name up to its first ".", the mode's suffix and ".txt".
std::filesystem::path TPA_ReportPath(const std::string& jobPath, AllocationMode mode);

// Net list of the one-per-net modes: 50-character net fields in order of first appearance.
using AllocationNetList = std::vector<FixedText<50>>;

// Every distinct net name of the pad table, in order of the first pad that carries it.
AllocationNetList TPA_BuildNetList(const AllocationJob& job);

// The nets listed under "The following Nets were not accessible from the selected Test Point
// Surface" in an earlier report, each once. False (with the operator told) when the file could
// not be opened or ended inside a net section; the nets read before that are in `nets`.
bool TPA_ReadSplitTestNets(const std::string& path, AllocationNetList& nets, StatusPanel* status);

// The new table and report text of one run, not yet on the board.
struct AllocationBuild {
    GrowableTable<TestPointRecord> testPoints;
    std::string report; // Windows-1252, CR LF line ends
    std::filesystem::path reportPath;
};

// Phase 2: how many nets of the list have an eligible pad.
std::int32_t TPA_CountRequiredTestPoints(const AllocationJob& job, const AllocationNetList& nets);
// Phase 3 and the report of the one-per-net modes (`mode` OneTestPerNet or SplitTest).
AllocationBuild TPA_AllocateOnePerNet(
    const AllocationJob& job, const AllocationNetList& nets, AllocationMode mode);
AllocationBuild TPA_AllocateAllPoints(const AllocationJob& job);
AllocationBuild TPA_AllocateDevicesGreater2Pins(const AllocationJob& job);

// One whole run of a mode: builds, writes the report, and only then replaces `target`. Returns
// the report written, or an empty path when nothing was replaced (split test without nets, report
// not written; the operator has been told).
std::filesystem::path TPA_Allocate(
    AllocationMode mode, const AllocationJob& job, GrowableTable<TestPointRecord>& target);

} // namespace ktv
