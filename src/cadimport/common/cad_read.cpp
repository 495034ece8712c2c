#include "cadimport/common/cad_read.h"

#include "cadimport/common/line_ends.h"
#include "platform/compat/numbers.h"

#include <string>
#include <utility>

namespace ktv
{

void IP_AddSinglePinNets(GrowableTable<PadRecord>& pads, std::int32_t start)
{
    const auto records = pads.records();
    if (!records.empty())
        toInt32(static_cast<double>(start) + static_cast<double>(records.size())
            - 1); // the highest must fit
    for (std::size_t i = 0; i < records.size(); ++i) {
        PadRecord& pad = records[i];
        if (pad.NetNumber != 0)
            continue;
        const std::int32_t n = start + static_cast<std::int32_t>(i);
        pad.NetNumber = n;
        pad.NetName = "VORLO_SPNET" + std::to_string(n);
    }
}

void IP_BuildLayerList(CadBoardData& board)
{
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "02";
    rebuildLayerList(board.LayerCodeThrough, board.LayerCodeTop, board.LayerCodeBottom,
        std::as_const(board.PadTable), board.Tracks, board.LayerList);
    board.DisplayLayer = toInt16(Val(board.LayerList.front()));
}

CadReadResult readCad(const CadTextReader& reader, std::string_view text, CadProgress& progress)
{
    const CadReaderTexts& texts = reader.texts;
    CadReadResult result;
    try {
        std::string copy;
        if (!fileHasCR(text)) {
            progress.status(texts.preparingText);
            copy = normaliseLineEnds(text);
            text = copy;
        }
        CadRead read(progress, text);
        reader.passes(read);
        if (!texts.singlePinText.empty()) {
            read.status(texts.singlePinText);
            IP_AddSinglePinNets(read.board.PadTable, read.singlePinStart);
        }
        if (!texts.passesBuildLayerList) {
            read.status(texts.layerListText);
            IP_BuildLayerList(read.board);
        }
        result.board = std::move(read.board);
        result.warnings = std::move(read.warnings);
    } catch (const CadFileRefused& refused) {
        result.refusal = { refused.what(), refused.line() };
    } catch (const std::exception& error) {
        result.refusal = { error.what(), 0 };
    }
    return result;
}

void applyCadBoard(CadBoardData&& board, BoardModel& target)
{
    target.PadTable = std::move(board.PadTable);
    target.Tracks = std::move(board.Tracks);
    target.LayerCodeThrough = std::move(board.LayerCodeThrough);
    target.LayerCodeTop = std::move(board.LayerCodeTop);
    target.LayerCodeBottom = std::move(board.LayerCodeBottom);
    target.LayerList = std::move(board.LayerList);
    target.DisplayLayer = board.DisplayLayer;
}

std::string cadRefusalMessage(const CadReaderTexts& texts, const CadRefusal& /*refusal*/)
{
    return texts.failureText;
}

} // namespace ktv
