// The CAD readers through the entry that takes the file's text: a read either refuses the file
// with a reason or gives board data the station can hold, which the board model and the
// simulator's bench then take.
#include "cadimport/common/cad_read.h"
#include "cadimport/neutral/gencad_reader.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "fuzz/fuzz_targets.h"
#include "simulator/bench.h"

#include <cmath>
#include <limits>

namespace ktv::fuzz
{

void readCadText(const CadTextReader& reader, Bytes input)
{
    CadProgress quiet;
    CadReadResult result = readCad(reader, asText(input), quiet);
    if (!result) {
        require(!result.refusal.reason.empty(), "a file refused without a reason");
        (void)cadRefusalMessage(reader.texts, result.refusal);
        return;
    }
    const CadBoardData& board = *result.board;
    for (const PadRecord& pad : board.PadTable) {
        require(std::isfinite(pad.X) && std::isfinite(pad.Y), "a pad position not finite");
        require(std::isfinite(pad.FeatureSizeX) && pad.FeatureSizeX >= 0
                && std::isfinite(pad.FeatureSizeY) && pad.FeatureSizeY >= 0,
            "a pad size negative or not finite");
    }
    require(board.LayerList.size() <= std::size_t(std::numeric_limits<LayerCode>::max()),
        "the layer list holds more items than there are layer codes");
    sim::Bench bench;
    bench.setBoard(board.PadTable);
    BoardModel model;
    applyCadBoard(std::move(*result.board), model);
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

} // namespace ktv::fuzz
