/*
 * Runs a text CAD reader over a file and turns the outcome into either a finished CadBoardData or
 * a refusal with a reason and a line. readCad prepares the text by fixing line ends and reserving
 * the tables, then lets the reader's passes fill a CadRead. After that it adds single-pin nets and
 * the layer list as the reader's texts ask, and catches every failure into CadReadResult::refusal.
 * A caller then moves a successful board onto the BoardModel with applyCadBoard or
 * applyCadTracksAndLayers, or formats a refusal with cadRefusalMessage, whose line number comes
 * from the refusal itself or from lineNumberAt.
 */
#include "cadimport/common/cad_read.h"

#include "cadimport/common/line_ends.h"
#include "platform/compat/numbers.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ktv
{

std::string cadPadLimitReason(std::int64_t pads)
{
    // A positive count gives the exact figure; zero or less, which includes the builders' calls
    // made without a count, gives "more than" the limit instead.
    return (pads > 0 ? "The file would make " + std::to_string(pads)
                     : "The file makes more than " + std::to_string(kCadPadLimit))
        + " pads: the station holds at most " + std::to_string(kCadPadLimit)
        + " pads on a board, five times the largest boards it is made for.";
}

std::string cadSegmentLimitReason(std::int64_t segments)
{
    return (segments > 0 ? "The file would make " + std::to_string(segments)
                         : "The file makes more than " + std::to_string(kCadSegmentLimit))
        + " track segments: the station holds at most " + std::to_string(kCadSegmentLimit)
        + " track segments on a board, ten to every pad it holds.";
}

namespace
{
    // `start`, or the number above every net of the tracks and above `highest`, the highest net
    // of the pads.
    std::int32_t singlePinStartAbove(
        std::int32_t highest, const CadBoardData& board, std::int32_t start)
    {
        const auto& trackNets = board.Tracks.TrackNet;
        for (std::size_t i = 0; i + 1 < trackNets.size(); ++i)
            highest = std::max(highest, trackNets[i]);
        // The start moves only when it is at or below the highest net in use. Example: highest 12
        // with start 10 gives 13, while start 20 stays 20. The sum is made in double so that
        // highest + 1 cannot overflow int32 before toInt32 takes it.
        if (highest >= start)
            start = toInt32(static_cast<double>(highest) + 1);
        return start;
    }
} // namespace

std::int32_t IP_SinglePinNetStart(const CadBoardData& board, std::int32_t start)
{
    // Because the search starts from 0, negative net numbers never raise the highest.
    std::int32_t highest = 0;
    for (const PadRecord& pad : board.PadTable.records())
        highest = std::max(highest, pad.NetNumber);
    return singlePinStartAbove(highest, board, start);
}

void IP_AddSinglePinNets(CadBoardData& board, std::int32_t start)
{
    // One walk over the pads finds the highest net and the pads of none; the second goes to
    // those pads alone.
    const auto records = board.PadTable.records();
    std::vector<std::uint32_t> unconnected;
    std::int32_t highest = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int32_t net = records[i].NetNumber;
        highest = std::max(highest, net);
        // A net of 0 marks a pad with no net, and only these pads are renumbered.
        if (net == 0)
            unconnected.push_back(static_cast<std::uint32_t>(i));
    }
    start = singlePinStartAbove(highest, board, start);
    // Net numbers are start plus the pad's index rather than a running count, so the largest one
    // this numbering can produce is start + size - 1. toInt32 is called on that value and its
    // result is dropped; every start + i below is no larger.
    if (!records.empty())
        toInt32(static_cast<double>(start) + static_cast<double>(records.size())
            - 1); // the highest must fit
    for (const std::uint32_t i : unconnected) {
        PadRecord& pad = records[i];
        // Example: start 100 with pads whose nets are 5, 0 and 7 gives pad 1 net 101 and the name
        // VORLO_SPNET101. The numbers skip wherever connected pads sit.
        const std::int32_t n = start + static_cast<std::int32_t>(i);
        pad.NetNumber = n;
        pad.NetName = "VORLO_SPNET" + std::to_string(n);
    }
}

void IP_BuildLayerList(CadBoardData& board)
{
    // These are fixed codes for through, top and bottom; rebuildLayerList then builds the selector
    // items from them, the pads and the tracks.
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "02";
    rebuildLayerList(board.LayerCodeThrough, board.LayerCodeTop, board.LayerCodeBottom,
        std::as_const(board.PadTable), board.Tracks, board.LayerList);
    // front() needs at least one item in the list; the leading number of the first item becomes
    // the display layer.
    board.DisplayLayer = toInt16(Val(board.LayerList.front()));
}

