/*
 * Imports a Cadence IPC-D-356 pads file through the shared IPC-D-356 passes, using a variant that
 * takes its layers from the BOARD LAYER INFORMATION block. It can then read an optional second
 * text whose '!'-separated ETCH LINE records become track segments. The pads read leaves tables of
 * net and layer names with their numbers in a CadenceTrackTables. The tracks pass accepts only
 * segments whose names appear there, so the pads must be read first. readCadence chains the two
 * reads on texts in memory, and IP_Cadence_ReadFiles loads the files from disk and runs it.
 */
#include "cadimport/neutral/cadence_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/splitters.h"
#include "platform/compat/text_compare.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace ktv
{

namespace
{

    // The most fields a line of the layer block may have.
    constexpr int kLayerLineFields = 100;

    const Ipcd356Variant kCadenceVariant {
        .longNamesInAnyRecord = true,
        .pseudoComponents = false,
        .holeGivesSize = true,
        .readLayers = IP_CadenceIPCD356_ReadLayerInformation,
    };

    bool contains(std::string_view line, std::string_view what)
    {
        return line.find(what) != std::string_view::npos;
    }

} // namespace

// Lines before the block heading are ignored, and the scan ends at PADSTACK INFORMATION. A block
// placed after that heading is therefore never read, and the list comes back empty.
std::vector<NamedLayer> IP_CadenceIPCD356_ReadLayerInformation(std::string_view text)
{
    std::vector<NamedLayer> layers;
    LineReader reader(text);
    FieldViews fields;
    bool inBlock = false;
    while (const auto line = reader.next()) {
        if (contains(*line, "PADSTACK INFORMATION"))
            break;
        if (contains(*line, "BOARD LAYER INFORMATION")) {
            inBlock = true;
            continue;
        }
        if (!inBlock)
            continue;
        fields.splitAtBlanks(*line);
        if (fields.fieldCount() > kLayerLineFields)
            throw CadFileRefused("A line of the layer block holds more than "
                    + std::to_string(kLayerLineFields) + " fields.",
                reader.lineNumber());
        // A layer is a row that ends its name, type, material and thickness with its number; the
        // headings, their rules, blank lines and comments among the rows are none.
        if (fields.field(2).empty() || !wholeNumber(fields.field(6)))
            continue;
        // Rows keep file order, and a number too large for 32 bits refuses the whole file rather
        // than being dropped.
        try {
            layers.push_back({ toInt32(Val(fields.field(6))), std::string(fields.field(2)) });
        } catch (const OverflowError&) {
            throw CadFileRefused(
                "The layer number is too large for its field.", reader.lineNumber());
        }
    }
    return layers;
}

void IP_CadenceIPCD356_BuildLayerList(CadBoardData& board, const std::vector<NamedLayer>& layers)
{
    if (layers.empty())
        throw CadFileRefused("The file names no layer in a BOARD LAYER INFORMATION block.");
    // Top and bottom codes come from the first and last rows of the block in file order: rows
    // numbered 1 to 6 give top "1" and bottom "6".
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = std::to_string(layers.front().Number);
    board.LayerCodeBottom = std::to_string(layers.back().Number);
    IP_FillNamedLayerList(board, layers, " - ");
}

void IP_CadenceIPCD356_ReadPasses(CadRead& read, CadenceTrackTables& tracks)
{
    Ipcd356Tables tables;
    IP_IPCD356_ReadVariantPasses(read, kCadenceVariant, tables);

    // Steps 6 and 7 follow the variant passes, single-pin nets first and then the layer list,
    // matching passesBuildLayerList in cadencePadsTexts.
    read.status("6/7 - Allocating Single Pin Nets...");
    IP_AddSinglePinNets(read.board, read.singlePinStart);

    read.status("7/7 - Building Layer List...");
    IP_CadenceIPCD356_BuildLayerList(read.board, tables.Layers);

    // The tables are cleared before refilling, so a reused CadenceTrackTables holds only this
    // read's names for the tracks pass to look up.
    tracks.Nets.clear();
    tracks.Layers.clear();
    tracks.Nets.reserve(tables.Nets.size());
    for (const auto& [name, number] : tables.Nets)
        tracks.Nets.emplace(name, number);
    for (const NamedLayer& layer : tables.Layers)
        tracks.Layers.emplace(layer.Name, layer.Number);
}

const CadReaderTexts& cadencePadsTexts()
{
    static const CadReaderTexts texts {
        .dialogTitle = "Read Cadence IPC-D-356",
        .filter = "IPC (*.*)|*.*",
        .failureText = kCadencePadsFailureText,
        .preparingText = "1/7 - Preparing File...",
        .repaintBeforeRead = false,
        // The single-pin nets come before the layer list, which the passes take from the file.
        .passesBuildLayerList = true,
    };
    return texts;
}

CadTextReader cadencePadsReader(CadenceTrackTables& tables)
{
    CadTextReader reader;
    reader.texts = cadencePadsTexts();
    // The passes capture the tables by reference, so the returned reader must not run after those
    // tables are gone; readCadence keeps both in one scope.
    reader.passes = [&tables](CadRead& read) { IP_CadenceIPCD356_ReadPasses(read, tables); };
    return reader;
}

namespace
{

    // The value of a field of a segment record, rounded into its array's type.
    template <class T> T segmentValue(std::string_view field, std::size_t line)
    {
        try {
            // A two-byte T takes toInt16 and any other T takes toInt32. Either way, an overflow
            // refuses the file, quoting the value and the line.
            if constexpr (sizeof(T) == 2)
                return toInt16(Val(field));
            else
                return toInt32(Val(field));
        } catch (const OverflowError&) {
            throw CadFileRefused(
                "The value \"" + std::string(field) + "\" is too large for its field.", line);
        }
    }

} // namespace

void IP_CadenceTracks_ReadSegments(std::string_view text, const CadenceTrackTables& tables,
    TrackSegmentArrays& tracks, std::vector<std::string>& warnings)
{
    LineReader reader(text);
    FieldViews fields;
    std::size_t leftOut = 0;
    std::size_t firstLeftOut = 0;
    while (const auto line = reader.next()) {
        // Cheap test first: most lines of a report are no segments.
        if (!contains(*line, "!"))
            continue;
        try {
            fields.split(*line, '!', false);
        } catch (const SubscriptError&) {
            throw CadFileRefused("The line holds more than 500 fields.", reader.lineNumber());
        } catch (const OverflowError&) {
            throw CadFileRefused("The line is longer than 32767 characters.", reader.lineNumber());
        }
        // Only records whose fields 13, 6 and 3 read CONNECT, LINE and ETCH, in any case, are
        // segments; any other '!' line is skipped without being counted.
        if (!equalsNoCase(fields.field(13), "CONNECT") || !equalsNoCase(fields.field(6), "LINE")
            || !equalsNoCase(fields.field(3), "ETCH"))
            continue;
        const auto net = tables.Nets.find(fields.field(2));
        const auto layer = tables.Layers.find(fields.field(4));
        if (net == tables.Nets.end() || layer == tables.Layers.end()) {
            // A segment with an unknown net or layer is counted instead of refused, and the line
            // of the first one is kept for the warning.
            if (leftOut++ == 0)
                firstLeftOut = reader.lineNumber();
            continue;
        }
        const std::size_t at = reader.lineNumber();
        LayerCode layerCode = 0;
        try {
            // The layer number fitted 32 bits when the layer block was read, but it must also fit
            // a 16-bit layer code.
            layerCode = toInt16(layer->second);
        } catch (const OverflowError&) {
            throw CadFileRefused("The layer's number is beyond the layer codes of a board.", at);
        }
        // Fields 8 to 11 go in as 32-bit values and field 12 as a 16-bit value, in that order,
        // followed by 0.
        IP_Eagle_AddTrackSegment(tracks, net->second,
            segmentValue<std::int32_t>(fields.field(8), at),
            segmentValue<std::int32_t>(fields.field(9), at),
            segmentValue<std::int32_t>(fields.field(10), at),
            segmentValue<std::int32_t>(fields.field(11), at), layerCode,
            segmentValue<std::int16_t>(fields.field(12), at), 0);
    }
    // One warning covers all left-out segments, worded for one or many: 1 gives "1 track segment
    // names ... was left out", and 3 gives "3 track segments name ... were left out".
    if (leftOut > 0)
        warnings.push_back(std::to_string(leftOut)
            + (leftOut == 1 ? " track segment names" : " track segments name")
            + " a net or layer that the pads file does not define and "
            + (leftOut == 1 ? "was" : "were") + " left out (the first at line "
            + std::to_string(firstLeftOut) + " of the tracks file).");
}

CadReadResult readCadence(
    std::string_view pads, std::optional<std::string_view> tracks, CadProgress& progress)
{
    CadenceTrackTables tables;
    CadReadResult result = readCad(cadencePadsReader(tables), pads, progress);
    // A failed pads read is returned as it stands, and the tracks are not tried, since their
    // lookups need the pads' tables.
    if (!result)
        return result;
    // The pads read ends with an empty status panel, whether or not the tracks follow.
    progress.status("");
    if (!tracks)
        return result;

    progress.status(kCadenceTracksStatus);
    CadRefusal refusal;
    try {
        IP_CadenceTracks_ReadSegments(*tracks, tables, result.board->Tracks, result.warnings);
        progress.status("");
        return result;
    } catch (const CadFileRefused& refused) {
        refusal = { refused.what(), refused.line() };
    } catch (const std::bad_alloc&) {
        refusal = { "There is not enough memory for the tracks.", 0 };
    }
    refusal.failureText = kCadenceTracksFailureText;
    CadReadResult refused;
    refused.refusal = std::move(refusal);
    return refused;
}

bool IP_Cadence_FileExists(const std::string& path)
{
    // An empty path means there is no tracks file. The error_code overload makes a missing or
    // unreadable path return false instead of throwing.
    if (path.empty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool IP_Cadence_ReadFiles(ImportContext& context, const std::string& padsPath,
    const std::string& tracksPath, BoardModel& target)
{
    const CadReadMark running;
    // When the read mark reports that it did not start, nothing is read and false is returned.
    if (!running.started())
        return false;
    return IP_RunCadRead(
        context, cadencePadsTexts(), padsPath,
        [&](CadProgress& progress) {
            CadReadResult result;
            const auto pads = IP_ReadCadFileText(padsPath, result.refusal);
            if (!pads)
                return result;
            std::optional<FileBytes> tracks;
            // The tracks file is optional: only an existing regular file is read, and a failure to
            // read it carries the tracks failure text.
            if (IP_Cadence_FileExists(tracksPath)) {
                tracks = IP_ReadCadFileText(tracksPath, result.refusal);
                if (!tracks) {
                    result.refusal.failureText = kCadenceTracksFailureText;
                    return result;
                }
            }
            // Both texts are owned by this lambda, so the views handed to readCadence stay valid
            // for the whole read.
            return readCadence(*pads,
                tracks ? std::optional<std::string_view>(tracks->view()) : std::nullopt, progress);
        },
        target);
}

} // namespace ktv
