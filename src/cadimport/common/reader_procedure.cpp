/*
 * Runs a CAD read for the user interface: the file dialog, the read of the file's bytes, and
 * readCad with its progress sent to the status bar. On success it commits the board into the board
 * model and the layer list. Each overload taking a BoardModel commits through IP_CommitCadBoard;
 * the others take the commit as a function. A module-wide flag, set by CadReadMark, keeps a second
 * IP_ReadCadFile from starting while one runs.
 */
#include "cadimport/common/reader_procedure.h"

#include "platform/compat/line_reader.h"

#include <utility>

namespace ktv
{

void IP_CommitCadBoard(
    CadBoardData&& board, const std::string& jobPath, ImportContext& context, BoardModel& target)
{
    applyCadBoard(std::move(board), target);
    target.JobPath = jobPath;
    // The layer list is taken from target after the move, so the view shows what the board model
    // now holds.
    context.setLayerList(target.LayerList);
}

namespace
{

    bool gCadReadRunning = false;

    // The read's progress in the status bar, with the event loop let in between passes.
    class ContextProgress : public CadProgress
    {
    public:
        explicit ContextProgress(ImportContext& context)
            : context_(context)
        {
        }
        void status(const std::string& text) override { context_.setStatusText(text); }
        void yield() override { context_.yieldToEventLoop(); }

    private:
        ImportContext& context_;
    };

} // namespace

bool IP_CadReadRunning()
{
    return gCadReadRunning;
}

// Only the mark that found the flag clear owns it and clears it when destroyed; an inner mark
// leaves it set.
CadReadMark::CadReadMark()
    : started_(!gCadReadRunning)
{
    if (started_)
        gCadReadRunning = true;
}

CadReadMark::~CadReadMark()
{
    if (started_)
        gCadReadRunning = false;
}

std::optional<FileBytes> IP_ReadCadFileText(const std::string& path, CadRefusal& refusal)
{
    std::string error;
    std::optional<FileBytes> bytes = readWholeFileBytes(path, &error);
    if (!bytes)
        refusal = { "the file cannot be read (" + error + ")", 0 };
    return bytes;
}

bool IP_RunCadRead(ImportContext& context, const CadReaderTexts& texts, const std::string& jobPath,
    const std::function<CadReadResult(CadProgress& progress)>& read, BoardModel& target)
{
    return IP_RunCadRead(context, texts, jobPath, read, [&](CadBoardData&& board) {
        IP_CommitCadBoard(std::move(board), jobPath, context, target);
    });
}

bool IP_RunCadRead(ImportContext& context, const CadReaderTexts& texts, const std::string& jobPath,
    const std::function<CadReadResult(CadProgress& progress)>& read,
    const std::function<void(CadBoardData&& board)>& commit)
{
    context.setBusy(true);
    ContextProgress progress(context);
    CadReadResult result = read(progress);
    if (!result) {
        // The status panel keeps the text of the step that failed, unless the reader empties it.
        context.setBusy(false);
        if (texts.clearStatusOnFailure)
            context.setStatusText("");
        // A plain refusal has no icon; a warning shows the exclamation mark, or the information
        // icon when it is a notice.
        const MsgIcon icon = !result.refusal.warning ? MsgIcon::None
            : result.refusal.notice                  ? MsgIcon::Information
                                                     : MsgIcon::Exclamation;
        context.showMessage(
            { cadRefusalMessage(texts, result.refusal, jobPath), {}, icon, MsgButtons::OK, 1 });
        return false;
    }
    // The board is committed while the pointer is still busy. The warnings of a successful read
    // come after the commit and the cleared status.
    commit(std::move(*result.board));
    context.setBusy(false);
    context.setStatusText("");
    for (const std::string& warning : result.warnings)
        context.showMessage({ warning, {}, MsgIcon::Exclamation, MsgButtons::OK, 1 });
    return true;
}

bool IP_ReadCadFile(ImportContext& context, const CadTextReader& reader, BoardModel& target)
{
    return IP_ReadCadFile(context, reader, [&](CadBoardData&& board, const std::string& path) {
        IP_CommitCadBoard(std::move(board), path, context, target);
    });
}

bool IP_ReadCadFile(ImportContext& context, const CadTextReader& reader,
    const std::function<void(CadBoardData&& board, const std::string& path)>& commit)
{
    const CadReadMark running;
    // A read already running turns this call away before any dialog, returning false.
    if (!running.started())
        return false;
    // No file name is offered: the request leaves it empty.
    const auto path = context.chooseFile({ reader.texts.dialogTitle, reader.texts.filter });
    if (!path)
        return false; // cancelled: nothing changed, no message
    return IP_ReadChosenCadFile(context, reader, *path, commit);
}

bool IP_ReadChosenCadFile(ImportContext& context, const CadTextReader& reader,
    const std::string& path, BoardModel& target)
{
    return IP_ReadChosenCadFile(
        context, reader, path, [&](CadBoardData&& board, const std::string& chosen) {
            IP_CommitCadBoard(std::move(board), chosen, context, target);
        });
}

bool IP_ReadChosenCadFile(ImportContext& context, const CadTextReader& reader,
    const std::string& path,
    const std::function<void(CadBoardData&& board, const std::string& path)>& commit)
{
    if (reader.texts.repaintBeforeRead)
        context.repaintBoardView();
    return IP_RunCadRead(
        context, reader.texts, path,
        [&](CadProgress& progress) {
            CadReadResult result;
            // When the bytes cannot be read, result keeps no board and carries the refusal set by
            // IP_ReadCadFileText, so IP_RunCadRead reports it.
            if (const auto bytes = IP_ReadCadFileText(path, result.refusal))
                result = readCad(reader, *bytes, progress);
            return result;
        },
        [&](CadBoardData&& board) { commit(std::move(board), path); });
}

} // namespace ktv
