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

bool IP_ReadCadFile(ImportContext& context, const CadTextReader& reader, BoardModel& target)
{
    if (gCadReadRunning)
        return false;
    const RunningRead running;
    const CadReaderTexts& texts = reader.texts;
    const auto path = context.chooseFile({ texts.dialogTitle, texts.filter });
    if (!path)
        return false; // cancelled: nothing changed, no message

    if (texts.repaintBeforeRead)
        context.repaintBoardView();
    context.setBusy(true);
    CadReadResult result;
    std::string error;
    if (const std::optional<std::string> bytes = readWholeFile(*path, &error)) {
        ContextProgress progress(context);
        result = readCad(reader, *bytes, progress);
    } else {
        result.refusal = { "the file cannot be read (" + error + ")", 0 };
    }
    if (!result) {
        // The status panel keeps the text of the step that failed, unless the reader empties it.
        context.setBusy(false);
        if (texts.clearStatusOnFailure)
            context.setStatusText("");
        const MsgIcon icon = !result.refusal.warning ? MsgIcon::None
            : result.refusal.notice                  ? MsgIcon::Information
                                                     : MsgIcon::Exclamation;
        context.showMessage(
            { cadRefusalMessage(texts, result.refusal, *path), {}, icon, MsgButtons::OK, 1 });
        return false;
    }
    IP_CommitCadBoard(std::move(*result.board), *path, context, target);
    context.setBusy(false);
    context.setStatusText("");
    for (const std::string& warning : result.warnings)
        context.showMessage({ warning, {}, MsgIcon::Exclamation, MsgButtons::OK, 1 });
    return true;
}

} // namespace ktv
