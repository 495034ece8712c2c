#include "cadimport/neutral/morlix_database.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/common/reader_procedure.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace ktv
{

namespace
{

    constexpr const char* kEndKey = "-999999";
    constexpr std::int32_t kEndNumber = -999999;

    // The text of a database with one reading position, read either by whole lines or by the
    // items of a comma-separated list. An item ends at a comma or a line end (a record may span
    // lines, several may share one); blanks and tabs around an unquoted item are dropped; a
    // quoted item ends at its closing quote (or the line end), and what follows it up to the
    // comma or line end is passed over.
    class MorlixText
    {
    public:
        explicit MorlixText(std::string_view text)
            : text_(text)
        {
        }

        // The next line without its end (CR, LF or CR LF); nothing at the end of the text.
        std::optional<std::string_view> line()
        {
            if (pos_ >= text_.size())
                return std::nullopt;
            const std::size_t end = lineEnd(pos_);
            const std::string_view line = text_.substr(pos_, end - pos_);
            pos_ = end;
            skipLineEnd();
            return line;
        }

        // The next item of a record of the section `section`.
        std::string_view item(std::string_view section)
        {
            if (pos_ >= text_.size())
                throw CadFileRefused("The file ends inside the section \"" + std::string(section)
                        + "\": its end marker is missing.",
                    text_.substr(text_.size()));
            while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
                ++pos_;
            std::string_view item;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                const std::size_t start = pos_ + 1;
                const std::size_t end = findStop(start, '"');
                item = text_.substr(start, end - start);
                pos_ = end;
                if (pos_ < text_.size() && text_[pos_] == '"')
                    pos_ = itemEnd(pos_ + 1);
            } else {
                const std::size_t end = itemEnd(pos_);
                item = text_.substr(pos_, end - pos_);
                while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
                    item.remove_suffix(1);
                pos_ = end;
            }
            if (pos_ < text_.size() && text_[pos_] == ',')
                ++pos_;
            else
                skipLineEnd();
            return item;
        }

        // Where the text ends, for a refusal at its end.
        std::string_view end() const { return text_.substr(text_.size()); }

    private:
        // The first line end or `stop` from `from`, or the end of the text: one comparison a
        // character, where find_first_of would look each character up in its set.
        std::size_t findStop(std::size_t from, char stop) const
        {
            const char* const p = text_.data();
            const std::size_t n = text_.size();
            while (from < n && p[from] != stop && p[from] != '\r' && p[from] != '\n')
                ++from;
            return from;
        }
        std::size_t lineEnd(std::size_t from) const { return findStop(from, '\n'); }
        std::size_t itemEnd(std::size_t from) const { return findStop(from, ','); }
        void skipLineEnd()
        {
            if (pos_ < text_.size() && text_[pos_] == '\r')
                ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
        }

        std::string_view text_;
        std::size_t pos_ = 0;
    };

    // An item converted as a whole (field_numbers.h); an empty item is 0.
    double number(std::string_view item)
    {
        if (item.find_first_not_of(" \t") == std::string_view::npos)
            return 0;
        if (const auto value = wholeNumber(item))
            return *value;
        throw CadFileRefused("\"" + std::string(item) + "\" is not a number.", item);
    }

    template <class T> T integer(std::string_view item)
    {
        try {
            if constexpr (sizeof(T) == 2)
                return toInt16(number(item));
            else
                return toInt32(number(item));
        } catch (const OverflowError&) {
            throw CadFileRefused("\"" + std::string(item) + "\" is too large for its field.", item);
        }
    }

    // A position a job file can hold: finite and rounding into 32 bits.
    bool fitsPosition(double v)
    {
        return std::abs(v) <= std::numeric_limits<std::int32_t>::max();
    }

    // The items of one record of a section.
    template <std::size_t N>
    std::array<std::string_view, N> record(MorlixText& text, std::string_view section)
    {
        std::array<std::string_view, N> items;
        for (std::string_view& item : items)
            item = text.item(section);
        return items;
    }

    void readLayers(MorlixText& text, CadBoardData& board)
    {
        while (true) {
            const auto line = text.line();
            if (!line)
                throw CadFileRefused(
                    "The section \"Layer\" ends without its end line -999999.", text.end());
            if (*line == kEndKey)
                return;
            if (board.LayerList.size()
                >= static_cast<std::size_t>(std::numeric_limits<LayerCode>::max()))
                throw CadFileRefused(
                    "The file lists more layers than a board has layer codes.", *line);
            board.LayerList.emplace_back(*line);
        }
    }

    // The allocation options of the writer: checked, then dropped, as the job keeps its own.
    void readAllocation(MorlixText& text)
    {
        static const std::string_view kWholeNumberKeys[]
            = { "ASA Range Junction", "ASA Range Logic", "ASA Range Low", "ASA Range Medium",
                  "ASA Range High", "ASA Frequency Low", "ASA Frequency Medium",
                  "ASA Frequency High", "ICT Enable", "All Points", "All Devices With > 2 Pins",
                  "One Test Per Net", "Eliminate MidNet Points", "Eliminate VIA Points",
                  "Eliminate Single Pin Nets", "Test Point Surface" };
        while (true) {
            const auto [key, value] = record<2>(text, "TPAllocation");
            if (key == kEndKey)
                return;
            for (const std::string_view k : kWholeNumberKeys)
                if (key == k)
                    (void)integer<std::int16_t>(value);
        }
    }

    void readPads(MorlixText& text, CadBoardData& board)
    {
        while (true) {
            const auto r = record<20>(text, "IPC-D-356");
            if (r[0] == "999")
                return;
            const LayerCode access = integer<std::int16_t>(r[9]);
            appendPad(board.PadTable,
                { .OpCode = r[0],
                    .NetNumber = integer<std::int32_t>(r[1]),
                    .NetName = r[2],
                    .Component = r[3],
                    .Pin = r[4],
                    .PackageDescription = r[5],
                    .MidnetPoint = r[6],
                    .HoleSize = integer<std::int16_t>(r[7]),
                    .Plated = r[8],
                    .Access = access,
                    .X = number(r[10]),
                    .Y = number(r[11]),
                    .FeatureShape = integer<std::int16_t>(r[12]),
                    .FeatureSizeX = number(r[13]),
                    .FeatureSizeY = number(r[14]),
                    .FeatureRotation = integer<std::int16_t>(r[15]),
                    .Status = integer<std::int16_t>(r[16]),
                    .ComponentNumber = integer<std::int16_t>(r[17]),
                    .TerminalNumber = integer<std::int16_t>(r[18]),
                    .PadCodeNumber = integer<std::int16_t>(r[19]) });
            // The top and bottom codes that pads set give way to the layer list's in the end;
            // the through code stays.
            if (access == 0)
                board.LayerCodeThrough.assign(1, '0');
        }
    }

    void readSegments(MorlixText& text, CadBoardData& board)
    {
        while (true) {
            const auto r = record<7>(text, "NTD");
            const std::int32_t net = integer<std::int32_t>(r[0]);
            if (net == kEndNumber)
                return;
            IP_Eagle_AddTrackSegment(board.Tracks, net, integer<std::int32_t>(r[1]),
                integer<std::int32_t>(r[2]), integer<std::int32_t>(r[3]),
                integer<std::int32_t>(r[4]), integer<std::int16_t>(r[5]),
                integer<std::int16_t>(r[6]), 0);
        }
    }

    // One record of the "TestPoint" section; its texts are views of the database's text.
    struct MorlixTestPoint {
        std::int32_t net;
        std::array<std::string_view, 4> texts; // net name, component, pin, package
        double x, y;
        LayerCode access;
    };

    void readTestPoints(MorlixText& text, GrowableTable<TestPointRecord>& points)
    {
        // A test point record is large: the section is read first and the table grown once.
        std::vector<MorlixTestPoint> read;
        while (true) {
            const auto r = record<8>(text, "TestPoint");
            const std::int32_t net = integer<std::int32_t>(r[0]);
            if (net == kEndNumber)
                break;
            if (points.count() + static_cast<std::int64_t>(read.size()) >= kMorlixTestPointLimit)
                throw CadFileRefused("The file holds more than "
                        + std::to_string(kMorlixTestPointLimit) + " test points.",
                    r[0]);
            MorlixTestPoint point { net, { r[1], r[2], r[3], r[4] }, number(r[5]), number(r[6]),
                integer<std::int16_t>(r[7]) };
            if (!fitsPosition(point.x) || !fitsPosition(point.y))
                throw CadFileRefused(
                    "A test point lies beyond the coordinates a job file can hold.", r[5]);
            read.push_back(point);
        }
        points.reserve(points.count() + static_cast<std::int32_t>(read.size()));
        for (const MorlixTestPoint& p : read)
            points.appendInPlace([&](TestPointRecord& point) {
                point.NetNumber = p.net;
                point.NetName = p.texts[0];
                point.Component = p.texts[1];
                point.Pin = p.texts[2];
                point.PackageDescription = p.texts[3];
                point.X = p.x;
                point.Y = p.y;
                point.Access = p.access;
            });
    }

    void readProber(MorlixText& text, std::array<std::optional<double>, 6>& alignment)
    {
        static const std::string_view kKeys[]
            = { "Prober Alignment 1 X", "Prober Alignment 1 Y", "Prober Alignment 2 X",
                  "Prober Alignment 2 Y", "Prober Alignment 3 X", "Prober Alignment 3 Y" };
        while (true) {
            const auto [key, value] = record<2>(text, "Prober");
            if (key == kEndKey)
                return;
            for (std::size_t k = 0; k < alignment.size(); ++k)
                if (key == kKeys[k])
                    alignment[k] = number(value);
        }
    }

    // Layer codes and displayed layer from the first and last item of the layer list, as a job
    // file that is opened again will have them.
    void layerCodesFromList(CadBoardData& board, std::string_view end)
    {
        if (board.LayerList.empty())
            throw CadFileRefused(
                "The file names no layer (no \"Layer\" section, or an empty one).", end);
        try {
            board.DisplayLayer = toInt16(Val(board.LayerList.front()));
            (void)toInt32(Val(board.LayerList.back()));
        } catch (const OverflowError&) {
            throw CadFileRefused("A layer's number is beyond the layer codes of a board.", end);
        }
        board.LayerCodeTop = board.LayerList.front();
        board.LayerCodeBottom = board.LayerList.back();
    }

    MorlixDatabase readDatabase(MorlixText& text)
    {
        MorlixDatabase db;
        for (int i = 0; i < 4; ++i)
            if (!text.line())
                throw CadFileRefused("The file ends before its four header lines.", text.end());
        while (const auto line = text.line()) {
            if (*line == "Layer")
                readLayers(text, db.board);
            else if (*line == "TPAllocation")
                readAllocation(text);
            else if (*line == "IPC-D-356")
                readPads(text, db.board);
            else if (*line == "NTD")
                readSegments(text, db.board);
            else if (*line == "TestPoint")
                readTestPoints(text, db.TestPoints);
            else if (*line == "Prober")
                readProber(text, db.Alignment);
        }
        layerCodesFromList(db.board, text.end());
        return db;
    }

    const CadReaderTexts& morlixTexts()
    {
        static const CadReaderTexts texts { .failureText = kMorlixFailureText };
        return texts;
    }

} // namespace

