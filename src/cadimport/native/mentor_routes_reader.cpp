#include "cadimport/native/mentor_routes_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ktv
{

namespace
{

    // Thou per TN unit: 2540000 units are 1000 thou.
    constexpr double kThouPerTn = 0.0003937;

    // The net numbers of the pads by net name, the first pad of a name counting; built at the
    // first NET line. Each name is copied once into blocks of the table's own: a look-up then
    // compares with a few hundred kilobytes of names instead of reaching into the pad table.
    class PadNets
    {
    public:
        explicit PadNets(const GrowableTable<PadRecord>& pads)
            : pads_(pads)
        {
        }
        std::int32_t find(std::string_view name)
        {
            if (!built_) {
                // The pins of a net often follow one another: a name like the last one is in
                // the table already.
                std::string_view last;
                bool any = false;
                for (const PadRecord& pad : pads_.records()) {
                    const std::string_view name = pad.NetName.trimmedRight();
                    if (any && name == last)
                        continue;
                    if (!numbers_.contains(name))
                        numbers_.try_emplace(kept(name), pad.NetNumber);
                    last = name;
                    any = true;
                }
                built_ = true;
            }
            const auto it
                = numbers_.find(native::storedText(name, native::NetNameTable::kNameWidth));
            return it == numbers_.end() ? kMentorUnknownNet : it->second;
        }

    private:
        static constexpr std::size_t kBlock = 64 * 1024; // far more than a name of 50 characters

        std::string_view kept(std::string_view name)
        {
            if (blocks_.empty() || name.size() > kBlock - used_) {
                blocks_.push_back(std::make_unique<char[]>(kBlock));
                used_ = 0;
            }
            char* const at = blocks_.back().get() + used_;
            std::copy(name.begin(), name.end(), at);
            used_ += name.size();
            return { at, name.size() };
        }

        const GrowableTable<PadRecord>& pads_;
        CadViewMap<std::int32_t> numbers_;
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t used_ = 0;
        bool built_ = false;
    };

    // A net name as the routes file quotes it: one apostrophe at either end is not part of it.
    std::string_view unquoted(std::string_view name)
    {
        if (!name.empty() && name.front() == '\'')
            name.remove_prefix(1);
        if (!name.empty() && name.back() == '\'')
            name.remove_suffix(1);
        return name;
    }

    // One route vertex (MentorRouteVertex).
    struct RouteVertex {
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int16_t Layer = 0;
        std::int16_t Width = 0;
    };

    // The `count` lines after an ANT or WIR line, whatever they hold: a blank line or a comment
    // inside the block is one of its lines, as the writer counted them, and a line past the count
    // is read at top level again. Each SEG line among them is a vertex, joined to the one before
    // by a segment.
    void readRouteBlock(LineReader& lines, FieldViews& fields, std::int16_t count, double factor,
        std::int32_t net, TrackSegmentArrays& tracks)
    {
        const std::size_t blockLine = lines.lineNumber();
        std::int16_t width = 0; // carried from vertex to vertex until a SEG line gives one
        RouteVertex previous;
        bool first = true;
        for (std::int16_t i = 0; i < count; ++i) {
            const auto line = lines.next();
            if (!line)
                throw CadFileRefused(
                    "The file ends inside the route block of " + std::to_string(count) + " lines.",
                    blockLine);
            native::readLine(lines.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                // A comparison of a known length, which the compiler makes without a call.
                const std::string_view keyword = fields.field(1);
                if (keyword.size() != 3 || std::memcmp(keyword.data(), "SEG", 3) != 0)
                    return;
                RouteVertex vertex { toInt32(factor * Val(fields.field(2))),
                    toInt32(factor * Val(fields.field(3))), toInt16(Val(fields.field(4))), 0 };
                if (const double given = Val(fields.field(5)); given != 0)
                    width = toInt16(factor * given);
                vertex.Width = width;
                if (!first)
                    IP_Eagle_AddTrackSegment(tracks, net, previous.X, previous.Y, vertex.X,
                        vertex.Y, vertex.Layer, vertex.Width, 0);
                previous = vertex;
                first = false;
            });
        }
    }

} // namespace

void IP_Mentor_ReadRoutesPass(CadRead& read, const GrowableTable<PadRecord>& pads)
{
    CadBoardData& board = read.board;
    IP_IPCD356_ClearBoardData(board);
    read.status("Loading Netlist : Adding Route Information...");
    PadNets padNets(pads);
    double factor = 0; // no TN units line: every vertex at 0, 0 and every width 0
    std::int32_t net = 0;
    FieldViews fields;
    native::forEachLine(read.text(), [&](std::string_view line, LineReader& lines) {
        fields.splitAtBlanks(line);
        // Each test stands on its own.
        const std::string_view first = fields.field(1);
        if (native::isKeyword(first, "UNITS") && native::isKeyword(fields.field(2), "TN"))
            factor = kThouPerTn;
        if (native::isKeyword(fields.field(2), "NET"))
            net = padNets.find(unquoted(fields.field(3)));
        if (native::isKeyword(first, "ANT") || native::isKeyword(first, "WIR"))
            readRouteBlock(lines, fields, toInt16(Val(fields.field(2))), factor, net, board.Tracks);
    });

    // Routes onto a board without pads are a board of tracks; without routes either there would
    // be nothing to see or probe.
    if (pads.count() == 0 && board.Tracks.count() == 0)
        throw CadFileRefused("No pads are loaded and no routes were found in the file.");

    // The layers from layer 1 on, as far as a pad or segment lies.
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "01";
    rebuildLayerList(board.LayerCodeThrough, board.LayerCodeTop, board.LayerCodeBottom, pads,
        board.Tracks, board.LayerList);
    board.DisplayLayer = toInt16(Val(board.LayerList.front()));
}

const CadReaderTexts& mentorRoutesTexts()
{
    static const CadReaderTexts texts {
        .dialogTitle = "Read Mentor Route File",
        .filter = "All Files (*.*)|*.*",
        .failureText = kMentorRoutesFailureText,
        .preparingText = "Loading Netlist : Preparing Data...",
        .passesBuildLayerList = true,
        .tracksOnly = true,
    };
    return texts;
}

CadTextReader mentorRoutesReader(const GrowableTable<PadRecord>& pads)
{
    return { mentorRoutesTexts(),
        [&pads](CadRead& read) { IP_Mentor_ReadRoutesPass(read, pads); } };
}

bool IP_Mentor_ReadRoutesFile(ImportContext& context, BoardModel& target)
{
    return IP_ReadCadFile(context, mentorRoutesReader(target.PadTable),
        [&](CadBoardData&& routes, const std::string& path) {
            applyCadTracksAndLayers(std::move(routes), target);
            target.JobPath = path;
            context.setLayerList(target.LayerList);
        });
}

} // namespace ktv
