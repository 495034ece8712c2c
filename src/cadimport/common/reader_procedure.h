// A CAD read started from the program's menu: file dialog, busy pointer, the file read once into
// memory, the reader through readCad (cad_read.h), and the board replaced only when the read has
// succeeded; a cancelled or refused read leaves the board as it was.
#pragma once

#include "cadimport/common/cad_read.h"
#include "cadimport/common/import_context.h"
#include "platform/compat/line_reader.h"

#include <functional>
#include <string>

namespace ktv
{

// Runs one read into `target` (the process-wide board model by default). True when the board
// was replaced. While a read runs (it may yield to the event loop), a second read is refused at
// once: it returns false and changes and shows nothing.
bool IP_ReadCadFile(
    ImportContext& context, const CadTextReader& reader, BoardModel& target = gBoardModel);
// The same with the board data of a successful read and the chosen file handed to `commit` in
// place of replacing the board's CAD data with it.
bool IP_ReadCadFile(ImportContext& context, const CadTextReader& reader,
    const std::function<void(CadBoardData&& board, const std::string& path)>& commit);

// The read of a file already chosen (by IP_ReadCadFile, or by a reader that asks its operator a
// question after the file dialog), within a CadReadMark. True when the board was replaced.
bool IP_ReadChosenCadFile(ImportContext& context, const CadTextReader& reader,
    const std::string& path, BoardModel& target = gBoardModel);
// The same with the board data handed to `commit`.
bool IP_ReadChosenCadFile(ImportContext& context, const CadTextReader& reader,
    const std::string& path,
    const std::function<void(CadBoardData&& board, const std::string& path)>& commit);

// True while a read runs.
bool IP_CadReadRunning();

// Marks a read as running for as long as it lives, unless another read already runs: then
// started() is false and the read must not go on.
class CadReadMark
{
public:
    CadReadMark();
    ~CadReadMark();
    CadReadMark(const CadReadMark&) = delete;
    CadReadMark& operator=(const CadReadMark&) = delete;
    bool started() const { return started_; }

private:
    bool started_;
};

// The read of files already chosen: the hourglass while `read` runs with the progress in the
// status bar, then either the board replaced (job path `jobPath`) with the read's warnings shown,
// or the refusal shown with the failure text of `texts` and the board left as it was. True when
// the board was replaced.
bool IP_RunCadRead(ImportContext& context, const CadReaderTexts& texts, const std::string& jobPath,
    const std::function<CadReadResult(CadProgress& progress)>& read, BoardModel& target);
// The same with the board data of a successful read handed to `commit` in place of replacing the
// board's CAD data with it.
bool IP_RunCadRead(ImportContext& context, const CadReaderTexts& texts, const std::string& jobPath,
    const std::function<CadReadResult(CadProgress& progress)>& read,
    const std::function<void(CadBoardData&& board)>& commit);

// The text of a file for a read, or the refusal that it cannot be read.
std::optional<FileBytes> IP_ReadCadFileText(const std::string& path, CadRefusal& refusal);

// Moves the CAD data of a successful read into `target` and shows its layer list.
void IP_CommitCadBoard(
    CadBoardData&& board, const std::string& jobPath, ImportContext& context, BoardModel& target);

} // namespace ktv