MorlixReadResult readMorlixDatabase(std::string_view text)
{
    MorlixReadResult result;
    try {
        MorlixText reader(text);
        result.database = readDatabase(reader);
    } catch (const CadFileRefused& refused) {
        std::size_t line = refused.line();
        if (line == 0 && refused.at() && refused.at() >= text.data()
            && refused.at() <= text.data() + text.size())
            line = lineNumberAt(text, static_cast<std::size_t>(refused.at() - text.data()));
        result.refusal = { refused.what(), line };
    } catch (const std::bad_alloc&) {
        result.refusal = { "There is not enough memory for the board.", 0 };
    }
    return result;
}

void applyMorlixDatabase(MorlixDatabase&& database, const std::string& jobPath, BoardModel& target)
{
    applyCadBoard(std::move(database.board), target);
    target.TestPointTable = std::move(database.TestPoints);
    for (std::size_t k = 0; k < database.Alignment.size(); ++k) {
        if (!database.Alignment[k])
            continue;
        AlignmentPoint& point = target.ProberAlignment[k / 2];
        (k % 2 == 0 ? point.X : point.Y) = *database.Alignment[k];
    }
    target.JobPath = jobPath;
    target.TestPointsChanged = -1;
    target.BoardNotAligned = -1;
}

bool MDI_Open_MorlixDatabase(ImportContext& context, BoardModel& target)
{
    const CadReadMark running;
    if (!running.started())
        return false;
    const auto path = context.chooseFile(
        { "Open Morlix Database", "MXD (*.mxd)|*.mxd", "MorlixSamplePCB-TP.mxd" });
    if (!path)
        return false; // cancelled: nothing changed, no message

    context.repaintBoardView();
    context.setBusy(true);
    MorlixReadResult result;
    if (const auto bytes = IP_ReadCadFileText(*path, result.refusal))
        result = readMorlixDatabase(*bytes);
    context.setBusy(false);
    if (!result) {
        context.showMessage({ cadRefusalMessage(morlixTexts(), result.refusal), {}, MsgIcon::None,
            MsgButtons::OK, 1 });
        return false;
    }
    applyMorlixDatabase(std::move(*result.database), *path, target);
    context.setLayerList(target.LayerList);
    return true;
}

} // namespace ktv
