/*
 * Picks a CAD text reader by the file's extension, reads the whole file and runs it through
 * readCad with a CadProgress. On success, the result is copied into the board and the file's path
 * is stored in JobPath. Each failure leaves, in `why`, a message built from the reader's texts.
 */
#include "simulator/cad/cad_board.h"

#include "cadimport/common/cad_read.h"
#include "cadimport/neutral/gencad_reader.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "platform/compat/line_reader.h"

#include <algorithm>
#include <cctype>

namespace ktv::sim
{

namespace
{
    const CadTextReader& readerFor(const std::filesystem::path& path)
    {
        std::string extension = path.extension().string();
        // Lower-casing lets ".CAD" and ".Cad" also reach the GenCAD reader.
        std::transform(extension.begin(), extension.end(), extension.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return extension == ".cad" ? gencadReader() : ipcd356Reader();
    }
} // namespace

bool readCadBoard(const std::filesystem::path& path, BoardModel& board, std::string& why)
{
    const CadTextReader& reader = readerFor(path);
    const std::optional<std::string> text = readWholeFile(path.string());
    if (!text) {
        why = cadRefusalMessage(reader.texts, { "the file cannot be read", 0 });
        return false;
    }
    CadProgress quiet;
    CadReadResult result = readCad(reader, *text, quiet);
    if (!result) {
        why = cadRefusalMessage(reader.texts, result.refusal);
        return false;
    }
    applyCadBoard(std::move(*result.board), board);
    board.JobPath = path.string();
    return true;
}

} // namespace ktv::sim
