// The procedure every CAD reader follows: file dialog, busy pointer, reading the file once into
// memory (with the CR LF copy when its lines end in LF alone), the reader's passes with their
// progress texts, single-pin nets, layer list, and the failure path. The reader builds into fresh
// CAD data, which replaces the board's pads, tracks, layer codes, layer list and job path only when
// every step has succeeded; a cancelled or failed read leaves the board as it was.
#pragma once

#include "cadimport/common/board_builders.h"
#include "cadimport/common/import_context.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ktv
{

// Raised by a reader that refuses the file; ends the read with the reader's failure text.
class CadFileRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The values of one reader.
struct CadReaderTexts {
    std::string dialogTitle;
    std::string filter;
    std::string failureText; // the one message of a failed read
    std::string preparingText; // status while the CR LF copy is made
    std::string singlePinText; // status of the single-pin step; empty: the reader has none
    std::string layerListText; // status of the layer-list step
    // Where a reader departs from the common procedure:
    bool repaintBeforeRead = true; // the board view is redrawn before the read starts
    bool passesBuildLayerList = false; // the passes fill the layer list themselves
    bool clearStatusOnFailure = false; // a failed read empties status panel 1
};

// One read in progress, as the reader's passes see it.
class CadRead
{
public:
    CadRead(ImportContext& context, std::string path, std::string text)
        : context_(context)
        , path_(std::move(path))
        , text_(std::move(text))
    {
    }

    ImportContext& context() { return context_; }
    const std::string& path() const { return path_; }
    // The whole file, or its CR LF copy.
    std::string_view text() const { return text_; }
    // Sets status panel 1 before a pass.
    void status(const std::string& text) { context_.setStatusText(text); }

    CadBoardData board;
    // First net number of the single-pin step: one above the highest net number given out.
    std::int32_t singlePinStart = 1;

private:
    ImportContext& context_;
    std::string path_;
    std::string text_;
};

using CadReaderPasses = std::function<void(CadRead& read)>;

// Runs one read into `target` (the process-wide board model by default). True when the board
// was replaced. While a read runs (it may yield to the event loop), a second read is refused at
// once: it returns false and changes and shows nothing.
bool IP_ReadCadFile(ImportContext& context, const CadReaderTexts& texts,
    const CadReaderPasses& passes, BoardModel& target = gBoardModel);

// True while a read runs.
bool IP_CadReadRunning();

// Gives every pad without a net (NetNumber 0) the number `start` + its position and the name
// "VORLO_SPNET" followed by that number.
void IP_AddSinglePinNets(GrowableTable<PadRecord>& pads, std::int32_t start);

// Layer codes "00", "01" and "02" or the highest Access of a pad; the layer list "1" up to that
// layer (at least "1" and "2"); the displayed layer the first item's number.
void IP_BuildLayerList(CadBoardData& board);

// Moves the CAD data of a successful read into `target` and shows its layer list.
void IP_CommitCadBoard(
    CadBoardData&& board, const std::string& jobPath, ImportContext& context, BoardModel& target);

} // namespace ktv
