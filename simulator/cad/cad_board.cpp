#include "simulator/cad/cad_board.h"

#include "cadimport/common/import_context.h"
#include "cadimport/common/reader_procedure.h"
#include "cadimport/neutral/ipcd356_reader.h"

namespace ktv::sim
{

bool readCadBoard(const std::filesystem::path& path, BoardModel& board, std::string& why)
{
    RecordingImportContext context;
    context.fileToChoose = path.string();
    if (IP_ReadCadFile(context, ipcd356ReaderTexts(), IP_IPCD356_ReadPasses, board))
        return true;
    for (const std::string& text : context.messages.texts())
        why += (why.empty() ? "" : "; ") + text;
    if (why.empty())
        why = "not an IPC-D-356 netlist";
    return false;
}

} // namespace ktv::sim
