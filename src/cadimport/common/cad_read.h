// Reading the text of a CAD file into board data: the one entry of every CAD reader. It knows no
// user interface: the menu items reach it through IP_ReadCadFile (reader_procedure.h), which adds
// the file dialog, the busy pointer, the commit and the messages; the simulator's bench, the
// benchmarks and the fuzz targets call readCad directly.
//
//     CadProgress quiet;
//     const CadReadResult result = readCad(gencadReader(), text, quiet);
//     if (!result)
//         std::cerr << cadRefusalMessage(gencadReader().texts, result.refusal);
//     else
//         use(result.board->PadTable);
#pragma once

#include "cadimport/common/board_builders.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// Raised by a reader that refuses the file: why, and where in the file it stopped, as a line
// number (counted from 1; 0 when no single line is at fault) or as a view into the text of the
// read, whose line readCad works out.
class CadFileRefused : public std::runtime_error
{
public:
    explicit CadFileRefused(const std::string& reason, std::size_t line = 0)
        : std::runtime_error(reason)
        , line_(line)
    {
    }
    CadFileRefused(const std::string& reason, std::string_view at)
        : std::runtime_error(reason)
        , at_(at.data())
    {
    }
    std::size_t line() const { return line_; }
    const char* at() const { return at_; }

    // A refusal whose reason is the whole message to the operator, shown as a warning in place of
    // the reader's failure text (a file of a version the reader does not read).
    static CadFileRefused warning(const std::string& message)
    {
        CadFileRefused refused(message);
        refused.warning_ = true;
        return refused;
    }
    bool isWarning() const { return warning_; }
    // A warning shown with the information icon.
    static CadFileRefused notice(const std::string& message)
    {
        CadFileRefused refused = warning(message);
        refused.notice_ = true;
        return refused;
    }
    bool isNotice() const { return notice_; }
    // A warning whose message follows the name of the file read (without its folder).
    static CadFileRefused warningAfterFileName(const std::string& message)
    {
        CadFileRefused refused = warning(message);
        refused.afterFileName_ = true;
        return refused;
    }
    bool isAfterFileName() const { return afterFileName_; }

private:
    std::size_t line_ = 0;
    const char* at_ = nullptr;
    bool warning_ = false;
    bool notice_ = false;
    bool afterFileName_ = false;
};

// The most pads a read may build, whatever the reader: five times the largest boards the station
// is made for, low enough that a file which would make more is refused before the memory is taken
// and that a board of this many pads still opens, allocates its test points and draws in seconds,
// the simulator's bench included. The fuzz programs read with a smaller limit, so that their time
// bound catches work that grows faster than the pads rather than the plain work of a board at the
// limit.
#ifdef KTV_FUZZ_PAD_LIMIT
inline constexpr std::int32_t kCadPadLimit = KTV_FUZZ_PAD_LIMIT;
#else
inline constexpr std::int32_t kCadPadLimit = 500'000;
#endif
// The most track segments a read may build, whatever the reader: ten to every pad the station
// holds, which the board view still draws at once and a job file holds in some 130 MB.
inline constexpr std::int32_t kCadSegmentLimit = 10 * kCadPadLimit;

// The reason of a read refused for making more pads than kCadPadLimit: `pads` the number the file
// would make, or 0 when the read stopped at the limit.
std::string cadPadLimitReason(std::int64_t pads = 0);
// The same for track segments and kCadSegmentLimit.
std::string cadSegmentLimitReason(std::int64_t segments = 0);

// What a read reports while it runs; by default nothing.
class CadProgress
{
public:
    virtual ~CadProgress() = default;
    // The text of the pass that starts (status panel 1 of the program).
    virtual void status(const std::string& /*text*/) { }
    // Between the passes of a long read: the user interface may handle its pending events.
    virtual void yield() { }
};

// The texts of one reader and where it departs from the common steps.
struct CadReaderTexts {
    std::string dialogTitle;
    std::string filter;
    std::string failureText; // the first line of the message of a refused file
    bool failureNamesFile = false; // the file's path follows the failure text
    std::string preparingText; // status while the CR LF copy is made; empty: none shown
    std::string singlePinText; // status of the single-pin step; empty: the reader has none
    std::string layerListText; // status of the layer-list step
    bool repaintBeforeRead = true; // the board view is redrawn before the read starts
    bool passesBuildLayerList = false; // the passes fill the layer list themselves
    bool clearStatusOnFailure = false; // a refused file empties status panel 1
    // The read adds track segments to the pads already loaded: it builds no pads of its own.
    bool tracksOnly = false;
};

