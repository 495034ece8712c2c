/*
 * Derives the job's schematic path, checks a file's "%PDF" header, copies a chosen PDF over the
 * job's schematic, picks the name under the board-view cursor and runs the document's text search.
 * The functions share no state. The job path alone ties a schematic to its job, so
 * schematicPathForJob is the one rule that both the lookup and the link go through.
 */
#include "app/schematic.h"

#include "database/board_model.h"
#include "database/board_query.h"
#include "platform/compat/safe_write.h"
#include "viewcore/view_context.h"

#include <QPdfDocument>
#include <QPdfLink>
#include <QPdfSearchModel>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ktv
{

namespace fs = std::filesystem;

namespace
{

    // Trims spaces only, not tabs or other whitespace. Empty or all-space text gives an empty
    // string. For example, "  U12 " has first 2 and last 4, so it gives substr(2, 3), "U12".
    std::string trimmedBoth(std::string_view text)
    {
        const auto first = text.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(' ');
        return std::string(text.substr(first, last - first + 1));
    }

} // namespace

std::string schematicPathForJob(const std::string& jobPath)
{
    // The last three characters are replaced whatever they are: "board.ktv" becomes "board.pdf",
    // while "abc" becomes just "pdf".
    if (jobPath.size() < 3)
        return {};
    return jobPath.substr(0, jobPath.size() - 3) + "pdf";
}

bool MDI_ValidateSchematicFile(const std::string& path, std::string* readError)
{
    std::error_code code;
    // A missing file returns false without setting readError, so callers fall back to their own
    // message or none.
    if (path.empty() || !fs::exists(path, code))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (readError)
            *readError = path + ": " + std::strerror(errno);
        return false;
    }
    // Only the first four bytes are read. A short file is invalid, but the error text is filled
    // only when the stream reports a hard read failure, not for a plain early end.
    char head[4] = {};
    in.read(head, sizeof head);
    if (in.gcount() < 4) {
        if (in.bad() && readError)
            *readError = path + ": the file could not be read.";
        return false;
    }
    return std::memcmp(head, "%PDF", 4) == 0;
}

std::string MDI_SearchForSchematicFile(const std::string& jobPath)
{
    const std::string path = schematicPathForJob(jobPath);
    if (path.empty())
        return {};
    std::error_code code;
    const fs::path file(path);
    // A leading dot in the file name counts as hidden. A filesystem error goes into `code` and
    // reads as "not a regular file".
    if (!fs::is_regular_file(file, code) || file.filename().string().starts_with('.'))
        return {};
    return path;
}

bool linkSchematicFile(const std::string& source, const std::string& jobPath, std::string& error)
{
    const std::string target = schematicPathForJob(jobPath);
    if (target.empty()) {
        error = "the job has no file name.";
        return false;
    }
    std::error_code code;
    // If the chosen file already is the target, even through another path, the copy onto itself is
    // skipped. Errors from exists or equivalent land in `code`, read as false, and lead on to a
    // normal copy.
    if (fs::exists(target, code) && fs::equivalent(source, target, code))
        return true; // the chosen file already is the job's schematic
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        error = source + ": " + std::strerror(errno);
        return false;
    }
    // The whole source is read into memory so that the target can be replaced in one atomic write.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = source + ": the file could not be read.";
        return false;
    }
    return writeFileAtomically(target, data, &error);
}

std::optional<std::string> schematicLookupText(const ViewContext& view, SchematicLookup what)
{
    if (!view.Model)
        return std::nullopt;
    const std::optional<std::int32_t> found
        = QRY_FindNearestPadOnSide(*view.Model, view.CursorX, view.CursorY, view.DisplayLayer);
    if (!found)
        return std::nullopt;
    // The index from the nearest-pad query is used directly into PadTable, which must still be the
    // model's table.
    const PadRecord& pad = view.Model->PadTable[static_cast<std::size_t>(*found)];
    return trimmedBoth(
        what == SchematicLookup::Component ? pad.Component.str() : pad.NetName.str());
}

std::optional<SchematicHit> findInSchematic(QPdfDocument& document, const QString& text)
{
    if (text.isEmpty() || document.status() != QPdfDocument::Status::Ready)
        return std::nullopt;
    QPdfSearchModel search;
    search.setDocument(&document);
    search.setSearchString(text);
    for (int page = 0; page < document.pageCount(); ++page) {
        const QList<QPdfLink> results = search.resultsOnPage(page);
        if (!results.isEmpty())
            return SchematicHit { page, results.front().rectangles() };
    }
    return std::nullopt;
}

} // namespace ktv