CadReadResult readCad(const CadTextReader& reader, std::string_view text, CadProgress& progress)
{
    const CadReaderTexts& texts = reader.texts;
    CadReadResult result;
    // Outlives the read: a refusal finds its line in the text it was read from.
    FileBytes copy;
    try {
        // The line estimate below counts CR bytes, so a text with none is normalised into copy,
        // and text is re-pointed at it so that the count and any refusal position both refer to
        // the normalised text.
        if (!fileHasCR(text)) {
            if (!texts.preparingText.empty())
                progress.status(texts.preparingText);
            copy = normaliseLineEnds(text);
            text = copy;
        }
        CadRead read(progress, text);
        // Room for a pad and a track segment a line, up to the limits: the tables are never
        // copied to grow, and a page of them is first touched when a record lands there.
        const std::size_t lines = countByte(text, '\r') + 1;
        read.board.PadTable.reserve(
            static_cast<std::int32_t>(std::min<std::size_t>(lines, kCadPadLimit)));
        read.board.Tracks.reserve(
            static_cast<std::int32_t>(std::min<std::size_t>(lines, kCadSegmentLimit)));
        reader.passes(read);
        // A board of tracks alone (a plot of draws only) is a board; one of neither would
        // replace the one shown with nothing to see or probe.
        if (!texts.tracksOnly && read.board.PadTable.count() == 0 && read.board.Tracks.count() == 0)
            throw CadFileRefused("No pads were found in the file.");
        // The single-pin nets and the layer list are added only after the emptiness check, on a
        // board already known to hold something, and each step first shows its status text.
        if (!texts.singlePinText.empty()) {
            read.status(texts.singlePinText);
            IP_AddSinglePinNets(read.board, read.singlePinStart);
        }
        // A reader that builds its layer list during its passes sets passesBuildLayerList;
        // otherwise its own buildLayerList hook runs, or IP_BuildLayerList when there is none.
        if (!texts.passesBuildLayerList) {
            read.status(texts.layerListText);
            if (read.buildLayerList)
                read.buildLayerList(read.board);
            else
                IP_BuildLayerList(read.board);
        }
        // Only this path fills board and warnings; after any refusal, result.board stays
        // default-constructed.
        result.board = std::move(read.board);
        result.warnings = std::move(read.warnings);
    } catch (const CadFileRefused& refused) {
        // A refusal that carries no line but points into the text gets its line from that
        // position. The range check keeps a pointer into some other buffer from being measured
        // against text.
        std::size_t line = refused.line();
        if (line == 0 && refused.at() && refused.at() >= text.data()
            && refused.at() <= text.data() + text.size())
            line = lineNumberAt(text, static_cast<std::size_t>(refused.at() - text.data()));
        result.refusal = { refused.what(), line, refused.isWarning(), refused.isNotice(),
            refused.isAfterFileName() };
    } catch (const OverflowError&) {
        result.refusal = { "A number is too large for its field.", 0 };
    } catch (const SubscriptError&) {
        result.refusal = { "A line holds more fields than the reader takes.", 0 };
    } catch (const std::bad_alloc&) {
        result.refusal = { "There is not enough memory for the board.", 0 };
    } catch (const std::exception& error) {
        result.refusal = { error.what(), 0 };
    }
    return result;
}

void applyCadBoard(CadBoardData&& board, BoardModel& target)
{
    // Pads move first. applyCadTracksAndLayers on its own replaces the tracks, layer codes, layer
    // list and display layer, but leaves target.PadTable as it was.
    target.PadTable = std::move(board.PadTable);
    applyCadTracksAndLayers(std::move(board), target);
}

void applyCadTracksAndLayers(CadBoardData&& board, BoardModel& target)
{
    target.Tracks = std::move(board.Tracks);
    target.LayerCodeThrough = std::move(board.LayerCodeThrough);
    target.LayerCodeTop = std::move(board.LayerCodeTop);
    target.LayerCodeBottom = std::move(board.LayerCodeBottom);
    target.LayerList = std::move(board.LayerList);
    target.DisplayLayer = board.DisplayLayer;
}

std::string cadRefusalMessage(
    const CadReaderTexts& texts, const CadRefusal& refusal, std::string_view file)
{
    // A warning skips the failure text and the line: it is just the reason, prefixed by the file
    // name taken from the path when afterFileName is set.
    if (refusal.warning)
        return refusal.afterFileName ? GLB_FileNameFromPath(file) + refusal.reason : refusal.reason;
    std::string message = refusal.failureText.empty() ? texts.failureText : refusal.failureText;
    if (texts.failureNamesFile)
        message += file;
    message += "\n";
    if (refusal.line > 0)
        message += "Line " + std::to_string(refusal.line) + ": ";
    return message + refusal.reason;
}

std::size_t lineNumberAt(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

} // namespace ktv
