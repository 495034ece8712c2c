// Reader of the two files Cadence writes for a board (menu item "IPC-D-356 / Track Files" under
// "Read Cadence", through the form frmBRCadenceUI): the pads file, an IPC-D-356 netlist with
// Cadence's own comment blocks, read by the IPC-D-356 passes in Cadence's variant; and the
// optional tracks report, one "!"-separated record per graphic item, whose segments take the net
// and layer numbers of the pads file.
#pragma once

#include "cadimport/common/name_keys.h"
#include "cadimport/common/named_layers.h"
#include "cadimport/common/reader_procedure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

inline constexpr const char* kCadencePadsFailureText = "Cadence IPC-D-356 file not opened";
inline constexpr const char* kCadenceTracksFailureText = "Cadence Tracks File not opened";
inline constexpr const char* kCadenceTracksStatus = "Reading Tracking data...";

// Names looked up by views of another text.
using CadenceNameMap = std::unordered_map<std::string, std::int32_t, CadNameHash, std::equal_to<>>;

// What the tracks read takes over from the pads read (gCadenceTrackNets, gCadenceTrackLayers):
// copies of the names, as the text of the pads file is gone by then. The first of equal names
// counts.
struct CadenceTrackTables {
    CadenceNameMap Nets; // net name -> net number
    CadenceNameMap Layers; // layer name -> layer number
};

// The layers of the block that a line containing "BOARD LAYER INFORMATION" opens: after four
// lines, every line with a second and a sixth blank-separated field names layer field 2 with the
// number field 6; up to the first line containing "PADSTACK INFORMATION".
std::vector<NamedLayer> IP_CadenceIPCD356_ReadLayerInformation(std::string_view text);
// Layer codes from the first and last layer of the block, one layer-list item "<n> - <name>" per
// layer, the first one's number displayed. A file without layers is refused.
void IP_CadenceIPCD356_BuildLayerList(CadBoardData& board, const std::vector<NamedLayer>& layers);

// The passes of the pads file, single-pin nets and layer list included; `tables` receives what
// the tracks read needs.
void IP_CadenceIPCD356_ReadPasses(CadRead& read, CadenceTrackTables& tables);
// The texts of the pads reader.
const CadReaderTexts& cadencePadsTexts();
// The pads reader whose passes leave their tables in `tables` (for readCad).
CadTextReader cadencePadsReader(CadenceTrackTables& tables);

// Appends the segment records of a tracks report. A record whose net or layer the pads file does
// not define is left out and counted in a warning (net 0 would join the segments of every such
// net, layer 0 would put them on all layers).
void IP_CadenceTracks_ReadSegments(std::string_view text, const CadenceTrackTables& tables,
    TrackSegmentArrays& tracks, std::vector<std::string>& warnings);

// Reads the pads text and then, when there is one, the tracks text. A refusal of the tracks report
// carries its own failure text.
CadReadResult readCadence(
    std::string_view pads, std::optional<std::string_view> tracks, CadProgress& progress);

// False for an empty path or one that names no file.
bool IP_Cadence_FileExists(const std::string& path);

// Reads both files chosen in the form into `target`; the tracks file only when it exists. True
// when the board was replaced; a refused file leaves it as it was and shows why.
bool IP_Cadence_ReadFiles(ImportContext& context, const std::string& padsPath,
    const std::string& tracksPath, BoardModel& target = gBoardModel);

} // namespace ktv