// One read in progress, as the reader's passes see it.
class CadRead
{
public:
    CadRead(CadProgress& progress, std::string_view text)
        : progress_(progress)
        , text_(text)
    {
    }

    // The whole file with its lines ended by CR LF.
    std::string_view text() const { return text_; }
    CadProgress& progress() { return progress_; }
    // Announces a pass.
    void status(const std::string& text) { progress_.status(text); }

    CadBoardData board;
    // First net number of the single-pin step: one above the highest net number given out.
    std::int32_t singlePinStart = 1;
    // Shown to the operator after a read that succeeded.
    std::vector<std::string> warnings;
    // The reader's own layer-list step, which the passes may set: it runs after the single-pin
    // nets in place of IP_BuildLayerList.
    std::function<void(CadBoardData& board)> buildLayerList;

private:
    CadProgress& progress_;
    std::string_view text_;
};

// Shows the status texts of a pass when they change, not once a line: for a text that a reader
// shows at every record of a kind.
class StatusShown
{
public:
    explicit StatusShown(CadRead& read)
        : read_(read)
    {
    }
    void operator()(const char* text)
    {
        if (text != last_)
            read_.status(text);
        last_ = text;
    }

private:
    CadRead& read_;
    const char* last_ = nullptr;
};

// A reader: its texts and its passes, which fill read.board from read.text() or throw.
struct CadTextReader {
    CadReaderTexts texts;
    std::function<void(CadRead& read)> passes;
};

// Why a file was refused.
struct CadRefusal {
    std::string reason;
    std::size_t line = 0; // 0: no single line
    bool warning = false; // the reason is the whole message, shown as a warning
    bool notice = false; // a warning shown with the information icon
    bool afterFileName = false; // the warning follows the name of the file read
    // The failure text of the file refused, when the read takes a second file of its own kind (the
    // Cadence tracks report); empty: the reader's.
    std::string failureText;
};

// The board data of a read, or why there is none.
struct CadReadResult {
    std::optional<CadBoardData> board;
    CadRefusal refusal; // when there is no board
    std::vector<std::string> warnings; // with a board
    explicit operator bool() const { return board.has_value(); }
};

// Runs the reader over the text: the CR LF copy when its lines end in LF alone, the passes, the
// single-pin nets and the layer list. Every failure of the passes becomes a refusal, and so does a
// read that builds no pads (unless it reads tracks only).
CadReadResult readCad(const CadTextReader& reader, std::string_view text, CadProgress& progress);

// Moves the pads, tracks, layer codes, layer list and displayed layer of a read into `target`.
void applyCadBoard(CadBoardData&& board, BoardModel& target);
// The same without the pads: the tracks, layer codes, layer list and displayed layer of a read
// that adds tracks to the pads loaded.
void applyCadTracksAndLayers(CadBoardData&& board, BoardModel& target);

// The message of a refused file: the reader's failure text (followed by the file's path when the
// reader names it), and under it the line and the reason; for a warning the reason alone.
std::string cadRefusalMessage(
    const CadReaderTexts& texts, const CadRefusal& refusal, std::string_view file = {});

// The line (from 1) of the character at `offset` of the text; lines end at CR, LF or CR LF.
std::size_t lineNumberAt(std::string_view text, std::size_t offset);

// The first number of the single-pin nets of a board: `start` (one above the nets a reader has
// counted), raised above every net number that a pad or a track segment of the board carries, so
// that no single-pin net meets a net of the file.
std::int32_t IP_SinglePinNetStart(const CadBoardData& board, std::int32_t start);

// Gives every pad without a net (NetNumber 0) the number first + its position and the name
// "VORLO_SPNET" followed by that number, where first is IP_SinglePinNetStart(board, start).
void IP_AddSinglePinNets(CadBoardData& board, std::int32_t start);

// Layer codes "00", "01" and "02", raised to the highest layer of a pad or track; the layer list
// of the board model's rule; the displayed layer the first item's number.
void IP_BuildLayerList(CadBoardData& board);

} // namespace ktv
