/*
 * Reads Gerber plot text into the pads and track segments of a board and reports what it read.
 * readGerber runs GerberBlocks under readCad. GerberBlocks cuts the text at the end-of-block
 * character, splits each block into %-bounded parameter text and plot data, and keeps modal state
 * across blocks: the D mode, the selected aperture, linear or circular interpolation, region mode,
 * and the current and previous position. Linear D01 moves outside regions become track segments
 * and D03 flashes become pads, while arcs, regions, aperture macros and step-and-repeats are only
 * counted. The counts and the file's own format statements feed IP_Gerber_ReadSummary and
 * IP_Gerber_FormatWarning, which compare them with the units and fractions in the settings.
 */
#include "cadimport/neutral/gerber_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ktv
{

namespace
{

    bool isLetter(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // The number written after the letter at `at`: the text up to the next letter, read by its
    // leading number.
    double wordValue(std::string_view block, std::size_t at)
    {
        // The word runs to the next letter, so in "X120Y-45D01" the word of X is "120" and that of
        // Y is "-45".
        std::size_t end = at + 1;
        while (end < block.size() && !isLetter(block[end]))
            ++end;
        const std::string_view word = block.substr(at + 1, end - at - 1);
        // Most words are whole numbers of a few digits, which come out exact without Val.
        const bool negative = !word.empty() && word.front() == '-';
        const std::string_view digits = word.substr(negative ? 1 : 0);
        // Up to fifteen digits sum exactly in int64 and stay below 2^53, so the double is exact;
        // longer words, decimal points or other characters fall back to Val.
        if (digits.empty() || digits.size() > 15)
            return Val(word);
        std::int64_t value = 0;
        for (const char c : digits) {
            if (!isDigit(c))
                return Val(word);
            value = value * 10 + (c - '0');
        }
        return negative ? -static_cast<double>(value) : static_cast<double>(value);
    }

    // The whole number after a code letter at `at` (G04 -> 4), -1 when no digit follows.
    int codeNumber(std::string_view block, std::size_t at)
    {
        int code = 0;
        std::size_t i = at + 1;
        // Example: "G04" at 0 gives 4, while a G followed by a letter or by the end of the block
        // gives -1.
        if (i >= block.size() || !isDigit(block[i]))
            return -1;
        // Summing stops once the value reaches 100000, so long digit runs cannot overflow the int;
        // such a result matches none of the codes the callers test for.
        for (; i < block.size() && isDigit(block[i]) && code < 100000; ++i)
            code = code * 10 + (block[i] - '0');
        return code;
    }

    // The coordinate scale: value * multiplier / divisor thou, each a power of ten (times 39.37
    // for millimetres), so that whole thou come out exact and halves round as they should.
    struct CoordinateScale {
        // A zero multiplier marks units or fractions that are not understood, and every coordinate
        // then scales to 0.
        double multiplier = 0;
        double divisor = 1;
        bool understood() const { return multiplier != 0; }
    };

    // The decimals of the fractions text, -1 when they are not a whole number from 0 to 6.
    int decimalsOf(std::string_view fractions)
    {
        const double d = Val(fractions);
        // Example: "4" gives 4, while "2.5", "-1" or "7" give -1, which makes the scale not
        // understood.
        if (d != std::floor(d) || d < 0 || d > 6)
            return -1;
        return static_cast<int>(d);
    }

    CoordinateScale scaleOf(std::string_view units, std::string_view fractions)
    {
        const int d = decimalsOf(fractions);
        if (d < 0)
            return {};
        // Example: Imperial with 2 decimals is {10, 1}, so 123 reads as 1230 thou; with 4 decimals
        // it is {1, 10}, so 12345 reads as 1234.5 before rounding.
        if (units == "Imperial")
            return d <= 3 ? CoordinateScale { std::pow(10.0, 3 - d), 1 }
                          : CoordinateScale { 1, std::pow(10.0, d - 3) };
        // Example: Metric with 3 decimals is {39.37, 1000}, so 25400 gives 999.998, which rounds
        // to 1000 thou.
        if (units == "Metric")
            return { 39.37, std::pow(10.0, d) };
        return {};
    }

    // One read: the state the blocks share and the board it builds.
    class GerberBlocks
    {
    public:
        // The scale is fixed from the settings for the whole read; the file's own format
        // statements are only recorded in counts_.file.
        GerberBlocks(CadRead& read, const GerberSettings& settings, GerberReadCounts& counts)
            : read_(read)
            , counts_(counts)
            , scale_(scaleOf(settings.units, settings.fractions))
        {
        }

        void readAll(char terminator)
        {
            const std::string_view text = read_.text();
            std::size_t start = 0;
            // Testing start <= size lets the text after the last end-of-block character, even an
            // empty one, be read as a final block; after it, start passes the end and the loop
            // stops.
            while (start <= text.size()) {
                const void* found = start < text.size()
                    ? std::memchr(text.data() + start, terminator, text.size() - start)
                    : nullptr;
                const std::size_t end = found
                    ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                    : text.size();
                // Only a trailing piece that follows at least one end-of-block character is
                // checked; a text with no end-of-block character at all is read as one single
                // block.
                const std::string_view raw = text.substr(start, end - start);
                // After the last end-of-block character a block that would plot is a block cut
                // short: its coordinates or its D-code may be missing their last digits.
                if (!found && start > 0 && plots(raw))
                    throw CadFileRefused("The file ends inside a block: the last block has no "
                                         "end-of-block character.",
                        raw.substr(raw.find_first_not_of("\r\n")));
                // Blocks are read in file order, since each one depends on the modal state that
                // the earlier ones left.
                block(raw);
                start = end + 1;
            }
            // The counts are taken from the board's tables once every block has been read.
            counts_.pads = read_.board.PadTable.count();
            counts_.segments = read_.board.Tracks.count();
        }

    private:
        // Splits one block into its plot data and its parameter text (line ends dropped), then
        // reads both.
        void block(std::string_view raw)
        {
            // Most blocks are plot data on one line: outside a parameter, with no "%", and with
            // line ends only before them. Their plot data is the block after its line ends.
            if (!inParam_) {
                std::string_view rest = raw;
                while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n'))
                    rest.remove_prefix(1);
                if (std::none_of(rest.begin(), rest.end(),
                        [](char c) { return c == '%' || c == '\r' || c == '\n'; })) {
                    // A block of only line ends has nothing to plot.
                    if (!rest.empty())
                        plotData(rest, raw);
                    return;
                }
            }
            // param_ is rebuilt for each block, and `segment` marks where the open parameter's
            // text starts in it, so each closing % hands only that parameter to parameter().
            data_.clear();
            bool paramHoldsD = false;
            bool hadParam = false;
            std::size_t segment = std::string::npos; // start of the open parameter text in param_
            param_.clear();
            for (const char c : raw) {
                if (c == '\r' || c == '\n')
                    continue;
                // A % inside a G04 comment outside parameters is kept as comment text rather than
                // opening a parameter.
                if (c == '%' && (inParam_ || !isComment(data_))) {
                    if (inParam_ && segment != std::string::npos)
                        parameter(std::string_view(param_).substr(segment));
                    // Closing a parameter also ends any aperture macro, whose primitive statements
                    // were being skipped.
                    inParam_ = !inParam_;
                    if (!inParam_)
                        inMacro_ = false;
                    hadParam = true;
                    segment = inParam_ ? param_.size() : std::string::npos;
                    continue;
                }
                if (inParam_) {
                    if (segment == std::string::npos)
                        segment = param_.size();
                    param_ += c;
                    paramHoldsD = paramHoldsD || c == 'D';
                } else {
                    data_ += c;
                }
            }
            // A parameter still open at the block's end is handed over with its text so far, and
            // inParam_ stays set into the next block, which then skips the fast path. Example with
            // '*' as end-of-block: "%FSLAX24Y24*%" gives block "%FSLAX24Y24", read here, and block
            // "%", which only closes the parameter.
            if (inParam_ && segment != std::string::npos)
                parameter(std::string_view(param_).substr(segment));
            if (hadParam && paramHoldsD)
                mode_ = 0; // a parameter holding a D stops drawing and flashing
            if (!data_.empty())
                plotData(data_, raw);
        }

        // True when the text of a block holds a coordinate or a D-code.
        static bool plots(std::string_view raw)
        {
            // Used only on the text after the last end-of-block character, to tell a cut-off block
            // from trailing blanks.
            return raw.find_first_of("XYD") != std::string_view::npos;
        }

        static bool isComment(std::string_view data)
        {
            std::size_t i = 0;
            while (i < data.size() && (data[i] == ' ' || data[i] == '\t'))
                ++i;
            // Blanks and tabs may come before the G, and G4 and G004 count as G04 too, since
            // codeNumber reads the number.
            return i < data.size() && data[i] == 'G' && codeNumber(data, i) == 4;
        }

        // One parameter statement (or a part of one within this block).
        void parameter(std::string_view text)
        {
            // Text shorter than two characters carries no code, and everything inside an aperture
            // macro is passed over.
            if (inMacro_ || text.size() < 2)
                return;
            const std::string_view code = text.substr(0, 2);
            if (code == "AM") {
                ++counts_.macros;
                inMacro_ = true; // its primitives follow up to the closing %
            } else if (code == "FS") {
                GerberFileFormat& f = counts_.file;
                f.hasFormat = true;
                const std::size_t x = text.find('X');
                const std::string_view modes = text.substr(2, x == std::string::npos ? 0 : x - 2);
                f.trailingZeros = modes.find('T') != std::string_view::npos;
                f.incremental = f.incremental || modes.find('I') != std::string_view::npos;
                // The second digit after X is the number of decimals, so X24 gives 4.
                if (x != std::string::npos && x + 2 < text.size() && isDigit(text[x + 2]))
                    f.decimals = text[x + 2] - '0';
            } else if (code == "MO") {
                if (text.substr(2, 2) == "IN")
                    counts_.file.units = "Imperial";
                else if (text.substr(2, 2) == "MM")
                    counts_.file.units = "Metric";
            } else if (code == "SR") {
                const std::size_t x = text.find('X');
                const std::size_t y = text.find('Y');
                // Only a repeat count above 1 on either axis is counted, so "SRX1Y1" is not.
                if ((x != std::string::npos && wordValue(text, x) > 1)
                    || (y != std::string::npos && wordValue(text, y) > 1))
                    ++counts_.stepRepeats;
            }
        }

        // The G-codes of a block: interpolation, regions and the unit and mode codes of older
        // files. False for a comment, which carries no plot data.
        bool gCodes(std::string_view d, std::size_t firstG)
        {
            if (isComment(d))
                return false;
            // Every G of the block is read from the first one on, so "G01G36" sets both; codes not
            // listed, and a G without digits (-1), change nothing.
            for (std::size_t i = firstG; i != std::string_view::npos; i = d.find('G', i + 1)) {
                switch (codeNumber(d, i)) {
                case 1:
                    circular_ = false;
                    break;
                case 2:
                case 3:
                    circular_ = true;
                    break;
                case 36:
                    region_ = true;
                    ++counts_.regions;
                    break;
                case 37:
                    region_ = false;
                    break;
                case 70:
                    counts_.file.units = "Imperial";
                    break;
                case 71:
                    counts_.file.units = "Metric";
                    break;
                case 91:
                    counts_.file.incremental = true;
                    break;
                default:
                    break;
                }
            }
            return true;
        }

        std::int32_t coordinate(double value, std::string_view raw) const
        {
            // Example: with scale {1, 10}, 12345 gives 1234.5 before rounding; a result that is
            // infinite, NaN or beyond the int32 range refuses the file.
            const double thou = roundHalfEven(value * scale_.multiplier / scale_.divisor);
            if (!std::isfinite(thou) || std::abs(thou) > 2147483647.0)
                throw CadFileRefused("A coordinate is too large for the board.", at(raw));
            return static_cast<std::int32_t>(thou);
        }

        std::int16_t apertureField(std::string_view raw) const
        {
            // The pad and segment field holds 16 bits, so an aperture selected as D40000 refuses
            // the file when a segment or pad is first made with it.
            if (aperture_ < -32768 || aperture_ > 32767)
                throw CadFileRefused(
                    "D-code " + std::to_string(aperture_) + " is too large for the board data.",
                    at(raw));
            return static_cast<std::int16_t>(aperture_);
        }

        // The first character of the block that is not a line end: where its line is counted.
        static std::string_view at(std::string_view raw)
        {
            // The refusal text starts at the block's first real character, where its line is
            // counted.
            std::size_t i = 0;
            while (i < raw.size() && (raw[i] == '\r' || raw[i] == '\n'))
                ++i;
            return raw.substr(i);
        }

        void plotData(std::string_view d, std::string_view raw)
        {
            // The first G, D, X and Y of the block, found in one look at each character.
            constexpr std::size_t none = std::string_view::npos;
            std::size_t gAt = none, dAt = none, xAt = none, yAt = none;
            // Scanning backwards leaves each position at the first occurrence of its letter in the
            // block.
            for (std::size_t i = d.size(); i-- > 0;) {
                switch (d[i]) {
                case 'G':
                    gAt = i;
                    break;
                case 'D':
                    dAt = i;
                    break;
                case 'X':
                    xAt = i;
                    break;
                case 'Y':
                    yAt = i;
                    break;
                default:
                    break;
                }
            }
            // gCodes runs before the D and the coordinates are read, so a G01 or G36 in the same
            // block applies to its move.
            const bool comment = !gCodes(d, gAt);
            if (comment) {
                if (dAt != std::string_view::npos)
                    mode_ = 0; // stops drawing and flashing until the next D01, D02 or D03
                return;
            }
            // A block with only G-codes changes interpolation or region state and nothing else.
            if (dAt == std::string_view::npos && xAt == std::string_view::npos
                && yAt == std::string_view::npos)
                return;
            if (dAt != std::string_view::npos) {
                const double v = wordValue(d, dAt);
                // A D above 3 selects an aperture: the drawing mode is saved, mode_ holds the code
                // until aperture_ takes it below, and then the saved mode is put back. Example:
                // while drawing with D01, block "D10" gives savedMode_ 1, aperture_ 10 and mode_ 1
                // again.
                if (v > 3)
                    savedMode_ = mode_;
                const double rounded = roundHalfEven(v);
                // The negated test also rejects NaN.
                if (!(std::abs(rounded) <= 2147483647.0))
                    throw CadFileRefused("A D-code is too large for its field.", at(raw));
                mode_ = static_cast<std::int32_t>(rounded);
            }
            // X and Y are modal: an axis that the block omits keeps its last value, so "Y200"
            // moves only vertically.
            if (xAt != std::string_view::npos)
                x_ = coordinate(wordValue(d, xAt), raw);
            if (yAt != std::string_view::npos)
                y_ = coordinate(wordValue(d, yAt), raw);
            // mode_ persists, so after a D01 every following block with just coordinates draws
            // again until another D changes the mode. Segments run from the previous position to
            // the new one and carry the selected aperture and the current n_, which only a flash
            // advances; any other mode only moves.
            if (mode_ == 1) {
                // A region's outline is counted with its region.
                if (!region_ && circular_)
                    ++counts_.arcs;
                else if (!region_)
                    IP_Eagle_AddTrackSegment(
                        read_.board.Tracks, n_, prevX_, prevY_, x_, y_, 1, 5, apertureField(raw));
            } else if (mode_ == 3) {
                flash(raw);
            }
            if (mode_ > 3)
                aperture_ = mode_;
            // The previous position follows every block with plot data, moves and flashes
            // included, so the next D01 starts where this block left off.
            prevX_ = x_;
            prevY_ = y_;
            if (mode_ > 3)
                mode_ = savedMode_;
        }

        void flash(std::string_view raw)
        {
            const std::int16_t code = apertureField(raw);
            try {
                // Each flash adds one pad at the current position with shape 1 and sizes 40 and 0;
                // IP_Gerber_ApplyApertureRows later replaces these for pads whose PadCodeNumber
                // has a row.
                appendPad(read_.board.PadTable,
                    { .NetNumber = n_,
                        .NetName = netName_.with(n_),
                        .Component = component_.with(n_),
                        .Pin = "1",
                        .PackageDescription = package_.with(n_),
                        .MidnetPoint = " ",
                        .Plated = " ",
                        .Access = 1,
                        .X = static_cast<double>(x_),
                        .Y = static_cast<double>(y_),
                        .FeatureShape = 1,
                        .FeatureSizeX = 40,
                        .FeatureSizeY = 0,
                        .PadCodeNumber = code });
            } catch (const CadFileRefused& refused) {
                // A refusal from appendPad is thrown again with this block's text, so the message
                // points at the flash's line.
                throw CadFileRefused(refused.what(), at(raw));
            }
            // n_ advances per pad, so each flash gets its own number for its net, component and
            // package names.
            ++n_;
        }

        CadRead& read_;
        GerberReadCounts& counts_;
        CoordinateScale scale_;
        std::string data_;
        std::string param_;
        // inParam_ and inMacro_ carry across blocks, since a parameter or macro may span several
        // end-of-block characters.
        bool inParam_ = false;
        bool inMacro_ = false;
        bool circular_ = false;
        bool region_ = false;
        std::int32_t x_ = 0, y_ = 0;
        std::int32_t prevX_ = 0, prevY_ = 0;
        // mode_ is the current D mode: 1 draws, 3 flashes, and any other value only moves;
        // aperture_ is the last D-code above 3 that was selected.
        std::int32_t mode_ = 0;
        std::int32_t savedMode_ = 0;
        std::int32_t aperture_ = 0;
        // Starts at 1, the number that the first flash's pad takes.
        std::int32_t n_ = 1;
        native::NumberedName netName_ { "GER_NET" };
        native::NumberedName component_ { "G" };
        native::NumberedName package_ { "GER_PACK" };
    };

    std::string decimalsText(int decimals)
    {
        return std::to_string(decimals) + (decimals == 1 ? " decimal" : " decimals");
    }

    std::string counted(std::int32_t n, const char* one, const char* many)
    {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    }

} // namespace

double IP_Gerber_CoordinateFactor(std::string_view units, std::string_view fractions)
{
    const CoordinateScale scale = scaleOf(units, fractions);
    // 0 when the units or fractions are not understood; for example, Imperial with "3" gives 1.
    return scale.multiplier / scale.divisor;
}

const CadReaderTexts& gerberTexts()
{
    // Built once on the first call, and every caller gets the same object.
    static const CadReaderTexts texts {
        .dialogTitle = "Read Gerber Plot Data",
        .filter = "Gerber (*.*)|*.*",
        .failureText = kGerberFailureText,
        .preparingText = "",
        .singlePinText = "",
        .layerListText = "",
        .repaintBeforeRead = false,
        .passesBuildLayerList = true,
    };
    return texts;
}

GerberReadResult readGerber(
    std::string_view text, const GerberSettings& settings, CadProgress& progress)
{
    GerberReadResult result;
    const CadTextReader reader {
        gerberTexts(),
        [&](CadRead& read) {
            // Only the first character of the end-of-block setting is used.
            if (settings.endOfBlock.empty())
                throw CadFileRefused("The end-of-block character is empty.");
            read.status(kGerberPreparingText);
            read.status("");
            read.status(kGerberReadingText);
            // Reset before reading, so a repeated call of this callback starts its counts from
            // zero.
            result.counts = {};
            GerberBlocks(read, settings, result.counts).readAll(settings.endOfBlock.front());
        },
    };
    result.read = readCad(reader, text, progress);
    return result;
}

std::string IP_Gerber_ReadSummary(const GerberReadCounts& counts, const GerberSettings& settings)
{
    // Example: "Gerber Plot Data : 12 pads, 1 track; read as Imperial, 4 decimals; skipped: 2
    // arcs".
    std::string summary = "Gerber Plot Data : " + counted(counts.pads, "pad", "pads") + ", "
        + counted(counts.segments, "track", "tracks");
    const int decimals = decimalsOf(settings.fractions);
    if (IP_Gerber_CoordinateFactor(settings.units, settings.fractions) == 0)
        summary += "; units or fractions not understood, every coordinate read as 0";
    else
        summary += "; read as " + settings.units + ", " + decimalsText(decimals);
    // The note is added only when the file had neither an FS statement nor any unit code.
    if (!counts.file.hasFormat && counts.file.units.empty())
        summary += " (the file states no format)";
    std::string skipped;
    const auto add = [&](std::int32_t n, const char* one, const char* many) {
        // Zero counts are left out, and the list is appended only when something was skipped.
        if (n > 0)
            skipped += (skipped.empty() ? "" : ", ") + counted(n, one, many);
    };
    add(counts.arcs, "arc", "arcs");
    add(counts.regions, "region", "regions");
    add(counts.macros, "aperture macro", "aperture macros");
    add(counts.stepRepeats, "step and repeat (one copy read)", "steps and repeats (one copy read)");
    if (!skipped.empty())
        summary += "; skipped: " + skipped;
    return summary;
}

std::string IP_Gerber_FormatWarning(const GerberFileFormat& file, const GerberSettings& settings)
{
    const int decimals = decimalsOf(settings.fractions);
    // Settings that are not understood take precedence, since every coordinate is then 0 and no
    // other difference matters.
    if (IP_Gerber_CoordinateFactor(settings.units, settings.fractions) == 0)
        return "The units \"" + settings.units + "\" or the fractions \"" + settings.fractions
            + "\" are not understood: every coordinate was read as 0.";
    std::string reasons;
    const auto add
        = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
    if (!file.units.empty() && file.units != settings.units)
        add("its units are " + file.units);
    // A negative file.decimals means no decimals were read from the file, and it is not compared.
    if (file.decimals >= 0 && file.decimals != decimals)
        add("its coordinates have " + decimalsText(file.decimals));
    if (file.trailingZeros)
        add("it omits trailing zeros");
    if (file.incremental)
        add("its coordinates are incremental");
    // An empty warning means the file states nothing that contradicts the settings.
    if (reasons.empty())
        return {};
    return "The file states that " + reasons + ". It was read as " + settings.units + " with "
        + decimalsText(decimals)
        + " and leading zeros omitted, so the board may be misplaced or misscaled.";
}

void IP_Gerber_CommitBoard(CadBoardData&& board, const std::string& jobPath, BoardModel& target)
{
    // Only the pads, tracks and job path of the target change; the pad table and tracks of `board`
    // are left moved-from.
    target.PadTable = std::move(board.PadTable);
    target.Tracks = std::move(board.Tracks);
    target.JobPath = jobPath;
}

} // namespace ktv
