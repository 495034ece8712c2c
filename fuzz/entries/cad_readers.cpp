// The CAD readers through the entry that takes the file's text: a read either refuses the file
// with a reason or gives board data the station can hold, which the board model and the
// simulator's bench then take.
#include "cadimport/common/cad_read.h"
#include "cadimport/neutral/cadence_reader.h"
#include "cadimport/neutral/export_script_reader.h"
#include "cadimport/neutral/gencad_reader.h"
#include "cadimport/neutral/gerber_apertures.h"
#include "cadimport/neutral/gerber_reader.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "cadimport/neutral/kadesg_reader.h"
#include "cadimport/neutral/morlix_database.h"
#include "cadimport/neutral/pcad2002_reader.h"
#include "fuzz/fuzz_targets.h"
#include "simulator/bench.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ktv::fuzz
{

namespace
{
    void requireHoldablePads(const GrowableTable<PadRecord>& pads)
    {
        for (const PadRecord& pad : pads) {
            require(std::isfinite(pad.X) && std::isfinite(pad.Y), "a pad position not finite");
            require(std::isfinite(pad.FeatureSizeX) && pad.FeatureSizeX >= 0
                    && std::isfinite(pad.FeatureSizeY) && pad.FeatureSizeY >= 0,
                "a pad size negative or not finite");
        }
    }
} // namespace

// What every read must give: a refusal with a reason, or board data the board model and the
// simulator's bench take.
void checkCadRead(const CadReaderTexts& texts, CadReadResult result)
{
    if (!result) {
        require(!result.refusal.reason.empty(), "a file refused without a reason");
        (void)cadRefusalMessage(texts, result.refusal);
        return;
    }
    const CadBoardData& board = *result.board;
    requireHoldablePads(board.PadTable);
    require(board.LayerList.size() <= std::size_t(std::numeric_limits<LayerCode>::max()),
        "the layer list holds more items than there are layer codes");
    sim::Bench bench;
    bench.setBoard(board.PadTable);
    BoardModel model;
    applyCadBoard(std::move(*result.board), model);
}

void readCadText(const CadTextReader& reader, Bytes input)
{
    CadProgress quiet;
    checkCadRead(reader.texts, readCad(reader, asText(input), quiet));
}

// The Cadence pair: the pads file, and after the first NUL byte the tracks report.
void cadence(Bytes input)
{
    const std::string_view text = asText(input);
    const std::size_t split = text.find('\0');
    std::optional<std::string_view> tracks;
    if (split != std::string_view::npos)
        tracks = text.substr(split + 1);
    CadProgress quiet;
    CadReadResult result = readCadence(text.substr(0, split), tracks, quiet);
    if (result) {
        const TrackSegmentArrays& segments = result.board->Tracks;
        for (std::size_t i = 0; i < static_cast<std::size_t>(segments.count()); ++i)
            require(segments.TrackNet[i] != 0, "a track segment without a net");
    }
    checkCadRead(cadencePadsTexts(), std::move(result));
}

void morlix(Bytes input)
{
    MorlixReadResult result = readMorlixDatabase(asText(input));
    if (!result) {
        require(!result.refusal.reason.empty(), "a database refused without a reason");
        return;
    }
    MorlixDatabase& database = *result.database;
    requireHoldablePads(database.board.PadTable);
    require(database.TestPoints.count() <= kMorlixTestPointLimit, "too many test points");
    for (const TestPointRecord& point : database.TestPoints)
        require(std::isfinite(point.X) && std::isfinite(point.Y), "a test point not finite");
    sim::Bench bench;
    bench.setBoard(database.board.PadTable);
    BoardModel model;
    applyMorlixDatabase(std::move(database), "fuzz.mxd", model);
    require(layerCodesFromLayerList(model), "a job of the database could not be opened again");
}

void ipcd356(Bytes input)
{
    readCadText(ipcd356Reader(), input);
}

void gencad(Bytes input)
{
    readCadText(gencadReader(), input);
}

void hyperlynx(Bytes input)
{
    readCadText(hyperlynxReader(), input);
}

// A plot file read in inches with 4 decimals, in millimetres with 6 and with settings that read
// every coordinate as 0; the aperture table of a read, applied back to its board, leaves its pads
// as they are.
void gerber(Bytes input)
{
    const GerberSettings settings[]
        = { { "Imperial", "4", "*" }, { "Metric", "6", "*" }, { "Imperial", "7", "%" } };
    for (const GerberSettings& s : settings) {
        CadProgress quiet;
        GerberReadResult result = readGerber(asText(input), s, quiet);
        if (result.read) {
            const CadBoardData& board = *result.read.board;
            require(result.counts.pads == board.PadTable.count()
                    && result.counts.segments == board.Tracks.count(),
                "the counts of a read differ from its board");
            (void)IP_Gerber_ReadSummary(result.counts, s);
            (void)IP_Gerber_FormatWarning(result.counts.file, s);
            std::vector<std::string> rows;
            for (const ApertureEntry& e : IP_Gerber_AperturesFromData(board.PadTable, board.Tracks))
                rows.push_back(IP_Gerber_ApertureRow(e));
            CadBoardData applied = board;
            IP_Gerber_ApplyApertureRows(rows, applied.PadTable, applied.Tracks);
            require(std::ranges::equal(applied.PadTable.records(), board.PadTable.records()),
                "the aperture table of a read changes its pads");
            // A segment keeps its width unless pads share its D-code: then it takes theirs.
            for (const std::int16_t width : applied.Tracks.TrackWidth)
                require(width == 0 || width == 5 || width == 40,
                    "the aperture table of a read gives a segment a width of no row");
        }
        checkCadRead(gerberTexts(), std::move(result.read));
    }
}

// The Eagle and Target readers differ in their words only: both read every input.
void eagle(Bytes input)
{
    readCadText(eagleReader(), input);
    readCadText(targetReader(), input);
}

void pcad2002(Bytes input)
{
    readCadText(pcad2002Reader(), input);
}

void kadesg(Bytes input)
{
    readCadText(kadesgReader(), input);
}

} // namespace ktv::fuzz
