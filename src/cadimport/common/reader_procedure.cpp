#include "cadimport/common/reader_procedure.h"

#include "cadimport/common/line_ends.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"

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
    int bottom = 2;
    for (const PadRecord& pad : std::as_const(board.PadTable).records()) {
        const LayerCode access = pad.Access;
        if (access > bottom) {
            bottom = access;
            board.LayerCodeBottom = std::to_string(access);
        }
    }
    board.LayerList.clear();
    board.LayerList.reserve(static_cast<std::size_t>(bottom));
    for (int layer = 1; layer <= bottom; ++layer)
        board.LayerList.push_back(std::to_string(layer));
    board.DisplayLayer = toInt16(Val(board.LayerList.front()));
}

void IP_CommitCadBoard(
    CadBoardData&& board, const std::string& jobPath, ImportContext& context, BoardModel& target)
{
    target.PadTable = std::move(board.PadTable);
    target.Tracks = std::move(board.Tracks);
    target.LayerCodeThrough = board.LayerCodeThrough;
    target.LayerCodeTop = board.LayerCodeTop;
    target.LayerCodeBottom = board.LayerCodeBottom;
    target.LayerList = board.LayerList;
    target.DisplayLayer = board.DisplayLayer;
    target.JobPath = jobPath;
    context.setLayerList(target.LayerList);
}

namespace
{

    bool gCadReadRunning = false;

    // Marks a read as running for its whole length, whichever way it ends.
    class RunningRead
    {
    public:
        RunningRead() { gCadReadRunning = true; }
        ~RunningRead() { gCadReadRunning = false; }
        RunningRead(const RunningRead&) = delete;
        RunningRead& operator=(const RunningRead&) = delete;
    };

} // namespace

bool IP_CadReadRunning()
{
    return gCadReadRunning;
}

bool IP_ReadCadFile(ImportContext& context, const CadReaderTexts& texts,
    const CadReaderPasses& passes, BoardModel& target)
{
    if (gCadReadRunning)
        return false;
    const RunningRead running;
    const auto path = context.chooseFile({ texts.dialogTitle, texts.filter });
    if (!path)
        return false; // cancelled: nothing changed, no message

    if (texts.repaintBeforeRead)
        context.repaintBoardView();
    context.setBusy(true);
    try {
        std::string error;
        std::optional<std::string> bytes = readWholeFile(*path, &error);
        if (!bytes)
            throw CadFileRefused("the file cannot be read (" + error + ")");
        if (!fileHasCR(*bytes)) {
            context.setStatusText(texts.preparingText);
            *bytes = normaliseLineEnds(*bytes);
        }
        CadRead read(context, *path, std::move(*bytes));
        passes(read);
        if (!texts.singlePinText.empty()) {
            read.status(texts.singlePinText);
            IP_AddSinglePinNets(read.board.PadTable, read.singlePinStart);
        }
        if (!texts.passesBuildLayerList) {
            read.status(texts.layerListText);
            IP_BuildLayerList(read.board);
        }
        IP_CommitCadBoard(std::move(read.board), read.path(), context, target);
    } catch (const std::exception&) {
        // The status panel keeps the text of the step that failed, unless the reader empties it.
        context.setBusy(false);
        if (texts.clearStatusOnFailure)
            context.setStatusText("");
        context.showMessage({ texts.failureText, {}, MsgIcon::None, MsgButtons::OK, 1 });
        return false;
    }
    context.setBusy(false);
    context.setStatusText("");
    return true;
}

} // namespace ktv
