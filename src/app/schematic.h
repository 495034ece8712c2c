// A job's schematic: a PDF kept beside the job database under the job's own name (board.ktv,
// board.pdf). Nothing about it is stored in the job or the settings; the file alone is the link.
// These are the file rules, the link (a copy of the chosen PDF) and the text search, without a
// window.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>

class QPdfDocument;

namespace ktv
{

struct ViewContext;

inline constexpr const char* kSchematicDialogTitle
    = "Select Schematic File to link to the current board";
inline constexpr const char* kSchematicFilter = "PDF (*.pdf)|*.pdf";
inline constexpr const char* kMsgNotAPdf
    = "Selected file is either corrupted or not a proper PDF file. Try Selecting another.";
inline constexpr const char* kMsgSchematicNotLoaded = "Schematic file not loaded.";
inline constexpr const char* kMsgLinkFailed = "unable to link schematics file - ";
inline constexpr const char* kMsgOpenFailed = "Schematic failed to open: ";
inline constexpr const char* kMsgOpenFailedHint
    = "Try loading the Schematic file again by clicking the Schematics icon on the toolbar";

// The job path with its last three characters replaced by "pdf"; empty for a path shorter than
// that.
std::string schematicPathForJob(const std::string& jobPath);

// Whether the file begins with "%PDF". A missing or shorter file is not valid; a file that exists
// but cannot be read is not valid either, and `readError` (when given) then says why.
bool MDI_ValidateSchematicFile(const std::string& path, std::string* readError = nullptr);

// The job's schematic path when that file exists as a normal (not hidden) file, else empty.
std::string MDI_SearchForSchematicFile(const std::string& jobPath);

// Copies `source` to the job's schematic file, over any file of that name, through a safe write
// (a failed copy leaves the old schematic as it was). False with the reason on failure.
bool linkSchematicFile(const std::string& source, const std::string& jobPath, std::string& error);

// The name the board view looks up: the component or the net name of the pad nearest the cursor
// on the display layer, blanks trimmed from both ends; nothing when no pad lies on that layer.
enum class SchematicLookup { Component, NetName };
std::optional<std::string> schematicLookupText(const ViewContext& view, SchematicLookup what);

// The first place the document's own text search finds `text` (any case), in page order: its page
// and the rectangles of its characters in page points.
struct SchematicHit {
    int page = -1;
    QList<QRectF> rectangles;
};
std::optional<SchematicHit> findInSchematic(QPdfDocument& document, const QString& text);

} // namespace ktv
